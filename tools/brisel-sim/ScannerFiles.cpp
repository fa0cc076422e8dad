/*
 * Keeps the simulated scanner's files in a map keyed by the upper-cased name, so lookups ignore
 * case while Names returns the spelling last added. Add checks the name and size and overwrites.
 * LoadFolder sends a directory's files through Add. RecordFile builds the header-and-JSON layout
 * that the header describes.
 */
#include "ScannerFiles.h"

#include "ConfigError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void appendLE(QByteArray &out, quint64 v, int bytes)
{
    // For example, v = 0x0102 with bytes = 2 appends 02 01. Bits above bytes × 8 are dropped.
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

} // namespace

bool ScannerFiles::ValidName(const QString &name)
{
    if (name.isEmpty() || name.size() > 64 || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        // Anything outside 0x20..0xFF fails, so each accepted name has one ISO 8859-1 byte per
        // character and no path separators.
        if (c.unicode() < 0x20 || c.unicode() > 0xFF || c == QLatin1Char('/') || c == QLatin1Char('\\')
            || c == QLatin1Char(':'))
            return false;
    }
    return true;
}

void ScannerFiles::Add(const QString &name, const QByteArray &bytes)
{
    if (!ValidName(name))
        throw ConfigError(
            QStringLiteral("scanner file name \"%1\" is not a plain file name of at most 64 characters").arg(name));
    if (bytes.size() > kMaxFileBytes)
        throw ConfigError(QStringLiteral("scanner file \"%1\" has %2 bytes; at most %3 are served")
                              .arg(name)
                              .arg(bytes.size())
                              .arg(kMaxFileBytes));
    // Names that differ only in case replace each other, and the later spelling is kept.
    m_files[name.toUpper()] = {name, bytes};
}

const QByteArray *ScannerFiles::Find(const QString &name) const
{
    const auto it = m_files.find(name.toUpper());
    return it == m_files.end() ? nullptr : &it->second.second;
}

QStringList ScannerFiles::Names() const
{
    QStringList out;
    for (const auto &[key, file] : m_files)
        out << file.first;
    return out;
}

void ScannerFiles::LoadFolder(const QString &dir)
{
    const QDir folder(dir);
    if (!folder.exists())
        throw ConfigError(QStringLiteral("files folder \"%1\" does not exist").arg(dir));
    // Sorted by name and including hidden files. Of two names differing only in case, the one
    // later in this order wins.
    for (const QFileInfo &info : folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        // Checked before reading, so an oversized file is never loaded into memory.
        if (info.size() > kMaxFileBytes)
            throw ConfigError(
                QStringLiteral("scanner file \"%1\" is larger than %2 bytes").arg(info.filePath()).arg(kMaxFileBytes));
        QFile f(info.filePath());
        if (!f.open(QIODevice::ReadOnly))
            throw ConfigError(QStringLiteral("cannot read \"%1\": %2").arg(info.filePath(), f.errorString()));
        Add(info.fileName(), f.readAll());
    }
}

QByteArray ScannerFiles::RecordFile(const nlohmann::ordered_json &body)
{
    // The scanner's files are ISO 8859-1; names from the database fit in it.
    std::string text = body.dump(1, '\t');
    const QByteArray latin1 = QString::fromStdString(text).toLatin1();
    // The record count comes from an array body, or from its "SISTEMAS_COMUNI" member. For
    // example, {"SISTEMAS_COMUNI":[a,b,c]} gives 3, and any other body gives 1.
    const auto &records = body.is_array() ? body : body.contains("SISTEMAS_COMUNI") ? body["SISTEMAS_COMUNI"] : body;
    const quint64 count = records.is_array() ? records.size() : 1;
    QByteArray out;
    // The length counts the zero byte appended below: a 100-byte text gives 101.
    appendLE(out, quint64(latin1.size()) + 1, 4);
    appendLE(out, count, 2);
    appendLE(out, 1, 2);
    out.append(latin1);
    out.append('\0');
    return out;
}
