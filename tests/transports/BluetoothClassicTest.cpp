// Bluetooth classic against a scripted adapter: search, scanner list, pairing, the serial
// service choice, connect time-outs, sending and a link that drops mid-frame.

#include "Clock.h"
#include "DebugCapture.h"
#include "FakeBluetoothAdapter.h"
#include "LinkError.h"
#include "ManualClock.h"
#include "QtPrinters.h"
#include "TClass_BluetoothLib.h"
#include "TClass_BriselConexao.h"
#include "TransportFactory.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Drives the classic Bluetooth transport through a scripted fake adapter and a manual clock, so
// each wait the transport makes moves simulated time instead of sleeping. The fixture gives the
// fake's ownership to the transport but keeps a raw pointer to script it, and subscribes counters
// and lists to each transport event. Tests set the fake's fields, call a transport entry point,
// then pump the Qt event loop, where the transport raises its end-of-search and dropped-link
// events. A connect looks the name up in the lists a search filled, so a search runs first. The
// last test checks factory-made transports on the real host.
const BluetoothDevice kScanner{"BT-1234", "00:11:22:33:44:55"};
// Service named SerialPort; it is Conecta's default answer, so a plain connect picks it.
const BluetoothAdapter::Service kSpp{"SerialPort", "{00001101-0000-1000-8000-00805F9B34FB}"};

// The message of the LinkError _fn throws, or "" when it throws none.
template <typename Fn>
QString Raised(Fn _fn)
{
    try {
        _fn();
    } catch (const LinkError &e) {
        return e.message();
    }
    // Only LinkError is caught, so any other exception escapes and fails the test; an empty result
    // means the call returned normally.
    return {};
}

// Each test gets a fresh adapter, transport and set of counters. tokens is declared last, so C++
// destroys it before bt and before the counters its lambdas reach through this.
class BluetoothClassic : public ::testing::Test
{
protected:
    BluetoothClassic()
    {
        // The raw pointer is taken before the move, because std::move leaves a empty; it stays
        // valid while bt owns the adapter.
        auto a = std::make_unique<FakeBluetoothAdapter>(clock);
        adapter = a.get();
        bt = std::make_unique<TClass_BluetoothLib>(std::move(a), clock);
        // The handlers only count or record, so a test reads how often and in what order each
        // event fired.
        tokens.push_back(bt->FEvent_Conectado.Subscribe([this] { ++conectados; }));
        tokens.push_back(bt->FEvent_ConnectionError.Subscribe([this] { ++errosConexao; }));
        tokens.push_back(bt->FEvent_Desconectado.Subscribe([this] { ++desconectados; }));
        tokens.push_back(bt->FEvent_FimBusca.Subscribe([this] { ++fimBusca; }));
        tokens.push_back(bt->FEvent_DebugStatus.Subscribe([this](const QString &t) { status << t; }));
        tokens.push_back(bt->FEvent_BytesRecebidos.Subscribe([this](const QByteArray &b) { recebidos += b; }));
        tokens.push_back(bt->FEvent_BytesEnviados.Subscribe([this](const HexaString &f) { enviados << f; }));
    }

    // A search that found _discovered, with _paired already paired.
    void Busca(QList<BluetoothDevice> _paired, QList<BluetoothDevice> _discovered)
    {
        adapter->paired = std::move(_paired);
        adapter->discovered = std::move(_discovered);
        // 6000 is the search length handed to the adapter. finishDiscovery then ends the search at
        // once, and processEvents delivers the end-of-search event, which the transport raises
        // from the event loop and not inside the platform callback.
        bt->LocalizarDevices(6000);
        adapter->finishDiscovery();
        QCoreApplication::processEvents();
    }
    // The scanner paired and found, answering with _services.
    void Conecta(QList<BluetoothAdapter::Service> _services = {kSpp})
    {
        // The scanner is both paired and discovered, so Conectar finds it by name without pairing
        // first.
        Busca({kScanner}, {kScanner});
        // The same answer to the second read an empty list asks for.
        adapter->serviceAnswers = {{_services, {}}, {_services, {}}};
        bt->Conectar(kScanner.name);
    }

