#pragma once

#include "TTypeConexao.h"
#include "Transport.h"

#include <QStringList>

#include <memory>

class BluetoothTransport;

// Hides which transport is in use: owns exactly one and forwards calls to it. Its events
// are the transport's own notifications (listeners subscribe to the transport through
// them, nothing is relayed by hand); the connection itself listens first, so Connecting
// is already over when a listener hears of the link going up or down.
class TClass_Conexao
{
public:
    // tcUSB creates the USB transport; the Bluetooth kinds get theirs injected.
    TClass_Conexao(TTypeConexao _tipoConexao, std::unique_ptr<Transport> _transport);
    virtual ~TClass_Conexao();
    TClass_Conexao(const TClass_Conexao &) = delete;
    TClass_Conexao &operator=(const TClass_Conexao &) = delete;

    void Conectar(const QString &_Value, TTypeConexao _Tipo);
    void Desconectar();
    // Throws LinkError("Não conectado") when the link is down.
    void EnviaFrame(const HexaString &_Frame);
    void LerFrame(QString &_Erro, bool _forceRead = false);
    QStringList GetUsbPortList();

    bool Conectado() const;
    bool BTEnabled() const;
    QString DeviceName() const;
    QString UltimoErro() const { return FTransport ? FTransport->UltimoErro() : QString(); }
    bool PortaEmUso() const { return FTransport && FTransport->PortaEmUso(); }
    TTypeConexao TipoConexao() const { return FTipoConexao; }
    bool Connecting() const { return FConnecting; }
    // A USB link has no connected notification: whoever probes the port ends the attempt,
    // found or not.
    void FimConnecting() { FConnecting = false; }

private:
    TTypeConexao FTipoConexao;
    bool FConnecting = false;
    std::unique_ptr<Transport> FTransport;
    // Stands in for the notifications of a kind whose transport is missing.
    std::unique_ptr<Transport> FSemTransporte;

public:
    // Bound at construction to the slots of the transport declared above.
    EventSlot<> &Event_Conectado;
    EventSlot<> &Event_ConnectionError;
    EventSlot<const HexaString &> &Event_BytesEnviados;
    EventSlot<const QByteArray &> &Event_BytesRecebidos;
    EventSlot<> &Event_Desconectado;
    EventSlot<const QString &> &Event_DebugStatus;
    EventSlot<const QString &> &Event_ConnectionErrorWithMessage;

protected:
    Transport *transport() const { return FTransport.get(); }
    BluetoothTransport *bluetooth() const { return FTransport ? FTransport->Bluetooth() : nullptr; }

private:
    EventToken FFimConectado;
    EventToken FFimDesconectado;
    EventToken FPareado;
};
