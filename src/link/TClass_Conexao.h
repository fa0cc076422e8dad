#pragma once

#include "TTypeConexao.h"
#include "Transport.h"

#include <QStringList>

#include <memory>

class BluetoothTransport;

// Hides which transport is in use: owns exactly one, forwards calls to it and re-raises
// its notifications.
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

    std::function<void()> Event_Conectado;
    std::function<void()> Event_ConnectionError;
    std::function<void(const HexaString &)> Event_BytesEnviados;
    std::function<void(const QByteArray &)> Event_BytesRecebidos;
    std::function<void()> Event_Desconectado;
    std::function<void(const QString &)> Event_DebugStatus;
    std::function<void(const QString &)> Event_ConnectionErrorWithMessage;

protected:
    Transport *transport() const { return FTransport.get(); }
    BluetoothTransport *bluetooth() const;

private:
    void HookTransport();

    TTypeConexao FTipoConexao;
    bool FConnecting = false;
    std::unique_ptr<Transport> FTransport;
};
