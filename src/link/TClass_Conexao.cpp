#include "TClass_Conexao.h"

#include "BluetoothTransport.h"
#include "LinkError.h"
#include "TClassSystemDebug.h"

TClass_Conexao::TClass_Conexao(TTypeConexao _tipoConexao, std::unique_ptr<Transport> _transport)
    : FTipoConexao(_tipoConexao), FTransport(std::move(_transport))
{
    HookTransport();
}

TClass_Conexao::~TClass_Conexao()
{
    AddDebug(QStringLiteral("TClass_Conexao.Destroy"));
}

BluetoothTransport *TClass_Conexao::bluetooth() const
{
    return dynamic_cast<BluetoothTransport *>(FTransport.get());
}

void TClass_Conexao::HookTransport()
{
    if (!FTransport)
        return;
    Transport &t = *FTransport;
    t.FEvent_Conectado = [this] {
        FConnecting = false;
        if (Event_Conectado)
            Event_Conectado();
    };
    t.FEvent_Desconectado = [this] {
        FConnecting = false;
        if (Event_Desconectado)
            Event_Desconectado();
    };
    t.FEvent_ConnectionError = [this] {
        if (Event_ConnectionError)
            Event_ConnectionError();
    };
    t.FEvent_BytesEnviados = [this](const HexaString &frame) {
        if (Event_BytesEnviados)
            Event_BytesEnviados(frame);
    };
    t.FEvent_BytesRecebidos = [this](const QByteArray &bytes) {
        if (Event_BytesRecebidos)
            Event_BytesRecebidos(bytes);
    };
    t.FEvent_DebugStatus = [this](const QString &text) {
        if (Event_DebugStatus)
            Event_DebugStatus(text);
    };
    t.FEvent_ConnectionErrorWithMessage = [this](const QString &text) {
        if (Event_ConnectionErrorWithMessage)
            Event_ConnectionErrorWithMessage(text);
    };
    if (BluetoothTransport *bt = bluetooth(); bt && FTipoConexao == TTypeConexao::tcBluetooth) {
        // Pairing done: connect to the device that asked for it.
        bt->FEvent_Pareado = [bt] { bt->Conectar(bt->StoredDeviceName()); };
    }
}

void TClass_Conexao::Conectar(const QString &_Value, TTypeConexao _Tipo)
{
    FTipoConexao = _Tipo;
    FConnecting = true;
    switch (_Tipo) {
    case TTypeConexao::tcUSB:
        if (FTransport)
            FTransport->Conectar(_Value);
        break;
    case TTypeConexao::tcBluetooth: {
        AddDebug(QStringLiteral("Localizando disp: ") + _Value);
        BluetoothTransport *bt = bluetooth();
        if (!bt || (!bt->PairedNames().contains(_Value) && !bt->DiscoveredNames().contains(_Value)))
            throw LinkError(QStringLiteral("Dispositivo não encontrado: ") + _Value);
        AddDebug(QStringLiteral("Disp localizado BTClassic: ") + _Value);
        if (bt->IsPaired(_Value)) {
            AddDebug(QStringLiteral("Disp pareado: ") + _Value);
            bt->Conectar(_Value);
        } else {
            AddDebug(QStringLiteral("Disp não pareado: ") + _Value);
            bt->Parear(_Value);
        }
        break;
    }
    case TTypeConexao::tcBluetoothLE:
        AddDebug(QStringLiteral("Disp localizado BTLE: ") + _Value);
        if (FTransport)
            FTransport->Conectar(_Value);
        break;
    case TTypeConexao::tcNone:
        break;
    }
}

void TClass_Conexao::Desconectar()
{
    AddDebug(QStringLiteral("TClass_Conexao.Desconectar"));
    if (FTransport)
        FTransport->Desconectar();
}

void TClass_Conexao::EnviaFrame(const HexaString &_Frame)
{
    if (!Conectado())
        throw LinkError(QStringLiteral("Não conectado"));
    FTransport->EnviaFrame(_Frame);
}

void TClass_Conexao::LerFrame(QString &_Erro, bool _forceRead)
{
    _Erro.clear();
    if (!Conectado()) {
        _Erro = QStringLiteral("Não conectado");
        return;
    }
    if (_forceRead && FTipoConexao == TTypeConexao::tcBluetoothLE) {
        AddDebug(QStringLiteral("BT LE - Force Read"));
        FTransport->ForcarLeitura();
    }
    FTransport->LerFrame(_Erro);
}

QStringList TClass_Conexao::GetUsbPortList()
{
    return FTransport ? FTransport->PortList() : QStringList();
}

bool TClass_Conexao::Conectado() const
{
    return FTipoConexao != TTypeConexao::tcNone && FTransport && FTransport->Conectado();
}

bool TClass_Conexao::BTEnabled() const
{
    if (FTipoConexao == TTypeConexao::tcUSB || !FTransport)
        return false;
    return FTransport->BTEnabled();
}

QString TClass_Conexao::DeviceName() const
{
    return FTransport ? FTransport->DeviceName() : QString();
}
