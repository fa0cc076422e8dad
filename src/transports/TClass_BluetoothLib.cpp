/*
 * Implements the Bluetooth classic transport: it finds devices, keeps a paired list and a
 * discovered list, pairs, reads a device's services, picks the scanner's serial service, opens a
 * socket to it, and moves frames over that socket. Discovery results and link drops arrive as
 * platform notifications and are re-queued onto FGuarda, so they run later from the event loop.
 * Discovery must run before Parear, and pairing or discovery before Conectar, because both look
 * names up only in these lists. FGeracao rises with each new or dropped socket, so a queued drop
 * from an older socket is ignored.
 */
#include "TClass_BluetoothLib.h"

#include "EsperaCondicao.h"
#include "LinkError.h"
#include "TClassSystemDebug.h"

#include <QObject>

namespace {

// Error text thrown when a frame is sent with no live connection.
const QString kNaoConectado = QStringLiteral("Dispositivo não conectado");

// Names in list order; duplicates and empty names are kept as they are.
QStringList Nomes(const QList<BluetoothDevice> &_lista)
{
    QStringList nomes;
    for (const BluetoothDevice &d : _lista)
        nomes << d.name;
    return nomes;
}

} // namespace

// The discovery subscription lives as long as FTokenFimBusca. Because each queued call uses
// FGuarda as its context, a call still pending when the transport is destroyed is never run.
TClass_BluetoothLib::TClass_BluetoothLib(std::unique_ptr<BluetoothAdapter> _adapter, Clock &_clock)
    : FBluetoothManager(std::move(_adapter)), FClock(_clock), FGuarda(std::make_unique<QObject>())
{
    // The end of a discovery reaches the rest of the link from the event loop, never from
    // inside the platform's notification.
    FTokenFimBusca = FBluetoothManager->discoveryFinished.Subscribe([this] {
        AddDebug(QStringLiteral("TClass_BluetoothLib.OnGetDeviceList - Fim Discovery"));
        QMetaObject::invokeMethod(
            FGuarda.get(),
            [this] {
                // Replaces the discovered list as a whole; devices that are gone since the last
                // discovery drop out.
                FDeviceList = FBluetoothManager->discoveredDevices();
                // A discovery also tells the platform which known devices are paired.
                FPairedList = FBluetoothManager->pairedDevices();
                if (FEvent_FimBusca)
                    FEvent_FimBusca();
            },
            Qt::QueuedConnection);
    });
}

TClass_BluetoothLib::~TClass_BluetoothLib()
{
    AddDebug(QStringLiteral("TClass_BluetoothLib.Destroy - Desconectar"));
    // Frees the socket through the same path as an explicit disconnect, so the generation rises
    // and no queued drop reaches a destroyed object.
    Desconectar();
}

// Debug status reaches the owner only when a handler is set; otherwise it is dropped.
void TClass_BluetoothLib::Status(const QString &_texto)
{
    if (FEvent_DebugStatus)
        FEvent_DebugStatus(_texto);
}

// The power check comes first, so a powered-off adapter throws before a live connection is
// touched. A connected link is closed before the scan. The paired list is refreshed now, and the
// discovered list is filled later by the constructor's subscription once discovery ends. _Timeout
// goes to the adapter unchanged.
void TClass_BluetoothLib::LocalizarDevices(int _Timeout)
{
    AddDebug(QStringLiteral("TClass_BluetoothLib.LocalizarDevices"));
    if (!FBluetoothManager->isPoweredOn()) {
        AddDebug(QStringLiteral("BT inativo"));
        throw LinkError(QStringLiteral("O Bluetooth do seu dispositivo não está ativo. Verifique!"));
    }
    AddDebug(QStringLiteral("BT Ativo"));
    if (Conectado()) {
        AddDebug(QStringLiteral("TClass_BluetoothLib.LocalizarDevices - Desconectar"));
        Desconectar();
    } else {
        AddDebug(QStringLiteral("Desconectado"));
    }
    AddDebug(QStringLiteral("Obtendo lista de devices pareados"));
    GetPairedList();
    AddDebug(QStringLiteral("Iniciando Discovery"));
    FBluetoothManager->startDiscovery(_Timeout);
}

