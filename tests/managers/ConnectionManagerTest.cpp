// The connection manager against the in-process simulated scanner: search, checks,
// remembering the scanner, and the failures that destroy the facade.

#include "ConfLocal.h"
#include "DebugCapture.h"
#include "FakeBluetooth.h"
#include "LoopbackLink.h"
#include "LoopbackTransport.h"
#include "ManualClock.h"
#include "QtPrinters.h"
#include "RecordingDialogs.h"
#include "ScannerSimulator.h"
#include "FrameCodec.h"
#include "LocalServer.h"
#include "SystemInfo.h"
#include "TClassAjusteCompleto.h"
#include "TClassAtuadorCompleto.h"
#include "TClassConnectionManager.h"
#include "TClassMenu.h"
#include "TClass_JsonIni.h"
#include "TClass_RestLib.h"
#include "ServiceStubProcess.h"
#include "TOrva6Plus_ControllerTuvora.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace {

// Tests the connection manager by building it over simulated links: loopback serial ports with a
// scanner simulator on one of them, fake Bluetooth adapters, a local HTTP server and a spawned
// stub service. The fixture gives the manager a factory that builds a layered facade for each
// connection attempt, a settings object that it reads and saves, and a report callback. It also
// counts the manager's events. Each test seeds the remembered settings, calls LoadInfoLocal and
// CreateConnection, and then drains the pending actions and the event loop. It then checks the
// dialogs shown, the log lines, the counters and what is left in the settings.
class ConnectionManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each call builds a new manager over the temporary directory and the shared ManualClock.
        // Tests that loop over cases call SetUp again, which replaces the previous manager. The
        // simulators in sims are kept, so sims.back() is always the newest.
        manager = std::make_unique<TClassConnectionManager>(dir.path(), clock);
        // The manager is given this path to save to, and test RememberedPortFirstThenEveryPort
        // loads the file back from it.
        manager->SetConfLocal(&conf, QDir(dir.path()).filePath("conf_locais.jsn"));
        // Called once per connection attempt with the chosen kind. Every transport lists the same
        // three ports. Its simulator is stored in the fixture, not in the facade, so it outlives
        // the facade that the manager frees.
        manager->SetDiagFactory([this](TTypeConexao tipo) {
            auto t = std::make_unique<LoopbackTransport>(clock);
            t->ports = {"ttyS0", "ttyUSB0", "ttyUSB1"};
            LoopbackTransport *link = t.get();
            sims.push_back(
                std::make_unique<ScannerSimulator>(profile, std::make_unique<LoopbackLink>(*t, clock), clock));
            // The scanner sits on one port only.
            auto toScanner = link->onWrite;
            // The simulator's original write hook is captured by value before it is replaced.
            // Bytes reach the simulator only while the transport is opened on scannerPort. On any
            // other port they are dropped and the probe gets no answer. Setting scannerPort to
            // "none" silences all three ports.
            link->onWrite = [this, link, toScanner](const QByteArray &bytes) {
                if (link->DeviceName() == scannerPort)
                    toScanner(bytes);
            };
            // The layers nest by ownership: the diag object owns the protocol object, which owns
            // the connection, which owns the transport.
            return std::make_unique<TClassDiagBrisel>(
                std::make_unique<TClass_Brisel>(std::make_unique<TClass_BriselConexao>(tipo, std::move(t)), clock));
        });
        // For service pack 3, count 1523, serial 123456 and firmware "0625", this records the
        // string "3 1523 123456 0625".
        manager->SetRelatorioPortal([this](int sp, int qtd, quint32 nr, const QString &fw) {
            reports << QStringLiteral("%1 %2 %3 %4").arg(sp).arg(qtd).arg(nr).arg(fw);
        });
        // The tokens are kept so that the subscriptions live as long as the fixture. The counters
        // record how many times each event fired.
        tokens.push_back(manager->Event_AfterConnect.Subscribe([this] { afterConnect++; }));
        tokens.push_back(manager->Event_DiagDestroyed.Subscribe([this] { destroyed++; }));
    }

    // Seeds the EQUIPAMENTO section as a previous run would have left it. It takes effect only
    // when LoadInfoLocal next reads it.
    void remember(const QString &tipo, const QString &porta)
    {
        conf.AddString("EQUIPAMENTO", "TIPO_CONEXAO", tipo);
        conf.AddString("EQUIPAMENTO", "PORTA_USB", porta);
    }
    // The "?" fallback keeps a missing key apart from a key that was stored empty.
    QString remembered(const QString &chave) const { return conf.ReadString("EQUIPAMENTO", chave, "?"); }
    // Runs the pending actions as the timer would, then what was deferred.
    void run()
    {
        // Stepping is capped at 20, so a manager that keeps rescheduling cannot hang the test. The
        // processEvents call afterwards runs the deferred work, such as freeing the facade.
        for (int i = 0; i < 20 && manager->GetAcaoPendente() != TTypeAction::aacNone; ++i)
            manager->ExecutaAcaoPendente();
        QCoreApplication::processEvents();
    }
    void connect()
    {
        // The remembered kind must be loaded before CreateConnection, which chooses how to search
        // from it.
        manager->LoadInfoLocal();
        manager->CreateConnection();
        run();
    }

    // The members are destroyed in reverse order. The temporary directory, the clock and the
    // settings object are declared before the manager, so they outlive it while it still holds a
    // pointer to conf and writes to the directory.
    QTemporaryDir dir;
    ManualClock clock;
    TClass_JsonIni conf;
    ScannerProfile profile;
    // This is the third of the three listed ports, so a search that starts from ttyUSB0 has to
    // probe past it.
    QString scannerPort = "ttyUSB1";
    RecordingDialogs dialogs;
    DebugCapture log;
    QStringList reports;
    int afterConnect = 0;
    int destroyed = 0;
    std::vector<std::unique_ptr<ScannerSimulator>> sims;
    std::unique_ptr<TClassConnectionManager> manager; // last: freed first, the simulators outlive it
    std::vector<EventToken> tokens; // dropped first
};

} // namespace

