// The system-loading manager against the in-process simulated scanner on a manual clock:
// every state's paths from the connection to the diagnosis menu and the reminder after it,
// with a small menu model built here.

#include "AppObjects.h"
#include "DebugCapture.h"
#include "FrameCodec.h"
#include "GatewayLogin.h"
#include "LoopbackLink.h"
#include "LoopbackTransport.h"
#include "ManualClock.h"
#include "QtPrinters.h"
#include "RecordingDialogs.h"
#include "ScannerSimulator.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClass_ChargeManager.h"
#include "TClass_JsonIni.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

namespace {

using Estado = TControlStatusSistemas;
using Result = GatewayLogin::Result;

// The recording dialogs, keeping what nobody has answered yet: the technician answers
// later, or never.
class Dialogos : public RecordingDialogs
{
public:
    void Information(const QString &t, const QString &m, Callback e = {}) override
    {
        RecordingDialogs::Information(t, m, {});
        if (e)
            informacoesAbertas.push_back(std::move(e));
    }
    void TwoChoice(const QString &t, const QString &m, const QString &l, const QString &r, const QString &lv,
                   const QString &rv, ValueCallback e) override
    {
        const bool respondida = !valueAnswers.empty();
        RecordingDialogs::TwoChoice(t, m, l, r, lv, rv, respondida ? e : ValueCallback{});
        if (!respondida)
            escolhaAberta = std::move(e);
    }
    // The technician closes the oldest information message still open.
    void fechaInformacao()
    {
        ASSERT_FALSE(informacoesAbertas.empty());
        Callback e = std::move(informacoesAbertas.front());
        informacoesAbertas.erase(informacoesAbertas.begin());
        e(1);
    }
    std::vector<Callback> informacoesAbertas;
    ValueCallback escolhaAberta;
};

class FakeGateway : public GatewayLogin
{
public:
    void Login(quint32 _Serial, const QString &_Identifier, Done _Done) override
    {
        chamadas << QStringLiteral("Login %1 %2").arg(_Serial).arg(_Identifier);
        if (guardaResposta) {
            pendente = std::move(_Done);
            return;
        }
        for (int i = 0; i < respostas; ++i)
            _Done(resultado, erro);
    }
    void SetEmAutenticacao(bool _Valor) override { chamadas << QStringLiteral("SetEmAutenticacao %1").arg(_Valor); }
    void CleanAuth() override { chamadas << QStringLiteral("CleanAuth"); }

