/*
 * Wraps one Transport chosen at construction and routes connect, disconnect, send and read to it,
 * with Bluetooth classic handled separately. Its Event_ members are references to the transport's
 * own notifications; without a transport they refer to a placeholder that never raises them.
 * FConnecting is set by Conectar and cleared by the connected or disconnected notification. An
 * unpaired Bluetooth device is paired first, and the constructor's pairing subscription then makes
 * the connection.
 */
#include "TClass_Conexao.h"

#include "BluetoothTransport.h"
#include "LinkError.h"
#include "TClassSystemDebug.h"

namespace {
// The notifications of a connection without a transport: never raised.
class SemTransporte final : public Transport
{
public:
    // Each operation does nothing; LerFrame returns false without setting the error.
    void Conectar(const QString &) override {}
    void Desconectar() override {}
    void EnviaFrame(const HexaString &) override {}
    bool LerFrame(QString &) override { return false; }
    bool Conectado() const override { return false; }
    QString DeviceName() const override { return {}; }
};

// Returns the real transport if there is one. Otherwise it creates the placeholder on the first
// call and reuses it, so every event reference points to the same object.
Transport &Notificacoes(const std::unique_ptr<Transport> &_transport, std::unique_ptr<Transport> &_substituto)
{
    if (_transport)
        return *_transport;
    if (!_substituto)
        _substituto = std::make_unique<SemTransporte>();
    return *_substituto;
}
} // namespace

TClass_Conexao::TClass_Conexao(TTypeConexao _tipoConexao, std::unique_ptr<Transport> _transport)
    : FTipoConexao(_tipoConexao), FTransport(std::move(_transport)),
      Event_Conectado(Notificacoes(FTransport, FSemTransporte).FEvent_Conectado),
      Event_ConnectionError(Notificacoes(FTransport, FSemTransporte).FEvent_ConnectionError),
      Event_BytesEnviados(Notificacoes(FTransport, FSemTransporte).FEvent_BytesEnviados),
      Event_BytesRecebidos(Notificacoes(FTransport, FSemTransporte).FEvent_BytesRecebidos),
      Event_Desconectado(Notificacoes(FTransport, FSemTransporte).FEvent_Desconectado),
      Event_DebugStatus(Notificacoes(FTransport, FSemTransporte).FEvent_DebugStatus),
      Event_ConnectionErrorWithMessage(Notificacoes(FTransport, FSemTransporte).FEvent_ConnectionErrorWithMessage)
{
    // FConnecting is cleared when the connection either succeeds or ends.
    FFimConectado = Event_Conectado.Subscribe([this] { FConnecting = false; });
    FFimDesconectado = Event_Desconectado.Subscribe([this] { FConnecting = false; });
    // The pairing subscription is made only when the connection is constructed with the Bluetooth
    // classic type.
    if (BluetoothTransport *bt = bluetooth(); bt && FTipoConexao == TTypeConexao::tcBluetooth) {
        // Pairing done: connect to the device that asked for it.
        FPareado = bt->FEvent_Pareado.Subscribe([bt] { bt->Conectar(bt->StoredDeviceName()); });
    }
}

TClass_Conexao::~TClass_Conexao()
{
    AddDebug(QStringLiteral("TClass_Conexao.Destroy"));
}

void TClass_Conexao::Conectar(const QString &_Value, TTypeConexao _Tipo)
{
    FTipoConexao = _Tipo;
    // FConnecting is set before the attempt; only the connected or disconnected notification
    // clears it.
    FConnecting = true;
    switch (_Tipo) {
    case TTypeConexao::tcUSB:
        if (FTransport)
            FTransport->Conectar(_Value);
        break;
    case TTypeConexao::tcBluetooth: {
        AddDebug(QStringLiteral("Localizando disp: ") + _Value);
        BluetoothTransport *bt = bluetooth();
        // The device must be among the paired or discovered names. Otherwise, or when there is no
        // Bluetooth transport, a LinkError is thrown.
        if (!bt || (!bt->PairedNames().contains(_Value) && !bt->DiscoveredNames().contains(_Value)))
            throw LinkError(QStringLiteral("Dispositivo não encontrado: ") + _Value);
        AddDebug(QStringLiteral("Disp localizado BTClassic: ") + _Value);
        if (bt->IsPaired(_Value)) {
            AddDebug(QStringLiteral("Disp pareado: ") + _Value);
            bt->Conectar(_Value);
        } else {
            AddDebug(QStringLiteral("Disp não pareado: ") + _Value);
            // The connection itself follows later, from the FEvent_Pareado subscription made in
            // the constructor.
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
    // Unlike LerFrame, which reports through _Erro, sending while disconnected throws a LinkError.
    if (!Conectado())
        throw LinkError(QStringLiteral("Não conectado"));
    FTransport->EnviaFrame(_Frame);
}

void TClass_Conexao::LerFrame(QString &_Erro, bool _forceRead)
{
    // _Erro is cleared first, so a non-empty value means this call failed.
    _Erro.clear();
    if (!Conectado()) {
        _Erro = QStringLiteral("Não conectado");
        return;
    }
    // A forced read applies only to Bluetooth LE.
    if (_forceRead && FTipoConexao == TTypeConexao::tcBluetoothLE) {
        AddDebug(QStringLiteral("BT LE - Force Read"));
        FTransport->ForcarLeitura();
    }
    // The transport's bool result is discarded; only _Erro carries a failure.
    FTransport->LerFrame(_Erro);
}

QStringList TClass_Conexao::GetUsbPortList()
{
    return FTransport ? FTransport->PortList() : QStringList();
}

bool TClass_Conexao::Conectado() const
{
    // With type tcNone the connection reports itself as disconnected even if the transport is
    // open.
    return FTipoConexao != TTypeConexao::tcNone && FTransport && FTransport->Conectado();
}

bool TClass_Conexao::BTEnabled() const
{
    // A USB connection, or one without a transport, never reports Bluetooth as enabled.
    if (FTipoConexao == TTypeConexao::tcUSB || !FTransport)
        return false;
    return FTransport->BTEnabled();
}

QString TClass_Conexao::DeviceName() const
{
    return FTransport ? FTransport->DeviceName() : QString();
}
