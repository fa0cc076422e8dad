// The connection objects over fake transports: guards, forwarded notifications, the
// Bluetooth search list and the Bluetooth connect paths.

#include "FakeBluetooth.h"
#include "DebugCapture.h"
#include "LinkError.h"
#include "LoopbackTransport.h"
#include "ManualClock.h"
#include "TClass_BriselConexao.h"
#include "TClass_Conexao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

// Lets gtest print QString values as quoted text in failure messages.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// In the search tests only names starting with "BT-" are listed: XYZ and the empty name are
// filtered out, and BT-9 is discovered but not paired.
const QStringList kPareados = {QStringLiteral("BT-1234"), QStringLiteral("XYZ"), QString()};
const QStringList kDescobertos = {QStringLiteral("BT-1234"), QStringLiteral("BT-9"), QStringLiteral("XYZ"), QString()};

// A connection that owns a FakeBluetooth, with the fake still reachable.
template <typename Conexao = TClass_Conexao>
struct ComFake
{
    // The raw pointer is taken before ownership moves into the connection, so the test can still
    // fire the fake's events and inspect its records while the connection owns it.
    explicit ComFake(TTypeConexao tipo, QStringList paired = kPareados, QStringList discovered = kDescobertos)
    {
        auto owned = std::make_unique<FakeBluetooth>(std::move(paired), std::move(discovered));
        fake = owned.get();
        conexao = std::make_unique<Conexao>(tipo, std::move(owned));
    }
    // Non-owning; valid only while conexao, which owns the fake, is alive.
    FakeBluetooth *fake;
    std::unique_ptr<Conexao> conexao;
};

// ---- a closed connection ------------------------------------------------------------

struct Fechada
{
    const char *nome;
    TTypeConexao tipo;
    // comTransporte chooses between a loopback transport and nullptr; transporteAberto says
    // whether that transport is connected before the connection wraps it.
    bool comTransporte;
    bool transporteAberto;
};

void PrintTo(const Fechada &c, std::ostream *os)
{
    *os << c.nome;
}

class ConexaoFechada : public ::testing::TestWithParam<Fechada>
{
protected:
    // Builds the connection for the current parameter; m_loop stays null when no transport is
    // given, which the tests check before inspecting it.
    ConexaoFechada()
    {
        const Fechada &c = GetParam();
        if (c.comTransporte) {
            auto owned = std::make_unique<LoopbackTransport>(m_clock);
            m_loop = owned.get();
            if (c.transporteAberto)
                m_loop->Conectar(QStringLiteral("loop"));
            m_conexao = std::make_unique<TClass_Conexao>(c.tipo, std::move(owned));
        } else {
            m_conexao = std::make_unique<TClass_Conexao>(c.tipo, nullptr);
        }
    }

    // Declared before m_conexao, so it is destroyed after it; the transport that m_conexao owns
    // was built with a reference to this clock.
    ManualClock m_clock;
    LoopbackTransport *m_loop = nullptr;
    std::unique_ptr<TClass_Conexao> m_conexao;
};

// The connection must refuse to send with "Não conectado" and leave the transport's sent list
// empty, even when the transport itself is open.
TEST_P(ConexaoFechada, SendThrowsBeforeTouchingTheTransport)
{
    EXPECT_FALSE(m_conexao->Conectado());
    try {
        m_conexao->EnviaFrame(QStringLiteral("01 80 FF 7F"));
        FAIL() << "no exception";
    } catch (const LinkError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Não conectado"));
    }
    if (m_loop) {
        EXPECT_TRUE(m_loop->Sent().isEmpty());
    }
}

TEST_P(ConexaoFechada, ReadReportsNotConnectedWithoutReading)
{
    // Pre-filled so the test can prove that LerFrame overwrites the error text rather than leaving
    // it unchanged.
    QString erro = QStringLiteral("anterior");
    m_conexao->LerFrame(erro);
    EXPECT_EQ(erro, QStringLiteral("Não conectado"));
    if (m_loop) {
        EXPECT_EQ(m_loop->Reads(), 0);
    }
}

