#pragma once

#include "EventSlot.h"
#include "HexaString.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class BluetoothTransport;

// A link that only moves bytes: it knows nothing of frames. One per connection.
// Notifications are raised on the calling (UI) thread; the connection and the session
// subscribe to them directly.
class Transport
{
public:
    virtual ~Transport() = default;

    virtual void Conectar(const QString &_Value) = 0;
    virtual void Desconectar() = 0;
    // Writes the bytes of _Frame; throws LinkError when the write fails.
    virtual void EnviaFrame(const HexaString &_Frame) = 0;
    // One read; received bytes come back through FEvent_BytesRecebidos. False when no
    // byte came; a failure sets _Erro.
    virtual bool LerFrame(QString &_Erro) = 0;
    virtual bool Conectado() const = 0;
    virtual QString DeviceName() const = 0;
    virtual bool BTEnabled() const { return false; }
    // Why the last Conectar failed, for people reading a console or a log.
    virtual QString UltimoErro() const { return {}; }
    // Whether the last Conectar failed because another program holds the port.
    virtual bool PortaEmUso() const { return false; }
    // Bluetooth LE delivers by notification; a forced read asks for the characteristic.
    virtual void ForcarLeitura() {}
    // The ports a scanner search tries, in order (serial links; others have none).
    virtual QStringList PortList() { return {}; }
    // Search, pairing and device lists; null for links without them (USB, loopback).
    virtual BluetoothTransport *Bluetooth() { return nullptr; }

    // The USB transport raises only bytes sent, bytes received and disconnected.
    EventSlot<> FEvent_Conectado;
    EventSlot<> FEvent_ConnectionError;
    EventSlot<const HexaString &> FEvent_BytesEnviados;
    EventSlot<const QByteArray &> FEvent_BytesRecebidos;
    EventSlot<> FEvent_Desconectado;
    EventSlot<const QString &> FEvent_DebugStatus;
    EventSlot<const QString &> FEvent_ConnectionErrorWithMessage;
};
