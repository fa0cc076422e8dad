/*
 * Example: ID 10 gives "0A", and ID 255 gives "FF".
 */
#include "TClassInfo_Solicitada.h"

QString TClassInfo_Solicitada::GetIdToHex(quint8 _id)
{
    return QStringLiteral("%1").arg(uint(_id), 2, 16, QLatin1Char('0')).toUpper();
}
