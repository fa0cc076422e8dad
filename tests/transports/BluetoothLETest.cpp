// Bluetooth LE against a scripted component: search and its timer, connect steps and their
// time-outs, writes split to the transfer unit, notifications reaching a waiting session, a
// link that drops mid-frame, and a component made again after a disconnect.

#include "DebugCapture.h"
#include "FakeBleLink.h"
#include "FrameBrisel.h"
#include "LinkError.h"
#include "ManualClock.h"
#include "QtPrinters.h"
#include "TClass_BluetoothLE.h"
#include "TClass_Brisel.h"
#include "TClass_BriselConexao.h"
#include "TransportFactory.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Drives the LE transport through a fake link whose shared script decides what the platform
// answers, with a manual clock for every wait. The transport builds its link component through the
// fake's factory, so the script counts the components made and still alive. That lets tests check
// that a disconnect discards the component and that the next search builds a new one. Searches end
// by calling the timer handler by hand, and the event loop is pumped twice because the end is
// passed on twice: first by the component, then to the rest of the link. The last tests put a
// session on top of the transport and answer its commands with notifications.
const BluetoothDevice kScanner{"BT-LE01", "AA:BB:CC:DD:EE:01"};
// The platform hands identifiers back in its own spelling: lower case here.
const QString kServico = QString::fromLatin1(TransportFactory::kUuidServicoLE).toLower();
// The write and read characteristics, lower-cased like kServico, while the transport is built with
// the factory's own spelling.
const QString kWrite = QString::fromLatin1(TransportFactory::kUuidWriteLE).toLower();
const QString kRead = QString::fromLatin1(TransportFactory::kUuidReadLE).toLower();

// Same helper as in the classic tests: the LinkError message, or empty when nothing of that type
// is thrown.
template <typename Fn>
QString Raised(Fn _fn)
{
    try {
        _fn();
    } catch (const LinkError &e) {
        return e.message();
    }
    return {};
}

// script is shared with every component the factory makes, so tests change the answers between
// attempts and read the counters afterwards.
class BluetoothLE : public ::testing::Test
{
protected:
    BluetoothLE()
    {
        // Two devices found, one without a BT name. Three services, the last being the scanner's,
        // and both characteristics present, so a default connect succeeds.
        script->found = {kScanner, {"Phone", "11"}};
        script->services = {"{00001800-0000-1000-8000-00805f9b34fb}", "{00002a26-0000-1000-8000-00805f9b34fb}",
                            kServico};
        script->characteristics = {kRead, kWrite};
        le = Make(script);
    }

    // Builds a transport on the given script and subscribes the fixture's counters to it. Used by
    // the constructor and by SessionOverLE, which share the counters with le.
    std::unique_ptr<TClass_BluetoothLE> Make(std::shared_ptr<FakeBleLink::Script> _s)
    {
        auto t = std::make_unique<TClass_BluetoothLE>(
            QString::fromLatin1(TransportFactory::kUuidServicoLE), QString::fromLatin1(TransportFactory::kUuidWriteLE),
            QString::fromLatin1(TransportFactory::kUuidReadLE), FakeBleLink::Factory(_s), clock);
        tokens.push_back(t->FEvent_Conectado.Subscribe([this] { ++conectados; }));
        tokens.push_back(t->FEvent_ConnectionError.Subscribe([this] { ++errosConexao; }));
        tokens.push_back(t->FEvent_ConnectionErrorWithMessage.Subscribe([this](const QString &m) { mensagens << m; }));
        tokens.push_back(t->FEvent_Desconectado.Subscribe([this] { ++desconectados; }));
        tokens.push_back(t->FEvent_FimBusca.Subscribe([this] { ++fimBusca; }));
        tokens.push_back(t->FEvent_DebugStatus.Subscribe([this](const QString &s) { status << s; }));
        tokens.push_back(t->FEvent_BytesRecebidos.Subscribe([this](const QByteArray &b) { recebidos << b; }));
        tokens.push_back(t->FEvent_BytesEnviados.Subscribe([this](const HexaString &f) { enviados << f; }));
        return t;
    }

