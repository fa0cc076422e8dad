/*
 * Drives a diagnosis from the console through the application's own objects. The constructor
 * builds them over a temporary documents folder while taking the language and dictionary from the
 * real one. OpenDatabase and SelectSystem then pick the vehicle tables, and LoadSystem starts the
 * loading manager, which opens the diagnosis steps through OpenMenu. The calls must come in that
 * order: SelectSystem uses the menu model and manager made by OpenDatabase, and LoadSystem loads
 * whatever system is selected. Every wait runs through RunUntil, which pumps the Qt event loop
 * while the steps' events set m_ready and m_closed.
 */
#include "ConsoleDiagnosis.h"

#include "AppError.h"
#include "AppObjects.h"
#include "Clock.h"
#include "ConfLocal.h"
#include "DiagnosisSteps.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClassMnuManager.h"
#include "TClassPathManager.h"
#include "TClassUpdateManager.h"
#include "TClassSystemDebug.h"
#include "TClass_Brisel.h"
#include "TClass_BriselConexao.h"
#include "TClass_ChargeManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <ostream>

namespace {

// The application's folders below the user's documents folder.
TClassPathManager ApplicationPaths()
{
    TClassPathManager paths;
    paths.SetLocalPaths(TClassPathManager::DocumentsFolder());
    return paths;
}

// Shown by the loading manager once the menu has closed, whatever happened in it.
const QString kReminder = QStringLiteral("NaoEsquecaScanner");

} // namespace

ConsoleDiagnosis::ConsoleDiagnosis(std::ostream &err, Clock &clock, ConnectionFactory connection)
    : m_err(err), m_clock(clock), m_connection(std::move(connection)), m_signals([](int) {})
{
    // The application objects get the scratch folder as their documents folder, so the files they
    // create land in the temporary directory and go away with it.
    AppSettings settings;
    settings.documentsFolder = m_scratch.path();
    m_app = std::make_unique<AppObjects>(std::move(settings), m_clock);
    // Where the connection manager keeps the port it found.
    QDir().mkpath(m_app->updateManager->PathManager().PathFiles());
    TClassConnectionManager &cm = *m_app->connectionManager;
    // Only the application reports a connection to the portal.
    cm.SetRelatorioPortal({});
    // Each diagnosis object the connection manager asks for wraps a fresh session, which calls the
    // connection factory once.
    cm.SetDiagFactory([this](TTypeConexao) {
        return std::make_unique<TClassDiagBrisel>(std::make_unique<TClass_Brisel>(m_connection(), m_clock));
    });

    // The application's language and dictionary; without them, what the application has on
    // its first start (Portuguese, the built-in dictionary). Nothing is written back.
    const TClassPathManager paths = ApplicationPaths();
    // The configuration comes from the real application folder, not the scratch one; a file that
    // fails to load leaves the empty configuration in place.
    const QString confFile = paths.PathFiles() + ConfLocalNomes::Arquivo;
    if (QFileInfo::exists(confFile)) {
        if (auto loaded = TClass_JsonIni::LoadFromFile(confFile))
            m_appConf = std::move(*loaded);
    }
    DictionaryManager()->SetConfLocal(&m_appConf, confFile);
    const QString dictionary = QFileInfo::exists(paths.PathDictionary() + QStringLiteral("dictionary.json"))
                                   ? paths.PathDictionary()
                                   : QStringLiteral(":/orva6/");
    // A dictionary that cannot be read is only logged, and the run goes on in whatever language
    // the dictionary manager reports.
    try {
        DictionaryManager()->LoadDictionary(dictionary);
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("Dicionário não lido: ") + AppError::Texto(e));
    }
    m_language = TMnuIdioma(int(DictionaryManager()->IdiomaApp()));
}

ConsoleDiagnosis::~ConsoleDiagnosis()
{
    // The subscriptions are dropped first so that the steps' and loading manager's events cannot
    // reach this object while the members they touch are being destroyed.
    m_tokens.clear();
    // The steps listen to the session, the loading manager to the connection manager.
    m_steps.reset();
    m_charge.reset();
    m_app.reset();
    SetMenuModel(nullptr);
    // The dictionary is the process's: it must not keep our copy of the configuration.
    if (DictionaryManager())
        DictionaryManager()->SetConfLocal(nullptr, QString());
}

QString ConsoleDiagnosis::ApplicationDatabaseFolder()
{
    return ApplicationPaths().PathMnu();
}

TClassConnectionManager &ConsoleDiagnosis::Connection()
{
    return *m_app->connectionManager;
}

TClassMenu &ConsoleDiagnosis::Menu()
{
    return *MenuModel();
}