    // Shared by the fake and the transport, so the waits inside Conectar and Parear advance this
    // clock; tests measure them with nowMs.
    ManualClock clock;
    // Collects the transport's debug lines for contains checks.
    DebugCapture log;
    FakeBluetoothAdapter *adapter = nullptr;
    std::unique_ptr<TClass_BluetoothLib> bt;
    // Event counters, read after each call to see which events fired.
    int conectados = 0, errosConexao = 0, desconectados = 0, fimBusca = 0;
    QStringList status;
    QStringList enviados;
    QByteArray recebidos;
    std::vector<EventToken> tokens;
};

TEST_F(BluetoothClassic, SearchNeedsTheAdapterOn)
{
    // With the adapter off the search throws before any discovery starts, so discoveries stays
    // empty.
    adapter->poweredOn = false;
    EXPECT_FALSE(bt->BTEnabled());
    EXPECT_EQ(Raised([&] { bt->LocalizarDevices(6000); }), "O Bluetooth do seu dispositivo não está ativo. Verifique!");
    EXPECT_TRUE(log.contains("BT inativo"));
    EXPECT_TRUE(adapter->discoveries.isEmpty());
}

TEST_F(BluetoothClassic, SearchReadsThePairedListAndReportsItsEndFromTheEventLoop)
{
    // Returns once discovery has started; the paired list is read exactly once up front.
    bt->LocalizarDevices(6000);
    EXPECT_EQ(adapter->discoveries, QList<int>{6000});
    EXPECT_EQ(adapter->pairedReads, 1);
    const QStringList esperado = {"TClass_BluetoothLib.LocalizarDevices",
                                  "BT Ativo",
                                  "Desconectado",
                                  "Obtendo lista de devices pareados",
                                  "TClass_BluetoothLib.GetPairedList",
                                  "Iniciando Discovery"};
    // Only the window that starts at the method's own entry line is compared, so earlier setup
    // lines do not matter, but these six must appear consecutively and in this order.
    EXPECT_EQ(log.lines().mid(log.lines().indexOf("TClass_BluetoothLib.LocalizarDevices"), esperado.size()), esperado);
    adapter->discovered = {kScanner};
    adapter->finishDiscovery();
    EXPECT_EQ(fimBusca, 0); // not inside the platform's notification
    QCoreApplication::processEvents();
    EXPECT_EQ(fimBusca, 1);
    // The discovered names are available once the end-of-search event has been delivered.
    EXPECT_EQ(bt->DiscoveredNames(), QStringList{"BT-1234"});
    EXPECT_TRUE(log.contains("TClass_BluetoothLib.OnGetDeviceList - Fim Discovery"));
}

// Paired entries come first, and a name found in both lists appears once, marked paired. Blank
// names are dropped, and so are names without an upper-case BT prefix: PHONE, XYZ and bt-lower. Of
// the eight entries only BT-1234 (paired) and BT-9 remain.
TEST_F(BluetoothClassic, ScannerListHasPairedFirstOnceAndOnlyBtNames)
{
    auto a = std::make_unique<FakeBluetoothAdapter>(clock);
    FakeBluetoothAdapter *fake = a.get();
    // The wrapper owns a transport and adapter separate from the fixture's bt; fake is the only
    // handle left for scripting them.
    TClass_BriselConexao conexao(TTypeConexao::tcBluetooth, std::make_unique<TClass_BluetoothLib>(std::move(a), clock));
    int listas = 0;
    EventToken t = conexao.Event_ListaLida.Subscribe([&] { ++listas; });
    fake->paired = {{"BT-1234", "01"}, {"PHONE", "02"}, {"", "03"}};
    fake->discovered = {{"BT-9", "04"}, {"BT-1234", "01"}, {"XYZ", "05"}, {"bt-lower", "06"}, {"", "07"}};
    conexao.LocalizarBTBrisel();
    // The search length comes from the wrapper's own constant, not from the caller.
    EXPECT_EQ(fake->discoveries, QList<int>{TClass_BriselConexao::kTempoBuscaMs});
    fake->finishDiscovery();
    QCoreApplication::processEvents();
    // ListaLida fires once for a finished search.
    ASSERT_EQ(listas, 1);
    const auto &lista = conexao.BTBriselList();
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[0].FName, "BT-1234");
    EXPECT_TRUE(lista[0].FPareado);
    EXPECT_EQ(lista[1].FName, "BT-9");
    EXPECT_FALSE(lista[1].FPareado);
}