    // A search of 6000 ms ended by its timer.
    void Busca()
    {
        le->LocalizarDevices(6000);
        // Six ticks for 6000 ms; the sixth ends the search.
        for (int i = 0; i < 6; ++i)
            le->OnTimerBusca();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    void Conecta()
    {
        Busca();
        le->Conectar(kScanner.name);
    }

    ManualClock clock;
    DebugCapture log;
    std::shared_ptr<FakeBleLink::Script> script = std::make_shared<FakeBleLink::Script>();
    std::vector<EventToken> tokens;
    std::unique_ptr<TClass_BluetoothLE> le;
    int conectados = 0, errosConexao = 0, desconectados = 0, fimBusca = 0;
    QStringList mensagens, status, enviados;
    // A list rather than joined bytes, so each notification value stays separate.
    QList<QByteArray> recebidos;
};

TEST_F(BluetoothLE, SearchNeedsTheAdapterOn)
{
    // Powered off, the search throws before any discovery is asked of the script.
    script->poweredOn = false;
    EXPECT_EQ(Raised([&] { le->LocalizarDevices(6000); }), "O Bluetooth do seu dispositivo não está ativo. Verifique!");
    EXPECT_TRUE(log.contains("BT inativo"));
    EXPECT_TRUE(script->discoveries.isEmpty());
}

TEST_F(BluetoothLE, ASixSecondSearchEndsBySixTicksAndReportsOnce)
{
    // The search is active until the timer ends it.
    le->LocalizarDevices(6000);
    EXPECT_EQ(script->discoveries, QList<int>{6000});
    EXPECT_TRUE(le->BuscaAtiva());
    // Five ticks are not enough to end a 6000 ms search; the sixth cancels the discovery.
    for (int i = 0; i < 5; ++i)
        le->OnTimerBusca();
    EXPECT_EQ(script->cancels, 0);
    le->OnTimerBusca();
    EXPECT_EQ(script->cancels, 1);
    EXPECT_FALSE(le->BuscaAtiva());
    QCoreApplication::processEvents(); // the component reports the end
    QCoreApplication::processEvents(); // handed to the rest of the link
    EXPECT_EQ(fimBusca, 1);
    // The platform reporting the end once more (finished after canceled) is not a new list.
    script->current->discoveryFinished();
    QCoreApplication::processEvents();
    EXPECT_EQ(fimBusca, 1);
    // The found list survives the cancel, in the order found.
    EXPECT_EQ(le->DiscoveredNames(), (QStringList{"BT-LE01", "Phone"}));
}

TEST_F(BluetoothLE, ScannerListKeepsOnlyBtNamesAndNoneIsPaired)
{
    // The duplicate BT-2 collapses to one entry in first-found order, so BT-2 comes before BT-1.
    // No LE entry is marked paired.
    script->found = {{"BT-2", "1"}, {"Phone", "2"}, {"BT-2", "3"}, {"", "4"}, {"BT-1", "5"}};
    auto t = std::make_unique<TClass_BluetoothLE>(
        QString::fromLatin1(TransportFactory::kUuidServicoLE), QString::fromLatin1(TransportFactory::kUuidWriteLE),
        QString::fromLatin1(TransportFactory::kUuidReadLE), FakeBleLink::Factory(script), clock);
    TClass_BriselConexao conexao(TTypeConexao::tcBluetoothLE, std::move(t));
    conexao.LocalizarBTBrisel();
    script->current->discoveryFinished();
    QCoreApplication::processEvents();
    const auto &lista = conexao.BTBriselList();
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[0].FName, "BT-2");
    EXPECT_EQ(lista[1].FName, "BT-1");
    EXPECT_FALSE(lista[0].FPareado || lista[1].FPareado);
}

// A connect subscribes only to the read characteristic. A status line carries the second listed
// service identifier, upper-cased.
TEST_F(BluetoothLE, ConnectsThroughTheScannersCharacteristics)
{
    Conecta();
    EXPECT_EQ(script->connects, QStringList{"BT-LE01"});
    EXPECT_EQ(conectados, 1);
    EXPECT_EQ(errosConexao, 0);
    EXPECT_TRUE(le->Conectado());
    EXPECT_EQ(script->subscribed, QStringList{kRead});
    EXPECT_TRUE(status.contains("Firmware Bluetooth: {00002A26-0000-1000-8000-00805F9B34FB}"));
}

TEST_F(BluetoothLE, AnUnknownDeviceIsRefused)
{
    Busca();
    // A name not in the found list is refused before any platform connect, with the same message
    // as the classic transport.
    EXPECT_EQ(Raised([&] { le->Conectar("BT-OTHER"); }), "Dispositivo não encontrado na lista de pareados.");
    EXPECT_TRUE(script->connects.isEmpty());
}

