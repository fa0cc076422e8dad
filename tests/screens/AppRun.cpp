#include "AppRun.h"

#include "CommonDialogs.h"
#include "ConfLocal.h"
#include "ScreenHost.h"
#include "ScreenMetrics.h"
#include "ScreensTestSupport.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClassMnuManager.h"
#include "TClassPathManager.h"
#include "TClassSystemDebug.h"
#include "TClassUpdateManager.h"
#include "TfrmInicialOrva6.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

void AppRun::SetUp()
{
    ASSERT_TRUE(docs.isValid());
    ASSERT_TRUE(server.isValid());
    // Geometry, dialog state and the menu model are reset first, so nothing left by an earlier
    // test reaches this one.
    ScreenMetrics::SetGeometry({});
    dialogs = std::make_unique<OrvaDialogService>();
    SetDialogService(dialogs.get());
    CommonDialogs::CloseAll();
    Settle();
    SetMenuModel(nullptr);
    EncerraDebug();
    WriteDescriptor(programVersion);
    // A port nobody listens on: the server "unreachable".
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    ::close(fd);
    deadUrl = QStringLiteral("http://127.0.0.1:%1/").arg(ntohs(a.sin_port));
}

// The startup screen is finished and the menu dropped before app, since the menu was built from
// *app; each Settle lets queued deletions run before the next step.
void AppRun::TearDown()
{
    CommonDialogs::CloseAll();
    if (startup)
        startup->Finish(0);
    Settle();
    menu.reset();
    Settle();
    app.reset();
    if (sim.state() != QProcess::NotRunning) {
        sim.kill();
        sim.waitForFinished(15000);
    }
    SetMenuModel(nullptr);
    dialogs.reset();
    EncerraDebug();
    // Later tests install their own dictionary in Portuguese.
    UseLanguage(TTipoIdioma::Portugues);
}

void AppRun::StopStub()
{
    stub.Stop();
    stubUp = false;
}

bool AppRun::StartStub(const QStringList &_Extra)
{
    // stubUp records whether the stub started; Settings reads it to pick between stub URLs and
    // deadUrl.
    return stubUp = stub.Start(QStringList{QStringLiteral("--mnu"), QStringLiteral(ORVA6_SAMPLE_DB_DIR),
                                           QStringLiteral("--dictionary"), QStringLiteral(ORVA6_DICTIONARY_FILE),
                                           QStringLiteral("--root"), server.path()}
                               + _Extra);
}

