// The workshop assistant's wait and result screens and the portal's fault report, over the
// simulated Velora and a local stand-in of the AI and report services: a good explanation,
// every failure form, an answer that comes after the wait screen has closed, the report's
// answer forms, the cloud text asked once per key, and screenshots in Portuguese and German.

#include "AiService.h"
#include "CloudWorkshopAssistant.h"
#include "LocalServer.h"
#include "PortalFaultReportSender.h"
#include "QtPrinters.h"
#include "RecordingDialogs.h"
#include "ScreenHost.h"
#include "SimulatedDiagnosisTest.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClass_Brisel.h"
#include "TClass_RestLib.h"
#include "TListaFalhasDTB.h"
#include "TfrmDiagSmartOrva6.h"
#include "TfrmDtcTuvoraOrva6.h"
#include "TfrmWaitTuvora.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <mutex>

namespace {

const QString kVelora = QStringLiteral(VEHICLES_DIR "/velora-quenta-13-turbo.json");
// The model and system picked on connect; they come back Base64-encoded in the explanation path
// and as plain numbers in the report body.
constexpr int kModelo = 6101;
constexpr int kSistema = 301;

// Every route answers from the fields below, and each test sets them before it asks. The handlers
// run on the server's own threads, so those fields are atomics or are read and written under
// mutex.
class WorkshopAssistantScreens : public SimulatedDiagnosisTest
{
protected:
    void SetUp() override
    {
        auto &s = server.server();
        // Counts logins and delays by atrasoLogin, so a test can close the wait screen while the
        // token is still being obtained; the status comes from loginStatus and the body is a
        // quoted token.
        s.Post("/Auth/v1/Login", [this](const httplib::Request &, httplib::Response &res) {
            ++logins;
            std::this_thread::sleep_for(std::chrono::milliseconds(atrasoLogin));
            res.status = loginStatus;
            res.set_content(R"("tok-assistente-1234567890")", "application/json");
        });
        // The explanation route keeps the request path for the path checks, counts calls in
        // explicacoes, then waits atraso ms and answers with status and resposta.
        s.Get("/Ai/v1/K/Dtc/(.*)", [this](const httplib::Request &req, httplib::Response &res) {
            {
                std::lock_guard<std::mutex> l(mutex);
                pedido = req.path;
                ++explicacoes;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(atraso));
            res.status = status;
            res.set_content(resposta, "application/json");
        });
        // The cloud-text route counts calls in textos, which is how the tests check that each key
        // is asked only once.
        s.Get("/Ai/v5/K/(.*)", [this](const httplib::Request &, httplib::Response &res) {
            ++textos;
            std::this_thread::sleep_for(std::chrono::milliseconds(atraso));
            res.status = status;
            res.set_content(texto, "application/json");
        });
        // The body is kept for the field checks at the end of the report test; "REL-9" is the key
        // the opened page URL must end with.
        s.Post("/Report/v1/CreateReport", [this](const httplib::Request &req, httplib::Response &res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(atraso));
            std::lock_guard<std::mutex> l(mutex);
            corpoRelatorio = req.body;
            res.status = status;
            res.set_content(R"("REL-9")", "application/json");
        });
        ASSERT_TRUE(server.start());
        ai = std::make_unique<AiService>(rest, server.baseUrl(), server.baseUrl());
    }
    void TearDown() override
    {
        CloseAllScreens();
        // Screens close first; the pool then gets up to 10 s to finish, and queued answers are
        // delivered before the manager they refer to is released.
        QThreadPool::globalInstance()->waitForDone(10000);
        QCoreApplication::processEvents();
        manager.reset();
    }
    void connect(TMnuIdioma _Idioma = TMnuIdioma::mnuPT, TTipoIdioma _App = TTipoIdioma::Portugues)
    {
        // The Velora vehicle is connected with system kSistema of model kModelo selected from the
        // sample database.
        ConnectVehicle(
            kVelora, [](SampleDb &_Db) { return _Db.selectSystem(kModelo, kSistema); }, _Idioma, _App);
        if (HasFatalFailure())
            return;
        TClassFalhaDTB f;
        f.FFalhaPC = QStringLiteral("P0300");
        f.FTituloID = 300;
        f.FDescricao = QStringLiteral("Falha de ignição aleatória");
        f.FStatusID = 1;
        f.FStatusDesc = QStringLiteral("Presente");
        // The one fault in the list, at index 0, is what ask() explains and what the report tests
        // copy.
        manager->GetListaFalhasDTB().Add(f);
    }
    // Real time: the answer comes from a worker thread.
    bool wait(const std::function<bool()> &_Done, int _Ms = 5000)
    {
        // Real time, unlike the manual clock: it polls for up to _Ms and returns the last result
        // of _Done, so the caller decides whether a timeout is fatal.
        QElapsedTimer t;
        t.start();
        while (!_Done() && t.elapsed() < _Ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qWait(5);
        }
        return _Done();
    }
    TfrmWaitTuvora *ask()
    {
        // The assistant lives only in this call, so whatever it opens must outlive it. The
        // language provider returns 4, which shows up as path segment 5; ExplicaFalha(0) asks
        // about the fault added in connect.
        CloudWorkshopAssistant assistente(*ai, *manager, [] { return 4; });
        assistente.ExplicaFalha(0);
        auto *tela = qobject_cast<TfrmWaitTuvora *>(ScreenHost::Instance().Top());
        // The wait screen is shown so key clicks and the animation have a visible window to act
        // on.
        if (tela)
            tela->show();
        return tela;
    }

