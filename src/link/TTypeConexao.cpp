/*
 * Gives each connection kind its enumerator name as text; tcNone and any value outside the
 * enumeration both yield "tcNone".
 */
#include "TTypeConexao.h"

QString TTypeConexaoNome(TTypeConexao t)
{
    switch (t) {
    case TTypeConexao::tcUSB:
        return QStringLiteral("tcUSB");
    case TTypeConexao::tcBluetooth:
        return QStringLiteral("tcBluetooth");
    case TTypeConexao::tcBluetoothLE:
        return QStringLiteral("tcBluetoothLE");
    case TTypeConexao::tcNone:
        break;
    }
    return QStringLiteral("tcNone");
}
