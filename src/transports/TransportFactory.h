#pragma once

#include "TTypeConexao.h"

#include <QString>
#include <QStringList>

#include <memory>

class Clock;
class TClassDiagBrisel;
class Transport;

// Makes the transport for a kind of connection, so that the link knows only the Transport
// interface. USB serial is built here; a Bluetooth connection has no transport until the
// Bluetooth transports exist, and then fails to connect like an absent adapter.
class TransportFactory
{
public:
    // _portasExtras: USB candidate ports by path, after the system's serial adapters.
    static std::unique_ptr<Transport> Create(TTypeConexao _tipo, const QStringList &_portasExtras = {});
    // A diagnosis session on a new transport of that kind (the connection manager's default).
    static std::unique_ptr<TClassDiagBrisel> CreateDiag(TTypeConexao _tipo, Clock &_clock,
                                                        const QStringList &_portasExtras = {});
};
