/*
 * Turns a recording into CSV text in the data or the spreadsheet form. Escreve does the work: it
 * maps each parameter ID to a column and writes the title row. It then walks the recorded values
 * in order, grouping those with the same monotonic time into one row. Output collects in a buffer
 * that is flushed to the device at each megabyte and at the end. Exporta runs Escreve into a
 * QSaveFile, and Texto runs it into an in-memory buffer.
 */
#include "RecordingCsvExport.h"

#include "RecordingReader.h"
#include "TClassParamBase.h"

#include <QBuffer>
#include <QDateTime>
#include <QSaveFile>

#include <cstring>
#include <unordered_map>

namespace {

using Forma = RecordingCsvExport::Forma;

// Rebuilds the stored bytes as a little-endian 32-bit pattern and reinterprets it as a float.
// Missing bytes stay zero and bytes past the fourth are ignored; for example, 00 00 80 3F gives
// 0x3F800000, which is 1.0.
float valorFloat(const QByteArray &_valor)
{
    quint32 bits = 0;
    for (qsizetype i = 0; i < 4 && i < _valor.size(); ++i)
        bits |= quint32(quint8(_valor[i])) << (8 * i);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Tab and carriage return count as leading characters a spreadsheet may act on, along with = + -
// @.
bool pareceFormula(const QString &_texto)
{
    if (_texto.isEmpty())
        return false;
    const QChar c = _texto.front();
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

// Quotes only when needed and doubles inner quotes, so a"b becomes "a""b" while plain text passes
// unchanged.
QString campo(const QString &_texto, QChar _separador)
{
    const bool aspas = _texto.contains(_separador) || _texto.contains(u'"') || _texto.contains(u'\n')
                       || _texto.contains(u'\r') || _texto.startsWith(u' ') || _texto.endsWith(u' ');
    if (!aspas)
        return _texto;
    QString t = _texto;
    t.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + t + u'"';
}

// A text cell in the spreadsheet form must not be run as a formula.
QString textoSeguro(const QString &_texto, Forma _forma)
{
    return _forma == Forma::Planilha && pareceFormula(_texto) ? u'\'' + _texto : _texto;
}

} // namespace

QChar RecordingCsvExport::SeparadorDecimal(Forma _forma, const QLocale &_locale)
{
    if (_forma == Forma::Dados)
        return u'.';
    // Only the separator is taken from the locale: digits and signs stay ASCII.
    const QString p = _locale.decimalPoint();
    // A locale whose decimal point is longer than one character falls back to a dot.
    return p.size() == 1 ? p.front() : QChar(u'.');
}

QChar RecordingCsvExport::SeparadorCampos(Forma _forma, const QLocale &_locale)
{
    // Deriving the field separator from the decimal one keeps the two apart: ',' decimals give ';'
    // fields, '.' decimals give ',' fields.
    return SeparadorDecimal(_forma, _locale) == u',' ? QChar(u';') : QChar(u',');
}

QString RecordingCsvExport::TituloColuna(const RecordingHeader::Parameter &_param)
{
    return _param.unidade.isEmpty() ? _param.titulo : _param.titulo + QStringLiteral(" (") + _param.unidade + u')';
}

QString RecordingCsvExport::Celula(const RecordedValue &_valor, const RecordingHeader::Parameter *_param,
                                   Forma _forma, const QLocale &_locale)
{
    // Numbers are formatted from the raw bytes with the C locale, so they carry a dot, which is
    // then swapped for the form's separator. An empty result falls back to the displayed text.
    if (TClassParamBase::IsNumeric(_valor.formato)) {
        QString numero = TClassParamBase::FormataComMascara(
            double(valorFloat(_valor.valor)), TClassParamBase::GetFormatMask(_valor.formato), QLocale::c());
        if (!numero.isEmpty()) {
            const QChar decimal = SeparadorDecimal(_forma, _locale);
            if (decimal != u'.')
                numero.replace(u'.', decimal);
            return numero;
        }
    }
    QString texto = _valor.texto;
    // The unit is stripped only when the text ends in a blank plus exactly the column's unit, so
    // "12 V" with unit V gives "12".
    if (_param && !_param->unidade.isEmpty() && texto.endsWith(u' ' + _param->unidade))
        texto.chop(_param->unidade.size() + 1);
    return texto;
}

bool RecordingCsvExport::Escreve(const RecordingReader &_gravacao, QIODevice &_saida, Forma _forma,
                                 const QLocale &_locale, QString &_Erro, const Progresso &_progresso)
{
    const QChar sep = SeparadorCampos(_forma, _locale);
    const auto &params = _gravacao.Parametros();
    // IDs not in the parameter list get no column, and their values are skipped below.
    std::unordered_map<quint16, size_t> coluna;
    for (size_t i = 0; i < params.size(); ++i)
        coluna.emplace(params[i].id, i);

    QString linha;
    // Output reaches the device only through descarrega, which empties the buffer after a complete
    // write.
    QByteArray bloco;
    const auto descarrega = [&]() {
        if (!bloco.isEmpty() && _saida.write(bloco) != bloco.size()) {
            _Erro = _saida.errorString();
            return false;
        }
        bloco.clear();
        return true;
    };

    if (_forma == Forma::Planilha)
        bloco += "\xEF\xBB\xBF";
    linha = QStringLiteral("time_ms") + sep + (_forma == Forma::Dados ? QStringLiteral("time_utc") : QStringLiteral("time_local"));
    QStringList vistos;
    for (const auto &p : params) {
        QString titulo = TituloColuna(p);
        // Two parameters with the same title stay apart by their ID.
        if (vistos.contains(titulo))
            titulo += QStringLiteral(" #%1").arg(p.id);
        // Suffixed titles are recorded too, so later checks compare against every title already
        // written.
        vistos << titulo;
        linha += sep + campo(textoSeguro(titulo, _forma), sep);
    }
    linha += QStringLiteral("\r\n");
    bloco += linha.toUtf8();

    const auto &valores = _gravacao.Valores();
    const auto &lacunas = _gravacao.PosicaoLacunas();
    size_t proximaLacuna = 0;
    // Cells live across rows: each row starts from the previous row's contents, which is how a
    // parameter absent from a step keeps its value.
    std::vector<QString> celulas(params.size());
    const qint64 inicio = _gravacao.Header().inicioMonoMs;
    int ultimoPercentual = -1;

    // i advances only in the inner loop, which consumes each run of consecutive values with the
    // same monotonic time. Values at 100, 100 and 105 ms give two rows.
    for (size_t i = 0; i < valores.size();) {
        const qint64 passo = valores[i].monoMs;
        const qint64 wall = valores[i].wallMs;
        for (; i < valores.size() && valores[i].monoMs == passo; ++i) {
            // Values were lost just before this one: what was known before is not any more.
            while (proximaLacuna < lacunas.size() && lacunas[proximaLacuna] <= i) {
                for (QString &c : celulas)
                    c.clear();
                // Each gap position at or before i clears the cells and is passed, so it takes
                // effect once.
                ++proximaLacuna;
            }
            const auto it = coluna.find(valores[i].id);
            if (it == coluna.end())
                continue;
            celulas[it->second] =
                campo(textoSeguro(Celula(valores[i], &params[it->second], _forma, _locale), _forma), sep);
        }
        const QDateTime quando = QDateTime::fromMSecsSinceEpoch(wall, Qt::UTC);
        // The first column counts ms from the recording's start; the second shows the wall time of
        // the step's first value.
        linha = QString::number(passo - inicio) + sep
                + (_forma == Forma::Dados ? quando.toString(Qt::ISODateWithMs)
                                          : quando.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        for (const QString &c : celulas) {
            linha += sep;
            linha += c;
        }
        linha += QStringLiteral("\r\n");
        bloco += linha.toUtf8();
        // Flushing at 1 MiB (1 << 20 bytes) bounds memory on long recordings.
        if (bloco.size() >= (1 << 20) && !descarrega())
            return false;
        if (_progresso) {
            // i is the index after the step just written, so the share reaches 100 only after the
            // last row. The callback runs only when the integer percent changes.
            const int percentual = int(qint64(i) * 100 / qint64(valores.size()));
            if (percentual != ultimoPercentual) {
                ultimoPercentual = percentual;
                if (!_progresso(percentual)) {
                    _Erro = QStringLiteral("cancelled");
                    return false;
                }
            }
        }
    }
    return descarrega();
}

bool RecordingCsvExport::Exporta(const RecordingReader &_gravacao, const QString &_caminho, Forma _forma,
                                 const QLocale &_locale, QString &_Erro, const Progresso &_progresso)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // cancelled export leaves an existing file untouched.
    QSaveFile file(_caminho);
    if (!file.open(QIODevice::WriteOnly)) {
        _Erro = file.errorString();
        return false;
    }
    if (!Escreve(_gravacao, file, _forma, _locale, _Erro, _progresso))
        return false; // QSaveFile drops the partial file
    if (!file.commit()) {
        _Erro = file.errorString();
        return false;
    }
    return true;
}

QByteArray RecordingCsvExport::Texto(const RecordingReader &_gravacao, Forma _forma, const QLocale &_locale)
{
    // The caller receives the buffer's contents; the error text stays local.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString erro;
    Escreve(_gravacao, buffer, _forma, _locale, erro);
    return buffer.data();
}