TEST_F(BluetoothClassic, APairedScannerTheDiscoveryRevealsIsListedAsPaired)
{
    bt->LocalizarDevices(6000);
    // Empty because the fake's paired field was still empty when LocalizarDevices read it.
    EXPECT_TRUE(bt->PairedNames().isEmpty());
    // The platform learns of the paired scanner only while discovering.
    adapter->paired = {kScanner};
    adapter->discovered = {kScanner};
    adapter->finishDiscovery();
    QCoreApplication::processEvents();
    // So the paired list is read again when the discovery ends, not only when it starts.
    EXPECT_EQ(bt->PairedNames(), QStringList{"BT-1234"});
    EXPECT_TRUE(bt->IsPaired("BT-1234"));
}

// BT-1 is in both lists and resolves to the paired address AA, not the discovered BB. An unknown
// name gives a null lookup result, and Conectar throws for it.
TEST_F(BluetoothClassic, DeviceByNamePrefersThePairedEntry)
{
    Busca({{"BT-1", "AA"}}, {{"BT-1", "BB"}, {"BT-2", "CC"}});
    ASSERT_TRUE(bt->GetDeviceByName("BT-1"));
    EXPECT_EQ(bt->GetDeviceByName("BT-1")->address, "AA");
    EXPECT_EQ(bt->GetDeviceByName("BT-2")->address, "CC");
    EXPECT_FALSE(bt->GetDeviceByName("BT-3"));
    EXPECT_EQ(Raised([&] { bt->Conectar("BT-3"); }), "Dispositivo não encontrado na lista de pareados.");
}

// One row of the service-choice table. label becomes the generated test name, so it must be a
// unique identifier.
struct ServiceCase
{
    const char *label;
    QList<BluetoothAdapter::Service> services;
    QString chosenUuid; // empty: none is compatible
    // The exact LinkError message, empty when the connect succeeds.
    QString error;
};

class ServiceChoice : public BluetoothClassic, public ::testing::WithParamInterface<ServiceCase>
{};

TEST_P(ServiceChoice, ConnectsThroughTheScannersSerialService)
{
    const ServiceCase &c = GetParam();
    // The no-service rows throw from Conecta, so the message is captured and compared instead of
    // failing the test.
    const QString erro = Raised([&] { Conecta(c.services); });
    EXPECT_EQ(erro, c.error);
    if (c.chosenUuid.isEmpty()) {
        EXPECT_EQ(adapter->socket, nullptr);
        EXPECT_EQ(conectados, 0);
    } else {
        ASSERT_NE(adapter->socket, nullptr);
        EXPECT_EQ(adapter->socket->service, c.chosenUuid);
        EXPECT_EQ(adapter->socket->device, kScanner.address);
        EXPECT_EQ(conectados, 1);
        EXPECT_TRUE(bt->Conectado());
        // On success the last status line names the chosen service identifier.
        EXPECT_EQ(status.last(), "Socket com service " + c.chosenUuid + " conectado com sucesso!");
    }
}

// SerialPort wins over SPP, the name match ignores case, and RNI-SPP is accepted. In the ScannerV4
// row the data service is chosen ahead of a SerialPort listed after it. In NoneCompatible the
// message ends with Headset, the second of the two listed, and with no services at all the message
// names the device.
INSTANTIATE_TEST_SUITE_P(
    Services, ServiceChoice,
    ::testing::Values(ServiceCase{"SppAndSerialPort", {{"SPP", "{A}"}, {"SerialPort", "{B}"}}, "{B}", ""},
                      ServiceCase{"UpperCased", {{"Audio", "{A}"}, {"serialport", "{B}"}}, "{B}", ""},
                      ServiceCase{"RniSpp", {{"RNI-SPP", "{C}"}}, "{C}", ""},
                      ServiceCase{"ScannerV4", {{"Brisel ScannerV4 Data", "{D}"}, {"SerialPort", "{E}"}}, "{D}", ""},
                      ServiceCase{"NoneCompatible",
                                  {{"Audio", "{A}"}, {"Headset", "{B}"}},
                                  "",
                                  "Nenhum serviço compatível encontrado no device: Headset"},
                      ServiceCase{"NoService", {}, "", "Nenhum serviço encontrado no device: BT-1234"}),
    [](const ::testing::TestParamInfo<ServiceCase> &i) { return std::string(i.param.label); });