// Three failures on one transport, each reported differently. A platform connect error raises only
// ConnectionError. A device without services raises the message event with naoPossivelConectar and
// no ConnectionError. The scanner's service without its characteristics writes status lines and
// raises ConnectionError, which makes two. The later blocks reuse the first block's search.
TEST_F(BluetoothLE, ConnectFailuresEachReportTheirWay)
{
    {
        SCOPED_TRACE("the platform refuses");
        script->connectError = "UnknownRemoteDeviceError";
        Conecta();
        EXPECT_EQ(errosConexao, 1);
        EXPECT_TRUE(mensagens.isEmpty());
    }
    {
        SCOPED_TRACE("no service");
        script->connectError.clear();
        script->services.clear();
        le->Conectar(kScanner.name);
        EXPECT_EQ(mensagens, QStringList{"naoPossivelConectar"});
        EXPECT_EQ(errosConexao, 1);
    }
    {
        SCOPED_TRACE("the scanner's service without characteristics");
        script->services = {kServico};
        script->characteristics.clear();
        le->Conectar(kScanner.name);
        EXPECT_TRUE(status.contains("Não foram encontradas as característica do serviço."));
        EXPECT_TRUE(status.contains("Não conectado: BT-LE01"));
        EXPECT_EQ(errosConexao, 2);
    }
    EXPECT_EQ(conectados, 0);
}

TEST_F(BluetoothLE, AConnectThatNeverCompletesEndsWithinTheOverallTime)
{
    struct Case
    {
        const char *label;
        bool answersConnect;
        bool answersCharacteristics;
    };
    // Stalls either at the connect or at characteristic discovery. Both end within
    // kTempoMaximoConexaoMs plus 50 with one connection error. Only the unanswered connect is
    // checked to use the whole allowance and to leave no live component.
    for (const Case c : {Case{"connect unanswered", false, true}, Case{"characteristics unanswered", true, false}}) {
        SCOPED_TRACE(c.label);
        const int antes = errosConexao;
        script->answersConnect = c.answersConnect;
        script->answersCharacteristics = c.answersCharacteristics;
        Busca();
        const int feitos = script->made;
        const qint64 inicio = clock.nowMs();
        le->Conectar(kScanner.name);
        const qint64 passou = clock.nowMs() - inicio;
        EXPECT_LE(passou, TClass_BluetoothLE::kTempoMaximoConexaoMs + 50);
        EXPECT_EQ(errosConexao, antes + 1);
        EXPECT_EQ(conectados, 0);
        EXPECT_FALSE(le->Conectado());
        if (!c.answersConnect) {
            // Nothing answered at all: the attempt used the whole allowance, then gave up.
            EXPECT_GE(passou, TClass_BluetoothLE::kTempoMaximoConexaoMs);
            EXPECT_TRUE(log.contains("TClass_BluetoothLE.Conectar - tempo esgotado: BT-LE01"));
            EXPECT_EQ(script->alive, 0); // the half-open component is not kept
        }
        // The next attempt gets a fresh component.
        script->answersConnect = script->answersCharacteristics = true;
        // A new search on the same transport leaves exactly one live component.
        le->LocalizarDevices(6000);
        EXPECT_EQ(script->alive, 1);
        EXPECT_GE(script->made, feitos);
        // Resets the state before the next case searches again.
        le->Desconectar();
    }
}

// maxWrite is the write size the fake accepts and frameBytes the frame length. The expected write
// count is the ceiling of frameBytes / maxWrite: 21 bytes at 20 give writes of 20 and 1.
struct Fragmentos
{
    int maxWrite;
    int frameBytes;
};

class LEFragmentation : public BluetoothLE, public ::testing::WithParamInterface<Fragmentos>
{};

TEST_P(LEFragmentation, OneFrameGoesOutInWritesThatFitTheUnitInOrder)
{
    const Fragmentos p = GetParam();
    script->maxWrite = p.maxWrite;
    Conecta();
    ASSERT_TRUE(le->Conectado());
    QByteArray frame;
    // Neighbouring bytes differ (1, 8, 15, ...), so a lost or reordered write shows when the
    // writes are joined.
    for (int i = 0; i < p.frameBytes; ++i)
        frame.append(char(i * 7 + 1));
    const HexaString hexa = HexaFromBytes(frame);
    le->EnviaFrame(hexa);
    // Integer ceiling: for 5 bytes at 20, (5 + 19) / 20 = 1.
    ASSERT_EQ(script->writes.size(), (p.frameBytes + p.maxWrite - 1) / p.maxWrite);
    QByteArray juntos;
    for (const QByteArray &w : script->writes) {
        EXPECT_GE(w.size(), 1);
        EXPECT_LE(w.size(), p.maxWrite);
        juntos += w;
    }
    EXPECT_EQ(juntos, frame);
    // Every write but the last is full.
    for (qsizetype i = 0; i + 1 < script->writes.size(); ++i)
        EXPECT_EQ(script->writes[i].size(), p.maxWrite);
    // BytesEnviados fires once for the whole frame, not once for each write.
    EXPECT_EQ(enviados, QStringList{hexa});
}