// Three ways to be closed: a USB transport that was never opened, type tcNone over an open
// transport, and Bluetooth with no transport at all.
INSTANTIATE_TEST_SUITE_P(Conexao, ConexaoFechada,
                         ::testing::Values(Fechada{"TransporteNuncaAberto", TTypeConexao::tcUSB, true, false},
                                           Fechada{"TipoNenhum", TTypeConexao::tcNone, true, true},
                                           Fechada{"SemTransporte", TTypeConexao::tcBluetooth, false, false}),
                         [](const ::testing::TestParamInfo<Fechada> &info) { return std::string(info.param.nome); });

// When open, a frame goes to the transport and is reported through Event_BytesEnviados, and
// injected bytes are read and reported through Event_BytesRecebidos with no error.
TEST(ConexaoAberta, SendAndReadReachTheTransport)
{
    ManualClock clock;
    auto owned = std::make_unique<LoopbackTransport>(clock);
    LoopbackTransport &loop = *owned;
    TClass_Conexao conexao(TTypeConexao::tcUSB, std::move(owned));
    QStringList enviados;
    QByteArray recebidos;
    std::vector<EventToken> tokens;
    tokens.push_back(conexao.Event_BytesEnviados.Subscribe([&](const HexaString &f) { enviados << f; }));
    tokens.push_back(conexao.Event_BytesRecebidos.Subscribe([&](const QByteArray &b) { recebidos += b; }));

    conexao.Conectar(QStringLiteral("loop"), TTypeConexao::tcUSB);
    ASSERT_TRUE(conexao.Conectado());
    conexao.EnviaFrame(QStringLiteral("01 80 FF 7F"));
    // Injected before LerFrame so the bytes are already waiting when the read happens.
    loop.Inject(QByteArray::fromHex("025580FF29"));
    QString erro = QStringLiteral("anterior");
    conexao.LerFrame(erro);

    EXPECT_EQ(loop.Sent(), QList<HexaString>{QStringLiteral("01 80 FF 7F")});
    EXPECT_EQ(enviados, QStringList{QStringLiteral("01 80 FF 7F")});
    EXPECT_EQ(recebidos, QByteArray::fromHex("025580FF29"));
    EXPECT_TRUE(erro.isEmpty());
}

// ---- forwarded notifications --------------------------------------------------------

TEST(ConexaoEventos, ConnectedAndDisconnectedEndConnecting)
{
    // Conectar leaves the connection in the connecting state until the fake reports either
    // connected or disconnected.
    ComFake<> c(TTypeConexao::tcBluetoothLE);
    int conectados = 0;
    int desconectados = 0;
    std::vector<EventToken> tokens;
    tokens.push_back(c.conexao->Event_Conectado.Subscribe([&] { ++conectados; }));
    tokens.push_back(c.conexao->Event_Desconectado.Subscribe([&] { ++desconectados; }));

    c.conexao->Conectar(QStringLiteral("BT-9"), TTypeConexao::tcBluetoothLE);
    EXPECT_TRUE(c.conexao->Connecting());
    c.fake->FEvent_Conectado();
    EXPECT_FALSE(c.conexao->Connecting());
    EXPECT_EQ(conectados, 1);

    c.conexao->Conectar(QStringLiteral("BT-9"), TTypeConexao::tcBluetoothLE);
    EXPECT_TRUE(c.conexao->Connecting());
    c.fake->FEvent_Desconectado();
    EXPECT_FALSE(c.conexao->Connecting());
    EXPECT_EQ(desconectados, 1);
    // The disconnect must not count as a second connect.
    EXPECT_EQ(conectados, 1);
}

