#pragma once

#include "ConsoleDialogs.h"
#include "EventSlot.h"
#include "StopSignals.h"
#include "TClass_JsonIni.h"
#include "TMnuTipo.h"

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class DiagnosisSteps;
class TClassConnectionManager;
class TClassMenu;
class TClass_BriselConexao;
class TClass_ChargeManager;
struct AppObjects;

// A diagnosis run from the console as the application runs it: the vehicle database the
// application uses, the system chosen by its number, the connection manager on the given
// port, the system-loading manager and the diagnosis menu's step machine with headless
// dialogs, and an event loop that ends on Ctrl-C or SIGTERM. The steps' own supervision
// (keep-alive, reconnection, loss of communication) runs as in the application.
class ConsoleDiagnosis
{
public:
    using ConnectionFactory = std::function<std::unique_ptr<TClass_BriselConexao>()>;

    // How a wait of the event loop ended.
    enum class Wait { Done, Closed, Interrupted, TimedOut };
    // How a load ended.
    enum class Load { Ready, NoScanner, Failed, Interrupted };

    ConsoleDiagnosis(std::ostream &err, Clock &clock, ConnectionFactory connection);
    ~ConsoleDiagnosis();
    ConsoleDiagnosis(const ConsoleDiagnosis &) = delete;
    ConsoleDiagnosis &operator=(const ConsoleDiagnosis &) = delete;

    // The application's database folder: the ".MNU" folder below the user's documents folder.
    static QString ApplicationDatabaseFolder();
    // Reads the database in `folder` (empty: the application's) in the application's
    // language. False with `error` set when there is none there or it cannot be read.
    bool OpenDatabase(const QString &folder, QString &error);
    QString DatabaseFolder() const { return m_databaseFolder; }

    // Selects system `system` (700: the generic OBD system) of model `model`, or of the one
    // model that has it, and loads its tables. False with `error` set when no model or
    // several have it.
    bool SelectSystem(quint32 system, std::optional<quint32> model, QString &error);
    TClassMenu &Menu();

    // Connects on `port` and loads the selected system until the diagnosis menu's options
    // are usable, at most `timeoutMs`. On anything but Ready, `error` says why.
    Load LoadSystem(const QString &port, qint64 timeoutMs, QString &error);

    // Runs the event loop until `done` answers true, the diagnosis has closed, a stop signal
    // came (unless `stopOnSignal` is false) or `timeoutMs` passed (negative: no limit).
    Wait RunUntil(const std::function<bool()> &done, qint64 timeoutMs, bool stopOnSignal = true);

    // Ends the diagnosis as the menu does when it closes (continuous reading stopped, end of
    // diagnosis, reset) and waits for it.
    void Close();

    DiagnosisSteps &Steps() { return *m_steps; }
    TClassConnectionManager &Connection();
    ConsoleDialogs &Messages() { return m_dialogs; }
    // The diagnosis has closed, by Close() or by itself (loss of communication).
    bool Closed() const { return m_closed; }
    bool ClosedByRequest() const { return m_closeRequested; }
    // The first stop signal received, 0 while none.
    int Signal() const { return m_signals.Received(); }
    // Whether a stop signal came, including one that arrived during work that ran without the
    // event loop (reading the database, opening the port).
    bool Stopped();
    TMnuIdioma Language() const { return m_language; }

    static constexpr qint64 kCloseTimeoutMs = 20000;
    static constexpr int kTickMs = 50;

private:
    void OpenMenu(bool gateway, std::function<void()> onClosed);

    std::ostream &m_err;
    Clock &m_clock;
    ConnectionFactory m_connection;
    ConsoleDialogs m_dialogs;
    StopSignals m_signals;
    // The connection manager keeps what it learns here, never in the application's folder.
    QTemporaryDir m_scratch;
    TClass_JsonIni m_conf;
    TClass_JsonIni m_appConf;
    std::unique_ptr<AppObjects> m_app;
    std::unique_ptr<TClass_ChargeManager> m_charge;
    std::unique_ptr<DiagnosisSteps> m_steps;
    std::vector<EventToken> m_tokens;
    QString m_databaseFolder;
    TMnuIdioma m_language = TMnuIdioma::mnuPT;
    QString m_loadError;
    bool m_ready = false;
    bool m_closed = false;
    bool m_closeRequested = false;
};