    LocalServer server;
    TClass_RestLib rest;
    std::unique_ptr<AiService> ai;
    RecordingDialogs dialogs;
    std::mutex mutex;
    std::string pedido;
    int explicacoes = 0;
    std::string corpoRelatorio;
    std::atomic<int> loginStatus{200};
    std::atomic<int> status{200};
    std::atomic<int> atraso{0};
    std::atomic<int> atrasoLogin{0};
    std::atomic<int> logins{0};
    // The JSON \n is a real line break in the value; the good-explanation test expects "Line
    // one\n\nLine two" from it.
    std::string resposta = R"({"value":"[00]Line one\nLine two"})";
    std::atomic<int> textos{0};
    // Here \\n reaches the screen as a written backslash-n, which the screen turns into a real
    // line break.
    std::string texto = R"({"value":"[02]Verifique a bobina\\n[00]Troque a vela[00]"})";

    TfrmDiagSmartOrva6 *smart(const QString &_Chave)
    {
        auto tela = std::make_unique<TfrmDiagSmartOrva6>(*ai);
        TfrmDiagSmartOrva6 *t = tela.get();
        // The screen is hosted before Prepare, so when Prepare runs with the key, the screen is
        // already in place on the host.
        ScreenHost::Instance().Open(std::move(tela));
        t->Prepare(_Chave);
        return t;
    }
};

TEST_F(WorkshopAssistantScreens, TheCloudTextIsAskedOncePerKeyAndShownWithoutItsMarkers)
{
    QPointer<TfrmDiagSmartOrva6> tela = smart(QStringLiteral("0/a"));
    ASSERT_TRUE(wait([&] { return tela->MostrandoResultado(); }));
    // Only the "[00]" markers go when there are any; the written line break becomes a real one.
    EXPECT_EQ(tela->Texto(), QStringLiteral("[02]Verifique a bobina\nTroque a vela"));
    QTest::keyClick(tela, Qt::Key_Escape);
    EXPECT_TRUE(wait([&] { return !tela; }));
    // A second visit with the same key shows the result at once, and textos stays 1: the text came
    // from what the service kept.
    tela = smart(QStringLiteral("0/a"));
    EXPECT_TRUE(tela->MostrandoResultado());
    EXPECT_EQ(textos, 1);
}

