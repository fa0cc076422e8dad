// The diagnosis menu on a system behind a security gateway (the in-process simulator's body
// gateway, the service stand-in on free ports, the manual clock): the web login, the unlock
// during the load, the erase that unlocks first, a refusal, and screenshots in Portuguese and
// German of the wait for the service and of the web-login message.

#include "CommonDialogs.h"
#include "GatewayStandIn.h"
#include "OrvaDialogService.h"
#include "RecordingDialogs.h"
#include "ScreenHost.h"
#include "ScreenList.h"
#include "SimulatedDiagnosisTest.h"
#include "TClassDictionaryManager.h"
#include "TfrmMenuDiagnosticoOrva6.h"
#include "TfrmMsgOrva6.h"
#include "ScannerSimulator.h"
#include "VehicleSimulation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <optional>

namespace {

const QString kMirelda = QStringLiteral(VEHICLES_DIR "/mirelda-orbe-14.json");

using Result = GatewayLogin::Result;

class GatewayMenu : public SimulatedDiagnosisTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(gateway.Start(dir.path())) << gateway.Error().toStdString();
    }
    void TearDown() override
    {
        CloseAllScreens();
        Settle();
        manager.reset();
        gateway.sgw.reset();
    }
    void Rules(const QByteArray &rules) { ASSERT_TRUE(gateway.Rules(rules)); }
    // The menu on system 106 of the MIRELDA ORBE 1.4, a gateway diagnosis; loaded when _Carrega.
    void open(TMnuIdioma _Idioma = TMnuIdioma::mnuPT, TTipoIdioma _App = TTipoIdioma::Portugues, bool _Carrega = true)
    {
        ConnectVehicle(
            kMirelda, [](SampleDb &d) { return d.selectSystem(2101, 106); }, _Idioma, _App);
        if (HasFatalFailure())
            return;
        auto tela = std::make_unique<TfrmMenuDiagnosticoOrva6>(
            *manager, db->menu(), clock, [] {}, true);
        menu = tela.get();
        menu->Steps().SetSgw(gateway.sgw.get());
        if (_Carrega)
            menu->DownloadDoSistema();
        ScreenHost::Instance().Open(std::move(tela), [this](int r) { resultado = r; });
        menu->resize(1280, 800);
    }
    // Starts the login; the result comes through the event loop.
    void startLogin()
    {
        login.reset();
        gateway.sgw->Login(1234, QStringLiteral("ORVA6.1"), [this](Result r, const QString &) { login = r; });
    }
    void waitLogin()
    {
        QElapsedTimer t;
        t.start();
        while (!login && t.elapsed() < 15000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            Settle();
        }
    }
    bool aberto() const { return ScreenHost::Instance().IsOpen(menu); }
    // The menu's steps on the manual clock; it stands still while the service is asked (that
    // answer comes in real time).
    void pump(qint64 _ms, const std::function<bool()> &_done = {})
    {
        const qint64 end = clock.nowMs() + _ms;
        QElapsedTimer real;
        real.start();
        while (aberto() && clock.nowMs() < end && !(_done && _done()) && real.elapsed() < 60000) {
            if (menu->Steps().GetAguardaServico()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                QThread::msleep(1);
                continue;
            }
            PumpSteps(clock, 25, [this] { menu->Steps().RunDue(); });
        }
        Settle();
    }
    bool ready() const { return aberto() && menu->Tab(TMenuOptionTCUI::optionT)->isEnabled(); }
    int certificates() const { return gateway.Requests("POST", QStringLiteral("Level3AuthDiagCert")); }
    // Clear-faults commands (15) the scanner received.
    int eraseCommands() const
    {
        int n = 0;
        for (const QByteArray &f : sim->ReceivedFrames())
            n += f.size() > 1 && quint8(f[1]) == 0x15;
        return n;
    }
    // The erase chosen on the U tab with the keyboard.
    void chooseErase()
    {
        menu->MostraTab(TMenuOptionTCUI::optionU);
        while (menu->Lista()->CurrentTag() != toEraseDtc && menu->Lista()->currentRow() < menu->Lista()->count() - 1)
            QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_EQ(menu->Lista()->CurrentTag(), toEraseDtc);
        QTest::keyClick(menu, Qt::Key_Return);
    }
    bool eraseDone() const
    {
        return !menu->Steps().GetApagando() && !menu->Steps().GetStopTimers() && !menu->Steps().GetAguardaServico();
    }
    void shot(const QString &_Name)
    {
        const QString pasta = QStringLiteral(ORVA6_SCREENSHOT_DIR "/../gateway");
        QDir().mkpath(pasta);
        EXPECT_TRUE(menu->grab().save(pasta + QLatin1Char('/') + _Name + QStringLiteral(".png")));
    }

    GatewayStandIn gateway;
    const QStringList &pages = gateway.pages;
    std::optional<Result> login;
    TfrmMenuDiagnosticoOrva6 *menu = nullptr;
    int resultado = -1;
};

