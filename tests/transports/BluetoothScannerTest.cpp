// The connection manager over the Bluetooth transports, with the in-process simulated
// scanner at the other end of the scripted adapter: search, picker choice, connect, the
// scanner's checks, and the link remembered for the next time.

#include "DebugCapture.h"
#include "FakeBleLink.h"
#include "FakeBluetoothAdapter.h"
#include "ManualClock.h"
#include "QtPrinters.h"
#include "RecordingDialogs.h"
#include "ScannerSimulator.h"
#include "SimLink.h"
#include "TClassConnectionManager.h"
#include "TClass_BluetoothLE.h"
#include "TClass_BluetoothLib.h"
#include "TClass_JsonIni.h"
#include "TransportFactory.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The simulator's end of a Bluetooth link: what the transport writes reaches it, and what
// it writes goes to _entrega (the socket's incoming bytes or an LE notification).
class BluetoothSimLink : public SimLink
{
public:
    // _entrega receives every byte the simulator writes and _queda runs when the simulator closes
    // its end.
    explicit BluetoothSimLink(std::function<void(const QByteArray &)> _entrega, std::function<void()> _queda)
        : m_entrega(std::move(_entrega)), m_queda(std::move(_queda))
    {
    }
    // The qint64 argument is ignored, so bytes reach _entrega at once and whole.
    void Write(const QByteArray &bytes, qint64) override { m_entrega(bytes); }
    // Closing from the simulator side becomes a link drop, as the scanner would cause by going
    // away.
    void Close(qint64) override { m_queda(); }

private:
    std::function<void(const QByteArray &)> m_entrega;
    std::function<void()> m_queda;
};

// The scanner is both paired and discovered on the classic adapter, so connecting to it needs no
// pairing request.
const BluetoothDevice kScanner{"BT-OFICINA", "00:00:00:00:00:01"};

class BluetoothScanner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The remembered device is written into the per-test temporary directory, so each test
        // starts with no remembered scanner.
        manager.SetConfLocal(&conf, QDir(dir.path()).filePath("conf_locais.jsn"));
        // The factory runs on every CreateConnection, so each search builds a fresh transport and,
        // with it, a fresh fake adapter or LE link.
        manager.SetDiagFactory([this](TTypeConexao tipo) {
            std::unique_ptr<Transport> t;
            if (tipo == TTypeConexao::tcBluetooth) {
                auto a = std::make_unique<FakeBluetoothAdapter>(clock);
                adapter = a.get();
                adapter->paired = {kScanner};
                adapter->discovered = {kScanner, {"Celular", "00:00:00:00:00:03"}};
                const QList<BluetoothAdapter::Service> servicos = {
                    {"SerialPort", "{00001101-0000-1000-8000-00805F9B34FB}"}};
                // The same SerialPort service list is queued twice, so a repeated service query on
                // one adapter gets the same answer.
                adapter->serviceAnswers = {{servicos, {}}, {servicos, {}}};
                adapter->onSocket = [this](const std::shared_ptr<FakeBluetoothSocket::Shared> &s) {
                    // Only a weak reference is captured, so the simulator's callbacks never keep
                    // the socket state alive; once that state is freed, writes and drops are
                    // ignored.
                    std::weak_ptr<FakeBluetoothSocket::Shared> w = s;
                    sim = std::make_unique<ScannerSimulator>(profile,
                                                             std::make_unique<BluetoothSimLink>(
                                                                 [w](const QByteArray &b) {
                                                                     if (auto s = w.lock())
                                                                         s->incoming += b;
                                                                 },
                                                                 [w] {
                                                                     if (auto s = w.lock(); s && s->socket)
                                                                         s->socket->drop();
                                                                 }),
                                                             clock);
                    // Bytes written by the transport feed the simulator, and beforeRead lets the
                    // simulator act on idle before each read.
                    SimLink *link = simLink();
                    s->onWrite = [link](const QByteArray &b) { link->onReceive(b); };
                    s->beforeRead = [link] {
                        if (link->onIdle)
                            link->onIdle();
                    };
                };
                t = std::make_unique<TClass_BluetoothLib>(std::move(a), clock);
            } else {
                script->found = {kScanner};
                script->services = {QString::fromLatin1(TransportFactory::kUuidServicoLE)};
                script->characteristics = {QString::fromLatin1(TransportFactory::kUuidWriteLE),
                                           QString::fromLatin1(TransportFactory::kUuidReadLE)};
                script->onWrite = [this](FakeBleLink &link, const QByteArray &b) {
                    // A new simulator is built on the first write and whenever a different
                    // FakeBleLink writes. A reconnect therefore talks to a fresh simulator rather
                    // than one bound to a dead link.
                    if (!sim || bleLink != &link) {
                        bleLink = &link;
                        sim = std::make_unique<ScannerSimulator>(
                            profile,
                            std::make_unique<BluetoothSimLink>(
                                [&link](const QByteArray &v) { link.later([&link, v] { link.notify(v); }); },
                                [&link] { link.later([&link] { link.drop(); }); }),
                            clock);
                    }
                    simLink()->onReceive(b);
                };
                t = std::make_unique<TClass_BluetoothLE>(QString::fromLatin1(TransportFactory::kUuidServicoLE),
                                                         QString::fromLatin1(TransportFactory::kUuidWriteLE),
                                                         QString::fromLatin1(TransportFactory::kUuidReadLE),
                                                         FakeBleLink::Factory(script), clock);
            }
            // The transport ends up owned by the TClass_BriselConexao, TClass_Brisel and
            // TClassDiagBrisel chain; only a raw pointer is kept here.
            transport = t.get();
            return std::make_unique<TClassDiagBrisel>(
                std::make_unique<TClass_Brisel>(std::make_unique<TClass_BriselConexao>(tipo, std::move(t)), clock));
        });
        // The tokens keep these subscriptions alive for the fixture's lifetime.
        tokens.push_back(manager.Event_AfterConnect.Subscribe([this] { ++afterConnect; }));
        tokens.push_back(manager.Event_MostraListaBT.Subscribe([this] {
            ++pickerShown;
            // The technician picks the scanner.
            manager.OnDeviceSelected(manager.GetBrisel()->GetBTBriselList().front().FName);
            manager.ListaBTFechada();
        }));
    }

    // Valid only after a simulator has been created by a socket or a first LE write.
    SimLink *simLink() { return &sim->Link(); }

    // Runs the manager's steps as its timer would; the search ends when the platform says so.
    void Conecta(const char *_tipo)
    {
        // The connection type must be in conf before LoadInfoLocal reads it.
        conf.AddString("EQUIPAMENTO", "TIPO_CONEXAO", _tipo);
        manager.LoadInfoLocal();
        manager.CreateConnection();
        manager.ExecutaAcaoPendente(); // the search
        // adapter stays null on the LE path, so LE searches end by ticking the search timer six
        // times instead.
        if (adapter)
            adapter->finishDiscovery();
        else
            for (int i = 0; i < 6; ++i)
                static_cast<TClass_BluetoothLE *>(transport)->OnTimerBusca();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        // Capped at 20 steps, so a manager that never reaches aacNone fails the test instead of
        // hanging it.
        for (int i = 0; i < 20 && manager.GetAcaoPendente() != TTypeAction::aacNone; ++i)
            manager.ExecutaAcaoPendente();
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    ManualClock clock;
    TClass_JsonIni conf;
    ScannerProfile profile;
    RecordingDialogs dialogs;
    DebugCapture log;
    std::shared_ptr<FakeBleLink::Script> script = std::make_shared<FakeBleLink::Script>();
    FakeBluetoothAdapter *adapter = nullptr;
    FakeBleLink *bleLink = nullptr;
    Transport *transport = nullptr;
    std::unique_ptr<ScannerSimulator> sim;
    int afterConnect = 0;
    int pickerShown = 0;
    // Declared after dir and clock, which are initialised first, so dir.path() and clock are ready
    // here.
    TClassConnectionManager manager{dir.path(), clock};
    // Declared last and therefore destroyed first, which unsubscribes the handlers before the
    // manager they point into goes away.
    std::vector<EventToken> tokens;
};

} // namespace