// Each of the seven fake notifications must reach its subscriber once, in firing order, with its
// argument unchanged.
TEST(ConexaoEventos, EveryNotificationIsForwardedWithItsArgument)
{
    ComFake<> c(TTypeConexao::tcBluetoothLE);
    QStringList vistos;
    TClass_Conexao &x = *c.conexao;
    std::vector<EventToken> tokens;
    tokens.push_back(x.Event_Conectado.Subscribe([&] { vistos << QStringLiteral("conectado"); }));
    tokens.push_back(x.Event_Desconectado.Subscribe([&] { vistos << QStringLiteral("desconectado"); }));
    tokens.push_back(x.Event_ConnectionError.Subscribe([&] { vistos << QStringLiteral("erro"); }));
    tokens.push_back(
        x.Event_BytesEnviados.Subscribe([&](const HexaString &f) { vistos << QStringLiteral("enviados ") + f; }));
    tokens.push_back(x.Event_BytesRecebidos.Subscribe(
        [&](const QByteArray &b) { vistos << QStringLiteral("recebidos ") + QString::fromLatin1(b.toHex()); }));
    tokens.push_back(x.Event_DebugStatus.Subscribe([&](const QString &s) { vistos << QStringLiteral("status ") + s; }));
    tokens.push_back(
        x.Event_ConnectionErrorWithMessage.Subscribe([&](const QString &s) { vistos << QStringLiteral("erro ") + s; }));

    FakeBluetooth &t = *c.fake;
    t.FEvent_Conectado();
    t.FEvent_Desconectado();
    t.FEvent_ConnectionError();
    t.FEvent_BytesEnviados(QStringLiteral("01 80 FF 7F"));
    t.FEvent_BytesRecebidos(QByteArray::fromHex("0255"));
    t.FEvent_DebugStatus(QStringLiteral("lendo"));
    t.FEvent_ConnectionErrorWithMessage(QStringLiteral("falhou"));

    const QStringList esperados = {QStringLiteral("conectado"),      QStringLiteral("desconectado"),
                                   QStringLiteral("erro"),           QStringLiteral("enviados 01 80 FF 7F"),
                                   QStringLiteral("recebidos 0255"), QStringLiteral("status lendo"),
                                   QStringLiteral("erro falhou")};
    EXPECT_EQ(vistos, esperados);
}

// With no subscribers, firing every notification must not fail, and connected and disconnected
// must still end the connecting state.
TEST(ConexaoEventos, UnassignedNotificationsAreSkipped)
{
    ComFake<> c(TTypeConexao::tcBluetoothLE);
    c.conexao->Conectar(QStringLiteral("BT-9"), TTypeConexao::tcBluetoothLE);
    FakeBluetooth &t = *c.fake;

    t.FEvent_ConnectionError();
    t.FEvent_BytesEnviados(QStringLiteral("01 80 FF 7F"));
    t.FEvent_BytesRecebidos(QByteArray::fromHex("0255"));
    t.FEvent_DebugStatus(QStringLiteral("lendo"));
    t.FEvent_ConnectionErrorWithMessage(QStringLiteral("falhou"));
    t.FEvent_Conectado();
    EXPECT_FALSE(c.conexao->Connecting());
    c.conexao->Conectar(QStringLiteral("BT-9"), TTypeConexao::tcBluetoothLE);
    t.FEvent_Desconectado();
    EXPECT_FALSE(c.conexao->Connecting());
}

// ---- the Bluetooth search list ------------------------------------------------------

using Lista = std::vector<std::pair<QString, bool>>;

struct Busca
{
    const char *nome;
    TTypeConexao tipo;
    Lista esperada;
};

void PrintTo(const Busca &c, std::ostream *os)
{
    *os << c.nome;
}

class BluetoothBusca : public ::testing::TestWithParam<Busca>
{};

// The search starts exactly one scan on the fake, and the list stays empty until FEvent_FimBusca.
// Then it is filled and Event_ListaLida fires once.
TEST_P(BluetoothBusca, ListsScannersOnceWhenTheSearchEnds)
{
    ComFake<TClass_BriselConexao> c(GetParam().tipo);
    int lidas = 0;
    std::vector<EventToken> tokens;
    tokens.push_back(c.conexao->Event_ListaLida.Subscribe([&] { ++lidas; }));

    c.conexao->LocalizarBTBrisel();
    EXPECT_EQ(c.fake->buscas.size(), 1);
    EXPECT_TRUE(c.conexao->BTBriselList().empty()); // nothing before the search ends
    c.fake->FEvent_FimBusca();

    Lista lista;
    for (const TClass_BTBrisel &b : c.conexao->BTBriselList())
        lista.emplace_back(b.FName, b.FPareado);
    // The order of the list is not part of the contract, so it is sorted before comparing.
    std::sort(lista.begin(), lista.end());
    EXPECT_EQ(lista, GetParam().esperada);
    EXPECT_EQ(lidas, 1);
}

