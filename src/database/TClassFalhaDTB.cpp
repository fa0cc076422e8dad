/*
 * Joins description, additional message and status with " - ", skipping empty parts: description D
 * and status S give "D - S".
 */
#include "TClassFalhaDTB.h"

namespace {
const QString kSeparador = QStringLiteral(" - ");
}

QString TClassFalhaDTB::GetDescMsgAdic() const
{
    return FMsgAdicionalDesc.isEmpty() ? FDescricao : FDescricao + kSeparador + FMsgAdicionalDesc;
}

QString TClassFalhaDTB::GetDescCompleta() const
{
    const QString r = GetDescMsgAdic();
    return FStatusDesc.isEmpty() ? r : r + kSeparador + FStatusDesc;
}
