/*
 * Formats FProgramacao as hex, low byte first: 0x0102 gives "0X0201000000000000".
 */
#include "TClassAdaptador.h"

QString TClassAdaptador::GetProgramacaoAsHex() const
{
    QString r = QStringLiteral("0X");
    for (int k = 0; k < 8; ++k)
        r += QStringLiteral("%1").arg(uint((FProgramacao >> (8 * k)) & 0xFF), 2, 16, QLatin1Char('0'));
    return r.toUpper();
}