bool ConsoleDiagnosis::OpenDatabase(const QString &folder, QString &error)
{
    // An empty folder gives the application's .MNU folder, and "db" becomes its absolute path.
    // Both end in a slash, so file names such as M000.MNU append directly.
    m_databaseFolder = TClassPathManager::WithSlash(folder.isEmpty() ? ApplicationDatabaseFolder()
                                                                     : QFileInfo(folder).absoluteFilePath());
    if (!QFileInfo(m_databaseFolder + QStringLiteral("M000.MNU")).isFile()) {
        error = QStringLiteral("no vehicle database in \"%1\" (no M000.MNU there)")
                    .arg(QDir::toNativeSeparators(m_databaseFolder));
        return false;
    }
    // Each call replaces the previous manager. Success needs both LoadMnuObjects and a menu model,
    // because SelectSystem and Menu() dereference that model.
    m_app->mnuManager = std::make_unique<TClassMnuManager>(m_databaseFolder);
    TClassMnuManager &mnu = *m_app->mnuManager;
    try {
        mnu.PrepareMnuList();
        mnu.LoadFileM000();
        if (mnu.LoadMnuObjects(m_language) && MenuModel())
            return true;
        error = QStringLiteral("the vehicle database in \"%1\" cannot be read (--debug-log DIR says why)")
                    .arg(QDir::toNativeSeparators(m_databaseFolder));
    } catch (const std::exception &e) {
        error = QStringLiteral("the vehicle database in \"%1\" cannot be read: %2")
                    .arg(QDir::toNativeSeparators(m_databaseFolder), AppError::Texto(e));
    }
    return false;
}

bool ConsoleDiagnosis::SelectSystem(quint32 system, std::optional<quint32> model, QString &error)
{
    TClassMenu &menu = Menu();
    const auto loadTables = [&] {
        try {
            m_app->mnuManager->LoadSelectedSystem(m_language);
            return true;
        } catch (const std::exception &e) {
            error = QStringLiteral("the tables of system %1 cannot be read: %2").arg(system).arg(AppError::Texto(e));
            return false;
        }
    };
    // The generic OBD system is in no tree: the program makes it itself.
    if (system == 700 && !model) {
        menu.SetCategoriaSelecionada(TMontadoraCategoria::montGenerico);
        if (!menu.SetObdGenerico() || !menu.SistemaSelecionadoInfo()) {
            error = QStringLiteral("the database has no generic OBD system");
            return false;
        }
        return loadTables();
    }

    struct Candidate
    {
        TMontadoraCategoria category;
        quint32 model;
        QString name;
    };
    std::vector<Candidate> candidates;
    // Every model in the Otto and Pesados lists that carries the system becomes a candidate. The
    // break leaves only the system loop, so a model counts once however often it lists the system,
    // and the search goes on through the other models.
    for (const auto category : {TMontadoraCategoria::montOtto, TMontadoraCategoria::montPesados}) {
        const auto &makes = category == TMontadoraCategoria::montOtto ? menu.FListaOtto : menu.FListaDiesel;
        for (const auto &make : makes)
            for (const auto &group : make->FLista)
                for (const auto &m : group->FLista)
                    for (const auto &s : m->FLista)
                        if (s->FID == system && (!model || m->FID == *model)) {
                            candidates.push_back(
                                {category, m->FID,
                                 make->FNome + QLatin1Char(' ') + group->FNome + QLatin1Char(' ') + m->FNome});
                            break;
                        }
    }
    if (candidates.empty()) {
        error = model ? QStringLiteral("model %1 has no system %2 in the database").arg(*model).arg(system)
                      : QStringLiteral("system %1 is in no model of the database").arg(system);
        return false;
    }
    // If system 42 is in models 10 and 11, there are two candidates and the error lists both as
    // "10 (make group model), 11 (make group model)". With model 10 given, only one candidate is
    // left.
    if (candidates.size() > 1) {
        QStringList names;
        for (const Candidate &c : candidates)
            names << QStringLiteral("%1 (%2)").arg(c.model).arg(c.name);
        error = QStringLiteral("system %1 is in several models, give --model: %2")
                    .arg(system)
                    .arg(names.join(QStringLiteral(", ")));
        return false;
    }
    const Candidate &c = candidates.front();
    menu.SetCategoriaSelecionada(c.category);
    if (!menu.SetInfoByModelID(qint32(c.model)) || !menu.SetSistemaByID(qint32(system))
        || !menu.SistemaSelecionadoInfo()) {
        error = QStringLiteral("system %1 of model %2 has no record of its tables in the database")
                    .arg(system)
                    .arg(c.model);
        return false;
    }
    return loadTables();
}

void ConsoleDiagnosis::OpenMenu(bool gateway, std::function<void()> onClosed)
{
    TClassMnuManager *mnu = m_app->mnuManager.get();
    const TMnuIdioma language = m_language;
    // The loader captures the manager pointer and the language by value, so the steps can reload
    // the tables without reaching back into this object.
    m_steps = std::make_unique<DiagnosisSteps>(
        *m_app->connectionManager, Menu(), m_clock, [mnu, language] { mnu->LoadSelectedSystem(language); }, gateway);
    // m_ready only ever turns true: once the options were usable, the load counts as ready even if
    // they are disabled later.
    m_tokens.push_back(m_steps->FEventHabilitaOpcoes.Subscribe([this](bool usable) {
        if (usable)
            m_ready = true;
    }));
    // m_closed is set before onClosed runs, so the loading manager's callback already sees the
    // diagnosis as closed.
    m_tokens.push_back(m_steps->FEventFechado.Subscribe([this, onClosed](int) {
        m_closed = true;
        if (onClosed)
            onClosed();
    }));
    m_steps->DownloadDoSistema();
}

