// The diagnosis menu on the offscreen platform over the simulated vehicles (in process, manual
// clock): the option lists of each tab, keyboard use, the option openers with the supervision
// paused around them, the closes, and screenshots in Portuguese and German.

#include "DebugCapture.h"
#include "AppObjects.h"
#include "CommonDialogs.h"
#include "TClassMnuManager.h"
#include "LoopbackLink.h"
#include "OrvaDialogService.h"
#include "LoopbackTransport.h"
#include "ManualClock.h"
#include "QtPrinters.h"
#include "RecordingDialogs.h"
#include "SampleDb.h"
#include "SimulatedVehicleConnection.h"
#include "ScannerSimulator.h"
#include "ScreenHost.h"
#include "ScreenList.h"
#include "ScreensTestSupport.h"
#include "SimulatedDiagnosisTest.h"
#include "TClassConnectionManager.h"
#include "TClassDiagBrisel.h"
#include "TClass_BriselConexao.h"
#include "TClass_JsonIni.h"
#include "TfrmMenuDiagnosticoOrva6.h"
#include "VehicleSimulation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives the diagnosis menu screen over simulated vehicle files, with a manual clock so that timed
// steps run only when a test pumps them. The DiagnosisMenu fixture connects a vehicle through
// SimulatedDiagnosisTest, builds the menu and may start its system download, then hands it to
// ScreenHost, which reports the close code into resultado. Tests wait until the T tab is enabled,
// which is how they tell that loading has ended, before they send keys or call the menu.
// Parameterised suites cover the option lists of each system, the loading progress under the
// program's own dialogs, and screenshots in each language.
const QString kTarven = QStringLiteral(VEHICLES_DIR "/tarven-luma-16-flex.json");
const QString kMirelda = QStringLiteral(VEHICLES_DIR "/mirelda-orbe-14.json");
const QString kGeneric = QStringLiteral(VEHICLES_DIR "/generic-obd.json");

class DiagnosisMenu : public SimulatedDiagnosisTest
{
protected:
    // Connects first and builds the menu over the resulting manager and database. _Carrega false
    // leaves DownloadDoSistema to the caller, so a test can install another dialog service before
    // loading starts, as DiagnosisMenuRealDialogs does. The raw menu pointer is taken before the
    // unique_ptr moves into ScreenHost, and the close callback stores the result code.
    void open(const QString &_Vehicle, const std::function<bool(SampleDb &)> &_Select,
              TMnuIdioma _Idioma = TMnuIdioma::mnuPT, TTipoIdioma _App = TTipoIdioma::Portugues, bool _Carrega = true)
    {
        connect(_Vehicle, _Select, _Idioma, _App);
        // An ASSERT inside connect only returns from that helper, so open has to check for a fatal
        // failure itself and stop here.
        if (HasFatalFailure())
            return;
        auto tela = std::make_unique<TfrmMenuDiagnosticoOrva6>(
            *manager, db->menu(), clock, [] {}, false);
        menu = tela.get();
        if (_Carrega)
            tela->DownloadDoSistema();
        ScreenHost::Instance().Open(std::move(tela), [this](int r) { resultado = r; });
    }
    // The database with the system selected and a connected scanner with the vehicle.
    void connect(const QString &_Vehicle, const std::function<bool(SampleDb &)> &_Select,
                 TMnuIdioma _Idioma = TMnuIdioma::mnuPT, TTipoIdioma _App = TTipoIdioma::Portugues)
    {
        ConnectVehicle(_Vehicle, _Select, _Idioma, _App);
    }
    // Screens are closed before the manager the menu was built over is released.
    void TearDown() override
    {
        CloseAllScreens();
        manager.reset();
    }
    // False once ScreenHost no longer shows the menu, after Escape, a cancelled load or lost
    // communication; pump uses this as a stop condition.
    bool aberto() const { return ScreenHost::Instance().IsOpen(menu); }
    // Advances the manual clock by up to _ms and runs the menu's due steps each time. It stops
    // early once the menu has closed or _done holds. If the menu has already closed, it only
    // settles pending events, because menu may no longer point at a live screen.
    void pump(qint64 _ms, const std::function<bool()> &_done = {})
    {
        if (!aberto()) {
            Settle();
            return;
        }
        PumpSteps(
            clock, _ms, [this] { menu->Steps().RunDue(); }, [this, &_done] { return !aberto() || (_done && _done()); });
    }
    // Waits up to a simulated minute for the T tab to be enabled, then asserts it and prints the
    // recorded dialog calls on failure to show where loading stopped.
    void ready()
    {
        pump(60000, [this] { return menu->Tab(TMenuOptionTCUI::optionT)->isEnabled(); });
        ASSERT_TRUE(menu->Tab(TMenuOptionTCUI::optionT)->isEnabled()) << dialogs.calls.join('\n').toStdString();
    }
    // Tags of the current list in display order, for example {toSagenMain, toDTC, toActuators,
    // toAdjusts} on the T tab of the "everything" case.
    std::vector<int> tags() const
    {
        std::vector<int> r;
        for (int i = 0; i < menu->Lista()->count(); ++i)
            r.push_back(int(menu->Lista()->Tag(i)));
        return r;
    }
    // The key goes straight to the menu widget, so the menu's own key handling is exercised
    // whatever holds focus.
    void key(int _Key) { QTest::keyClick(menu, Qt::Key(_Key)); }
    // Writes a PNG of the menu as it is currently rendered into a diagnosis-menu folder next to
    // the screenshot directory, creating the folder first; a failed save is a non-fatal
    // expectation.
    void shot(const QString &_Name)
    {
        const QString dirShots = QStringLiteral(ORVA6_SCREENSHOT_DIR "/../diagnosis-menu");
        QDir().mkpath(dirShots);
        EXPECT_TRUE(menu->grab().save(dirShots + QLatin1Char('/') + _Name + QStringLiteral(".png")));
    }