// The first read answers an empty list and the second answers SPP, so an empty answer leads to
// exactly one more read of the same device; both reads are recorded by name.
TEST_F(BluetoothClassic, AnEmptyServiceListIsReadOnceMore)
{
    Busca({kScanner}, {});
    adapter->serviceAnswers = {{{}, {}}, {{kSpp}, {}}};
    bt->Conectar(kScanner.name);
    EXPECT_EQ(adapter->serviceReads, (QStringList{"BT-1234", "BT-1234"}));
    EXPECT_EQ(conectados, 1);
}

// The read error text follows the device name, and the same message goes to the log, to
// DebugStatus and into the exception; no socket is made.
TEST_F(BluetoothClassic, AServiceReadErrorEndsTheConnectWithItsReason)
{
    Busca({kScanner}, {});
    adapter->serviceAnswers = {{{}, "Input/output error"}};
    const QString esperado = "Falha ao ler os serviços do device BT-1234: Input/output error";
    EXPECT_EQ(Raised([&] { bt->Conectar(kScanner.name); }), esperado);
    EXPECT_TRUE(log.contains(esperado));
    EXPECT_TRUE(status.contains(esperado));
    EXPECT_EQ(adapter->socket, nullptr);
}

// serviceAnswers is left empty so the fake never answers. The connect throws after at least
// kEsperaServicosMs of clock time and less than 100 ms more.
TEST_F(BluetoothClassic, AServiceReadThatNeverAnswersIsBounded)
{
    Busca({kScanner}, {});
    const qint64 inicio = clock.nowMs();
    EXPECT_EQ(Raised([&] { bt->Conectar(kScanner.name); }),
              "Falha ao ler os serviços do device BT-1234: tempo esgotado");
    const qint64 passou = clock.nowMs() - inicio;
    EXPECT_GE(passou, TClass_BluetoothLib::kEsperaServicosMs);
    EXPECT_LT(passou, TClass_BluetoothLib::kEsperaServicosMs + 100);
}

TEST_F(BluetoothClassic, ASocketThatCannotBeMadeSaysWhy)
{
    // socketError makes socket creation fail. The platform reason follows the device line after a
    // newline, and the log shows the attempt was made with SerialPort.
    adapter->socketError = "Protocol not supported";
    EXPECT_EQ(Raised([&] { Conecta(); }), "Falha ao criar client socket para o device BT-1234\nProtocol not supported");
    EXPECT_TRUE(log.contains("Falha ao criar socket"));
    EXPECT_TRUE(log.contains("Criando Socket com: SerialPort"));
}

TEST_F(BluetoothClassic, ASocketStillDownAfterTenSecondsIsAConnectionError)
{
    // -1 keeps the fake socket from ever reporting connected. Unlike the failures above, this one
    // throws nothing: it is reported only through ConnectionError, after kEsperaConexaoMs.
    adapter->connectAfterMs = -1;
    const qint64 inicio = clock.nowMs();
    EXPECT_EQ(Raised([&] { Conecta(); }), "");
    const qint64 passou = clock.nowMs() - inicio;
    EXPECT_GE(passou, TClass_BluetoothLib::kEsperaConexaoMs);
    EXPECT_LT(passou, TClass_BluetoothLib::kEsperaConexaoMs + 100);
    EXPECT_EQ(errosConexao, 1);
    EXPECT_EQ(conectados, 0);
    EXPECT_FALSE(bt->Conectado());
    EXPECT_TRUE(log.contains("Socket não conectado: SerialPort"));
}

TEST_F(BluetoothClassic, ASocketUpWithinTheWaitConnects)
{
    // 4000 ms is within the wait, so the connect completes once the clock passes 4000 and not
    // before. The first status line is the socket-created one, ahead of the connected one.
    adapter->connectAfterMs = 4000;
    const qint64 inicio = clock.nowMs();
    Conecta();
    EXPECT_EQ(conectados, 1);
    EXPECT_EQ(errosConexao, 0);
    EXPECT_GE(clock.nowMs() - inicio, 4000);
    EXPECT_LT(clock.nowMs() - inicio, 4100);
    EXPECT_EQ(status.first(), "Socket com service " + kSpp.uuid + " criado com sucesso. Tentando conexão!");
}