ConsoleDiagnosis::Load ConsoleDiagnosis::LoadSystem(const QString &port, qint64 timeoutMs, QString &error)
{
    TClassConnectionManager &cm = *m_app->connectionManager;
    // The port is stored in the scratch configuration as a USB connection, and LoadInfoLocal makes
    // the connection manager read it back from there rather than from the application's file.
    m_conf.AddString(ConfLocalNomes::Equipamento, ConfLocalNomes::TipoConexao, QStringLiteral("USB"));
    m_conf.AddString(ConfLocalNomes::Equipamento, ConfLocalNomes::PortaUsb, port);
    cm.SetConfLocal(&m_conf, QDir(m_scratch.path()).filePath(ConfLocalNomes::Arquivo));
    cm.LoadInfoLocal();

    m_charge = std::make_unique<TClass_ChargeManager>(
        *m_app, [this](bool gateway, std::function<void()> onClosed) { OpenMenu(gateway, std::move(onClosed)); });
    m_tokens.push_back(m_charge->FEventError.Subscribe([this](const QString &key) { m_loadError = key; }));
    // Starting the timer at the create-connection stage begins the whole load; everything after
    // that happens in event-loop callbacks during RunUntil.
    m_charge->HabilitaTimer(TControlStatusSistemas::taCreateConnection);

    // The wait ends once the menu's options are usable, or once no menu has opened and the loading
    // manager has stopped, which is how a failed connection shows.
    const Wait wait = RunUntil([this] { return m_ready || (!m_steps && !m_charge->CargaEmAndamento()); }, timeoutMs);
    if (wait == Wait::Done && m_ready)
        return Load::Ready;

    const bool connected = cm.GetConnectionCreated() && cm.GetBrisel() && cm.GetBrisel()->GetConectado();
    if (wait == Wait::Interrupted) {
        Close();
        return Load::Interrupted;
    }
    if (wait == Wait::TimedOut) {
        Close();
        // The time is given in whole seconds, rounded down: 90500 ms shows as 90 s.
        error = QStringLiteral("the system did not load within %1 s").arg(timeoutMs / 1000);
        return Load::Failed;
    }
    // Closed while loading, or stopped before the menu opened.
    const QString why = m_loadError.isEmpty() ? m_dialogs.LastMessageText({kReminder}) : m_loadError;
    // NoScanner needs both that no menu ever opened and that there is no live connection; any
    // other stop counts as Failed.
    if (!m_steps && !connected) {
        error = QStringLiteral("no scanner answered on \"%1\"").arg(port);
        if (!why.isEmpty())
            error += QStringLiteral(": ") + why;
        return Load::NoScanner;
    }
    error = QStringLiteral("the system was not loaded");
    if (!why.isEmpty())
        error += QStringLiteral(": ") + why;
    return Load::Failed;
}

ConsoleDiagnosis::Wait ConsoleDiagnosis::RunUntil(const std::function<bool()> &done, qint64 timeoutMs,
                                                  bool stopOnSignal)
{
    // Wakes the loop to look at the conditions and the clock.
    QTimer tick;
    // The tick makes the wait below return at least every 50 ms, so the deadline and the signals
    // are checked even when nothing else happens.
    tick.start(kTickMs);
    // A negative timeout gives a deadline of -1, which the check below never reaches.
    const qint64 deadline = timeoutMs < 0 ? -1 : m_clock.nowMs() + timeoutMs;
    for (;;) {
        // done is checked before m_closed, so a condition that closing makes true ends as Done,
        // which Close relies on.
        if (done())
            return Wait::Done;
        if (m_closed)
            return Wait::Closed;
        if (stopOnSignal && Signal() != 0)
            return Wait::Interrupted;
        if (deadline >= 0 && m_clock.nowMs() >= deadline)
            return Wait::TimedOut;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

bool ConsoleDiagnosis::Stopped()
{
    // Pending events are handled once, so that a signal which arrived while the loop was not
    // running is counted.
    QCoreApplication::processEvents();
    return Signal() != 0;
}

void ConsoleDiagnosis::Close()
{
    // There is nothing to end without steps or after they have closed, so repeated calls do
    // nothing.
    if (!m_steps || m_closed)
        return;
    // This is set before Encerra so that ClosedByRequest already holds if the closed event fires
    // during it.
    m_closeRequested = true;
    m_steps->Encerra();
    // Signals are ignored here so a second Ctrl-C cannot cut short the end of the diagnosis; after
    // 20 s the wait gives up with a warning.
    if (RunUntil([this] { return m_closed; }, kCloseTimeoutMs, false) != Wait::Done && !m_closed)
        m_err << "brisel-cli: the scanner did not end the diagnosis within " << kCloseTimeoutMs / 1000 << " s\n";
}