TEST_F(WorkshopAssistantScreens, AFailedCloudTextIsSaidClosesTheScreenAndIsNotAskedAgainForTheSameKey)
{
    struct Caso
    {
        int status;
        std::string corpo;
    };
    // Five failure forms: a 500, the bodies ERRO and VAZIO, an empty value, and a body that is not
    // JSON.
    const Caso casos[] = {{500, R"({"value":"x"})"}, {200, "ERRO"}, {200, "VAZIO"}, {200, R"({"value":""})"},
                          {200, "nao json"}};
    int chave = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.corpo);
        status = c.status;
        texto = c.corpo;
        // Each case gets a new key. After case n, chave is n, so textos equal to chave means the
        // second visit made no new request.
        const QString k = QString::number(++chave);
        for (int visita = 0; visita < 2; ++visita) {
            dialogs.calls.clear();
            // The recorded dialog answers the failure message with 1; the screen then closes, as
            // the next check expects.
            dialogs.resultAnswers = {1};
            QPointer<TfrmDiagSmartOrva6> tela = smart(k);
            ASSERT_TRUE(wait([&] { return dialogs.called("Information Atencao/falhaChatGPT"); }));
            EXPECT_TRUE(wait([&] { return !tela; })) << "the screen closes with the message";
        }
        EXPECT_EQ(textos, chave);
    }
}

TEST_F(WorkshopAssistantScreens, AGoodExplanationOpensTheResultOverTheWaitScreenAndBothCloseTogether)
{
    connect();
    ASSERT_FALSE(HasFatalFailure());
    QPointer<TfrmWaitTuvora> espera = ask();
    ASSERT_TRUE(espera);
    ASSERT_TRUE(wait([] { return qobject_cast<TfrmDtcTuvoraOrva6 *>(ScreenHost::Instance().Top()) != nullptr; }))
        << dialogs.calls.join('\n').toStdString();
    auto *resultado = qobject_cast<TfrmDtcTuvoraOrva6 *>(ScreenHost::Instance().Top());
    EXPECT_EQ(resultado->TextoDTC(), QStringLiteral("CÓD: P0300 - Presente"));
    EXPECT_EQ(resultado->TextoDTCDesc(), QStringLiteral("Falha de ignição aleatória"));
    EXPECT_EQ(resultado->TextoSmart(), QStringLiteral("Line one\n\nLine two"));
    {
        // Language, serial, system, model, fault title and code, each but the first in Base64.
        std::lock_guard<std::mutex> l(mutex);
        // "/Ai/v1/K/Dtc/4/a/b/c/d/e" splits into 11 parts: the leading empty one, Ai, v1, K, Dtc,
        // then the language at 5 and the five Base64 values at 6 to 10.
        const QStringList partes = QString::fromStdString(pedido).split(QLatin1Char('/'));
        ASSERT_EQ(partes.size(), 11);
        EXPECT_EQ(partes[5], "4");
        EXPECT_EQ(partes[6], QString(QString::number(manager->GetBrisel()->GetNrSerie()).toUtf8().toBase64()));
        EXPECT_EQ(partes[7], QString(QByteArray::number(kSistema).toBase64()));
        EXPECT_EQ(partes[8], QString(QByteArray::number(kModelo).toBase64()));
        EXPECT_EQ(partes[9], QString(QByteArray("300").toBase64()));
        EXPECT_EQ(partes[10], QString(QByteArray("P0300").toBase64()));
    }
    // Escape on the result screen alone must also close the wait screen under it and leave nothing
    // on the host.
    QTest::keyClick(resultado, Qt::Key_Escape);
    EXPECT_TRUE(wait([&] { return !espera; }));
    EXPECT_EQ(ScreenHost::Instance().Depth(), 0);
}