// The scanner is discovered but not paired. Conectar on the wrapper asks the adapter to pair, the
// fake completes pairing after 2500 ms of clock time, the paired list is read again, and only then
// does the connect go on.
TEST_F(BluetoothClassic, AnUnpairedScannerIsPairedThenConnected)
{
    auto a = std::make_unique<FakeBluetoothAdapter>(clock);
    FakeBluetoothAdapter *fake = a.get();
    TClass_BriselConexao conexao(TTypeConexao::tcBluetooth, std::make_unique<TClass_BluetoothLib>(std::move(a), clock));
    int conectou = 0;
    EventToken t = conexao.Event_Conectado.Subscribe([&] { ++conectou; });
    fake->discovered = {kScanner};
    fake->pairAfterMs = 2500; // the technician confirms on the scanner
    fake->serviceAnswers = {{{kSpp}, {}}};
    conexao.LocalizarBTBrisel();
    fake->finishDiscovery();
    QCoreApplication::processEvents();
    // Snapshot taken after the search, so only reads made during Conectar are compared.
    const int leiturasPareados = fake->pairedReads;
    conexao.Conectar(kScanner.name, TTypeConexao::tcBluetooth);
    EXPECT_EQ(fake->pairingRequests, QStringList{"BT-1234"});
    EXPECT_GT(fake->pairedReads, leiturasPareados); // re-read after pairing
    EXPECT_EQ(conectou, 1);
    EXPECT_TRUE(conexao.Conectado());
}

TEST_F(BluetoothClassic, PairingHasABoundedWait)
{
    Busca({}, {kScanner});
    // With no pairingError, -1 means pairing never completes. Parear throws after
    // kEsperaPareamentoMs, and Pareado never fires.
    adapter->pairAfterMs = -1;
    int pareados = 0;
    EventToken t = bt->FEvent_Pareado.Subscribe([&] { ++pareados; });
    const qint64 inicio = clock.nowMs();
    EXPECT_EQ(Raised([&] { bt->Parear(kScanner.name); }), "Tempo esgotado ao parear com o device BT-1234");
    EXPECT_GE(clock.nowMs() - inicio, TClass_BluetoothLib::kEsperaPareamentoMs);
    EXPECT_LT(clock.nowMs() - inicio, TClass_BluetoothLib::kEsperaPareamentoMs + 100);
    EXPECT_EQ(pareados, 0);
    EXPECT_TRUE(log.contains("Pareamento não concluído: BT-1234"));
}

TEST_F(BluetoothClassic, PairingRefusedEndsAtOnceWithTheReason)
{
    Busca({}, {kScanner});
    adapter->pairAfterMs = -1;
    // A pairing error ends the wait at once instead of using the whole allowance: less than 100 ms
    // of clock time.
    adapter->pairingError = "PairingError";
    const qint64 inicio = clock.nowMs();
    EXPECT_EQ(Raised([&] { bt->Parear(kScanner.name); }), "Falha ao parear com o device BT-1234\nPairingError");
    EXPECT_LT(clock.nowMs() - inicio, 100);
}

TEST_F(BluetoothClassic, PairingLooksOnlyAtTheDiscoveredList)
{
    // The scanner is only in the paired list. Parear looks only at discovered devices, so it
    // throws without sending a pairing request.
    Busca({kScanner}, {});
    EXPECT_EQ(Raised([&] { bt->Parear(kScanner.name); }), "Dispositivo não encontrado na lista de devices.");
    EXPECT_TRUE(adapter->pairingRequests.isEmpty());
}

TEST_F(BluetoothClassic, SendsWholeFramesAndReadsWhatCame)
{
    Conecta();
    // Takes spaced hex text and writes the decoded bytes; BytesEnviados receives the text as
    // given.
    bt->EnviaFrame("05 80 00 85 00");
    EXPECT_EQ(adapter->socket->written, QByteArray::fromHex("0580008500"));
    EXPECT_EQ(enviados, QStringList{"05 80 00 85 00"});
    QString erro;
    // Returns false when nothing has arrived, and true once the socket holds bytes, which it
    // delivers through BytesRecebidos.
    EXPECT_FALSE(bt->LerFrame(erro));
    adapter->socket->incoming = QByteArray::fromHex("0555");
    EXPECT_TRUE(bt->LerFrame(erro));
    EXPECT_EQ(recebidos, QByteArray::fromHex("0555"));
    EXPECT_TRUE(erro.isEmpty());

    // An empty frame is logged and skipped: no exception, no write and no second BytesEnviados
    // entry.
    bt->EnviaFrame("");
    EXPECT_TRUE(log.contains("TClass_BluetoothLib.EnviaFrame - frame vazio"));
    EXPECT_EQ(enviados.size(), 1);
}

