// The diagnosis menu's AI options over the simulated engine (in process, manual clock): the
// scanner's analysis with its progress and report, the engine-conditions question, the last
// analysis' report, the cloud-text request key built after reading what is missing, the
// supervision paused for as long as the flow runs, and the progress dialog in pt and de.

#include "AiAnalysisSteps.h"
#include "CommonDialogs.h"
#include "FaultPlan.h"
#include "OrvaDialogService.h"
#include "RecordingDialogs.h"
#include "ScannerSimulator.h"
#include "ScreenHost.h"
#include "ScreenList.h"
#include "SimulatedDiagnosisTest.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClass_Brisel.h"
#include "TListaFalhasDTB.h"
#include "TfrmMenuDiagnosticoOrva6.h"
#include "TfrmSagenPidsOrva6.h"
#include "VehicleSimulation.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace {

// Drives the diagnosis menu's AI options end to end through a fixture that can rewrite the engine
// system of a vehicle description, connect the simulated scanner and open the menu on a manual
// clock. The fixture swaps the internet check and the report and assistant screens for recorders,
// so a test can see which screen opened, whether supervision was paused at that moment, and close
// it later through the kept callback. A progress subscription records the pause state at every
// analysis frame. A parameter table then checks how each flow ends, and further tests cover
// progress, report order, the request key, missing faults, a lost link and screenshots in two
// languages.
const QString kTarven = QStringLiteral(VEHICLES_DIR "/tarven-luma-16-flex.json");
constexpr int kLuma = 1102;
constexpr int kMotor = 101;
constexpr int kAbs = 102;

