/*
 * Writes CSV lines to a file or standard output. Open must succeed before WriteHeader and
 * WriteRow, which quote each field, join the fields with commas and flush the line at once. Close
 * flushes and closes. Rows counts only rows whose write and flush both succeeded.
 */
#include "LiveCsv.h"

#include "TClassParamContinuo.h"

#include <QLocale>

#include <cstdio>

bool LiveCsv::Open(const QString &path, QString &error)
{
    bool opened = false;
    if (path == QLatin1String("-")) {
        // "-" wraps the process's standard output, so there is no file name and no truncation.
        opened = m_file.open(stdout, QIODevice::WriteOnly);
    } else {
        m_file.setFileName(path);
        opened = m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    if (!opened)
        error = m_file.errorString();
    return opened;
}

void LiveCsv::Close()
{
    if (m_file.isOpen()) {
        m_file.flush();
        m_file.close();
    }
}

QString LiveCsv::Field(const QString &text)
{
    // A field with no comma, quote, carriage return or line feed goes out unchanged.
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    // Quotes inside are doubled: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString LiveCsv::Line(const QStringList &fields)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QString &f : fields)
        out << Field(f);
    return out.join(QLatin1Char(',')) + QLatin1Char('\n');
}

QString LiveCsv::ColumnTitle(const TClassParamContinuo &param)
{
    // FID 12, title " Speed " and unit "km/h" give "12 Speed [km/h]"; an empty title or unit is
    // left out with its separator.
    QString title = QString::number(param.FID);
    const QString name = param.FTitulo.trimmed();
    const QString unit = param.FTituloUnidade.trimmed();
    if (!name.isEmpty())
        title += QLatin1Char(' ') + name;
    if (!unit.isEmpty())
        title += QStringLiteral(" [") + unit + QLatin1Char(']');
    return title;
}

QString LiveCsv::Value(const TClassParamContinuo &param, const TClassParamBase::TBuscaStatus &findStatus)
{
    // Empty while the parameter holds no hex value or has format 0.
    if (param.ValueHex().isEmpty() || param.FFormato == 0)
        return {};
    if (param.FFormato == TClassParamBase::kFormatoStatus)
        return param.GetTextoStatus(findStatus).trimmed();
    // The C locale always writes a dot as the decimal separator, whatever the system locale.
    return param.GetValorFormatado(QLocale::c());
}

bool LiveCsv::Write(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    // A short write counts as a failure, just as a failed flush does.
    return m_file.write(bytes) == bytes.size() && m_file.flush();
}

bool LiveCsv::WriteHeader(const std::vector<const TClassParamContinuo *> &params)
{
    QStringList fields{QStringLiteral("time_ms"), QStringLiteral("wall_time")};
    for (const TClassParamContinuo *p : params)
        fields << ColumnTitle(*p);
    return Write(Line(fields));
}

bool LiveCsv::WriteRow(qint64 elapsedMs, const QDateTime &wallTime,
                       const std::vector<const TClassParamContinuo *> &params,
                       const TClassParamBase::TBuscaStatus &findStatus)
{
    QStringList fields{QString::number(elapsedMs), wallTime.toUTC().toString(Qt::ISODateWithMs)};
    for (const TClassParamContinuo *p : params)
        fields << Value(*p, findStatus);
    if (!Write(Line(fields)))
        return false;
    // Only rows that reached the file are counted.
    ++m_rows;
    return true;
}
