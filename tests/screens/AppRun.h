#pragma once

// A run of the application's start-up against service-stub on free ports: a temporary
// documents folder, a server folder for the program-update descriptor, the manual clock,
// and helpers to drive the start-up screen step by step.

#include "AppObjects.h"
#include "ManualClock.h"
#include "OrvaDialogService.h"
#include "ServiceStubProcess.h"

#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "TfrmInicialOrva6.h"
#include "TfrmSelecaoOrva6.h"

#include <QProcess>
#include <functional>

class AppRun : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the stand-in with the sample database, the dictionary and the server folder.
    bool StartStub(const QStringList &_Extra = {});
    // The stand-in stops: the server is unreachable for the next starts.
    void StopStub();
    void WriteDescriptor(const QString &_Versao);
    // Settings for the stand-in's addresses (or unreachable ones when it is stopped).
    AppSettings Settings() const;
    // Switches the debug log on for the next start (so that tagged files are kept).
    void DebugOn();
    // The debug files saved with _Tag.
    QStringList DebugFiles(const QString &_Tag) const;
    QString DocFolder() const;

    // Fresh process-wide objects, as at each program start.
    AppObjects &NewApp();

    enum class Outcome { Finished, Message, Stalled };
    // Runs the start-up screen until it finishes or shows a message.
    Outcome RunStartup(TfrmInicialOrva6 &_Screen, bool *_Finished);
    // A whole start: screen created, run, freed. Finished or the message shown.
    Outcome Start();

    // The scanner simulator on a pseudo-terminal; the next start remembers its port.
    // _Extra: more brisel-sim options (vehicles behind the scanner).
    bool StartSim(const QStringList &_Extra = {});
    // The main menu on the system clock, through the real start-up. Null when the start-up
    // did not end within a minute.
    TfrmSelecaoOrva6 *OpenMenu();
    // A new main menu on the system clock, shown: its start-up screen begins.
    void ShowNewMenu();
    // _Key to the top screen's focused widget (the screen itself when none), then settles.
    static void KeyToTop(Qt::Key _Key);
    // Processes events until _Done or _Ms have passed.
    static bool WaitFor(const std::function<bool()> &_Done, int _Ms = 30000);

    std::unique_ptr<OrvaDialogService> dialogs; // as main() installs it
    QTemporaryDir docs;
    QTemporaryDir server;
    ServiceStubProcess stub;
    ManualClock clock;
    std::unique_ptr<AppObjects> app;
    QString programVersion = QStringLiteral("6.0.0.0");
    QString deadUrl;
    bool stubUp = false;
    bool realClock = false;
    QProcess sim;
    QString simLink;
    // Given to the next start as extra candidate ports.
    QStringList extraPorts;
    std::unique_ptr<TfrmSelecaoOrva6> menu;
    // Runs on each start-up screen before it starts (a test replaces what it reaches).
    std::function<void(TfrmInicialOrva6 &)> prepareStartup;
    int quitCode = -1;
    QPointer<TfrmInicialOrva6> startup;
};