    Result resultado = Result::LoggedIn;
    QString erro;
    int respostas = 1;
    bool guardaResposta = false;
    Done pendente;
    QStringList chamadas;
};

TClassAdaptador Adaptador(quint32 _id, const char *_nome)
{
    TClassAdaptador a;
    a.FID = _id;
    a.FNome = QString::fromUtf8(_nome);
    return a;
}

TClassGrupoAdaptador Grupo(quint32 _id, quint16 _a1, quint16 _a2)
{
    TClassGrupoAdaptador g;
    g.FID = _id;
    g.FAdaptador_1 = _a1;
    g.FAdaptador_2 = _a2;
    return g;
}

class ChargeManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppSettings settings;
        settings.documentsFolder = dir.path();
        app = std::make_unique<AppObjects>(settings, clock);
        TClassConnectionManager &cm = *app->connectionManager;
        cm.SetRelatorioPortal({}); // no portal here
        cm.SetConfLocal(&conf, QDir(dir.path()).filePath("conf_locais.jsn"));
        cm.SetDiagFactory([this](TTypeConexao tipo) {
            auto t = std::make_unique<LoopbackTransport>(clock);
            t->ports = {"ttyUSB0"};
            LoopbackTransport *link = t.get();
            sims.push_back(
                std::make_unique<ScannerSimulator>(profile, std::make_unique<LoopbackLink>(*t, clock), clock));
            if (preparaSimulador)
                preparaSimulador(*sims.back());
            auto toScanner = link->onWrite;
            link->onWrite = [this, toScanner](const QByteArray &bytes) {
                if (scannerPresente)
                    toScanner(bytes);
            };
            return std::make_unique<TClassDiagBrisel>(
                std::make_unique<TClass_Brisel>(std::make_unique<TClass_BriselConexao>(tipo, std::move(t)), clock));
        });
        profile.setServicePack(90);
        montaMenu(0);
        criaManager();
    }

    void TearDown() override
    {
        tokens.clear();
        charge.reset();
        app.reset();
        SetMenuModel(nullptr);
    }

    void criaManager()
    {
        // The menu closes at once: the continuation runs before the opener returns.
        charge = std::make_unique<TClass_ChargeManager>(*app, [this](bool _sgw, std::function<void()> _fecha) {
            aberturas << _sgw;
            sgwNoConnectionManager = app->connectionManager->GetDiagnosticoSGW();
            emCargaDuranteMenu = charge->CargaEmAndamento();
            if (duranteMenu)
                duranteMenu();
            _fecha();
        });
        tokens.push_back(charge->FEventError.Subscribe([this](const QString &k) { erros << k; }));
        tokens.push_back(charge->FEventAfterDiagnosisClose.Subscribe([this] { ++fechamentos; }));
    }

    // A menu model with four adapters and three adapter groups; the system selected uses
    // adapter (or group) _adaptador.
    void montaMenu(quint8 _adaptador)
    {
        auto menu = std::make_unique<TClassMenu>();
        menu->FListaAdaptador = {Adaptador(86, "OBD"), Adaptador(85, "CAN FD"), Adaptador(93, "SGW"),
                                 Adaptador(10, "K-LINE")};
        menu->FListaGrupoAdaptador = {Grupo(200, 0, 93), Grupo(201, 10, 86), Grupo(202, 10, 77)};
        montadora.FNome = "TARVEN";
        grupo.FNome = "LUMA";
        modelo.FNome = "LUMA 1.6 FLEX";
        modelo.FID = 1102;
        sistema.FNome = "MOTRONIX T4 FLEX";
        sistema.FID = 101;
        sistema.FModeloFLX = 2;
        sistema.FAdaptadorID = _adaptador;
        menu->SetMontadoraSelecionada(&montadora);
        menu->SetGrupoSelecionado(&grupo);
        menu->SetModeloSelecionado(&modelo);
        menu->SetSistemaSelecionado(&sistema);
        SetMenuModel(std::move(menu));
    }

    void lembraUsb()
    {
        conf.AddString("EQUIPAMENTO", "TIPO_CONEXAO", "USB");
        conf.AddString("EQUIPAMENTO", "PORTA_USB", "ttyUSB0");
        app->connectionManager->LoadInfoLocal();
    }

    // A scanner connected before the load, and what that showed and logged forgotten.
    void conecta()
    {
        lembraUsb();
        app->connectionManager->CreateConnection();
        roda();
        ASSERT_TRUE(app->connectionManager->GetConnected());
        dialogs.calls.clear();
        log.clear();
        marca = todosFrames().size();
    }

    // Runs the connection manager's actions and the load's states as their timers would,
    // until nothing is armed.
    void roda()
    {
        for (int i = 0; i < 2000; ++i) {
            TClassConnectionManager &cm = *app->connectionManager;
            bool ativo = false;
            if (cm.GetAcaoPendente() != TTypeAction::aacNone) {
                cm.ExecutaAcaoPendente();
                ativo = true;
            }
            QCoreApplication::processEvents();
            if (charge && charge->TmrControl().Enabled()) {
                clock.advance(25);
                charge->TmrControl().RunDue();
                ativo = true;
            }
            if (!ativo)
                return;
        }
        FAIL() << "the load never rested";
    }

    void carrega(Estado _inicio = Estado::taPreparaCargaSistema)
    {
        charge->HabilitaTimer(_inicio);
        roda();
    }

    QList<QByteArray> todosFrames() const
    {
        QList<QByteArray> r;
        for (const auto &s : sims)
            r += s->ReceivedFrames();
        return r;
    }
    // Command bytes the scanner received since the connection was made, in order.
    QList<quint8> comandos() const
    {
        QList<quint8> r;
        for (const QByteArray &f : todosFrames().mid(marca))
            r << quint8(f[1]);
        return r;
    }
    QStringList dados(quint8 _cmd) const
    {
        QStringList r;
        for (const QByteArray &f : todosFrames().mid(marca))
            if (quint8(f[1]) == _cmd)
                r << FrameCodec::Hex(f.mid(2, quint8(f[0]) - 1));
        return r;
    }
    quint32 adaptadorSelecionado() const
    {
        const TClassAdaptador *a = MenuModel() ? MenuModel()->AdaptadorSelecionado() : nullptr;
        return a ? a->FID : 0;
    }
    QString todos() const { return dialogs.calls.join('\n') + "\n--\n" + log.lines().join('\n'); }

    QTemporaryDir dir;
    ManualClock clock;
    Dialogos dialogs;
    DebugCapture log;
    TClass_JsonIni conf;
    ScannerProfile profile;
    bool scannerPresente = true;
    std::function<void(ScannerSimulator &)> preparaSimulador;
    TClassMontadora montadora;
    TClassGrupoModelo grupo;
    TClassModelo modelo;
    TClassAssocSistema sistema;
    std::vector<std::unique_ptr<ScannerSimulator>> sims;
    qsizetype marca = 0; // frames before the load
    FakeGateway gateway; // outlives the manager
    std::unique_ptr<AppObjects> app;
    std::unique_ptr<TClass_ChargeManager> charge;
    QList<bool> aberturas;
    bool sgwNoConnectionManager = false;
    bool emCargaDuranteMenu = false;
    std::function<void()> duranteMenu;
    QStringList erros;
    int fechamentos = 0;
    std::vector<EventToken> tokens;
};