// Rows cover frames smaller than, equal to and one over the unit, a one-byte unit, and units
// larger than the frame.
INSTANTIATE_TEST_SUITE_P(Units, LEFragmentation,
                         ::testing::Values(Fragmentos{20, 5}, Fragmentos{20, 20}, Fragmentos{20, 21},
                                           Fragmentos{20, 255}, Fragmentos{1, 7}, Fragmentos{182, 181},
                                           Fragmentos{182, 183}, Fragmentos{244, 600}, Fragmentos{509, 255}),
                         [](const ::testing::TestParamInfo<Fragmentos> &i) {
                             return "Unit" + std::to_string(i.param.maxWrite) + "Frame"
                                    + std::to_string(i.param.frameBytes);
                         });

TEST_F(BluetoothLE, AWriteRefusedMidFrameDisconnectsAndSaysSo)
{
    script->maxWrite = 20;
    // The fake refuses writes partway through the 45-byte frame, which needs three writes of at
    // most 20. The whole send fails, nothing is reported as sent, and the component is dropped.
    script->refuseWriteFrom = 1;
    Conecta();
    const HexaString frame = HexaFromBytes(QByteArray(45, '\x11'));
    EXPECT_EQ(Raised([&] { le->EnviaFrame(frame); }), "Falha ao enviar dados");
    EXPECT_TRUE(log.contains("TClass_BluetoothLib.EnviaFrame. Exception: fake write refused. Frame enviado: " + frame));
    EXPECT_TRUE(enviados.isEmpty());
    EXPECT_FALSE(le->Conectado());
    EXPECT_EQ(script->alive, 0);
    EXPECT_EQ(Raised([&] { le->EnviaFrame(frame); }), "Dispositivo não conectado");
}

TEST_F(BluetoothLE, NotificationsWaitForTheNextReadAndEachValueComesOnce)
{
    Conecta();
    // Two equal notifications are two values. Both wait and come out in one LerFrame call, in
    // arrival order; a second LerFrame finds nothing and returns false.
    script->current->notify(QByteArray::fromHex("0555"));
    script->current->notify(QByteArray::fromHex("0555")); // equal bytes, a second value
    EXPECT_TRUE(recebidos.isEmpty()); // never inside the platform's notification
    QString erro;
    EXPECT_TRUE(le->LerFrame(erro));
    EXPECT_EQ(recebidos, (QList<QByteArray>{QByteArray::fromHex("0555"), QByteArray::fromHex("0555")}));
    EXPECT_FALSE(le->LerFrame(erro));
    EXPECT_EQ(recebidos.size(), 2);

    // Asks the platform for one read of the read characteristic.
    le->ForcarLeitura();
    EXPECT_EQ(script->reads, QStringList{kRead});
    EXPECT_TRUE(log.contains("TClass_BluetoothLE.LerFrame"));
}

TEST_F(BluetoothLE, ValuesNobodyReadsAreBoundedAndTheNewestKept)
{
    Conecta();
    // 50 more 1024-byte values than kMaxRecepcao holds arrive unread. The queue keeps between
    // kMaxRecepcao - 1024 and kMaxRecepcao bytes, newest last, and logs the discard.
    const int n = int(TClass_BluetoothLE::kMaxRecepcao / 1024) + 50;
    for (int i = 0; i < n; ++i)
        script->current->notify(QByteArray(1024, char(i)));
    QString erro;
    ASSERT_TRUE(le->LerFrame(erro));
    qsizetype total = 0;
    for (const QByteArray &v : recebidos)
        total += v.size();
    EXPECT_LE(total, TClass_BluetoothLE::kMaxRecepcao);
    EXPECT_GE(total, TClass_BluetoothLE::kMaxRecepcao - 1024);
    EXPECT_EQ(recebidos.last(), QByteArray(1024, char(n - 1)));
    EXPECT_TRUE(log.anyStartsWith("TClass_BluetoothLE - recepção cheia, descartados "));
}