void TClass_BluetoothLib::GetPairedList()
{
    AddDebug(QStringLiteral("TClass_BluetoothLib.GetPairedList"));
    FPairedList = FBluetoothManager->pairedDevices();
}

// The paired list is searched before the discovered one, so a name present in both yields the
// paired entry. Matching is exact and case-sensitive, and the first match wins.
std::optional<BluetoothDevice> TClass_BluetoothLib::GetDeviceByName(const QString &_Name) const
{
    for (const QList<BluetoothDevice> *lista : {&FPairedList, &FDeviceList}) {
        for (const BluetoothDevice &d : *lista) {
            if (d.name == _Name)
                return d;
        }
    }
    return std::nullopt;
}

QStringList TClass_BluetoothLib::PairedNames() const
{
    return Nomes(FPairedList);
}

QStringList TClass_BluetoothLib::DiscoveredNames() const
{
    return Nomes(FDeviceList);
}

// False when the name is in neither list; otherwise the adapter's current pairing state decides,
// not the cached lists.
bool TClass_BluetoothLib::IsPaired(const QString &_Name) const
{
    const std::optional<BluetoothDevice> device = GetDeviceByName(_Name);
    return device && FBluetoothManager->isPaired(*device);
}

// Only discovered devices can be paired, so LocalizarDevices must have finished first. FDeviceName
// changes even when this throws.
void TClass_BluetoothLib::Parear(const QString &_DeviceName)
{
    FDeviceName = _DeviceName;
    std::optional<BluetoothDevice> device;
    for (const BluetoothDevice &d : FDeviceList) {
        if (d.name == _DeviceName) {
            device = d;
            break;
        }
    }
    if (!device)
        throw LinkError(QStringLiteral("Dispositivo não encontrado na lista de devices."));
    QString falha;
    EventToken token = FBluetoothManager->pairingFailed.Subscribe(
        [&falha](const QString &_erro) { falha = _erro.isEmpty() ? QStringLiteral("?") : _erro; });
    FBluetoothManager->requestPairing(*device);
    // The technician confirms the pairing on the scanner or in the system's dialog; a
    // request nobody answers must not hold the connection forever.
    const bool pareado = EsperaCondicao(FClock, kEsperaPareamentoMs,
                                        [&] { return !falha.isEmpty() || FBluetoothManager->isPaired(*device); });
    // Ends the subscription before the local falha it writes to can leave scope, including on the
    // throws below.
    token.Reset();
    // A reported failure wins over a timeout: if both happen, the platform's reason is thrown.
    if (!falha.isEmpty()) {
        AddDebug(QStringLiteral("Falha ao parear: ") + _DeviceName + QStringLiteral(" - ") + falha);
        throw LinkError(QStringLiteral("Falha ao parear com o device ") + _DeviceName + QLatin1Char('\n') + falha);
    }
    if (!pareado) {
        AddDebug(QStringLiteral("Pareamento não concluído: ") + _DeviceName);
        throw LinkError(QStringLiteral("Tempo esgotado ao parear com o device ") + _DeviceName);
    }
    // Refreshes the paired list so that Conectar can then find the device among the paired ones.
    GetPairedList();
    if (FEvent_Pareado)
        FEvent_Pareado();
}