const QString kLinhaCarga = QStringLiteral("Carregando sistema: MOTRONIX T4 FLEX (101) TARVEN / LUMA LUMA 1.6 FLEX");

} // namespace

// From the connection to the reminder: the connection manager connects, the load goes on
// from its after-connect event, and the reminder's closing is the last word.
TEST_F(ChargeManagerTest, CreateConnectionLoadsUpToTheMenuAndTheReminder)
{
    lembraUsb();
    carrega(Estado::taCreateConnection);

    ASSERT_TRUE(app->connectionManager->GetConnected()) << todos().toStdString();
    EXPECT_EQ(aberturas, QList<bool>{false});
    EXPECT_FALSE(sgwNoConnectionManager);
    EXPECT_TRUE(emCargaDuranteMenu);
    EXPECT_FALSE(charge->CargaEmAndamento());
    EXPECT_EQ(comandos().count(0x74), 2) << "reset when connected, and again by the load";
    EXPECT_EQ(adaptadorSelecionado(), 86u) << "adapter 0 is the plain OBD cable";

    // The log tells the load's way, in order.
    const QStringList &l = log.lines();
    const qsizetype carga = l.indexOf(kLinhaCarga);
    const qsizetype familia = l.indexOf("Scanner não é da família X");
    const qsizetype fechado = l.indexOf("frmMenuDiagnosticoOrva6 - fechado");
    ASSERT_GE(carga, 0) << todos().toStdString();
    EXPECT_LT(carga, familia);
    EXPECT_LT(familia, fechado);

    EXPECT_EQ(dialogs.calls.last(), "Information Atencao/NaoEsquecaScanner");
    EXPECT_EQ(fechamentos, 0) << "raised when the reminder closes, not before";
    dialogs.fechaInformacao();
    EXPECT_EQ(fechamentos, 1);
    EXPECT_TRUE(erros.isEmpty());
    EXPECT_FALSE(dialogs.StatusShowing());
}

// A search that finds no scanner ends the load; a later connection made for another
// reason does not bring it back.
TEST_F(ChargeManagerTest, FailedConnectionEndsTheLoadForGood)
{
    scannerPresente = false;
    lembraUsb();
    carrega(Estado::taCreateConnection);
    EXPECT_FALSE(app->connectionManager->GetConnectionCreated());
    EXPECT_FALSE(charge->CargaEmAndamento());
    EXPECT_TRUE(log.contains("Carga do sistema: scanner não conectado")) << todos().toStdString();

    scannerPresente = true;
    lembraUsb();
    app->connectionManager->CreateConnection();
    roda();
    ASSERT_TRUE(app->connectionManager->GetConnected());
    EXPECT_FALSE(log.anyStartsWith("Carregando sistema"));
    EXPECT_TRUE(aberturas.isEmpty());
}