// Fixture shared by every menu test here; each test must call open before choose or pump, because
// both use menu.
class AiMenu : public SimulatedDiagnosisTest
{
protected:
    // The menu of _Sistema ready; _Veiculo changes the engine's description first.
    void open(int _Sistema, bool _Injecao, const std::function<void(QJsonObject &)> &_Veiculo = {},
              TTipoIdioma _App = TTipoIdioma::Portugues, const ScannerProfile &_Scanner = ScannerProfile())
    {
        // Without a modifier, the stock vehicle file is used unchanged.
        QString arquivo = kTarven;
        if (_Veiculo) {
            QFile f(kTarven);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            QJsonObject v = QJsonDocument::fromJson(f.readAll()).object();
            QJsonArray sistemas = v[QStringLiteral("systems")].toArray();
            // Only the entry whose system is kMotor is handed to the modifier, so ABS tests always
            // get the stock description.
            for (int i = 0; i < sistemas.size(); ++i) {
                QJsonObject s = sistemas[i].toObject();
                if (s[QStringLiteral("system")].toInt() == kMotor) {
                    _Veiculo(s);
                    sistemas[i] = s;
                }
            }
            v[QStringLiteral("systems")] = sistemas;
            // The changed vehicle is written into the base fixture's directory and connected from
            // there instead of the stock file.
            arquivo = dir.filePath(QStringLiteral("vehicle.json"));
            QFile out(arquivo);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(QJsonDocument(v).toJson());
        }
        // The German app language pairs with the mnuGR menu and every other language with mnuPT.
        ConnectVehicle(
            arquivo, [_Sistema](SampleDb &d) { return d.selectSystem(kLuma, _Sistema); },
            _App == TTipoIdioma::Alemao ? TMnuIdioma::mnuGR : TMnuIdioma::mnuPT, _App, _Scanner);
        // ConnectVehicle may fail an assertion, and a failed ASSERT only leaves that helper, so
        // stop here rather than use a missing database.
        if (HasFatalFailure())
            return;
        TClassMenu &m = db->menu();
        // The engine's conditions are asked for on injection systems only.
        m.SetSiglaSelecionada(_Injecao ? m.GetSigla(QStringLiteral("IJ")) : nullptr);
        auto tela = std::make_unique<TfrmMenuDiagnosticoOrva6>(
            *manager, m, clock, [] {}, false);
        menu = tela.get();
        // The internet check answers at once with online, so a test sets online before choose to
        // take the offline path.
        menu->Steps().Sagen().FVerificaInternet = [this](std::function<void(bool)> _R) { _R(online); };
        for (TTestOption o : {toSagenPidsReport, toSagenSmart})
            menu->SetAbreOpcao(o, [this, o](std::function<void()> _Fechou) {
                abertas.push_back(o);
                pausadaNaAbertura = menu->Steps().GetStopTimers();
                fechar = std::move(_Fechou);
            });
        // valueAnswers feeds the engine fuel question that the download asks before the menu
        // becomes usable.
        dialogs.valueAnswers = {QStringLiteral("02")}; // the engine's fuel question
        tela->DownloadDoSistema();
        ScreenHost::Instance().Open(std::move(tela), [this](int _R) { resultado = _R; });
        // Up to 60 simulated seconds until the optionT tab is enabled, which marks the download as
        // done.
        pump(60000, [this] { return menu->Tab(TMenuOptionTCUI::optionT)->isEnabled(); });
        ASSERT_TRUE(menu->Tab(TMenuOptionTCUI::optionT)->isEnabled()) << dialogs.calls.join('\n').toStdString();
        pump(5000, [this] { return !dialogs.StatusShowing(); });
        // The subscription starts after setup, so only frames from the option under test are
        // recorded.
        progresso = manager->GetBrisel()->Event_ProgressSagenRuning.Subscribe(
            [this](int, int) { pausadaNoProgresso.push_back(menu->Steps().GetStopTimers()); });
        // Cleared so that last and called only see dialogs raised by the test itself.
        dialogs.calls.clear();
    }
    void TearDown() override
    {
        // Released first because its callback reads menu, which CloseAllScreens destroys; the
        // manager goes last, after the screens that use it.
        progresso.Reset();
        CloseAllScreens();
        manager.reset();
    }
    // Advances the manual clock by up to _Ms, running the menu's due steps, and stops early once
    // _Done returns true.
    void pump(qint64 _Ms, const std::function<bool()> &_Done = {})
    {
        PumpSteps(
            clock, _Ms, [this] { menu->Steps().RunDue(); }, _Done);
    }
    // Runs the option until its flow has ended (a screen opened or a message said why).
    void choose(TTestOption _Opcao)
    {
        menu->EscolheOpcao(_Opcao);
        // Allows 300 simulated seconds. If the flow is still busy after that, the ASSERT fails
        // fatally, and callers check HasFatalFailure.
        pump(300000, [this] { return !menu->Steps().Sagen().Ocupado(); });
        ASSERT_FALSE(menu->Steps().Sagen().Ocupado()) << dialogs.calls.join('\n').toStdString();
    }
    // The analysis requests (66 01..03) the scanner received, by type.
    QList<int> pedidosAnalise() const
    {
        QList<int> r;
        // The size check makes sure index 2 exists. Byte 1 is the 0x66 command and byte 2 its
        // type, so an analysis followed by reports gives {2, 3}.
        for (const QByteArray &f : sim->ReceivedFrames())
            if (f.size() > 2 && quint8(f[1]) == 0x66 && quint8(f[2]) >= 1 && quint8(f[2]) <= 3)
                r << quint8(f[2]);
        return r;
    }
    // Empty when no dialog was recorded, which matches an empty lastMessage in a PathCase.
    QString last() const { return dialogs.calls.isEmpty() ? QString() : dialogs.calls.last(); }

    RecordingDialogs dialogs;
    TfrmMenuDiagnosticoOrva6 *menu = nullptr;
    int resultado = -1;
    bool online = true;
    std::vector<TTestOption> abertas;
    bool pausadaNaAbertura = false;
    std::function<void()> fechar;
    std::vector<bool> pausadaNoProgresso;
    EventToken progresso;
};

// Vehicle modifier that removes the AI report list from the engine system, used to reach the
// sagENsemParametros ending.
void semReports(QJsonObject &_Sistema)
{
    QJsonObject ai = _Sistema[QStringLiteral("ai")].toObject();
    ai.remove(QStringLiteral("reports"));
    _Sistema[QStringLiteral("ai")] = ai;
}

// Sets the report classifications to 0 and 1 alternately and clears the faults. The assistant then
// ends with lblNoFaultAndOutlayerParams, so these classes count as within range.
void tudoNormal(QJsonObject &_Sistema)
{
    QJsonObject ai = _Sistema[QStringLiteral("ai")].toObject();
    QJsonArray reports = ai[QStringLiteral("reports")].toArray();
    for (int i = 0; i < reports.size(); ++i) {
        QJsonObject r = reports[i].toObject();
        r[QStringLiteral("classification")] = i % 2;
        reports[i] = r;
    }
    ai[QStringLiteral("reports")] = reports;
    _Sistema[QStringLiteral("ai")] = ai;
    _Sistema[QStringLiteral("faults")] = QJsonArray();
}