// ttyUSB0 is remembered but silent. The manager logs the miss and then tries every port, finds the
// scanner on ttyUSB1 and saves it in place of the remembered port.
TEST_F(ConnectionManager, RememberedPortFirstThenEveryPort)
{
    remember("USB", "ttyUSB0");
    connect();
    EXPECT_TRUE(log.contains("Não localizado na USB: ttyUSB0"));
    EXPECT_EQ(afterConnect, 1);
    EXPECT_TRUE(manager->GetConnectionCreated());
    EXPECT_EQ(manager->GetBrisel()->GetPortaConectada(), "ttyUSB1");
    EXPECT_TRUE(dialogs.called("ShowProgress localizandoUsb/ 0"));
    EXPECT_TRUE(dialogs.called("CloseProgress"));
    EXPECT_TRUE(dialogs.called("ShowStatus conectadoLendoInfo"));

    // Remembered, and saved where the next start reads it.
    EXPECT_EQ(remembered("PORTA_USB"), "ttyUSB1");
    EXPECT_EQ(remembered("TIPO_CONEXAO"), "USB");
    EXPECT_EQ(remembered("NR_SERIE"), "123456");
    EXPECT_EQ(remembered("UUID"), "8877-6655-4433-2211");
    // Reading the file back shows that the new port was written to disk, not only into the
    // settings object in memory.
    const auto saved = TClass_JsonIni::LoadFromFile(QDir(dir.path()).filePath("conf_locais.jsn"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->ReadString("EQUIPAMENTO", "PORTA_USB", ""), "ttyUSB1");

    ASSERT_EQ(reports.size(), 1);
    // The fields follow the format of the callback set in SetUp. The serial and firmware are the
    // simulator profile's defaults.
    EXPECT_EQ(reports[0], QStringLiteral("%1 %2 123456 0625").arg(profile.servicePack()).arg(profile.diagnostics()));
    // Without a workshop-assistant service the connection goes straight on.
    EXPECT_FALSE(log.contains("OnEndLoginTuvora"));
}

// The remembered port answers the first probe, so no other port is probed and nothing is logged as
// missing.
TEST_F(ConnectionManager, RememberedPortThatAnswersIsUsedAlone)
{
    remember("USB", "ttyUSB1");
    connect();
    EXPECT_TRUE(log.contains("tmrAcoesTimer: Localizado equip. na porta ttyUSB1"));
    EXPECT_FALSE(log.anyStartsWith("Não localizado na USB"));
    EXPECT_EQ(afterConnect, 1);
}

// The scanner's presence: set when a scanner is accepted, cleared (with one notice each
// time) when its link drops, as the transport reports it, or when the facade goes.
TEST_F(ConnectionManager, ScannerPresenceFollowsTheLink)
{
    // The notices are counted through the scenario: 1 when the scanner is accepted, 2 when the
    // link drops, 3 on reconnecting, 4 on DestroyDiag. The count stays at 4 when the deferred free
    // runs.
    int avisos = 0;
    const EventToken aviso = manager->Event_EstadoScanner.Subscribe([&] { avisos++; });
    EXPECT_FALSE(manager->GetScannerPresente());
    EXPECT_TRUE(manager->GetDispositivoPresente().isEmpty());
    remember("USB", "ttyUSB1");
    connect();
    ASSERT_EQ(afterConnect, 1);
    EXPECT_TRUE(manager->GetScannerPresente());
    EXPECT_EQ(manager->GetDispositivoPresente(), "ttyUSB1");
    EXPECT_EQ(avisos, 1);

    // The link drop only clears presence. The facade stays created until the next connect.
    manager->GetBrisel()->GetConexao().Desconectar(); // what the transport does when the link drops
    EXPECT_FALSE(manager->GetScannerPresente());
    EXPECT_TRUE(manager->GetDispositivoPresente().isEmpty());
    EXPECT_EQ(avisos, 2);
    EXPECT_TRUE(log.contains("TClassConnectionManager.OnDesconectado"));
    EXPECT_TRUE(manager->GetConnectionCreated()) << "the next connect destroys and searches again";

    connect();
    ASSERT_TRUE(manager->GetScannerPresente());
    EXPECT_EQ(avisos, 3);
    manager->DestroyDiag();
    EXPECT_FALSE(manager->GetScannerPresente());
    EXPECT_EQ(avisos, 4);
    QCoreApplication::processEvents();
    EXPECT_EQ(avisos, 4) << "freeing the facade says nothing more";
}

// With no remembered kind, the first dialog asks for the kind. The queued answer "0" picks the
// first choice, USB, which is then saved.
TEST_F(ConnectionManager, UnknownKindAsksUsbOrBluetooth)
{
    dialogs.valueAnswers.push_back("0");
    connect();
    EXPECT_EQ(dialogs.calls.first(), "TwoChoice atencao/usbOrBT usb|bluetooth");
    EXPECT_EQ(afterConnect, 1);
    EXPECT_EQ(remembered("TIPO_CONEXAO"), "USB");
}

// The cases set the boundaries that the checks enforce. Model 6 is refused as an invalid type.
// Firmware "0650" is refused for model 14 but accepted for model 15. Model 8 is refused at "0418"
// and accepted at "0419".
TEST_F(ConnectionManager, ScannerChecksRefuseAndDestroyTheFacade)
{
    struct Case
    {
        int model;
        const char *firmware;
        const char *message; // empty: accepted
    } cases[] = {
        {6, "0325", "Information Informacao/tipoEquipInvalido"},
        {14, "0650", "Information Atencao/firmwareInvalid"},
        {15, "0650", ""},
        {8, "0418", "Information Atencao/firmwareInvalid"},
        {8, "0419", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        // Calling SetUp again gives a fresh manager, but the dialogs, the counters and the profile
        // persist, so they are reset by hand. The log is not cleared, which lets the check after
        // the loop see the first case's line.
        SetUp(); // a new manager
        dialogs.calls.clear();
        destroyed = afterConnect = 0;
        profile.setModel(c.model);
        profile.setFirmware(c.firmware);
        remember("USB", "ttyUSB1");
        connect();
        // An empty message marks a case where the scanner is accepted.
        if (*c.message) {
            EXPECT_TRUE(dialogs.called(c.message)) << dialogs.calls.join('\n').toStdString();
            EXPECT_FALSE(manager->GetConnectionCreated());
            EXPECT_EQ(destroyed, 1);
            EXPECT_EQ(afterConnect, 0);
            EXPECT_EQ(remembered("TIPO_CONEXAO"), "USB"); // a refused scanner is not forgotten
        } else {
            EXPECT_EQ(afterConnect, 1);
            EXPECT_TRUE(manager->GetConnectionCreated());
        }
    }
    EXPECT_TRUE(log.contains("Tipo Equip Inválido: 6"));
}

// With serial 42 the connection still completes, but the report callback is never called.
TEST_F(ConnectionManager, DevelopmentUnitSkipsThePortalReport)
{
    profile.setSerial(42);
    remember("USB", "ttyUSB1");
    connect();
    EXPECT_EQ(afterConnect, 1);
    EXPECT_TRUE(reports.isEmpty());
}

// Only one step is run, rather than run(), so the state between the end of the step and the
// deferred free can be observed.
TEST_F(ConnectionManager, NoScannerForgetsTheRememberedOneAfterTheStepReturns)
{
    scannerPort = "none";
    remember("USB", "ttyUSB0");
    manager->LoadInfoLocal();
    manager->CreateConnection();
    manager->ExecutaAcaoPendente();
    // The search step is over but the facade it used is freed only afterwards.
    EXPECT_FALSE(manager->GetConnectionCreated());
    EXPECT_EQ(destroyed, 0);
    // The facade is destroyed only once the event loop runs, so destroyed goes from 0 to 1 here.
    QCoreApplication::processEvents();
    EXPECT_EQ(destroyed, 1);

    EXPECT_TRUE(log.contains("OnConnectionError"));
    EXPECT_TRUE(dialogs.called("Information Informacao/nenhumDispositivo"));
    EXPECT_EQ(remembered("TIPO_CONEXAO"), "");
    EXPECT_EQ(remembered("PORTA_USB"), "");
    // Forgetting the scanner also resets the kind loaded at start, so the next CreateConnection
    // asks again.
    EXPECT_EQ(manager->GetTipoConexaoArqConf(), TTypeConexao::tcNone);
    EXPECT_EQ(afterConnect, 0);
}

// Cancel in the search's progress dialog, during the probe of the remembered port: no other
// port is tried, nothing is reported as missing, the remembered scanner stays and the facade goes.
TEST_F(ConnectionManager, CancelledSearchStopsQuietly)
{
    scannerPort = "none";
    remember("USB", "ttyUSB0");
    QTimer botao;
    QObject::connect(&botao, &QTimer::timeout, [this] {
        if (dialogs.progress && dialogs.onCancel)
            dialogs.onCancel();
    });
    botao.start(0);
    const qint64 inicio = clock.nowMs();
    connect();
    botao.stop();

    // Less time has passed than one probe timeout, which shows the probe was cut short rather than
    // left to expire.
    EXPECT_LT(clock.nowMs() - inicio, TClass_Brisel::kTimeoutProbeMs);
    EXPECT_TRUE(log.contains("Busca USB cancelada"));
    EXPECT_FALSE(log.contains("OnConnectionError"));
    EXPECT_FALSE(dialogs.called("Information Informacao/nenhumDispositivo"));
    EXPECT_TRUE(dialogs.called("CloseProgress"));
    EXPECT_FALSE(dialogs.progress);
    EXPECT_EQ(remembered("PORTA_USB"), "ttyUSB0");
    EXPECT_FALSE(manager->GetConnectionCreated());
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(afterConnect, 0);
}

// The same manager rereads the kind on every pass. "usb" in lower case maps to tcNone, so the
// stored text is matched case-sensitively, and an empty value resets an earlier kind.
TEST_F(ConnectionManager, RememberedKindIsReadAtStart)
{
    struct Case
    {
        const char *stored;
        TTypeConexao tipo;
    } cases[] = {{"USB", TTypeConexao::tcUSB},
                 {"BLUETOOTH", TTypeConexao::tcBluetooth},
                 {"BLUETOOTH_LE", TTypeConexao::tcBluetoothLE},
                 {"", TTypeConexao::tcNone},
                 {"usb", TTypeConexao::tcNone}};
    for (const Case &c : cases) {
        conf.AddString("EQUIPAMENTO", "TIPO_CONEXAO", c.stored);
        manager->LoadInfoLocal();
        EXPECT_EQ(manager->GetTipoConexaoArqConf(), c.tipo) << c.stored;
    }
}

// The handlers are installed on the newest simulator, the one serving the live connection. They
// record each command that arrives, in order. Command 0x36 gets a frame built on 0xF8 with no
// payload instead of an acknowledgement.
TEST_F(ConnectionManager, EndOfATestStopsContinuousReadingOnlyWhenItShowsParameters)
{
    remember("USB", "ttyUSB1");
    connect();
    ASSERT_TRUE(manager->GetConnectionCreated());
    QList<quint8> recebidos;
    for (quint8 cmd : {quint8(0x32), quint8(0x24), quint8(0x2B)})
        sims.back()->SetHandler(cmd, [&recebidos, cmd](const QByteArray &) {
            recebidos << cmd;
            return ScannerSimulator::Ack(cmd);
        });
    sims.back()->SetHandler(0x36, [&recebidos](const QByteArray &) {
        recebidos << 0x36;
        return ScannerSimulator::Response{{FrameCodec::Build(0xF8, {})}, {}};
    });

    TClassAtuadorCompleto atuador;
    atuador.FID_ATUADOR = 7;
    // With no actuator or adjustment in use, finalizing sends nothing.
    manager->FinalizaAtuador(); // nothing in use: nothing sent
    EXPECT_TRUE(recebidos.isEmpty());
    manager->SetAtuadorEmUso(&atuador);
    manager->FinalizaAtuador();
    EXPECT_EQ(recebidos, (QList<quint8>{0x24}));

    recebidos.clear();
    TClassAjusteCompleto ajuste;
    ajuste.FID_AJUSTE = 9;
    ajuste.FLISTA_PARAM.emplace_back(268, "Rotação", "rpm");
    manager->SetAjusteEmUso(&ajuste);
    manager->FinalizaAjuste();
    // The order is checked as well as the set: 0x32, then 0x2B, then 0x36.
    EXPECT_EQ(recebidos, (QList<quint8>{0x32, 0x2B, 0x36}));
}

namespace {

// The fake forgets the fixture's pointer when the connection frees it, and keeps its
// searches in the fixture, so a test never reads a transport that is gone.
class TrackedBluetooth : public FakeBluetooth
{
public:
    // The two lists given to FakeBluetooth are fixed for every fake. Construction points the
    // fixture's pointer at the newest fake.
    TrackedBluetooth(FakeBluetooth *&_Self, QList<int> &_Buscas)
        : FakeBluetooth({"BT-OFICINA"}, {"BT-OFICINA", "BT-2"}), m_self(_Self), m_buscas(_Buscas)
    {
        m_self = this;
    }
    // The pointer is cleared only if it still names this fake. Freeing an older fake after a newer
    // one was built therefore leaves the fixture pointing at the newer one.
    ~TrackedBluetooth() override
    {
        if (m_self == this)
            m_self = nullptr;
    }
    // Each search is recorded in the fixture's list as well as by the fake, so the record survives
    // the fake being freed.
    void Localizar(int _TimeoutMs) override
    {
        FakeBluetooth::Localizar(_TimeoutMs);
        m_buscas << _TimeoutMs;
    }

private:
    // Both are references into the fixture, so the fixture must outlive every fake. TearDown
    // ensures this by freeing the manager first.
    FakeBluetooth *&m_self;
    QList<int> &m_buscas;
};

class BluetoothConnection : public ConnectionManager
{
protected:
    void SetUp() override
    {
        ConnectionManager::SetUp();
        // Calling the base SetUp first and then replacing its factory means only Bluetooth fakes
        // are built. Storing BLUETOOTH_LE means LoadInfoLocal picks that kind without asking.
        manager->SetDiagFactory([this](TTypeConexao tipo) {
            auto bt = std::make_unique<TrackedBluetooth>(fake, buscas);
            // adapterOn is read when the factory runs, so a test sets it before connect().
            bt->ligado = adapterOn;
            return std::make_unique<TClassDiagBrisel>(
                std::make_unique<TClass_Brisel>(std::make_unique<TClass_BriselConexao>(tipo, std::move(bt)), clock));
        });
        tokens.push_back(manager->Event_MostraListaBT.Subscribe([this] { pickerShown++; }));
        conf.AddString("EQUIPAMENTO", "TIPO_CONEXAO", "BLUETOOTH_LE");
    }
    // The manager frees the fakes, and they write to the members below: it goes first.
    void TearDown() override { manager.reset(); }

    // The live fake transport, null once the connection has freed it.
    FakeBluetooth *fake = nullptr;
    // Searches started on any fake, freed or not.
    QList<int> buscas;
    bool adapterOn = true;
    int pickerShown = 0;
};

} // namespace

// One search is started, with the connection's search time. The test ends it by firing
// FEvent_FimBusca. The remembered name is among the devices found, so it is connected directly.
TEST_F(BluetoothConnection, RememberedDeviceIsConnectedWithoutThePicker)
{
    conf.AddString("EQUIPAMENTO", "DEVICE_NAME", "BT-OFICINA");
    connect();
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->buscas, (QList<int>{TClass_BriselConexao::kTempoBuscaMs}));
    EXPECT_TRUE(dialogs.called("ShowStatus localizandoBT"));
    fake->FEvent_FimBusca();
    run();
    EXPECT_EQ(pickerShown, 0);
    EXPECT_TRUE(log.contains("OnDeviceSelected: BT-OFICINA"));
    EXPECT_EQ(fake->conectarCom, QStringList{"BT-OFICINA"});
}

// "OUTRO" is not among the devices found, so the picker is shown. Going back and closing the
// picker frees the facade on the next event-loop pass. It also clears the port, the kind and the
// device name, including the unrelated ttyUSB9.
TEST_F(BluetoothConnection, PickerBackForgetsTheLinkAndDestroysTheFacade)
{
    conf.AddString("EQUIPAMENTO", "DEVICE_NAME", "OUTRO");
    conf.AddString("EQUIPAMENTO", "PORTA_USB", "ttyUSB9");
    connect();
    fake->FEvent_FimBusca();
    EXPECT_EQ(pickerShown, 1);
    manager->OnListaBTVoltar();
    manager->ListaBTFechada();
    QCoreApplication::processEvents();
    EXPECT_FALSE(manager->GetConnectionCreated());
    EXPECT_EQ(destroyed, 1);
    for (const char *chave : {"PORTA_USB", "TIPO_CONEXAO", "DEVICE_NAME"})
        EXPECT_EQ(remembered(chave), "") << chave;
}

// Selecting a device does not connect at once. Connecting is driven by the pending actions that
// run() drains after the picker closes.
TEST_F(BluetoothConnection, PickedDeviceIsConnectedAfterThePickerCloses)
{
    connect();
    fake->FEvent_FimBusca();
    EXPECT_EQ(pickerShown, 1);
    manager->OnDeviceSelected("BT-2");
    manager->ListaBTFechada();
    run();
    EXPECT_TRUE(dialogs.called("ShowStatus conectando"));
    EXPECT_EQ(fake->conectarCom, QStringList{"BT-2"}); // LE devices connect without pairing
}

// With the adapter off, no search is started on any fake, and an information dialog is shown
// instead.
TEST_F(BluetoothConnection, AdapterOffIsReported)
{
    adapterOn = false;
    connect();
    EXPECT_TRUE(dialogs.called("Information Informacao/bluetoothDisponivel"));
    EXPECT_FALSE(manager->GetConnectionCreated());
    EXPECT_TRUE(buscas.isEmpty());
}

// cpp-httplib serves the route. The handler records the raw target and the body. The body starts
// as "unset", so an empty body proves the request carried none.
TEST(ConnectionManagerReport, SoftwareUseHistoryIsPostedWithOneSegmentPerValue)
{
    LocalServer portal;
    std::string path, body = "unset";
    portal.server().Post(R"(/v1/GER_CF_HIST_SW/v2/.*)", [&](const httplib::Request &req, httplib::Response &res) {
        path = req.target; // as sent, before decoding
        body = req.body;
        res.status = 201;
    });
    ASSERT_TRUE(portal.start());
    TClass_RestLib rest;
    // The call takes service pack 3, diagnostics count 1523, serial 123456 and firmware "0625".
    const int status = TClassConnectionManager::EnviaRelatorioPortal(rest, portal.baseUrl(), 3, 1523, 123456, "0625");
    EXPECT_EQ(status, 201);
    EXPECT_TRUE(body.empty());
    // Serial, service pack, firmware, program version, diagnoses, system name: the name may
    // hold blanks and slashes and still arrives as one segment.
    const QStringList segmentos = QString::fromStdString(path).split('/');
    // Splitting "/v1/.../name" on '/' yields a leading empty segment. That gives 1 + 3 route
    // segments + "Orva6Pc" + the 6 values = 11 segments. A system name holding an unencoded slash
    // would give more than 11.
    ASSERT_EQ(segmentos.size(), 11) << path;
    EXPECT_EQ(segmentos.mid(0, 10).join('/'),
              "/v1/GER_CF_HIST_SW/v2/Orva6Pc/123456/3/0625/" + SystemInfo::FileVersion() + "/1523");
    EXPECT_EQ(QUrl::fromPercentEncoding(segmentos[10].toUtf8()), SystemInfo::OsName());
}

TEST_F(ConnectionManager, DescribedFaultListsFollowRequestsAndStatistics)
{
    remember("USB", "ttyUSB1");
    connect();
    ASSERT_TRUE(manager->GetConnectionCreated());
    // The two codes decode to two distinct faults. GetFalhaDTBByIndex is zero-based: index 1 is
    // the second fault, and 2 and -1 fall outside.
    TClassMenu menu; // no system selected: the reserved codes are described by their code
    manager->GetDiag()->DecodificaFalhas(0x34, "01 2C 01 30");
    manager->GetDiag()->DecodificaFalhas(0x34, "01 2C 01 31");
    manager->LoadFalhasDTB(&menu);
    EXPECT_EQ(manager->GetListaFalhasDTB().Count(), 2);
    EXPECT_EQ(manager->GetListaFalhasDTBEstatistica().Count(), 2);
    ASSERT_NE(manager->GetFalhaDTBByIndex(1), nullptr);
    EXPECT_EQ(manager->GetFalhaDTBByIndex(2), nullptr);
    EXPECT_EQ(manager->GetFalhaDTBByIndex(-1), nullptr);

    // A new request empties the described list; the statistics keep what was seen.
    manager->SolicitaFalhas();
    EXPECT_EQ(manager->GetListaFalhasDTB().Count(), 0);
    EXPECT_EQ(manager->GetListaFalhasDTBEstatistica().Count(), 2);
    manager->GetDiag()->DecodificaFalhas(0x34, "01 2C 01 30");
    manager->LoadFalhasDTB(&menu);
    EXPECT_EQ(manager->GetListaFalhasDTB().Count(), 1);
    // The repeated fault is not added to the statistics a second time.
    EXPECT_EQ(manager->GetListaFalhasDTBEstatistica().Count(), 2); // seen before
    manager->LimpaFalhasEstatistica();
    EXPECT_EQ(manager->GetListaFalhasDTBEstatistica().Count(), 0);
}

// The workshop's account after a connection, against the stand-in's workshop-assistant
// service: the connection goes on once the login has ended, whatever its outcome.
namespace {

// Each Start first frees the controller and then replaces the stub, so a controller never outlives
// the service whose URL it was given.
class TuvoraAfterConnect : public ConnectionManager
{
protected:
    // Starts the stand-in with _Rules (empty: its own answers) and hooks a controller on it.
    void Start(const QByteArray &_Rules, const QString &_Url = {})
    {
        QStringList args;
        if (!_Rules.isEmpty()) {
            QFile f(QDir(dir.path()).filePath("answers.json"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(_Rules);
            f.close();
            // The stub reads the rule file from the temporary directory, which lasts for the whole
            // test.
            args << "--answers" << f.fileName();
        }
        controller.reset();
        stub.emplace();
        ASSERT_TRUE(stub->Start(args)) << stub->Error().toStdString();
        controller = std::make_unique<TOrva6Plus_ControllerTuvora>(
            rest, _Url.isEmpty() ? stub->BaseUrl("auth") + "tuvoradiagapi/" : _Url);
        Hook();
    }
    void Hook()
    {
        // The manager hands over the scanner's serial and a completion. The controller calls the
        // completion when its sequence ends. A new manager from SetUp has no hook, so Hook must be
        // called again.
        manager->SetLoginTuvora([this](quint32 _nr, std::function<void()> _fim) {
            controller->GetInfoTuvoraByNrSerie(_nr, std::move(_fim));
        });
    }
    // Connects and lets the UI thread run until _Done or ten seconds.
    void ConnectAndWait(const std::function<bool()> &_Done)
    {
        remember("USB", "ttyUSB1");
        connect();
        QElapsedTimer t;
        t.start();
        while (!_Done() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // The stub records every request. Only those under /tuvoradiagapi/ are kept, in arrival order.
    QStringList TuvoraPaths() const
    {
        QStringList paths;
        for (const auto &r : stub->Requests()) {
            const QString p = QString::fromStdString(r.value("path", std::string()));
            if (p.startsWith("/tuvoradiagapi/"))
                paths << p;
        }
        return paths;
    }

    // The stub is optional so that emplace can stop one process and start another. The controller
    // is declared last, so it is destroyed before rest and stub, which it was built with.
    std::optional<ServiceStubProcess> stub;
    TClass_RestLib rest;
    std::unique_ptr<TOrva6Plus_ControllerTuvora> controller;
};

// This is the Base64 of the ASCII serial "123456", which is how the expected request paths carry
// the serial.
const QByteArray kSerialB64 = QByteArray("123456").toBase64();

} // namespace

TEST_F(TuvoraAfterConnect, TheScannersOwnLoginFetchesTheWorkshopBeforeTheConnectionGoesOn)
{
    Start({});
    ConnectAndWait([this] { return afterConnect > 0; });
    ASSERT_EQ(afterConnect, 1);
    EXPECT_TRUE(controller->GetAuthenticated());
    ASSERT_TRUE(controller->Empresa());
    EXPECT_EQ(controller->Empresa()->FDados["NOME_FANTASIA"], "Oficina Central");
    ASSERT_TRUE(controller->Empresa()->FTelefones);
    EXPECT_EQ(controller->Empresa()->FTelefones->size(), 2u);
    ASSERT_TRUE(controller->Empresa()->FEndereco);
    EXPECT_EQ((*controller->Empresa()->FEndereco)["BAIRRO"], "Centro");
    // With the default answers, the token request comes first, followed by the three company
    // requests in this order.
    EXPECT_EQ(TuvoraPaths(), QStringList({"/tuvoradiagapi/Authenticate/v1/GetToken/" + kSerialB64,
                                          "/tuvoradiagapi/Empresa/GetByNrSerie/" + kSerialB64,
                                          "/tuvoradiagapi/Empresa/GetTelsByNrSerie/" + kSerialB64,
                                          "/tuvoradiagapi/Empresa/GetEnderecoByNrSerie/" + kSerialB64}));
    // The end is logged before the portal hears of the connection, and the token never in full.
    const QStringList linhas = log.lines();
    const qsizetype fim = linhas.indexOf("OnEndLoginTuvora");
    ASSERT_GE(fim, 0);
    EXPECT_EQ(reports.size(), 1);
    const QString token = controller->Login()->FTOKEN;
    // A token longer than 20 characters makes its six-character prefix a strict part of it. For a
    // token of length n, the log holds the prefix followed by "... (n caracteres)".
    ASSERT_GT(token.size(), 20);
    EXPECT_FALSE(linhas.join('\n').contains(token));
    EXPECT_TRUE(log.contains("Tuvora: login " + token.left(6) + QStringLiteral("... (%1 caracteres)").arg(token.size())));
}

TEST_F(TuvoraAfterConnect, EveryFailedLoginStillLetsTheConnectionGoOn)
{
    const QByteArray outro = QByteArray("654321").toBase64();
    struct Caso
    {
        const char *nome;
        QByteArray rules;
        QString url; // empty: the stand-in
        int limiteMs; // the controller's bound on the whole; 0: its own
        const char *logLine;
    } casos[] = {
        {"foreign serial",
         R"({"rules":[{"service":"auth","path":"/tuvoradiagapi/Authenticate/*","json":{"result":[{"TOKEN":"t","EQUIP_NRSERIE":")"
             + outro + R"("}]}}]})",
         {}, 0, "Nr de série do Authentication inválido. Bs: 123456 Aut: 654321"},
        {"refused", R"({"rules":[{"service":"auth","path":"/tuvoradiagapi/Authenticate/*","body":"ERRO"}]})", {}, 0,
         "Falha no login do Tuvora para nr serie: 123456"},
        {"unreadable",
         R"({"rules":[{"service":"auth","path":"/tuvoradiagapi/Authenticate/*","body":"{\"result\":[","contentType":"application/json"}]})",
         {}, 0, "Falha no login do Tuvora para nr serie: 123456"},
        {"unreachable", {}, "http://127.0.0.1:1/tuvoradiagapi/", 0, "Falha no login do Tuvora para nr serie: 123456"},
        {"slow", R"({"rules":[{"service":"auth","path":"/tuvoradiagapi/Authenticate/*","body":"ERRO","delayMs":3000}]})",
         {}, 300, "Tuvora: tempo esgotado no passo 1"},
    };
    // Each case gets a fresh manager, stub and controller. The log is shared by every case, so it
    // is cleared per case.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        afterConnect = 0;
        reports.clear();
        log.clear();
        Start(c.rules, c.url);
        // The "slow" case bounds the whole sequence to 300 ms while the reply takes 3000 ms, so
        // step 1 times out.
        if (c.limiteMs)
            controller->SetLimiteTotal(c.limiteMs);
        ConnectAndWait([this] { return afterConnect > 0; });
        EXPECT_EQ(afterConnect, 1);
        EXPECT_EQ(reports.size(), 1);
        EXPECT_FALSE(controller->GetAuthenticated());
        EXPECT_FALSE(controller->Empresa());
        EXPECT_TRUE(log.contains("OnEndLoginTuvora"));
        EXPECT_TRUE(log.contains(c.logLine)) << log.lines().join('\n').toStdString();
        // Nothing is asked after a login that did not hold.
        EXPECT_LE(TuvoraPaths().size(), 1);
    }
}

TEST_F(TuvoraAfterConnect, TheWindowKeepsRunningWhileTheServiceIsSlow)
{
    // The login reply is held back for 1500 ms.
    Start(R"({"rules":[{"service":"auth","path":"/tuvoradiagapi/Authenticate/*","delayMs":1500}]})");
    // Ticks of the UI thread while the login request is out: a blocking call would allow
    // none, only the step timer's gap before it.
    int ticks = 0;
    QTimer relogio;
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        if (controller->Passo() == TOrva6Plus_ControllerTuvora::psLogin)
            ++ticks;
    });
    relogio.start(10);
    ConnectAndWait([this] { return afterConnect > 0; });
    EXPECT_EQ(afterConnect, 1);
    EXPECT_TRUE(controller->GetAuthenticated());
    // Ten ticks at 10 ms need at least about 100 ms of running event loop during the login step.
    EXPECT_GE(ticks, 10);
}

TEST_F(TuvoraAfterConnect, AScannerOrManagerGoneMeanwhileIsLeftAlone)
{
    // The reply is an error held back for 500 ms, which gives the test time to destroy the facade
    // mid-login.
    Start(R"({"rules":[{"service":"auth","path":"/tuvoradiagapi/Authenticate/*","body":"ERRO","delayMs":500}]})");
    ConnectAndWait([this] { return controller->Passo() == TOrva6Plus_ControllerTuvora::psLogin; });
    ASSERT_TRUE(controller->Rodando());
    manager->DestroyDiag();
    QElapsedTimer t;
    t.start();
    while (controller->Rodando() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Extra passes let any queued completion arrive before the counters are checked.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(controller->Rodando());
    EXPECT_EQ(afterConnect, 0);
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_FALSE(log.contains("OnEndLoginTuvora"));

    // The manager itself goes while a login runs: its end is dropped.
    SetUp();
    Hook();
    ConnectAndWait([this] { return controller->Passo() == TOrva6Plus_ControllerTuvora::psLogin; });
    ASSERT_TRUE(controller->Rodando());
    // The subscriptions are dropped before the manager is freed, and the login's completion is
    // then expected to reach nothing.
    tokens.clear();
    manager.reset();
    t.restart();
    while (controller->Rodando() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(controller->Rodando());
    EXPECT_EQ(afterConnect, 0);
}