TEST_F(WorkshopAssistantScreens, EveryFailedExplanationIsSaidAndLeavesTheTechnicianOnTheWaitScreen)
{
    connect();
    ASSERT_FALSE(HasFatalFailure());
    struct Caso
    {
        const char *nome;
        int login, status;
        std::string corpo;
        bool servidor;
    };
    // In serviceDown the server is stopped before the service is rebuilt on the same base URL, so
    // the request cannot connect at all.
    const Caso casos[] = {
        {"serverError", 200, 500, R"({"value":"[00]x"})", true},
        {"noExplanationMark", 200, 200, R"({"value":"[98]"})", true},
        {"notFound", 200, 404, "VAZIO", true},
        {"loginRefused", 500, 200, R"({"value":"[00]x"})", true},
        {"serviceDown", 200, 200, "", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        loginStatus = c.login;
        status = c.status;
        resposta = c.corpo;
        if (!c.servidor)
            server.stop();
        // A new service each round, so each failure form is met by a service object that has not
        // yet been used.
        ai = std::make_unique<AiService>(rest, server.baseUrl(), server.baseUrl());
        dialogs.calls.clear();
        QPointer<TfrmWaitTuvora> espera = ask();
        ASSERT_TRUE(espera);
        EXPECT_TRUE(wait([&] { return dialogs.called("Information Informacao/strFalhaConsultaTuvora"); }, 15000));
        // After the failure message the technician is still on the wait screen: it is on top and
        // not finished.
        EXPECT_TRUE(espera && !espera->Finished());
        EXPECT_EQ(ScreenHost::Instance().Top(), espera.data());
        QTest::keyClick(espera, Qt::Key_Escape);
        EXPECT_TRUE(wait([&] { return !espera; }));
    }
}

TEST_F(WorkshopAssistantScreens, AnAnswerAfterTheWaitScreenClosedIsDropped)
{
    connect();
    ASSERT_FALSE(HasFatalFailure());
    // 400 ms keeps the answer out long enough for Escape to close the wait screen first.
    atraso = 400;
    QPointer<TfrmWaitTuvora> espera = ask();
    ASSERT_TRUE(espera);
    ASSERT_TRUE(wait([&] { return espera->Aguardando(); }));
    // The animation runs while the answer is awaited: the window is not held.
    const int passo = espera->StepProgress();
    EXPECT_TRUE(wait([&] { return espera->StepProgress() != passo; }));
    QTest::keyClick(espera, Qt::Key_Escape);
    EXPECT_TRUE(wait([&] { return !espera; }));
    // The pool drains and posted events are flushed so the late answer is delivered before the
    // checks, not after them.
    QThreadPool::globalInstance()->waitForDone(5000);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QTest::qWait(50);
    EXPECT_EQ(ScreenHost::Instance().Depth(), 0);
    EXPECT_FALSE(dialogs.called("Information Informacao/strFalhaConsultaTuvora"));
}

TEST_F(WorkshopAssistantScreens, TheReportOpensItsPageOnlyUnderTheKeyTheServiceGave)
{
    connect();
    ASSERT_FALSE(HasFatalFailure());
    struct Caso
    {
        int status;
        bool aberto;
    };
    for (const Caso &c : {Caso{200, true}, Caso{400, false}, Caso{500, false}}) {
        SCOPED_TRACE(c.status);
        status = c.status;
        dialogs.calls.clear();
        QStringList urls;
        // Context {2, 52, "6.1.0"}: 2 reaches the body as language, and 52 as softwareVersion
        // "SP52".
        PortalFaultReportSender sender(
            *ai, *manager, [] { return PortalFaultReportSender::Contexto{2, 52, QStringLiteral("6.1.0")}; },
            [&urls](const QString &_Url) {
                urls << _Url;
                return true;
            });
        TListaFalhasDTB falhas;
        falhas.Add(*manager->GetListaFalhasDTB().GetByIndex(0));
        QObject tela;
        // A plain QObject is enough to own the request; the closed-screen test destroys it to drop
        // the answer.
        sender.GeraRelatorio({QStringLiteral("ABC1D23"), QStringLiteral("2019"), QStringLiteral("45000"),
                              QStringLiteral("9BWZZZ377VT004251")},
                             falhas, {{0, QStringLiteral("Versão"), QStringLiteral("1.2")}}, &tela);
        // The post runs off the UI thread under the wait status.
        EXPECT_TRUE(sender.Enviando());
        EXPECT_TRUE(dialogs.called("ShowStatus aguarde"));
        ASSERT_TRUE(wait([&] { return !sender.Enviando(); }, 15000));
        EXPECT_TRUE(dialogs.called("HideStatus"));
        if (c.aberto) {
            // The opened page is the base URL, then Report/v1/GetReport/, then the key the service
            // returned, REL-9.
            EXPECT_EQ(urls, QStringList{server.baseUrl() + "Report/v1/GetReport/REL-9"});
            EXPECT_FALSE(dialogs.called("Information atencao/falhaGerarRelatorio"));
        } else {
            EXPECT_TRUE(urls.isEmpty());
            EXPECT_TRUE(dialogs.called("Information atencao/falhaGerarRelatorio"));
        }
    }
    // What the report carried of the selection, the scanner and the typed data.
    std::lock_guard<std::mutex> l(mutex);
    // corpoRelatorio holds the body from the last case (the 500). All cases send the same
    // selection and typed data, so the fields checked here are the same for each.
    const auto j = nlohmann::ordered_json::parse(corpoRelatorio);
    EXPECT_EQ(j["language"], 2);
    EXPECT_EQ(j["year"], 2019);
    EXPECT_EQ(j["systemId"], kSistema);
    EXPECT_EQ(j["modelId"], kModelo);
    EXPECT_EQ(j["serial"], manager->GetBrisel()->GetNrSerie());
    EXPECT_FALSE(j["system"].get<std::string>().empty());
    EXPECT_FALSE(j["manufacturer"].get<std::string>().empty());
    EXPECT_EQ(j["softwareVersion"], "SP52");
    EXPECT_EQ(j["faults"][0]["code"], "P0300");
    EXPECT_EQ(j["infoEcu"][0]["description"], "1.2");
    EXPECT_EQ(j["licensePlate"], "ABC1D23");
}

// The screen that asked for the report, the cloud text or the explanation closes before the
// answer: nothing is shown for it, the window is not held meanwhile, and what the service
// keeps for the next visit is still kept.
TEST_F(WorkshopAssistantScreens, AnswersForAScreenClosedMeanwhileAreDropped)
{
    connect();
    ASSERT_FALSE(HasFatalFailure());
    atraso = 400;

    // The report.
    QStringList urls;
    PortalFaultReportSender sender(
        *ai, *manager, [] { return PortalFaultReportSender::Contexto{}; },
        [&urls](const QString &_Url) {
            urls << _Url;
            return true;
        });
    auto tela = std::make_unique<QObject>();
    TListaFalhasDTB falhas;
    falhas.Add(*manager->GetListaFalhasDTB().GetByIndex(0));
    sender.GeraRelatorio({}, falhas, {}, tela.get());
    // A second press while the first is out sends nothing more.
    sender.GeraRelatorio({}, falhas, {}, tela.get());
    // The owner goes before the answer comes back, and the dialog record is cleared only now, so
    // any call it gets later comes from the dropped answer.
    tela.reset();
    dialogs.calls.clear();
    ASSERT_TRUE(wait([&] { return !sender.Enviando(); }, 15000));
    EXPECT_TRUE(urls.isEmpty());
    EXPECT_TRUE(dialogs.calls.isEmpty()) << dialogs.calls.join('\n').toStdString();

    // The cloud text: the key and its text are kept for the next visit.
    QPointer<TfrmDiagSmartOrva6> smartTela = smart(QStringLiteral("0/fechada"));
    EXPECT_TRUE(smartTela->Aguardando());
    QTest::keyClick(smartTela, Qt::Key_Escape);
    EXPECT_TRUE(wait([&] { return !smartTela; }));
    // The screen is gone but the service still took the text; the next visit with the same key
    // shows it without asking again.
    EXPECT_TRUE(wait([&] { return !ai->UltimoTexto().isEmpty(); }));
    EXPECT_FALSE(dialogs.called("Information Atencao/falhaChatGPT"));
    smartTela = smart(QStringLiteral("0/fechada"));
    EXPECT_TRUE(smartTela->MostrandoResultado());
    EXPECT_EQ(textos, 1);
    CloseAllScreens();

    // Opened again while its key is still being asked: it waits for that same answer
    // instead of taking the empty text as a failure.
    smartTela = smart(QStringLiteral("0/reaberta"));
    QTest::keyClick(smartTela, Qt::Key_Escape);
    EXPECT_TRUE(wait([&] { return !smartTela; }));
    smartTela = smart(QStringLiteral("0/reaberta"));
    EXPECT_TRUE(smartTela->Aguardando());
    EXPECT_TRUE(wait([&] { return smartTela && smartTela->MostrandoResultado(); }));
    EXPECT_FALSE(dialogs.called("Information Atencao/falhaChatGPT"));
    // Two requests in all: one for "0/fechada" and one for "0/reaberta", which was reopened while
    // its own request was still out.
    EXPECT_EQ(textos, 2);
    CloseAllScreens();

    // The explanation's login: the wait screen goes while the token is still being obtained;
    // the window keeps turning and no explanation is asked for it.
    ai = std::make_unique<AiService>(rest, server.baseUrl(), server.baseUrl());
    atrasoLogin = 500;
    QPointer<TfrmWaitTuvora> espera = ask();
    ASSERT_TRUE(espera);
    ASSERT_TRUE(wait([&] { return espera->Aguardando(); }));
    const int passo = espera->StepProgress();
    EXPECT_TRUE(wait([&] { return espera->StepProgress() != passo; })) << "the animation runs during the login";
    QTest::keyClick(espera, Qt::Key_Escape);
    EXPECT_TRUE(wait([&] { return !espera; }));
    EXPECT_TRUE(wait([&] { return ai->TemToken(); }));
    QTest::qWait(50);
    std::lock_guard<std::mutex> l(mutex);
    // The token arrived after the wait screen closed, and no explanation was requested with it.
    EXPECT_EQ(explicacoes, 0);
    EXPECT_FALSE(dialogs.called("Information Informacao/strFalhaConsultaTuvora"));
}

// One language case: the file-name suffix, the database's menu language and the program's
// language.
struct ShotCase
{
    const char *sufixo;
    TMnuIdioma db;
    TTipoIdioma app;
};

class WorkshopAssistantShots : public WorkshopAssistantScreens, public ::testing::WithParamInterface<ShotCase>
{};

TEST_P(WorkshopAssistantShots, WaitAndResult)
{
    const ShotCase &c = GetParam();
    connect(c.db, c.app);
    ASSERT_FALSE(HasFatalFailure());
    // 600 ms holds the answer back so the wait screen is captured before the result replaces it on
    // top.
    atraso = 600;
    resposta = R"({"value":"[00]A falha P0300 indica falhas de combustão em vários cilindros.\n)"
               R"(1. Verifique as velas e os cabos.\n2. Meça a pressão de combustível.\n3. Teste as bobinas."})";
    QPointer<TfrmWaitTuvora> espera = ask();
    ASSERT_TRUE(espera);
    ASSERT_TRUE(wait([&] { return espera->Aguardando(); }));
    const QString pasta = QStringLiteral(ORVA6_SCREENSHOT_DIR "/../workshop-assistant");
    SaveScreenshot(espera, pasta, QStringLiteral("wait-") + c.sufixo);
    EXPECT_EQ(espera->Title(), TraduzUpper(QStringLiteral("aplicationName")));
    ASSERT_TRUE(wait([] { return qobject_cast<TfrmDtcTuvoraOrva6 *>(ScreenHost::Instance().Top()) != nullptr; }));
    auto *resultado = qobject_cast<TfrmDtcTuvoraOrva6 *>(ScreenHost::Instance().Top());
    SaveScreenshot(resultado, pasta, QStringLiteral("result-") + c.sufixo);
    CloseAllScreens();

    atraso = 600;
    texto = R"({"value":"[00]1. P0300: falhas de combustão em vários cilindros.\\n2. Tensão da sonda fora da faixa típica.\\n3. Verifique velas, bobinas e a sonda lambda."})";
    QPointer<TfrmDiagSmartOrva6> tela = smart(QStringLiteral("0/shot"));
    // Right after opening, the 600 ms delay means the screen is still waiting, so the intro is
    // captured first.
    ASSERT_TRUE(tela->Aguardando());
    SaveScreenshot(tela, pasta, QStringLiteral("cloud-text-intro-") + c.sufixo);
    ASSERT_TRUE(wait([&] { return tela->MostrandoResultado(); }));
    SaveScreenshot(tela, pasta, QStringLiteral("cloud-text-") + c.sufixo);
}

INSTANTIATE_TEST_SUITE_P(Languages, WorkshopAssistantShots,
                         ::testing::Values(ShotCase{"ptBr", TMnuIdioma::mnuPT, TTipoIdioma::Portugues},
                                           ShotCase{"de", TMnuIdioma::mnuGR, TTipoIdioma::Alemao}),
                         [](const auto &info) { return std::string(info.param.sufixo); });

} // namespace