    // Records dialog requests as text in calls, and answers them from resultAnswers and
    // valueAnswers, which the tests fill just before the key that raises the dialog.
    RecordingDialogs dialogs;
    // Points at the screen that ScreenHost holds and is only meaningful while aberto() is true.
    TfrmMenuDiagnosticoOrva6 *menu = nullptr;
    // Stays -1 until the menu closes; the tests expect 1 after a confirmed Escape and 2 after a
    // cancelled load or lost communication.
    int resultado = -1;
};

// One system to check: the vehicle file, the database selection, and the tags expected on the T
// and C tabs. The U tab is checked against one fixed list for every case.
struct ListCase
{
    const char *name;
    QString vehicle;
    std::function<bool(SampleDb &)> select;
    std::vector<int> t;
    std::vector<int> c;
};

class OptionLists : public DiagnosisMenu, public ::testing::WithParamInterface<ListCase>
{};

// Loading lands on the T tab; U offers the same two options for every system, with its first row
// current.
TEST_P(OptionLists, EachTabOffersWhatTheSystemHas)
{
    const ListCase &c = GetParam();
    open(c.vehicle, c.select);
    ready();
    EXPECT_EQ(menu->TabSelecionada(), TMenuOptionTCUI::optionT);
    EXPECT_EQ(tags(), c.t);
    menu->MostraTab(TMenuOptionTCUI::optionC);
    EXPECT_EQ(tags(), c.c);
    menu->MostraTab(TMenuOptionTCUI::optionU);
    EXPECT_EQ(tags(), (std::vector<int>{toInfoCar, toEraseDtc}));
    EXPECT_EQ(menu->Lista()->currentRow(), 0);
}

