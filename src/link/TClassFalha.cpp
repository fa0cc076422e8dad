/*
 * Derives the names and numbers that the fault list and the database use from a raw fault record:
 * the form's log name, the compact code text, and the ID, status, reserved flag and letter code.
 * Each value is read from the hex fields according to the record's form.
 */
#include "TClassFalha.h"

QString TTipoFalhaNome(TTipoFalha _tipo)
{
    switch (_tipo) {
    case TTipoFalha::tfOldConhecido:
        return QStringLiteral("tfOldConhecido");
    case TTipoFalha::tfGenerico:
        return QStringLiteral("tfGenerico");
    case TTipoFalha::tfOldReservado:
        return QStringLiteral("tfOldReservado");
    case TTipoFalha::tfNew:
        return QStringLiteral("tfNew");
    case TTipoFalha::tfNewMsgAdicExt:
        return QStringLiteral("tfNewMsgAdicExt");
    }
    // A value outside the enumerators is written as its number.
    return QString::number(int(_tipo));
}

QString HexaCompacta(const HexaString &_hexa)
{
    QString r = HexaNoBlanks(_hexa);
    qsizetype zeros = 0;
    // "00 1A" becomes "001A" and then "1A"; "00 00" becomes empty.
    while (zeros < r.size() && r.at(zeros) == QLatin1Char('0'))
        ++zeros;
    r.remove(0, zeros);
    return r;
}

quint64 TClassFalha::GetID() const
{
    if (FFalhaHexa.isEmpty())
        return 0;
    if (FTipoFalha == TTipoFalha::tfOldConhecido)
        return (HexaToInt(FFalhaHexa) % 128) + quint64(FPaginaFalha) * 128;
    // For a first fault byte 0x1A on page 1, the ID is 26 + 256 = 282.
    return quint64(HexaToByte(HexaByte(FFalhaHexa, 0))) + quint64(FPaginaFalha) * 256;
}

int TClassFalha::GetStatusID() const
{
    switch (FTipoFalha) {
    case TTipoFalha::tfOldConhecido:
        return (HexaToInt(FFalhaHexa) & 0x80) ? 0 : 1;
    case TTipoFalha::tfGenerico:
        // Dividing by 16 keeps the high nibble, so status 0x5A gives 5.
        return int(HexaToInt(FStatusID) / 16);
    default:
        // One byte, or two at most from a frame: fits an int.
        return int(HexaToInt(FStatusID) & 0x7FFFFFFF);
    }
}

bool TClassFalha::GetCodReservado() const
{
    return FTipoFalha == TTipoFalha::tfGenerico && (HexaToInt(FStatusID) & 0x01) != 0;
}

QString TClassFalha::GetCodPCBU() const
{
    if (FTipoFalha != TTipoFalha::tfGenerico)
        return {};
    QString letra;
    // Masking with 0x0E keeps bits 1 to 3. Status 0x03 gives 2 and the letter "P", so with fault
    // "03" and message "01" the result is "P0301". The values 0, 12 and 14 give no letter.
    switch (HexaToInt(FStatusID) & 0x0E) {
    case 2:
        letra = QStringLiteral("P");
        break;
    case 4:
        letra = QStringLiteral("C");
        break;
    case 6:
        letra = QStringLiteral("B");
        break;
    case 8:
        letra = QStringLiteral("U");
        break;
    case 10:
        letra = QStringLiteral("S");
        break;
    default:
        break;
    }
    return letra + HexaNoBlanks(FFalhaHexa) + HexaNoBlanks(FMsgAdicionalID);
}