TEST_F(BluetoothClassic, AFailedSendDisconnectsAndSaysSo)
{
    Conecta();
    adapter->socket->refuseWrites = true;
    // Kept in a local so its alive flag can still be checked after the transport disconnects.
    auto socket = adapter->socket;
    // After a refused write the transport disconnects itself, and later sends throw not-connected.
    EXPECT_EQ(Raised([&] { bt->EnviaFrame("05 80 00 85 00"); }), "Falha ao enviar dados");
    EXPECT_TRUE(log.contains("TClass_BluetoothLib.EnviaFrame 05 80 00 85 00 - Desconectar"));
    EXPECT_FALSE(socket->alive);
    EXPECT_FALSE(bt->Conectado());
    EXPECT_EQ(desconectados, 0); // it disconnected itself
    EXPECT_EQ(Raised([&] { bt->EnviaFrame("05 80 00 85 00"); }), "Dispositivo não conectado");
    QString erro;
    EXPECT_FALSE(bt->LerFrame(erro));
    // LerFrame reports the state through its out string instead of throwing.
    EXPECT_EQ(erro, "Dispositivo desconectado");
}

TEST_F(BluetoothClassic, ALinkThatDropsMidFrameDeliversWhatCameAndReportsTheDrop)
{
    // Three bytes are waiting when the link drops. The drop is handled from the event loop, which
    // first delivers the pending bytes and then raises Desconectado once.
    Conecta();
    auto socket = adapter->socket;
    socket->incoming = QByteArray::fromHex("0855C2"); // the first three bytes of a frame
    socket->socket->drop();
    EXPECT_EQ(desconectados, 0); // not inside the platform's notification
    QCoreApplication::processEvents();
    EXPECT_EQ(recebidos, QByteArray::fromHex("0855C2"));
    EXPECT_EQ(desconectados, 1);
    EXPECT_FALSE(bt->Conectado());
    EXPECT_FALSE(socket->alive);
    EXPECT_TRUE(log.contains("TClass_BluetoothLib - conexão perdida: BT-1234"));
}

TEST_F(BluetoothClassic, DisconnectingFreesTheSocketWithoutNotification)
{
    Conecta();
    auto socket = adapter->socket;
    // A requested disconnect closes the socket but, unlike a dropped link, raises no Desconectado,
    // even after the event loop runs.
    bt->Desconectar();
    EXPECT_FALSE(socket->alive);
    EXPECT_FALSE(bt->Conectado());
    QCoreApplication::processEvents();
    EXPECT_EQ(desconectados, 0);
}

} // namespace

namespace {

// The platform-backed transports the factory makes, on whatever this machine has (often no
// adapter at all): they answer at once and refuse a search the adapter cannot run.
TEST(BluetoothFactory, MakesPlatformTransportsThatAnswerWithOrWithoutAnAdapter)
{
    // Both Bluetooth kinds are made through the factory with the system clock and no extra
    // settings. Each must expose its Bluetooth interface and start disconnected, whatever the host
    // has.
    for (const TTypeConexao tipo : {TTypeConexao::tcBluetooth, TTypeConexao::tcBluetoothLE}) {
        SCOPED_TRACE(TTypeConexaoNome(tipo).toStdString());
        std::unique_ptr<Transport> t = TransportFactory::Create(tipo, {}, Clock::system());
        ASSERT_NE(t, nullptr);
        BluetoothTransport *bt = t->Bluetooth();
        ASSERT_NE(bt, nullptr);
        EXPECT_FALSE(t->Conectado());
        // The refusal is checked only when BTEnabled is false; with an adapter that is on, the
        // search is not exercised.
        if (!t->BTEnabled()) {
            EXPECT_EQ(Raised([&] { bt->Localizar(6000); }),
                      "O Bluetooth do seu dispositivo não está ativo. Verifique!");
        }
        // Sending without a connection throws not-connected. Desconectar on an unconnected
        // transport returns without throwing and leaves it disconnected.
        EXPECT_EQ(Raised([&] { t->EnviaFrame("05 80 00 85 00"); }), "Dispositivo não conectado");
        t->Desconectar();
        EXPECT_FALSE(t->Conectado());
    }
}

} // namespace
