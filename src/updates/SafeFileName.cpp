/*
 * Checks one file name against a fixed sequence of rules and returns the first rule it breaks as a
 * short log text, or an empty string when none applies.
 */
#include "SafeFileName.h"

#include <QStringList>

QString SafeFileName::RejectReason(const QString &_Name)
{
    if (_Name.isEmpty())
        return QStringLiteral("nome vazio");
    if (_Name.size() > kMaxLength)
        return QStringLiteral("nome longo demais");
    if (_Name.startsWith(QLatin1Char('/')) || _Name.startsWith(QLatin1Char('\\')))
        return QStringLiteral("caminho absoluto");
    // Control characters cover the C0 range, DEL and 0x80 to 0x9F. Separators and ":" are caught
    // character by character, so "a/b" fails here before the ".." test.
    for (const QChar c : _Name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
            return QStringLiteral("caractere de controle");
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return QStringLiteral("separador de pasta");
        if (c == QLatin1Char(':'))
            return QStringLiteral("letra de unidade");
    }
    // Any "..", even inside a name like "a..b", is refused.
    if (_Name.contains(QLatin1String("..")))
        return QStringLiteral("contém ..");
    if (_Name == QLatin1String("."))
        return QStringLiteral("nome reservado");
    if (_Name.endsWith(QLatin1Char('.')) || _Name.endsWith(QLatin1Char(' ')))
        return QStringLiteral("termina em ponto ou espaço");
    // Device names stay devices on Windows whatever their extension.
    static const QStringList devices{QStringLiteral("CON"), QStringLiteral("PRN"),    QStringLiteral("AUX"),
                                     QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    // The stem is the text before the first dot, trimmed and upper-cased. "nul .txt" gives "NUL"
    // and "com1.tar.gz" gives "COM1", and both are refused.
    const QString stem = _Name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    if (devices.contains(stem))
        return QStringLiteral("nome reservado");
    if (stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT")))
        && stem[3].isDigit())
        return QStringLiteral("nome reservado");
    return {};
}