void AppRun::WriteDescriptor(const QString &_Versao)
{
    const QString dir = server.filePath(QStringLiteral("Orva6/files/exe"));
    QDir().mkpath(dir);
    QFile f(dir + QStringLiteral("/update_Orva6.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A version of 1.2 writes {"fileName":"orva6-1.2.zip","versao":"1.2"}, replacing any earlier
    // descriptor.
    f.write(QStringLiteral(R"({"fileName":"orva6-%1.zip","versao":"%1"})").arg(_Versao).toUtf8());
}

// The store URL always points at loopback port 1, and the tuvora URL is the auth base with a fixed
// path added.
AppSettings AppRun::Settings() const
{
    AppSettings s;
    s.documentsFolder = docs.path();
    s.updateServerRoot = stubUp ? stub.BaseUrl("update") : deadUrl;
    s.internetCheckUrl = s.updateServerRoot;
    s.storeUrl = QStringLiteral("http://127.0.0.1:1/loja/");
    s.portalGeral = stubUp ? stub.BaseUrl("general") : deadUrl;
    s.portalAuthIa = stubUp ? stub.BaseUrl("auth") : deadUrl;
    s.portalReport = stubUp ? stub.BaseUrl("report") : deadUrl;
    s.portalSgw = stubUp ? stub.BaseUrl("sgw") : deadUrl;
    s.siteSgw = s.portalSgw;
    s.tuvora = stubUp ? stub.BaseUrl("auth") + QStringLiteral("tuvoradiagapi/") : deadUrl;
    s.programVersion = programVersion;
    s.scannerPort = simLink;
    s.extraPorts = extraPorts;
    return s;
}

QString AppRun::DocFolder() const
{
    return docs.path() + QLatin1Char('/') + QLatin1String(TClassPathManager::kDocFolderName) + QLatin1Char('/');
}

void AppRun::DebugOn()
{
    QDir().mkpath(DocFolder());
    QFile f(DocFolder() + QStringLiteral("orva6_debug.txt"));
    // Opening WriteOnly leaves an empty orva6_debug.txt in the documents folder.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Returns bare file names from the log folder that end in "_<tag>.ndbg", e.g. tag "scan" matches
// "a_scan.ndbg"; with no app it returns an empty list.
QStringList AppRun::DebugFiles(const QString &_Tag) const
{
    QStringList found;
    if (!app || !app->updateManager)
        return found;
    const QDir dir(app->updateManager->PathManager().PathLog());
    for (const QString &f : dir.entryList(QDir::Files))
        if (f.endsWith(QLatin1Char('_') + _Tag + QStringLiteral(".ndbg")))
            found << f;
    return found;
}

AppObjects &AppRun::NewApp()
{
    // The old app is destroyed and the menu model cleared before the new one is built; realClock
    // picks between the system clock and the fake one.
    app.reset();
    SetMenuModel(nullptr);
    app = std::make_unique<AppObjects>(Settings(), realClock ? Clock::system() : static_cast<Clock &>(clock));
    return *app;
}

// Each pass advances the fake clock by one timer interval and runs the due callbacks, at most 400
// passes; a disabled timer gets one Settle and a recheck before the run counts as Stalled.
AppRun::Outcome AppRun::RunStartup(TfrmInicialOrva6 &_Screen, bool *_Finished)
{
    for (int i = 0; i < 400; ++i) {
        if (*_Finished)
            return Outcome::Finished;
        if (CommonDialogs::MessageShowing())
            return Outcome::Message;
        if (!_Screen.Timer().Enabled()) {
            Settle();
            if (!_Screen.Timer().Enabled() && !*_Finished && !CommonDialogs::MessageShowing())
                return Outcome::Stalled;
            continue;
        }
        clock.advance(StepTimer::kIntervalMs);
        _Screen.Timer().RunDue();
        Settle();
    }
    return Outcome::Stalled;
}

AppRun::Outcome AppRun::Start()
{
    NewApp();
    bool finished = false;
    auto screen = std::make_unique<TfrmInicialOrva6>(*app);
    TfrmInicialOrva6 *raw = screen.get();
    startup = raw;
    // finished only becomes true on a successful result, so a failed startup ends as Message or
    // Stalled.
    raw->FEventResultInit = [&finished](bool _Ok) { finished = _Ok; };
    // The optional hook runs before Init, so a test can adjust the screen before startup begins.
    if (prepareStartup)
        prepareStartup(*raw);
    raw->Init();
    ScreenHost::Instance().Open(std::move(screen));
    const Outcome o = RunStartup(*raw, &finished);
    Settle();
    return o;
}

bool AppRun::StartSim(const QStringList &_Extra)
{
    // The pty link name includes the process id, so concurrent test processes get distinct links.
    simLink = docs.filePath(QStringLiteral("scanner%1").arg(::getpid()));
    sim.setProgram(QStringLiteral(BRISEL_SIM_EXE));
    sim.setArguments(
        QStringList{QStringLiteral("--pty"), simLink, QStringLiteral("--profile"), QStringLiteral(ORVA6_SCANNER_PROFILE)}
        + _Extra);
    sim.start();
    if (!sim.waitForStarted(15000))
        return false;
    // Waits until a whole line is available, the process stops, or 15 seconds pass with no output.
    while (!sim.canReadLine() && sim.state() == QProcess::Running && sim.waitForReadyRead(15000)) {
    }
    // The simulator counts as ready only if its first line reads "ready " followed by the link
    // path.
    return QString::fromLocal8Bit(sim.readLine()).trimmed() == QStringLiteral("ready ") + simLink;
}

bool AppRun::WaitFor(const std::function<bool()> &_Done, int _Ms)
{
    QElapsedTimer t;
    t.start();
    // Polls in real time, processing events and deferred deletions on each pass; returns false
    // once _Ms has elapsed.
    while (!_Done()) {
        if (t.elapsed() > _Ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
    return true;
}

void AppRun::ShowNewMenu()
{
    realClock = true;
    menu.reset();
    Settle();
    NewApp();
    // quitCode stays -1 until the menu reports a quit through FEventQuit.
    quitCode = -1;
    menu = std::make_unique<TfrmSelecaoOrva6>(*app);
    menu->FEventQuit = [this](int _Code) { quitCode = _Code; };
    menu->setGeometry(ScreenMetrics::Geometry());
    menu->show();
    startup = menu->StartupScreen();
}

TfrmSelecaoOrva6 *AppRun::OpenMenu()
{
    ShowNewMenu();
    // Returns null on timeout or when a message appears before startup is done.
    if (!WaitFor([this] { return menu->StartupDone() || CommonDialogs::MessageShowing(); }, 60000)
        || !menu->StartupDone())
        return nullptr;
    Settle();
    return menu.get();
}

void AppRun::KeyToTop(Qt::Key _Key)
{
    ScreenBase *top = ScreenHost::Instance().Top();
    // The key goes to the top screen's focused widget, or to the screen itself when nothing inside
    // has focus.
    QWidget *alvo = top ? (top->focusWidget() ? top->focusWidget() : top) : nullptr;
    ASSERT_NE(alvo, nullptr);
    QTest::keyClick(alvo, _Key);
    Settle();
}