// The last lambda turns each case name into the test name suffix. The generic OBD selection has no
// toSagenMain entry on T, while both named vehicles do.
INSTANTIATE_TEST_SUITE_P(Systems, OptionLists,
                         ::testing::Values(ListCase{"everything",
                                                    kTarven,
                                                    [](SampleDb &d) { return d.selectSystem(1102, 102); },
                                                    {toSagenMain, toDTC, toActuators, toAdjusts},
                                                    {toContinuous, toVisualgraph, toGraph}},
                                           ListCase{"faultsOnly",
                                                    kMirelda,
                                                    [](SampleDb &d) { return d.selectSystem(2101, 106); },
                                                    {toSagenMain, toDTC},
                                                    {toContinuous}},
                                           ListCase{"genericWithoutAI",
                                                    kGeneric,
                                                    [](SampleDb &d) { return d.selectGeneric(); },
                                                    {toDTC},
                                                    {toContinuous, toVisualgraph, toGraph}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DiagnosisMenu, KeyboardAloneMovesChoosesAndCloses)
{
    open(kTarven, [](SampleDb &d) { return d.selectSystem(1102, 102); });
    ready();
    // Right moves one tab per press: T to C here, then U and I.
    key(Qt::Key_Right);
    EXPECT_EQ(menu->TabSelecionada(), TMenuOptionTCUI::optionC);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(menu->TabSelecionada(), TMenuOptionTCUI::optionI);
    EXPECT_TRUE(menu->PainelInfo()->isVisibleTo(menu));
    EXPECT_EQ(menu->VersaoLabel()->text(), "FLX 6.2.31");
    key(Qt::Key_Right); // no tab past I
    EXPECT_EQ(menu->TabSelecionada(), TMenuOptionTCUI::optionI);
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    EXPECT_EQ(menu->TabSelecionada(), TMenuOptionTCUI::optionT);
    // Down to the faults, then the AI entry opens its first level and Escape comes back.
    key(Qt::Key_Down);
    EXPECT_EQ(menu->Lista()->CurrentTag(), toDTC);
    key(Qt::Key_Up);
    key(Qt::Key_Up); // no wrap
    EXPECT_EQ(menu->Lista()->CurrentTag(), toSagenMain);
    // Return on the AI entry opens its first level and hides the tabs.
    key(Qt::Key_Return);
    EXPECT_EQ(menu->SubMenu(), TSubMenuOption::smSagen_Level1);
    EXPECT_FALSE(menu->Tab(TMenuOptionTCUI::optionT)->isVisibleTo(menu));
    // A V6 whose system has no AI analysis offers the report assistant only.
    EXPECT_EQ(tags(), (std::vector<int>{toSagenSmart}));
    // EscolheOpcao selects by tag without keys and reaches the second level of the AI menu.
    menu->EscolheOpcao(toSagenPidsMain);
    EXPECT_EQ(menu->SubMenu(), TSubMenuOption::smSagen_Level2);
    EXPECT_EQ(tags(), (std::vector<int>{toSagenPidsRun, toSagenPidsReport}));
    // Each Escape climbs one level; from level 1 the menu returns to no submenu, with the tabs
    // shown again on T.
    key(Qt::Key_Escape);
    EXPECT_EQ(menu->SubMenu(), TSubMenuOption::smSagen_Level1);
    key(Qt::Key_Escape);
    EXPECT_EQ(menu->SubMenu(), TSubMenuOption::smSagen_LevelNone);
    EXPECT_EQ(menu->TabSelecionada(), TMenuOptionTCUI::optionT);
    // Faults: not in this version yet; the message goes and the supervision is back.
    key(Qt::Key_Down);
    // The queued answer 1 dismisses the information message that the fault entry raises.
    dialogs.resultAnswers = {1};
    key(Qt::Key_Return);
    EXPECT_TRUE(dialogs.called("Information Informacao/opcaoIndisponivelNestaVersao"));
    EXPECT_FALSE(menu->OpcaoAberta());
    EXPECT_FALSE(menu->Steps().GetStopTimers());
    // Escape at the top asks; OK ends the diagnosis with OK.
    dialogs.resultAnswers = {1};
    key(Qt::Key_Escape);
    EXPECT_TRUE(dialogs.called("Confirmation Confirmacao/ConfirmaFecharDiag"));
    // The close runs through timed steps, so the clock is pumped before checking that the menu is
    // gone.
    pump(5000);
    EXPECT_FALSE(aberto());
    EXPECT_EQ(resultado, 1);
    EXPECT_TRUE(log.contains("Arquivo de depuração: OK_00102"));
}

// UrlRastreamento is called as a static function: base URL, then K/T, the first number as plain
// text, then each remaining argument Base64-encoded in its own path segment, plus a final segment
// that does not come from any argument.
TEST(DiagnosisMenuTracking, ThePageCarriesEachValueInBase64)
{
    EXPECT_EQ(TfrmMenuDiagnosticoOrva6::UrlRastreamento("https://track.example/", 5, 123456, "8877-6655", 1102, 101,
                                                        "9TVLUMA16FX004251"),
              "https://track.example/K/T/5/MTIzNDU2/ODg3NzY2NTU=/MTEwMg==/MTAx/OVRWTFVNQTE2RlgwMDQyNTE=/MA==/");
}

TEST_F(DiagnosisMenu, EnterOnTheInformationTabOpensTheTrackingPage)
{
    open(kTarven, [](SampleDb &d) { return d.selectSystem(1102, 102); });
    ready();
    QStringList abertas;
    // SetAbreUrl replaces the opener, so the URL is captured and nothing is launched.
    menu->SetAbreUrl([&](const QString &_Url) {
        abertas << _Url;
        return true;
    });
    menu->MostraTab(TMenuOptionTCUI::optionI);
    key(Qt::Key_Return);
    ASSERT_EQ(abertas.size(), 1);
    // Portuguese (0), model 1102 and system 102 of the selection.
    EXPECT_TRUE(abertas[0].contains("/K/T/0/")) << abertas[0].toStdString();
    // Because of the trailing '/', the last section is empty; section('/', -3, -3) picks the
    // segment just before the final one, so the tail has to match whatever value sits there.
    EXPECT_TRUE(abertas[0].endsWith("/MTEwMg==/MTAy/" + abertas[0].section('/', -3, -3) + "/MA==/"));
}

TEST_F(DiagnosisMenu, TheLoadingManagersEntryOpensLoadsAndReportsTheClose)
{
    // Application objects are built around the test's connection, with the manager moved in, so
    // that Abre opens the menu the way the application does.
    AppSettings settings;
    settings.documentsFolder = dir.path();
    AppObjects app(settings, clock);
    connect(kTarven, [](SampleDb &d) { return d.selectSystem(1102, 102); });
    app.connectionManager = std::move(manager);
    app.mnuManager.reset(); // the test database has its tables loaded already
    int fechados = 0;
    // Abre puts the menu on ScreenHost itself; the test finds it as the top screen and counts how
    // often the close callback runs.
    TfrmMenuDiagnosticoOrva6::Abre(app, false, [&] { ++fechados; });
    menu = qobject_cast<TfrmMenuDiagnosticoOrva6 *>(ScreenHost::Instance().Top());
    ASSERT_TRUE(menu);
    ready();
    EXPECT_EQ(fechados, 0);
    dialogs.resultAnswers = {1};
    key(Qt::Key_Escape);
    pump(5000);
    // Settle lets queued callbacks run after the pumped close before the count is checked.
    Settle();
    EXPECT_EQ(fechados, 1);
    EXPECT_EQ(ScreenHost::Instance().Top(), nullptr);
}

TEST_F(DiagnosisMenu, AnOptionScreenRunsWithTheSupervisionPaused)
{
    open(kTarven, [](SampleDb &d) { return d.selectSystem(1102, 102); });
    ready();
    std::function<void()> fechar;
    bool pausadaDurante = false;
    // Replaces the opener of toContinuous. It reads the pause state while the option is open and
    // keeps the close callback instead of calling it, which leaves the option open.
    menu->SetAbreOpcao(toContinuous, [&](std::function<void()> _Fechou) {
        pausadaDurante = menu->Steps().GetStopTimers();
        fechar = _Fechou;
    });
    menu->MostraTab(TMenuOptionTCUI::optionC);
    key(Qt::Key_Return);
    EXPECT_TRUE(pausadaDurante);
    EXPECT_TRUE(menu->OpcaoAberta());
    ASSERT_TRUE(fechar);
    // Calling the kept callback is what ends the option and lets the supervision run again.
    fechar();
    EXPECT_FALSE(menu->OpcaoAberta());
    EXPECT_FALSE(menu->Steps().GetStopTimers());
}

TEST_F(DiagnosisMenu, CloseAsLostWithAnOptionScreenOpenClosesThatScreenFirst)
{
    open(kTarven, [](SampleDb &d) { return d.selectSystem(1102, 102); });
    ready();
    QPointer<ScreenBase> opcao;
    int fechouChamado = 0;
    // This opener puts a real screen on ScreenHost, and that screen's close callback reports back
    // to the menu.
    menu->SetAbreOpcao(toInfoCar, [&](std::function<void()> _Fechou) {
        auto tela = std::make_unique<ScreenBase>();
        opcao = tela.get();
        ScreenHost::Instance().Open(std::move(tela), [&, _Fechou](int) {
            ++fechouChamado;
            // The menu is still whole while the option's call returns.
            EXPECT_TRUE(aberto());
            _Fechou();
        });
    });
    menu->MostraTab(TMenuOptionTCUI::optionU);
    key(Qt::Key_Return);
    ASSERT_TRUE(opcao);
    // Raises lost communication on the scanner side while the option screen is still open.
    manager->GetBrisel()->Event_PerdaComunicacao();
    pump(5000);
    EXPECT_EQ(fechouChamado, 1);
    EXPECT_FALSE(opcao);
    EXPECT_FALSE(aberto());
    EXPECT_EQ(resultado, 2);
    // The diagnosis end is logged only once, even though both the option and the menu closed.
    EXPECT_EQ(log.count("FinalizaDiagnostico"), 1);
}

TEST_F(DiagnosisMenu, EscapeDuringLoadingCancelsTheLoad)
{
    open(kTarven, [](SampleDb &d) { return d.selectSystem(1102, 102); });
    // Right after open the load is still running, so the tabs are still disabled.
    EXPECT_FALSE(menu->Tab(TMenuOptionTCUI::optionT)->isEnabled());
    key(Qt::Key_Escape);
    pump(10000);
    EXPECT_FALSE(aberto());
    EXPECT_EQ(resultado, 2);
    EXPECT_TRUE(log.contains("Carga cancelada pelo usuário"));
}

// With the program's own dialogs: the loading runs under a progress dialog whose Cancel
// (Escape typed anywhere) ends the load; the window keeps painting it.
class DiagnosisMenuRealDialogs : public DiagnosisMenu, public ::testing::WithParamInterface<TTipoIdioma>
{
protected:
    // The real service is unhooked and freed only after the menu and any common dialogs are closed
    // and their events have settled.
    void TearDown() override
    {
        DiagnosisMenu::TearDown();
        CommonDialogs::CloseAll();
        Settle();
        SetDialogService(nullptr);
        real.reset();
    }
    // The program's own dialog service, installed for this suite in place of the recording one.
    std::unique_ptr<OrvaDialogService> real;
};

TEST_P(DiagnosisMenuRealDialogs, EscapeOnTheLoadingProgressCancelsTheLoad)
{
    const bool alemao = GetParam() == TTipoIdioma::Alemao;
    // _Carrega is false so the real service can be in place before the load shows its progress.
    open(
        kTarven, [](SampleDb &d) { return d.selectSystem(1102, 102); }, alemao ? TMnuIdioma::mnuGR : TMnuIdioma::mnuPT,
        GetParam(), false);
    real = std::make_unique<OrvaDialogService>();
    SetDialogService(real.get());
    menu->DownloadDoSistema();
    // Settle lets the progress dialog appear before it is asserted.
    Settle();
    ASSERT_TRUE(real->ProgressShowing());
    pump(100);
    menu->resize(1280, 800);
    shot(QStringLiteral("loading-progress-") + (alemao ? "de" : "ptBr"));
    key(Qt::Key_Escape);
    Settle();
    // The cancel flag is set at once; the menu only closes once the clock is pumped.
    EXPECT_TRUE(menu->Steps().GetCargaCancelada());
    pump(10000);
    EXPECT_FALSE(aberto());
    EXPECT_EQ(resultado, 2);
    EXPECT_FALSE(real->ProgressShowing());
}

INSTANTIATE_TEST_SUITE_P(Languages, DiagnosisMenuRealDialogs,
                         ::testing::Values(TTipoIdioma::Portugues, TTipoIdioma::Alemao),
                         [](const auto &info) { return info.param == TTipoIdioma::Alemao ? "de" : "ptBr"; });

// A file suffix paired with the matching menu database language and application language.
struct ShotCase
{
    const char *sufixo;
    TMnuIdioma db;
    TTipoIdioma app;
};

class Screenshots : public DiagnosisMenu, public ::testing::WithParamInterface<ShotCase>
{};

TEST_P(Screenshots, LoadingAndEveryTab)
{
    const ShotCase &c = GetParam();
    open(
        kTarven, [](SampleDb &d) { return d.selectSystem(1102, 102); }, c.db, c.app);
    // A fixed 1280x800 size keeps every screenshot at the same dimensions.
    menu->resize(1280, 800);
    // This shot is taken before ready(), while loading is still on screen.
    shot(QStringLiteral("loading-") + c.sufixo);
    ready();
    const std::pair<TMenuOptionTCUI, const char *> tabs[] = {{TMenuOptionTCUI::optionT, "T"},
                                                             {TMenuOptionTCUI::optionC, "C"},
                                                             {TMenuOptionTCUI::optionU, "U"},
                                                             {TMenuOptionTCUI::optionI, "I"}};
    for (const auto &[tab, nome] : tabs) {
        menu->MostraTab(tab);
        shot(QStringLiteral("tab%1-%2").arg(QLatin1String(nome), QLatin1String(c.sufixo)));
    }
    menu->MostraTab(TMenuOptionTCUI::optionT);
    // Row 1 of T is the faults entry, and its text follows the application language.
    EXPECT_EQ(menu->Lista()->item(1)->text(),
              c.app == TTipoIdioma::Alemao ? QStringLiteral("FEHLER") : QStringLiteral("FALHAS"));
}

INSTANTIATE_TEST_SUITE_P(Languages, Screenshots,
                         ::testing::Values(ShotCase{"ptBr", TMnuIdioma::mnuPT, TTipoIdioma::Portugues},
                                           ShotCase{"de", TMnuIdioma::mnuGR, TTipoIdioma::Alemao}),
                         [](const auto &info) { return std::string(info.param.sufixo); });

} // namespace