// Runs at most two attempts. A second attempt happens only when the first ends with an empty list
// and no error. An error or timeout in either attempt throws at once, and an empty second result
// is returned empty. The subscriptions are dropped at the end of each attempt.
QList<BluetoothAdapter::Service> TClass_BluetoothLib::LeServicos(const BluetoothDevice &_device)
{
    QList<BluetoothAdapter::Service> servicos;
    // The first read after pairing often comes back empty: one more try.
    for (int tentativa = 0; tentativa < 2 && servicos.isEmpty(); ++tentativa) {
        bool fim = false;
        QString erro;
        EventToken lidos = FBluetoothManager->servicesRead.Subscribe([&](const QList<BluetoothAdapter::Service> &_s) {
            servicos = _s;
            fim = true;
        });
        EventToken falhou = FBluetoothManager->serviceReadFailed.Subscribe([&](const QString &_erro) {
            erro = _erro.isEmpty() ? QStringLiteral("?") : _erro;
            fim = true;
        });
        FBluetoothManager->readServices(_device);
        if (!EsperaCondicao(FClock, kEsperaServicosMs, [&] { return fim; }))
            erro = QStringLiteral("tempo esgotado");
        if (!erro.isEmpty()) {
            // The attempt ends here, and says why: a silent end leaves the technician
            // waiting for a connection that will never come.
            const QString texto =
                QStringLiteral("Falha ao ler os serviços do device ") + _device.name + QStringLiteral(": ") + erro;
            AddDebug(texto);
            Status(texto);
            throw LinkError(texto);
        }
    }
    return servicos;
}

// The comparison uppercases each name, so "SerialPort", "rni-spp" or "MyScannerV4" all match. The
// first match in list order is returned. The pointer refers into _servicos and is valid only while
// that list lives.
const BluetoothAdapter::Service *TClass_BluetoothLib::EscolheServico(const QList<BluetoothAdapter::Service> &_servicos,
                                                                     QString &_ultimoNome)
{
    for (const BluetoothAdapter::Service &s : _servicos) {
        // Set before the test, so on a match it holds the chosen name, and with no match it holds
        // the last service's name, which Conectar puts in its error.
        _ultimoNome = s.name;
        const QString nome = s.name.toUpper();
        if (nome == QLatin1String("SERIALPORT") || nome == QLatin1String("RNI-SPP")
            || nome.contains(QLatin1String("SCANNERV4")))
            return &s;
    }
    return nullptr;
}

// The new socket is created before the old one is closed, so a failure to create it leaves any
// existing connection in place.
void TClass_BluetoothLib::Conectar(const QString &_DeviceName)
{
    FDeviceName = _DeviceName;
    const std::optional<BluetoothDevice> device = GetDeviceByName(_DeviceName);
    if (!device)
        throw LinkError(QStringLiteral("Dispositivo não encontrado na lista de pareados."));
    const QList<BluetoothAdapter::Service> servicos = LeServicos(*device);
    if (servicos.isEmpty())
        throw LinkError(QStringLiteral("Nenhum serviço encontrado no device: ") + _DeviceName);
    QString ultimo;
    const BluetoothAdapter::Service *servico = EscolheServico(servicos, ultimo);
    if (!servico)
        throw LinkError(QStringLiteral("Nenhum serviço compatível encontrado no device: ") + ultimo);
    const BluetoothAdapter::Service escolhido = *servico;
    AddDebug(QStringLiteral("Service Encontrado: ") + escolhido.name);

    AddDebug(QStringLiteral("Criando Socket com: ") + escolhido.name);
    QString erro;
    std::unique_ptr<BluetoothSocket> socket = FBluetoothManager->createSocket(*device, escolhido.uuid, erro);
    if (!socket) {
        AddDebug(QStringLiteral("Falha ao criar socket"));
        throw LinkError(QStringLiteral("Falha ao criar client socket para o device ") + _DeviceName + QLatin1Char('\n')
                        + erro);
    }
    if (FSocket)
        Desconectar();
    FSocket = std::move(socket);
    // The drop handler captures this generation; Desconectar or a later Conectar raises FGeracao,
    // and OnQueda then ignores this socket's drop.
    const quint64 geracao = ++FGeracao;
    // A link that drops is noticed from the event loop, after the socket's own signal.
    FTokenQueda = FSocket->dropped.Subscribe([this, geracao] {
        QMetaObject::invokeMethod(
            FGuarda.get(), [this, geracao] { OnQueda(geracao); }, Qt::QueuedConnection);
    });
    bool conectado = false;
    try {
        Status(QStringLiteral("Socket com service ") + escolhido.uuid
               + QStringLiteral(" criado com sucesso. Tentando conexão!"));
        FSocket->connectToService();
        conectado = EsperaCondicao(FClock, kEsperaConexaoMs, [this] { return Conectado(); });
    } catch (const std::exception &) {
        throw LinkError(QStringLiteral("Falha ao conectar com o device ") + _DeviceName + QStringLiteral(" (")
                        + escolhido.name + QLatin1Char(')'));
    }
    if (conectado) {
        Status(QStringLiteral("Socket com service ") + escolhido.uuid + QStringLiteral(" conectado com sucesso!"));
        if (FEvent_Conectado)
            FEvent_Conectado();
    } else {
        AddDebug(QStringLiteral("Socket não conectado: ") + escolhido.name);
        if (FEvent_ConnectionError)
            FEvent_ConnectionError();
    }
}