TEST_F(ChargeManagerTest, ServicePackUpTo82AsksForAnUpdate)
{
    struct Caso
    {
        int servicePack;
        bool segue;
    } casos[] = {{0, false}, {82, false}, {83, true}, {200, true}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.servicePack);
        sims.clear();
        aberturas.clear();
        profile.setServicePack(c.servicePack);
        app->connectionManager->DestroyDiag();
        QCoreApplication::processEvents();
        conecta();
        carrega();
        EXPECT_EQ(dialogs.called("Information Atencao/AtualizarEquipamento"), !c.segue) << todos().toStdString();
        EXPECT_EQ(comandos().contains(0x74), c.segue) << "reset only for a current scanner";
        EXPECT_EQ(log.contains(kLinhaCarga), c.segue);
        EXPECT_EQ(aberturas.size(), c.segue ? 1 : 0);
        EXPECT_FALSE(charge->CargaEmAndamento());
        EXPECT_TRUE(erros.isEmpty());
    }
}

TEST_F(ChargeManagerTest, ResetFailureDropsTheConnection)
{
    conecta();
    sims.back()->SetHandler(0x74, {}); // from now on the scanner ignores a reset
    carrega();
    EXPECT_TRUE(log.contains(kLinhaCarga));
    EXPECT_TRUE(dialogs.called("Information Atencao/falhaReset")) << todos().toStdString();
    EXPECT_FALSE(app->connectionManager->GetConnectionCreated());
    EXPECT_TRUE(aberturas.isEmpty());
    EXPECT_FALSE(charge->CargaEmAndamento());
    EXPECT_FALSE(dialogs.StatusShowing());
}

// The one start every screen uses: without a connected scanner it finds one first, with one
// it loads on it; either way the menu opens.
TEST_F(ChargeManagerTest, TheScreensStartConnectsWhenNeeded)
{
    for (const bool conectado : {false, true}) {
        SCOPED_TRACE(conectado);
        TearDown();
        sims.clear();
        aberturas.clear();
        erros.clear();
        SetUp();
        if (conectado)
            conecta();
        else
            lembraUsb();
        ASSERT_FALSE(HasFatalFailure());
        charge->CarregaSistemaSelecionado();
        roda();
        EXPECT_TRUE(app->connectionManager->GetConnected()) << todos().toStdString();
        EXPECT_EQ(aberturas, QList<bool>{false}) << todos().toStdString();
        EXPECT_TRUE(erros.isEmpty());
        EXPECT_EQ(sims.size(), 1u) << "a connected scanner is used as it is";
        EXPECT_EQ(log.contains("Conexão não criada"), !conectado);
    }
}

TEST_F(ChargeManagerTest, WithoutAScannerTheLoadFailsWithItsLogLine)
{
    carrega();
    EXPECT_TRUE(log.contains("Exceção ao preparar carga do sistema. Ex: Scanner não conectado"))
        << todos().toStdString();
    EXPECT_EQ(erros, QStringList{"falhaCarga"});
    EXPECT_FALSE(charge->CargaEmAndamento());
}