class GatewayMenuRecorded : public GatewayMenu
{
protected:
    void SetUp() override
    {
        GatewayMenu::SetUp();
        if (HasFatalFailure())
            return;
        // The technician logs in on the web page the first time.
        dialogs.resultAnswers = {1};
        startLogin();
        waitLogin();
        ASSERT_EQ(login, Result::LoggedIn);
        ASSERT_TRUE(dialogs.called(QStringLiteral("Information Atencao/msgAcessarSiteSGW")));
        ASSERT_EQ(pages.size(), 1);
        EXPECT_TRUE(pages[0].startsWith(gateway.base + QStringLiteral("Login/v2/Index/"))) << pages[0].toStdString();
        EXPECT_TRUE(pages[0].endsWith(QStringLiteral("/sgw")));
    }
    RecordingDialogs dialogs;
};

TEST_F(GatewayMenuRecorded, TheEraseBeforeTheUnlockUnlocksFirstAndAfterItGoesStraightThrough)
{
    // The service signs with a key the gateway does not know: the load ends locked.
    Rules(R"([{"service":"sgw","path":"/SGW/v1/Level3SignedChallenge","json":"V1JPTkc="}])");
    open();
    pump(120000, [this] { return ready(); });
    ASSERT_TRUE(ready()) << dialogs.calls.join('\n').toStdString();
    EXPECT_FALSE(vehicle->GatewayOpen());
    const int before = vehicle->ActiveFaults();
    ASSERT_GT(before, 0);
    const int certs = certificates();
    EXPECT_EQ(eraseCommands(), 0);

    // Before the unlock: the erase asks the service again, then the scanner erases.
    Rules("[]");
    chooseErase();
    EXPECT_TRUE(menu->Steps().GetStopTimers());
    pump(30000, [this, before] { return vehicle->ActiveFaults() < before && eraseDone(); });
    EXPECT_TRUE(vehicle->GatewayOpen());
    EXPECT_LT(vehicle->ActiveFaults(), before);
    EXPECT_EQ(certificates(), certs + 1);
    EXPECT_TRUE(aberto());

    // After it: the gateway is open, the scanner erases at once and the service is not asked.
    EXPECT_EQ(eraseCommands(), 1);
    chooseErase();
    pump(30000, [this] { return eraseCommands() == 2 && eraseDone(); });
    EXPECT_EQ(eraseCommands(), 2);
    EXPECT_EQ(certificates(), certs + 1);
    EXPECT_TRUE(aberto());
    EXPECT_FALSE(dialogs.called(QStringLiteral("Information Atencao/lblSemAutenticacaoSgw")));
}

TEST_F(GatewayMenuRecorded, ARefusalShowsTheServicesWordsAndClosesTheDiagnosis)
{
    Rules(R"([{"service":"sgw","path":"/SGW/v2/Level3AuthDiagCert","status":400,"json":"Veículo não autorizado"}])");
    open();
    dialogs.resultAnswers = {1};
    pump(120000);
    EXPECT_TRUE(dialogs.called(QStringLiteral("Information Atencao/Veículo não autorizado")))
        << dialogs.calls.join('\n').toStdString();
    EXPECT_FALSE(aberto());
    EXPECT_EQ(resultado, 2);
    EXPECT_FALSE(vehicle->GatewayOpen());
}