// Also returns when the socket was already freed or replaced by a newer connection.
void TClass_BluetoothLib::OnQueda(quint64 _geracao)
{
    if (!FSocket || _geracao != FGeracao)
        return;
    // What came before the drop still reaches the session.
    const QByteArray resto = FSocket->readAll();
    if (!resto.isEmpty() && FEvent_BytesRecebidos)
        FEvent_BytesRecebidos(resto);
    AddDebug(QStringLiteral("TClass_BluetoothLib - conexão perdida: ") + FDeviceName);
    FTokenQueda.Reset();
    FSocket.reset();
    if (FEvent_Desconectado)
        FEvent_Desconectado();
}

// Unlike OnQueda, this raises no Desconectado event. The subscription is removed before the socket
// is freed, so no drop from this socket is handled afterwards.
void TClass_BluetoothLib::Desconectar()
{
    AddDebug(QStringLiteral("TClass_BluetoothLib.Desconectar"));
    if (!FSocket)
        return;
    ++FGeracao;
    FTokenQueda.Reset();
    std::unique_ptr<BluetoothSocket> socket = std::move(FSocket);
    socket.reset();
}

bool TClass_BluetoothLib::Conectado() const
{
    return FSocket && FSocket->isConnected();
}

void TClass_BluetoothLib::EnviaFrame(const HexaString &_Frame)
{
    // An empty frame is ignored before the connection check, so it never throws, even when
    // disconnected.
    if (_Frame.isEmpty()) {
        AddDebug(QStringLiteral("TClass_BluetoothLib.EnviaFrame - frame vazio"));
        return;
    }
    if (!Conectado())
        throw LinkError(kNaoConectado);
    // A failed write closes the link before throwing, so Conectado() is false afterwards.
    if (!FSocket->write(HexaToBytes(_Frame))) {
        AddDebug(QStringLiteral("TClass_BluetoothLib.EnviaFrame ") + _Frame + QStringLiteral(" - Desconectar"));
        Desconectar();
        throw LinkError(QStringLiteral("Falha ao enviar dados"));
    }
    // The handler gets the hex text as given, not the converted bytes.
    if (FEvent_BytesEnviados)
        FEvent_BytesEnviados(_Frame);
}

// False means either no data or no connection; only the second sets _Erro. Everything buffered is
// read and handed on in one block.
bool TClass_BluetoothLib::LerFrame(QString &_Erro)
{
    if (!Conectado()) {
        _Erro = QStringLiteral("Dispositivo desconectado");
        return false;
    }
    const QByteArray bytes = FSocket->readAll();
    if (bytes.isEmpty())
        return false;
    if (FEvent_BytesRecebidos)
        FEvent_BytesRecebidos(bytes);
    return true;
}