// On classic Bluetooth the paired flag follows the paired list (BT-1234 is paired); on LE every
// entry is reported as unpaired.
INSTANTIATE_TEST_SUITE_P(
    Bluetooth, BluetoothBusca,
    ::testing::Values(Busca{"Classico", TTypeConexao::tcBluetooth, {{"BT-1234", true}, {"BT-9", false}}},
                      Busca{"LE", TTypeConexao::tcBluetoothLE, {{"BT-1234", false}, {"BT-9", false}}}),
    [](const ::testing::TestParamInfo<Busca> &info) { return std::string(info.param.nome); });

// Starting a search clears the previous result immediately, before the new search ends.
TEST(BluetoothBuscaRepetida, ANewSearchStartsFromAnEmptyList)
{
    ComFake<TClass_BriselConexao> c(TTypeConexao::tcBluetooth);
    c.conexao->LocalizarBTBrisel();
    c.fake->FEvent_FimBusca();
    ASSERT_FALSE(c.conexao->BTBriselList().empty());

    c.conexao->LocalizarBTBrisel();
    EXPECT_TRUE(c.conexao->BTBriselList().empty());
}

// On USB the search starts no scan, builds no list and raises no event.
TEST(BluetoothBuscaUsb, SearchDoesNothingOnUsb)
{
    ComFake<TClass_BriselConexao> c(TTypeConexao::tcUSB);
    int lidas = 0;
    std::vector<EventToken> tokens;
    tokens.push_back(c.conexao->Event_ListaLida.Subscribe([&] { ++lidas; }));

    c.conexao->LocalizarBTBrisel();

    EXPECT_TRUE(c.fake->buscas.isEmpty());
    EXPECT_TRUE(c.conexao->BTBriselList().empty());
    EXPECT_EQ(lidas, 0);
}

// ---- Bluetooth connect --------------------------------------------------------------

TEST(BluetoothConectar, UnknownDeviceThrowsAfterLoggingTheSearch)
{
    ComFake<> c(TTypeConexao::tcBluetooth);
    DebugCapture log;

    try {
        c.conexao->Conectar(QStringLiteral("BT-0000"), TTypeConexao::tcBluetooth);
        FAIL() << "no exception";
    } catch (const LinkError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Dispositivo não encontrado: BT-0000"));
    }
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Localizando disp: BT-0000")});
    EXPECT_TRUE(c.fake->conectarCom.isEmpty());
    EXPECT_TRUE(c.fake->parearCom.isEmpty());
}

struct Ligacao
{
    const char *nome;
    TTypeConexao tipo;
    const char *dispositivo;
    QStringList log;
    QStringList conectarCom;
    QStringList parearCom;
};

void PrintTo(const Ligacao &c, std::ostream *os)
{
    *os << c.nome;
}

class BluetoothConectarCaso : public ::testing::TestWithParam<Ligacao>
{};

// DebugCapture is created after the connection, so only lines written during Conectar are
// compared.
TEST_P(BluetoothConectarCaso, LogsAndConnectsOrPairs)
{
    const Ligacao &p = GetParam();
    ComFake<> c(p.tipo);
    DebugCapture log;

    c.conexao->Conectar(QString::fromUtf8(p.dispositivo), p.tipo);

    EXPECT_EQ(log.lines(), p.log);
    EXPECT_EQ(c.fake->conectarCom, p.conectarCom);
    EXPECT_EQ(c.fake->parearCom, p.parearCom);
}