TEST_F(GatewayMenuRecorded, EscapeWhileTheServiceIsAskedClosesWithoutWaitingForIt)
{
    Rules(R"([{"service":"sgw","path":"/SGW/v2/Level3AuthDiagCert","delayMs":1200}])");
    open();
    pump(120000, [this] { return menu->Steps().GetAguardaServico(); });
    ASSERT_TRUE(menu->Steps().GetAguardaServico());
    QElapsedTimer t;
    t.start();
    QTest::keyClick(menu, Qt::Key_Escape);
    pump(10000);
    EXPECT_FALSE(aberto());
    EXPECT_EQ(resultado, 2);
    EXPECT_LT(t.elapsed(), 1000);
    // The late answer finds the diagnosis gone: nothing reaches the scanner.
    while (t.elapsed() < 1600)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    Settle();
    EXPECT_TRUE(vehicle->ReceivedCertificate().isEmpty());
    EXPECT_FALSE(vehicle->GatewayOpen());
}

struct ShotCase
{
    const char *sufixo;
    TMnuIdioma db;
    TTipoIdioma app;
};

class GatewayMenuScreenshots : public GatewayMenu, public ::testing::WithParamInterface<ShotCase>
{
protected:
    void TearDown() override
    {
        GatewayMenu::TearDown();
        CommonDialogs::CloseAll();
        Settle();
        SetDialogService(nullptr);
        real.reset();
    }
    std::unique_ptr<OrvaDialogService> real;
};

TEST_P(GatewayMenuScreenshots, TheWebLoginMessageAndTheWaitForTheService)
{
    const ShotCase &c = GetParam();
    open(c.db, c.app, false);
    real = std::make_unique<OrvaDialogService>();
    SetDialogService(real.get());

    // No web login yet: the page opens and the message waits for the technician.
    startLogin();
    QElapsedTimer t;
    t.start();
    while (!CommonDialogs::MessageShowing() && t.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(CommonDialogs::MessageShowing());
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("msgAcessarSiteSGW"));
    EXPECT_EQ(CommonDialogs::Message()->MessageText(), TraduzByLanguage(QStringLiteral("msgAcessarSiteSGW"), c.app));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_FALSE(login.has_value());
    shot(QStringLiteral("web-login-") + c.sufixo);
    QTest::keyClick(CommonDialogs::Message(), Qt::Key_Return);
    waitLogin();
    ASSERT_EQ(login, Result::LoggedIn);

    // A slow certificate: the menu shows what it waits for and keeps painting.
    Rules(R"([{"service":"sgw","path":"/SGW/v2/Level3AuthDiagCert","delayMs":1500}])");
    menu->DownloadDoSistema();
    pump(120000, [this] { return menu->Steps().GetAguardaServico(); });
    ASSERT_TRUE(menu->Steps().GetAguardaServico());
    EXPECT_EQ(CommonDialogs::StatusKey(), QStringLiteral("lblObtendoCertSGW"));
    QCoreApplication::processEvents();
    shot(QStringLiteral("unlock-wait-") + c.sufixo);
    pump(120000, [this] { return ready(); });
    EXPECT_TRUE(ready());
    EXPECT_TRUE(vehicle->GatewayOpen());
}

INSTANTIATE_TEST_SUITE_P(Languages, GatewayMenuScreenshots,
                         ::testing::Values(ShotCase{"ptBr", TMnuIdioma::mnuPT, TTipoIdioma::Portugues},
                                           ShotCase{"de", TMnuIdioma::mnuGR, TTipoIdioma::Alemao}),
                         [](const auto &info) { return std::string(info.param.sufixo); });

} // namespace