// Nothing of a missing selection is read: the load stops with a message and an error
// before it talks to the scanner.
TEST_F(ChargeManagerTest, MissingSelectionStopsWithAMessage)
{
    struct Caso
    {
        const char *nome;
        Estado inicio;
        bool semMenu;
    } casos[] = {
        {"connection, no system", Estado::taCreateConnection, false},
        {"prepare, no system", Estado::taPreparaCargaSistema, false},
        {"adapter, no menu model", Estado::taVerificaAdaptador, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        sims.clear();
        erros.clear();
        dialogs.calls.clear();
        montaMenu(0);
        if (c.semMenu)
            SetMenuModel(nullptr);
        else
            MenuModel()->SetSistemaSelecionado(nullptr);
        lembraUsb();
        carrega(c.inicio);
        // Reported once: the screen that started the load shows it (a second dialog would repeat it).
        EXPECT_FALSE(dialogs.called("Information Atencao/sistemaNaoSelecionado")) << todos().toStdString();
        EXPECT_EQ(erros, QStringList{"sistemaNaoSelecionado"});
        EXPECT_TRUE(comandos().isEmpty()) << "the scanner was not even looked for";
        EXPECT_FALSE(charge->CargaEmAndamento());
    }
}

// The adapter: a number below 200 is used as it is (0 means 86), a group always asks, a
// gateway adapter logs in first (no service today: no access), and a number the database
// lacks stops the load.
TEST_F(ChargeManagerTest, AdapterChoice)
{
    const QString sgw = "OBD (" + Traduz("strAuthSGW") + ")";
    struct Caso
    {
        quint8 adaptador;
        std::optional<QString> resposta; // the technician's choice
        QString pergunta; // the two-choice shown, empty: none
        quint32 selecionado; // 0: the menu did not open
        QString erro;
    } casos[] = {
        {0, {}, "", 86, ""},
        {10, {}, "", 10, ""},
        {201, "0", "TwoChoice Atencao/selecioneAdaptador K-LINE|OBD", 10, ""},
        {201, "1", "TwoChoice Atencao/selecioneAdaptador K-LINE|OBD", 86, ""},
        {200, "0", "TwoChoice Atencao/selecioneAdaptador OBD|" + sgw, 86, ""},
        {200, "1", "TwoChoice Atencao/selecioneAdaptador OBD|" + sgw, 0, "semAcessoServerSGW"},
        {93, {}, "", 0, "semAcessoServerSGW"},
        {77, {}, "", 0, "adaptadorNaoEncontrado"},
        {250, {}, "", 0, "adaptadorNaoEncontrado"},
        {202, {}, "", 0, "adaptadorNaoEncontrado"},
    };
    conecta();
    for (const Caso &c : casos) {
        SCOPED_TRACE(
            QStringLiteral("adapter %1 answer %2").arg(c.adaptador).arg(c.resposta.value_or("-")).toStdString());
        dialogs.calls.clear();
        log.clear();
        erros.clear();
        aberturas.clear();
        montaMenu(c.adaptador);
        if (c.resposta)
            dialogs.valueAnswers.push_back(*c.resposta);
        carrega();
        const QStringList escolhas = dialogs.calls.filter("TwoChoice");
        EXPECT_EQ(escolhas, c.pergunta.isEmpty() ? QStringList{} : QStringList{c.pergunta}) << todos().toStdString();
        // Two empty QLists are not compared: Qt 6.4 hands memcmp a null pointer (UBSan).
        EXPECT_EQ(aberturas.size(), c.selecionado ? 1 : 0);
        if (c.selecionado) {
            EXPECT_EQ(aberturas, QList<bool>{false});
        }
        if (c.selecionado) {
            EXPECT_EQ(adaptadorSelecionado(), c.selecionado);
        }
        EXPECT_EQ(erros, c.erro.isEmpty() ? QStringList{} : QStringList{c.erro});
        EXPECT_EQ(log.contains("****** Não foi possível acessar api SGW!"), c.erro == "semAcessoServerSGW");
        EXPECT_FALSE(dialogs.called("Information Atencao/adaptadorNaoEncontrado")) << "the starting screen shows it";
        EXPECT_FALSE(charge->CargaEmAndamento());
        EXPECT_TRUE(dialogs.valueAnswers.empty());
    }
}

// A question left without a choice holds the load; a cancelled one ends it cleanly, and
// while it is open no second load starts.
TEST_F(ChargeManagerTest, AdapterQuestionHoldsTheLoadAndCancelEndsIt)
{
    conecta();
    montaMenu(201);
    MenuModel()->SetAdaptadorSelecionado(MenuModel()->GetAdaptadorByID(85));
    carrega();
    ASSERT_TRUE(dialogs.escolhaAberta);
    EXPECT_TRUE(charge->CargaEmAndamento());
    EXPECT_FALSE(dialogs.StatusShowing()) << "the question is not hidden behind the wait status";

    charge->HabilitaTimer(Estado::taPreparaCargaSistema);
    EXPECT_TRUE(log.contains("Carga do sistema em andamento: pedido ignorado"));
    EXPECT_FALSE(charge->TmrControl().Enabled());

    dialogs.escolhaAberta(2, QString()); // closed without a choice
    roda();
    EXPECT_TRUE(dialogs.called("Information Informacao/diagnosticoCancelado"));
    EXPECT_FALSE(charge->CargaEmAndamento());
    EXPECT_FALSE(dialogs.StatusShowing());
    EXPECT_EQ(adaptadorSelecionado(), 85u) << "the menu keeps the adapter of before the load";
    EXPECT_TRUE(aberturas.isEmpty());
    EXPECT_TRUE(erros.isEmpty());
    EXPECT_EQ(comandos().count(0x74), 1) << "one load, one reset";

    // Next time the choice is made and the load runs.
    dialogs.valueAnswers.push_back("1");
    carrega();
    EXPECT_EQ(aberturas, QList<bool>{false});
    EXPECT_EQ(adaptadorSelecionado(), 86u);
}

// Every answer of the gateway service; the choice of the gateway adapter stands after the
// login (the right button of group 200).
TEST_F(ChargeManagerTest, GatewayLoginResults)
{
    struct Caso
    {
        Result resultado;
        QString erroServico;
        QString erro; // reported to the screen; empty: none
        QString linha; // log line; empty: none expected
        bool abre;
    } casos[] = {
        {Result::NoAccess, "", "semAcessoServerSGW", "****** Não foi possível acessar api SGW!", false},
        {Result::Error, "Usuário bloqueado", "Usuário bloqueado", "****** Erro: Usuário bloqueado", false},
        {Result::LoggedIn, "", "", "", true},
        {Result::LoggedOut, "", "logoutSgwSucesso", "****** logout realizado com sucesso!", false},
        {Result::WebLoginNeeded, "", "authNaoLocalizada",
         "****** nenhuma autenticacao localizada - autenticação cancelada? usuário inválido?", false},
        {Result::DiagCertOk, "", "", "", false},
    };
    gateway.respostas = 2; // a second answer is ignored
    charge->SetGatewayLogin(&gateway);
    conecta();
    montaMenu(200);
    for (const Caso &c : casos) {
        SCOPED_TRACE(int(c.resultado));
        gateway.chamadas.clear();
        gateway.resultado = c.resultado;
        gateway.erro = c.erroServico;
        log.clear();
        erros.clear();
        aberturas.clear();
        dialogs.valueAnswers.push_back("1");
        carrega();
        EXPECT_EQ(gateway.chamadas.value(0), "Login 123456 8877-6655-4433-2211");
        EXPECT_EQ(erros, c.erro.isEmpty() ? QStringList{} : QStringList{c.erro}) << todos().toStdString();
        if (!c.linha.isEmpty()) {
            EXPECT_TRUE(log.contains(c.linha));
        }
        EXPECT_EQ(aberturas.size(), c.abre ? 1 : 0);
        if (c.abre) {
            EXPECT_EQ(aberturas, QList<bool>{true});
        }
        if (c.abre) {
            EXPECT_EQ(adaptadorSelecionado(), 93u);
            EXPECT_TRUE(sgwNoConnectionManager);
            EXPECT_TRUE(gateway.chamadas.contains("SetEmAutenticacao 1"));
        }
        EXPECT_FALSE(charge->CargaEmAndamento());
    }
}

// The service answers later (it asked the technician); by then the manager has gone.
TEST_F(ChargeManagerTest, LateGatewayAnswerAfterTheManagerWentIsHarmless)
{
    gateway.guardaResposta = true;
    charge =
        std::make_unique<TClass_ChargeManager>(*app, [this](bool _sgw, std::function<void()>) { aberturas << _sgw; });
    charge->SetGatewayLogin(&gateway);
    conecta();
    montaMenu(93);
    carrega();
    ASSERT_TRUE(gateway.pendente);
    EXPECT_TRUE(charge->CargaEmAndamento());
    charge.reset();
    EXPECT_EQ(gateway.chamadas.last(), "CleanAuth");
    gateway.pendente(Result::LoggedIn, {});
    QCoreApplication::processEvents();
    EXPECT_TRUE(aberturas.isEmpty());
}

TEST_F(ChargeManagerTest, CanFdCheck)
{
    // The log line the check leaves.
    enum class Linha { nenhuma, naoProgramado, naoEFamiliaX };
    struct Caso
    {
        const char *perfil; // file of data/scanners
        std::optional<bool> canFd; // over the profile's
        quint8 adaptador;
        std::optional<QString> resposta;
        Linha linha;
        bool abre;
    } casos[] = {
        {"brisel-v6.json", {}, 85, {}, Linha::nenhuma, true},
        {"brisel-v5x-no-canfd.json", {}, 85, "1", Linha::naoProgramado, true},
        {"brisel-v5x-no-canfd.json", {}, 85, "0", Linha::naoProgramado, false},
        {"brisel-v6.json", false, 85, "1", Linha::naoProgramado, true},
        {"brisel-v5x-no-canfd.json", {}, 0, {}, Linha::naoEFamiliaX, true},
        {"brisel-v4.json", {}, 85, {}, Linha::naoEFamiliaX, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 adapter %2").arg(c.perfil).arg(c.adaptador).toStdString());
        profile = ScannerProfile::FromFile(QDir(QStringLiteral(SCANNER_PROFILES_DIR)).filePath(c.perfil));
        profile.setServicePack(90);
        if (c.canFd)
            profile.setCanFd(*c.canFd);
        sims.clear();
        aberturas.clear();
        app->connectionManager->DestroyDiag();
        QCoreApplication::processEvents();
        conecta();
        montaMenu(c.adaptador);
        if (c.resposta)
            dialogs.valueAnswers.push_back(*c.resposta);
        carrega();
        const bool perguntou = dialogs.called("TwoChoice atencao/canFDnaoProgramado cancelar|continuar");
        EXPECT_EQ(perguntou, c.resposta.has_value()) << todos().toStdString();
        EXPECT_EQ(log.contains("CAN FD NÃO PROGRAMADO!"), c.linha == Linha::naoProgramado);
        EXPECT_EQ(log.contains("Scanner não é da família X"), c.linha == Linha::naoEFamiliaX);
        EXPECT_EQ(aberturas.size(), c.abre ? 1 : 0);
        EXPECT_EQ(dialogs.called("Information Informacao/diagnosticoCancelado"), !c.abre);
        EXPECT_FALSE(charge->CargaEmAndamento());
        EXPECT_FALSE(dialogs.StatusShowing());
        EXPECT_TRUE(erros.isEmpty());
    }
}

// The AI check: a system the scanner says has AI but whose AI start fails stops the load.
TEST_F(ChargeManagerTest, AiCheck)
{
    struct Caso
    {
        const char *nome;
        int modelo; // scanner model
        const char *firmware;
        const char *disponivel; // the 66 00 answer's data
        bool inicia; // 66 01 answered
        bool pergunta; // 66 00 sent
        bool abre;
    } casos[] = {
        {"AI, start fails", 14, "0625", "00 01", false, true, false},
        {"AI, start works", 14, "0625", "00 01", true, true, true},
        {"no AI", 14, "0625", "00 00", false, true, true},
        {"V5X without answer", 12, "0531", nullptr, false, true, true},
        {"V4 is not asked", 8, "0438", "00 01", false, false, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        profile.setModel(c.modelo);
        profile.setFirmware(c.firmware);
        preparaSimulador = [c](ScannerSimulator &s) {
            s.SetHandler(0x66, [c](const QByteArray &d) -> ScannerSimulator::Response {
                if (!d.isEmpty() && d[0] == 0 && c.disponivel)
                    return ScannerSimulator::Reply(0x66, QByteArray::fromHex(c.disponivel));
                if (!d.isEmpty() && d[0] == 1 && c.inicia)
                    return ScannerSimulator::Reply(0x66, QByteArray::fromHex("01FF"));
                return {};
            });
        };
        sims.clear();
        aberturas.clear();
        dialogs.calls.clear();
        app->connectionManager->DestroyDiag();
        QCoreApplication::processEvents();
        conecta();
        carrega();
        const QStringList pedidos = dados(0x66).filter(QRegularExpression("^00 "));
        EXPECT_EQ(pedidos, c.pergunta ? QStringList{"00 00 02 00 65 04 4E"} : QStringList{}) << todos().toStdString();
        EXPECT_EQ(aberturas.size(), c.abre ? 1 : 0);
        EXPECT_EQ(dialogs.called("Information Informacao/sagenNaoPossivel"), !c.abre);
        EXPECT_EQ(app->connectionManager->GetConnectionCreated(), c.abre)
            << "the connection goes with a failed AI start";
        EXPECT_FALSE(charge->CargaEmAndamento());
        EXPECT_FALSE(dialogs.StatusShowing());
    }
}

// While the diagnosis menu is open the load runs: a second one is refused, and the error of
// a load whose screen has gone reaches nobody.
TEST_F(ChargeManagerTest, OneLoadAtATimeAndNoOneToReportTo)
{
    conecta();
    duranteMenu = [this] { charge->HabilitaTimer(Estado::taPreparaCargaSistema); };
    carrega();
    EXPECT_EQ(aberturas.size(), 1);
    EXPECT_EQ(log.count("Carga do sistema em andamento: pedido ignorado"), 1);
    EXPECT_EQ(comandos().count(0x74), 1);
    EXPECT_FALSE(charge->TmrControl().Enabled());

    // The screen that started the next load has closed.
    duranteMenu = nullptr;
    tokens.clear();
    montaMenu(93);
    carrega();
    EXPECT_TRUE(log.contains("****** Não foi possível acessar api SGW!"));
    EXPECT_TRUE(erros.isEmpty());
    EXPECT_FALSE(charge->CargaEmAndamento());
}

// The menu stays open in the event loop: the load lasts until it says it has closed, and
// only the first word of the load that opened it counts.
TEST_F(ChargeManagerTest, TheLoadEndsWhenTheMenuSaysItClosed)
{
    std::function<void()> fecha;
    charge = std::make_unique<TClass_ChargeManager>(*app, [&](bool _sgw, std::function<void()> _fecha) {
        aberturas << _sgw;
        fecha = std::move(_fecha);
    });
    tokens.push_back(charge->FEventAfterDiagnosisClose.Subscribe([this] { ++fechamentos; }));
    conecta();
    carrega();
    ASSERT_TRUE(fecha);
    EXPECT_TRUE(charge->CargaEmAndamento());
    EXPECT_FALSE(log.contains("frmMenuDiagnosticoOrva6 - fechado"));
    charge->HabilitaTimer(Estado::taPreparaCargaSistema);
    EXPECT_EQ(log.count("Carga do sistema em andamento: pedido ignorado"), 1);

    fecha();
    fecha();
    EXPECT_EQ(log.count("frmMenuDiagnosticoOrva6 - fechado"), 1);
    EXPECT_FALSE(charge->CargaEmAndamento());
    EXPECT_EQ(dialogs.calls.count("Information Atencao/NaoEsquecaScanner"), 1);
    dialogs.fechaInformacao();
    EXPECT_EQ(fechamentos, 1);

    // A word from an old menu after a newer load started is not the new load's end.
    auto velho = fecha;
    carrega();
    ASSERT_EQ(aberturas.size(), 2);
    velho();
    EXPECT_TRUE(charge->CargaEmAndamento());
    fecha();
    EXPECT_FALSE(charge->CargaEmAndamento());
}

// A connection kind never chosen leaves nothing running: the next load takes over. The
// manager's going leaves no listener on the connection manager.
TEST_F(ChargeManagerTest, UnansweredConnectionKindAndTheManagersEnd)
{
    TClassConnectionManager &cm = *app->connectionManager;
    const int antes = cm.Event_AfterConnect.Listeners();
    const int antesDestroyed = cm.Event_DiagDestroyed.Listeners();
    carrega(Estado::taCreateConnection); // no kind remembered: asked, never answered
    EXPECT_TRUE(dialogs.called("TwoChoice atencao/usbOrBT usb|bluetooth")) << todos().toStdString();
    EXPECT_EQ(cm.Event_AfterConnect.Listeners(), antes + 1);

    dialogs.valueAnswers.push_back("0");
    carrega(Estado::taCreateConnection);
    EXPECT_TRUE(log.contains("Carga do sistema: conexão anterior abandonada"));
    EXPECT_EQ(aberturas, QList<bool>{false});
    EXPECT_EQ(cm.Event_AfterConnect.Listeners(), antes);

    // Waiting for a connection when the manager goes.
    cm.DestroyDiag();
    QCoreApplication::processEvents();
    carrega(Estado::taCreateConnection);
    EXPECT_EQ(cm.Event_AfterConnect.Listeners(), antes + 1);
    charge.reset();
    EXPECT_EQ(cm.Event_AfterConnect.Listeners(), antes);
    EXPECT_EQ(cm.Event_DiagDestroyed.Listeners(), antesDestroyed);
}

// The manager goes while its adapter question is open; the late answer does nothing.
TEST_F(ChargeManagerTest, AnswerAfterTheManagerWentIsIgnored)
{
    conecta();
    montaMenu(201);
    carrega();
    ASSERT_TRUE(dialogs.escolhaAberta);
    charge.reset();
    dialogs.escolhaAberta(1, "0");
    QCoreApplication::processEvents();
    EXPECT_TRUE(aberturas.isEmpty());
    EXPECT_EQ(adaptadorSelecionado(), 0u);
}
