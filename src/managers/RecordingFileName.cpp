/*
 * Builds recording file names and paths from vehicle, system and start time. Parte cleans each
 * part, and Nome joins the parts and the time with '_', which Parte never emits. Caminho numbers
 * the name until no file in the folder has it.
 */
#include "RecordingFileName.h"

#include "SafeFileName.h"

#include <QDir>
#include <QFileInfo>

QString RecordingFileName::Parte(const QString &_texto, const QString &_padrao)
{
    // Decomposed, an accented letter is its base letter and a combining mark to leave out.
    const QString decomposto = _texto.normalized(QString::NormalizationForm_KD);
    QString out;
    for (const QChar c : decomposto) {
        if (c.isMark())
            continue;
        // Only ASCII letters and digits are kept, and any other run becomes a single '-', never at
        // the start. So "Injeção Eletrônica" gives "Injecao-Eletronica".
        const bool seguro = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (seguro)
            out += c;
        else if (!out.isEmpty() && !out.endsWith(u'-'))
            out += u'-';
        // The cap is checked after each append, so a part has at most kMaxParte characters before
        // trailing '-' are removed.
        if (out.size() >= kMaxParte)
            break;
    }
    while (out.endsWith(u'-'))
        out.chop(1);
    return out.isEmpty() ? _padrao : out;
}

QString RecordingFileName::Pasta(const QString &_pathFiles)
{
    return QDir(_pathFiles).filePath(QStringLiteral("Gravacoes"));
}

QString RecordingFileName::Nome(const QString &_veiculo, const QString &_sistema, const QDateTime &_inicio)
{
    return Parte(_veiculo, QStringLiteral("veiculo")) + u'_' + Parte(_sistema, QStringLiteral("sistema")) + u'_'
           + _inicio.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QLatin1String(kExtensao);
}

QString RecordingFileName::Caminho(const QString &_pasta, const QString &_veiculo, const QString &_sistema,
                                   const QDateTime &_inicio)
{
    const QString nome = Nome(_veiculo, _sistema, _inicio);
    // sizeof counts the terminating null, so 7 - 1 = 6 extension characters are cut to get the
    // base.
    const QString base = nome.chopped(int(sizeof kExtensao) - 1);
    const QDir pasta(_pasta);
    QString candidato = nome;
    for (int n = 2; QFileInfo::exists(pasta.filePath(candidato)); ++n)
        candidato = base + QStringLiteral("-%1").arg(n) + QLatin1String(kExtensao);
    // The parts cannot make an unsafe name; checked anyway, as every name joined to a folder.
    if (!SafeFileName::IsSafe(candidato))
        return {};
    return pasta.filePath(candidato);
}