// Classic paired connects directly; classic unpaired pairs instead of connecting; LE logs no
// search line and connects directly.
INSTANTIATE_TEST_SUITE_P(Bluetooth, BluetoothConectarCaso,
                         ::testing::Values(Ligacao{"ClassicoPareado",
                                                   TTypeConexao::tcBluetooth,
                                                   "BT-1234",
                                                   {QStringLiteral("Localizando disp: BT-1234"),
                                                    QStringLiteral("Disp localizado BTClassic: BT-1234"),
                                                    QStringLiteral("Disp pareado: BT-1234")},
                                                   {QStringLiteral("BT-1234")},
                                                   {}},
                                           Ligacao{"ClassicoNaoPareado",
                                                   TTypeConexao::tcBluetooth,
                                                   "BT-9",
                                                   {QStringLiteral("Localizando disp: BT-9"),
                                                    QStringLiteral("Disp localizado BTClassic: BT-9"),
                                                    QStringLiteral("Disp não pareado: BT-9")},
                                                   {},
                                                   {QStringLiteral("BT-9")}},
                                           Ligacao{"LE",
                                                   TTypeConexao::tcBluetoothLE,
                                                   "BT-9",
                                                   {QStringLiteral("Disp localizado BTLE: BT-9")},
                                                   {QStringLiteral("BT-9")},
                                                   {}}),
                         [](const ::testing::TestParamInfo<Ligacao> &info) { return std::string(info.param.nome); });

// An unpaired classic device is stored and only paired at first; when pairing completes, the
// connection connects to the stored name.
TEST(BluetoothConectar, PairingDoneConnectsToTheStoredDevice)
{
    ComFake<> c(TTypeConexao::tcBluetooth);
    c.conexao->Conectar(QStringLiteral("BT-9"), TTypeConexao::tcBluetooth);
    ASSERT_TRUE(c.fake->conectarCom.isEmpty());
    ASSERT_EQ(c.fake->StoredDeviceName(), QStringLiteral("BT-9"));

    c.fake->FEvent_Pareado();

    EXPECT_EQ(c.fake->conectarCom, QStringList{QStringLiteral("BT-9")});
    EXPECT_TRUE(c.conexao->Conectado());
}

// ---- reads --------------------------------------------------------------------------

struct Leitura
{
    const char *nome;
    TTypeConexao tipo;
    // forcar asks for a forced read; forcadas is how many forced reads the fake must record.
    bool forcar;
    int forcadas;
};

void PrintTo(const Leitura &c, std::ostream *os)
{
    *os << c.nome;
}

class BluetoothLeitura : public ::testing::TestWithParam<Leitura>
{};

// Only LE honours the request to force a read, logging it. Every case performs exactly one
// ordinary read, and the fake's read error comes back through erro.
TEST_P(BluetoothLeitura, OnlyLEForcesARead)
{
    const Leitura &p = GetParam();
    ComFake<> c(p.tipo);
    c.conexao->Conectar(QStringLiteral("BT-1234"), p.tipo);
    c.fake->erroLeitura = QStringLiteral("falha de leitura");
    DebugCapture log;

    QString erro;
    c.conexao->LerFrame(erro, p.forcar);

    EXPECT_EQ(c.fake->leiturasForcadas, p.forcadas);
    EXPECT_EQ(log.lines(), p.forcadas ? QStringList{QStringLiteral("BT LE - Force Read")} : QStringList{});
    EXPECT_EQ(c.fake->leituras, 1);
    EXPECT_EQ(erro, QStringLiteral("falha de leitura"));
}

INSTANTIATE_TEST_SUITE_P(Bluetooth, BluetoothLeitura,
                         ::testing::Values(Leitura{"LEForcada", TTypeConexao::tcBluetoothLE, true, 1},
                                           Leitura{"LENormal", TTypeConexao::tcBluetoothLE, false, 0},
                                           Leitura{"ClassicoForcada", TTypeConexao::tcBluetooth, true, 0}),
                         [](const ::testing::TestParamInfo<Leitura> &info) { return std::string(info.param.nome); });

} // namespace