// One row of the flow table: vehicle, scanner, connectivity and dialog answers in, and the
// expected ending and scanner requests out.
struct PathCase
{
    const char *name;
    int system;
    bool injection;
    std::function<void(QJsonObject &)> vehicle;
    const char *scanner; // a profile of data/scanners; nullptr: the simulator's own (a V6)
    bool online;
    TTestOption option;
    // Answers for the confirmation dialogs in order; in the table, 1 goes on and 2 cancels.
    std::deque<int> answers;
    QString lastMessage; // empty: a screen opened
    int openedOption; // -1: none
    QList<int> analysisAsked; // the 66 types the scanner was asked for
};

// Prints only the name, so a failing case is reported by name and the struct, with its
// std::function, is never dumped.
void PrintTo(const PathCase &_Caso, std::ostream *_Os)
{
    *_Os << _Caso.name;
}

class AiMenuPaths : public AiMenu, public ::testing::WithParamInterface<PathCase>
{};

// Every way an AI flow ends leaves the flow idle and the supervision running again, and the
// supervision was off while the scanner analysed and while a screen opened.
TEST_P(AiMenuPaths, EndsAsExpectedWithTheSupervisionBack)
{
    const PathCase &c = GetParam();
    // A named profile is loaded from the scanner profile directory; otherwise a default
    // ScannerProfile is used.
    const ScannerProfile scanner =
        c.scanner ? ScannerProfile::FromFile(QDir(QStringLiteral(SCANNER_PROFILES_DIR)).filePath(c.scanner))
                  : ScannerProfile();
    open(c.system, c.injection, c.vehicle, TTipoIdioma::Portugues, scanner);
    if (HasFatalFailure())
        return;
    online = c.online;
    dialogs.resultAnswers = c.answers;
    choose(c.option);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(pedidosAnalise(), c.analysisAsked);
    // Without a screen, the flow must end on its message. With a screen, supervision stays paused
    // until the kept close callback runs.
    if (c.openedOption < 0) {
        EXPECT_TRUE(abertas.empty());
        EXPECT_EQ(last(), c.lastMessage) << dialogs.calls.join('\n').toStdString();
    } else {
        ASSERT_EQ(abertas.size(), 1u);
        EXPECT_EQ(int(abertas[0]), c.openedOption);
        EXPECT_TRUE(pausadaNaAbertura);
        EXPECT_TRUE(menu->Steps().GetStopTimers()) << "the screen is still open";
        ASSERT_TRUE(fechar);
        fechar();
    }
    EXPECT_FALSE(menu->Steps().GetStopTimers());
    EXPECT_FALSE(dialogs.progress);
    // Zero false samples means supervision was paused at every progress frame the scanner sent.
    EXPECT_EQ(std::count(pausadaNoProgresso.begin(), pausadaNoProgresso.end(), false), 0);
    // The menu is usable again: the next option runs.
    EXPECT_FALSE(menu->OpcaoAberta());
}

