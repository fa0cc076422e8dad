#pragma once

#include "TTypeConexao.h"

#include <QString>
#include <QStringList>

#include <memory>

class Clock;
class TClassDiagBrisel;
class Transport;

// Makes the transport for a kind of connection, so that the link knows only the Transport
// interface: USB serial, Bluetooth classic or Bluetooth LE on the platform's Bluetooth.
class TransportFactory
{
public:
    // The scanner's LE service and its write and notify characteristics.
    static constexpr char kUuidServicoLE[] = "{49535343-fe7d-4ae5-8fa9-9fafd205e455}";
    static constexpr char kUuidWriteLE[] = "{49535343-8841-43f4-a8d4-ecbe34729bb3}";
    static constexpr char kUuidReadLE[] = "{49535343-1e4d-4bd9-ba61-23c647249616}";

    // _portasExtras: USB candidate ports by path, after the system's serial adapters.
    // _clock: what the Bluetooth connects and pairing wait on.
    static std::unique_ptr<Transport> Create(TTypeConexao _tipo, const QStringList &_portasExtras, Clock &_clock);
    static std::unique_ptr<Transport> Create(TTypeConexao _tipo, const QStringList &_portasExtras = {});
    // A diagnosis session on a new transport of that kind (the connection manager's default).
    static std::unique_ptr<TClassDiagBrisel> CreateDiag(TTypeConexao _tipo, Clock &_clock,
                                                        const QStringList &_portasExtras = {});
};