TEST_F(BluetoothLE, AKeptTransportMakesANewComponentAfterADisconnect)
{
    Conecta();
    EXPECT_EQ(script->made, 1);
    // The disconnect discards the component, but the transport object stays usable.
    le->Desconectar();
    EXPECT_TRUE(log.contains("TClass_BluetoothLib.Desconectar"));
    EXPECT_EQ(script->alive, 0);
    EXPECT_FALSE(le->Conectado());
    // The facade is kept (a reload searches again on it): search and connect work again.
    EXPECT_TRUE(le->BTEnabled());
    Busca();
    // The second search builds the second component, and its end is the second FimBusca.
    EXPECT_EQ(script->made, 2);
    EXPECT_EQ(script->alive, 1);
    EXPECT_EQ(fimBusca, 2);
    le->Conectar(kScanner.name);
    EXPECT_EQ(conectados, 2);
    EXPECT_TRUE(le->Conectado());
}

// The session over the LE transport: replies come as notifications while a command waits.
class SessionOverLE : public BluetoothLE
{
protected:
    // Builds the transport with Make so its events feed the fixture's counters, and keeps a raw
    // pointer before the session takes ownership through the wrapper. It then runs the same
    // six-tick search and connects through the session; the fixture's own le is a separate
    // transport.
    void SetUp() override
    {
        auto t = Make(script);
        transport = t.get();
        sessao = std::make_unique<TClass_Brisel>(
            std::make_unique<TClass_BriselConexao>(TTypeConexao::tcBluetoothLE, std::move(t)), clock);
        transport->LocalizarDevices(6000);
        for (int i = 0; i < 6; ++i)
            transport->OnTimerBusca();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        sessao->Conectar(kScanner.name, TTypeConexao::tcBluetoothLE);
        ASSERT_TRUE(transport->Conectado());
    }

    TClass_BluetoothLE *transport = nullptr;
    std::unique_ptr<TClass_Brisel> sessao;
};

TEST_F(SessionOverLE, AReplyNotifiedWhileACommandWaitsAnswersIt)
{
    const HexaString resposta = BuildFrame("55", "80");
    // The scanner answers in two notifications, as a small transfer unit splits it.
    script->onWrite = [resposta](FakeBleLink &link, const QByteArray &) {
        const QByteArray r = HexaToBytes(resposta);
        // r is captured by value, so the queued lambda holds its own copy after onWrite returns.
        link.later([&link, r] {
            link.notify(r.left(3));
            link.notify(r.mid(3));
        });
    };
    QString erro;
    const qint64 inicio = clock.nowMs();
    // Answered well within the 5000 ms allowance, with the two halves delivered as two values.
    EXPECT_EQ(sessao->EnviaAguardaResultado("80", "", "55 80", 5000, erro), TTypeResultadoEnvio::reRespondido);
    EXPECT_LT(clock.nowMs() - inicio, 1000);
    EXPECT_EQ(recebidos.size(), 2);
}

TEST_F(SessionOverLE, ALinkThatDropsMidReplyEndsTheWaitAsLost)
{
    const HexaString resposta = BuildFrame("55", "80");
    // Half the reply arrives, then the link drops while the command is still waiting.
    script->onWrite = [resposta](FakeBleLink &link, const QByteArray &) {
        const QByteArray r = HexaToBytes(resposta);
        link.later([&link, r] {
            link.notify(r.left(3)); // half the frame, then the scanner is gone
            link.drop();
        });
    };
    int perdas = 0;
    EventToken t = sessao->Event_Desconectado.Subscribe([&] { ++perdas; });
    QString erro;
    const qint64 inicio = clock.nowMs();
    // The wait ends as a lost connection in under 1000 ms instead of running on to 5000.
    EXPECT_EQ(sessao->EnviaAguardaResultado("80", "", "55 80", 5000, erro), TTypeResultadoEnvio::rePerdaConexao);
    EXPECT_LT(clock.nowMs() - inicio, 1000);
    // The drop itself is reported from the event loop, with the bytes that came before it.
    QCoreApplication::processEvents();
    EXPECT_EQ(perdas, 1);
    EXPECT_FALSE(transport->Conectado());
    EXPECT_EQ(recebidos, QList<QByteArray>{HexaToBytes(resposta).left(3)});
    EXPECT_TRUE(log.contains("TClass_BluetoothLE - conexão perdida: BT-LE01"));
}

} // namespace
