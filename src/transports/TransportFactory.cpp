/*
 * Builds the transport for a connection kind behind the Transport interface. USB gets the extra
 * port paths, Bluetooth classic gets the Qt adapter, and Bluetooth LE gets the scanner's UUIDs and
 * a maker of BLE links. The two-argument overload uses the system clock. CreateDiag wraps a new
 * transport in the connection, protocol and diagnosis layers.
 */
#include "TransportFactory.h"

#include "Clock.h"
#include "QtBleLink.h"
#include "QtBluetoothAdapter.h"
#include "TClassDiagBrisel.h"
#include "TClass_BluetoothLE.h"
#include "TClass_BluetoothLib.h"
#include "TClass_Brisel.h"
#include "TClass_BriselConexao.h"
#include "TClass_USB.h"

std::unique_ptr<Transport> TransportFactory::Create(TTypeConexao _tipo, const QStringList &_portasExtras, Clock &_clock)
{
    switch (_tipo) {
    case TTypeConexao::tcUSB: {
        auto usb = std::make_unique<TClass_USB>();
        usb->SetPortasExtras(_portasExtras);
        return usb;
    }
    case TTypeConexao::tcBluetooth:
        // _portasExtras is not used by either Bluetooth transport.
        return std::make_unique<TClass_BluetoothLib>(std::make_unique<QtBluetoothAdapter>(), _clock);
    case TTypeConexao::tcBluetoothLE:
        return std::make_unique<TClass_BluetoothLE>(
            QString::fromLatin1(kUuidServicoLE), QString::fromLatin1(kUuidWriteLE), QString::fromLatin1(kUuidReadLE),
            [] { return std::make_unique<QtBleLink>(); }, _clock);
    case TTypeConexao::tcNone:
        break;
    }
    // Reached for tcNone and for any value outside the enumerators; the caller gets a null
    // pointer.
    return nullptr;
}

std::unique_ptr<Transport> TransportFactory::Create(TTypeConexao _tipo, const QStringList &_portasExtras)
{
    return Create(_tipo, _portasExtras, Clock::system());
}

std::unique_ptr<TClassDiagBrisel> TransportFactory::CreateDiag(TTypeConexao _tipo, Clock &_clock,
                                                               const QStringList &_portasExtras)
{
    // The connection layer receives the same kind as the transport, and both share _clock with the
    // protocol layer.
    return std::make_unique<TClassDiagBrisel>(std::make_unique<TClass_Brisel>(
        std::make_unique<TClass_BriselConexao>(_tipo, Create(_tipo, _portasExtras, _clock)), _clock));
}