TEST_F(BluetoothScanner, ClassicScannerPickedConnectsAndIsRememberedForTheNextSearch)
{
    Conecta("BLUETOOTH");
    EXPECT_EQ(pickerShown, 1);
    // On failure, the message lists every dialog the manager opened, to show why it never
    // connected.
    ASSERT_EQ(afterConnect, 1) << dialogs.calls.join(" | ").toStdString();
    EXPECT_TRUE(manager.GetScannerPresente());
    EXPECT_EQ(adapter->socket->device, kScanner.address);
    EXPECT_TRUE(adapter->pairingRequests.isEmpty()); // already paired
    EXPECT_EQ(conf.ReadString("EQUIPAMENTO", "DEVICE_NAME", "?"), "BT-OFICINA");
    EXPECT_EQ(conf.ReadString("EQUIPAMENTO", "TIPO_CONEXAO", "?"), "BLUETOOTH");

    manager.DestroyDiag();
    QCoreApplication::processEvents();
    // The old adapter went with the destroyed diag, so the pointer is cleared until the factory
    // sets a new one.
    adapter = nullptr;
    Conecta("BLUETOOTH");
    EXPECT_EQ(pickerShown, 1); // the remembered scanner was found: no picker
    EXPECT_EQ(afterConnect, 2);
}

TEST_F(BluetoothScanner, LEScannerPickedConnectsAndIsRememberedForTheNextSearch)
{
    // adapter is never set on this path, so the search ends through OnTimerBusca.
    Conecta("BLUETOOTH_LE");
    EXPECT_EQ(pickerShown, 1);
    ASSERT_EQ(afterConnect, 1) << dialogs.calls.join(" | ").toStdString();
    EXPECT_TRUE(manager.GetScannerPresente());
    // Non-empty writes show the transport reached the write characteristic and that the simulator
    // was created.
    EXPECT_FALSE(script->writes.isEmpty());
    EXPECT_EQ(conf.ReadString("EQUIPAMENTO", "DEVICE_NAME", "?"), "BT-OFICINA");
    EXPECT_EQ(conf.ReadString("EQUIPAMENTO", "TIPO_CONEXAO", "?"), "BLUETOOTH_LE");

    manager.DestroyDiag();
    QCoreApplication::processEvents();
    Conecta("BLUETOOTH_LE");
    EXPECT_EQ(pickerShown, 1);
    EXPECT_EQ(afterConnect, 2);
}

TEST_F(BluetoothScanner, ALinkThatDropsIsKnownAtOnce)
{
    Conecta("BLUETOOTH");
    ASSERT_TRUE(manager.GetScannerPresente());
    // The drop comes from the platform socket itself, not from the simulator.
    adapter->socket->socket->drop();
    QCoreApplication::processEvents();
    // The manager must see the loss after a single event pass, with no read or keep-alive in
    // between.
    EXPECT_FALSE(manager.GetScannerPresente());
    EXPECT_TRUE(log.contains("TClassConnectionManager.OnDesconectado"));
}
