#pragma once

#include "HexaString.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// A link that only moves bytes: it knows nothing of frames. One per connection.
// Notifications are raised on the calling (UI) thread.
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

    std::function<void()> FEvent_Conectado;
    std::function<void()> FEvent_ConnectionError;
    std::function<void(const HexaString &)> FEvent_BytesEnviados;
    std::function<void(const QByteArray &)> FEvent_BytesRecebidos;
    std::function<void()> FEvent_Desconectado;
    std::function<void(const QString &)> FEvent_DebugStatus;
    std::function<void(const QString &)> FEvent_ConnectionErrorWithMessage;

protected:
    void raise(const std::function<void()> &event)
    {
        if (event)
            event();
    }
};