// The prefix shared by every closing message in the table; the text key follows it.
const QString kMsg = QStringLiteral("Information Informacao/");

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Flows, AiMenuPaths,
    ::testing::Values(
        PathCase{"runOpensTheReport", kMotor, false, {}, nullptr, true, toSagenPidsRun, {}, {}, toSagenPidsReport, {2, 3}},
        PathCase{"runOnInjectionAsksFirst", kMotor, true, {}, nullptr, true, toSagenPidsRun, {1}, {}, toSagenPidsReport,
                 {2, 3}},
        PathCase{"runOnInjectionCancelled", kMotor, true, {}, nullptr, true, toSagenPidsRun, {2},
                 kMsg + "operacaoCancelada", -1, {}},
        PathCase{"runRefusedByTheScanner", kAbs, false, {}, nullptr, true, toSagenPidsRun, {}, kMsg + "naoPossivelSagen", -1,
                 {2}},
        PathCase{"runWithoutReports", kMotor, false, semReports, nullptr, true, toSagenPidsRun, {},
                 kMsg + "sagENsemParametros", -1, {2, 3}},
        PathCase{"lastWithoutAnalysisRunsIt", kMotor, false, {}, nullptr, true, toSagenPidsReport, {1}, {},
                 toSagenPidsReport, {2, 3}},
        PathCase{"lastWithoutAnalysisCancelled", kMotor, false, {}, nullptr, true, toSagenPidsReport, {2},
                 kMsg + "operacaoCancelada", -1, {}},
        PathCase{"assistantOffline", kMotor, false, {}, nullptr, false, toSagenSmart, {},
                 kMsg + "lblConnectTotInternetToProceed", -1, {}},
        PathCase{"assistantOnAnOlderScanner", kMotor, false, {}, "brisel-v5x-no-canfd.json", true, toSagenSmart,
                 {}, kMsg + "lblBriselV6FunctionOnly", -1, {}},
        PathCase{"assistantWithNothingToAsk", kMotor, false, tudoNormal, nullptr, true, toSagenSmart, {},
                 kMsg + "lblNoFaultAndOutlayerParams", -1, {2, 3}},
        PathCase{"assistantAnalysesAndOpens", kMotor, false, {}, nullptr, true, toSagenSmart, {}, {}, toSagenSmart,
                 {2, 3}},
        PathCase{"assistantAnalysisCancelled", kMotor, true, {}, nullptr, true, toSagenSmart, {2},
                 kMsg + "operacaoCancelada", -1, {}}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST_F(AiMenu, TheQuestionsSayWhatTheyAsk)
{
    // Injection system, so the engine-conditions question comes before any request; answer 2
    // cancels it.
    open(kMotor, true);
    dialogs.resultAnswers = {2};
    choose(toSagenPidsRun);
    EXPECT_TRUE(dialogs.called("Confirmation Atencao/" + Traduz("sagENVeiculoDeve") + "\r\n"
                               + Traduz("sagENMotorLigado") + "\r\n" + Traduz("sagENTemperaturaAlta")))
        << dialogs.calls.join('\n').toStdString();
    dialogs.resultAnswers = {2};
    choose(toSagenPidsReport);
    // A report request with no previous analysis asks whether to run one; answer 2 declines here.
    EXPECT_TRUE(dialogs.called("Confirmation Informacao/sagENnaoExecutado"));
}

TEST_F(AiMenu, TheAnalysisShowsItsProgressAndTheReportListsTheWorstFirst)
{
    open(kMotor, false);
    // The real report opener replaces the recorder, so a TfrmSagenPidsOrva6 really becomes the top
    // screen.
    menu->SetAbreOpcao(toSagenPidsReport, TfrmSagenPidsOrva6::Abridor(menu->Steps(), db->menu()));
    std::vector<qint64> valores;
    std::vector<bool> comDialogo;
    EventToken t = manager->GetBrisel()->Event_ProgressSagenRuning.Subscribe([&](int, int) {
        comDialogo.push_back(dialogs.progress);
        valores.push_back(dialogs.progressValue);
    });
    choose(toSagenPidsRun);
    // The dialog opens with the first progress frame and follows each one.
    ASSERT_EQ(valores.size(), size_t(VehicleSimulation::kAiAnalysisSteps + 6));
    EXPECT_FALSE(comDialogo.front());
    EXPECT_TRUE(comDialogo.back());
    EXPECT_TRUE(dialogs.called(
        QStringLiteral("ShowProgress %1/%2 %3")
            .arg(Traduz("analisandoVeiculo"), Traduz("analiseInteligente") + "\r\n" + Traduz("analiseBigData"))
            .arg(VehicleSimulation::kAiAnalysisSteps)));
    // The reports come with their own count: the bar's maximum follows it.
    EXPECT_TRUE(dialogs.called(
        QStringLiteral("ShowProgress %1/%2 6")
            .arg(Traduz("analisandoVeiculo"), Traduz("analiseInteligente") + "\r\n" + Traduz("analiseBigData"))));
    EXPECT_EQ(dialogs.progressValue, 6);
    EXPECT_TRUE(dialogs.called("CloseProgress"));
    auto *relatorio = qobject_cast<TfrmSagenPidsOrva6 *>(ScreenHost::Instance().Top());
    ASSERT_TRUE(relatorio);
    std::vector<int> ids;
    for (int i = 0; i < relatorio->Lista()->count(); ++i)
        ids.push_back(int(relatorio->Lista()->Tag(i)));
    // Worst first: these six ids are the reports in the order the list shows them, each read from
    // an item's Tag.
    EXPECT_EQ(ids, (std::vector<int>{262, 268, 267, 276, 1005, 261}));
    EXPECT_TRUE(menu->Steps().GetStopTimers());
    // Closing the report screen is what gives supervision back; Settle lets that close finish.
    relatorio->Finish(0);
    Settle();
    EXPECT_FALSE(menu->Steps().GetStopTimers());
    // The report of the last analysis opens at once, without running it again.
    const int pedidos = int(pedidosAnalise().size());
    choose(toSagenPidsReport);
    EXPECT_EQ(pedidosAnalise().size(), pedidos);
    EXPECT_TRUE(qobject_cast<TfrmSagenPidsOrva6 *>(ScreenHost::Instance().Top()));
}

TEST_F(AiMenu, TheAssistantReadsTheFaultsAfterTheAnalysisAndAsksWithThem)
{
    open(kMotor, false);
    // The fault list starts empty, so every fault counted later comes from the read made during
    // the flow.
    ASSERT_EQ(manager->GetListaFalhasDTB().Count(), 0);
    qsizetype pedidosNaLeitura = -1;
    const auto antes = log.lines().size();
    choose(toSagenSmart);
    ASSERT_EQ(abertas.size(), 1u);
    EXPECT_EQ(abertas[0], toSagenSmart);
    // The analysis ran first, then the faults were read.
    const QStringList linhas = log.lines().mid(antes);
    // The log is cut to lines written during the flow; RequestDTC marks where the fault read
    // starts.
    const qsizetype leitura = linhas.indexOf("RequestDTC");
    ASSERT_GE(leitura, 0);
    pedidosNaLeitura = pedidosAnalise().size();
    // Two analysis requests, 2 and 3, were already sent when this is checked, which shows the
    // analysis came before the read.
    EXPECT_EQ(pedidosNaLeitura, 2);
    ASSERT_GT(manager->GetListaFalhasDTB().Count(), 0);
    const QString chave = menu->Steps().Sagen().GetParamChatGPT();
    EXPECT_TRUE(linhas.mid(leitura).contains(chave)) << "the key goes to the debug log";
    // Seven slash-separated fields. Field 0 is plain text and the rest are base64; 2 is the
    // system, 3 the vehicle, 5 the fault codes and 6 the parameters, with items joined by '&'.
    const QStringList partes = chave.split('/');
    ASSERT_EQ(partes.size(), 7);
    EXPECT_EQ(partes[0], "0");
    EXPECT_EQ(QByteArray::fromBase64(partes[2].toLatin1()), "101");
    EXPECT_EQ(QByteArray::fromBase64(partes[3].toLatin1()), "1102");
    const QString codigos = QString::fromLatin1(QByteArray::fromBase64(partes[5].toLatin1()));
    EXPECT_EQ(codigos.split('&').size(), manager->GetListaFalhasDTB().Count());
    EXPECT_TRUE(codigos.split('&').contains("P0300")) << codigos.toStdString();
    // The out-of-range parameters in the scanner's order.
    EXPECT_EQ(QByteArray::fromBase64(partes[6].toLatin1()), "268&262&267");
    // Releases the recorded assistant screen, which must restore supervision.
    fechar();
    EXPECT_FALSE(menu->Steps().GetStopTimers());
}

TEST_F(AiMenu, FaultsThatNeverComeEndTheAssistantWithTheSupervisionBack)
{
    open(kMotor, false);
    // With this plan the fault read (RequestDTC) gets no answer. The flow must end on
    // FalhaRespostaFalhas, open no screen and release supervision.
    FaultPlan semFalhas;
    semFalhas.drop = 1000;
    semFalhas.dropCommand = 0x13;
    sim->SetFaults(semFalhas);
    choose(toSagenSmart);
    EXPECT_TRUE(abertas.empty());
    EXPECT_TRUE(log.contains("RequestDTC"));
    EXPECT_TRUE(dialogs.called("Information Informacao/FalhaRespostaFalhas")) << dialogs.calls.join('\n').toStdString();
    EXPECT_FALSE(menu->Steps().GetStopTimers());
}

TEST_F(AiMenu, ALostLinkDuringTheAnalysisClosesTheMenuWithoutAnAiMessage)
{
    open(kMotor, false);
    // Sends a link loss on the first analysis frame. The checks on resultado and GetFechando stop
    // it from firing again while the menu closes.
    EventToken perda = manager->GetBrisel()->Event_ProgressSagenRuning.Subscribe([this](int, int) {
        if (resultado < 0 && !menu->Steps().GetFechando())
            manager->GetBrisel()->Event_PerdaComunicacao();
    });
    menu->EscolheOpcao(toSagenPidsRun);
    // The link loss destroys the menu, so the QPointer guards each step call and serves as the
    // stop condition.
    QPointer<TfrmMenuDiagnosticoOrva6> vivo(menu);
    PumpSteps(
        clock, 300000,
        [&] {
            if (vivo)
                vivo->Steps().RunDue();
        },
        [&] { return !vivo; });
    EXPECT_FALSE(vivo);
    // The menu closes with result 2, and the link loss came before the reports request, so only
    // request 2 was sent.
    EXPECT_EQ(resultado, 2);
    EXPECT_EQ(pedidosAnalise(), QList<int>{2});
    EXPECT_FALSE(dialogs.calls.join('\n').contains("naoPossivelSagen"));
    EXPECT_TRUE(abertas.empty());
}

TEST(AiRequestKey, CarriesAtMostFiveOutOfRangeParametersAndMinusOneForNoFaults)
{
    std::vector<V1_ReportSagenClass> pids;
    // Classifications come out as 2,1,2,3,2,3,2,3 for ids 300..307. Id 301 (class 1) is skipped
    // and the first five of the rest are kept: 300,302,303,304,305.
    for (int i = 0; i < 8; ++i) {
        V1_ReportSagenClass r;
        r.FParamId = 300 + i;
        r.FClassification = i == 1 ? 1 : 2 + i % 2;
        pids.push_back(r);
    }
    const TListaFalhasDTB nenhuma;
    // The arguments land in field 0 (5), field 1 (4321), field 2 (101) and field 3 (1102); the
    // empty fault list gives -1 in fields 4 and 5.
    const QStringList partes = AiAnalysisSteps::MontaChave(5, 4321, 101, 1102, nenhuma, pids).split('/');
    ASSERT_EQ(partes.size(), 7);
    EXPECT_EQ(partes[0], "5");
    EXPECT_EQ(QByteArray::fromBase64(partes[1].toLatin1()), "4321");
    EXPECT_EQ(QByteArray::fromBase64(partes[4].toLatin1()), "-1");
    EXPECT_EQ(QByteArray::fromBase64(partes[5].toLatin1()), "-1");
    EXPECT_EQ(QByteArray::fromBase64(partes[6].toLatin1()), "300&302&303&304&305");
}

// With the program's own dialogs: the progress dialog over the menu while the scanner
// analyses.
class AiMenuShots : public AiMenu, public ::testing::WithParamInterface<TTipoIdioma>
{
protected:
    // Base teardown closes the screens first. The real dialogs are then closed and settled, and
    // the service is unregistered before the object behind it is destroyed.
    void TearDown() override
    {
        AiMenu::TearDown();
        CommonDialogs::CloseAll();
        Settle();
        SetDialogService(nullptr);
        real.reset();
    }
    std::unique_ptr<OrvaDialogService> real;
};

TEST_P(AiMenuShots, TheProgressDialogDuringTheAnalysis)
{
    const bool alemao = GetParam() == TTipoIdioma::Alemao;
    open(kMotor, true, {}, GetParam());
    if (HasFatalFailure())
        return;
    real = std::make_unique<OrvaDialogService>();
    SetDialogService(real.get());
    menu->resize(1280, 800);
    bool tirou = false;
    EventToken t = manager->GetBrisel()->Event_ProgressSagenRuning.Subscribe([&](int _Total, int _Valor) {
        // Halfway through the analysis.
        if (tirou || _Total != VehicleSimulation::kAiAnalysisSteps || _Valor < _Total / 2)
            return;
        tirou = true;
        EXPECT_TRUE(real->ProgressShowing());
        QCoreApplication::processEvents();
        SaveScreenshot(menu->window(), QStringLiteral(ORVA6_SCREENSHOT_DIR "/../diagnosis-menu"),
                       QStringLiteral("ai-analysis-progress-") + (alemao ? "de" : "ptBr"));
    });
    menu->EscolheOpcao(toSagenPidsRun);
    Settle();
    // The engine's conditions first: Enter confirms them.
    ASSERT_TRUE(real->MessageShowing());
    // Return goes to the focused widget, which is the conditions message, and confirms it; the
    // menu takes it when nothing has focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : menu, Qt::Key_Return);
    Settle();
    pump(300000, [this] { return !menu->Steps().Sagen().Ocupado(); });
    EXPECT_TRUE(tirou);
    // After the flow the real progress dialog must be closed as well.
    EXPECT_FALSE(real->ProgressShowing());
}

// The parameter is also the test-name suffix, matching the screenshot suffixes de and ptBr.
INSTANTIATE_TEST_SUITE_P(Languages, AiMenuShots, ::testing::Values(TTipoIdioma::Portugues, TTipoIdioma::Alemao),
                         [](const auto &info) { return info.param == TTipoIdioma::Alemao ? "de" : "ptBr"; });

} // namespace
