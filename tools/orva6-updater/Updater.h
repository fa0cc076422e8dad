#pragma once

#include "TClassSelfUpdate.h"

#include <QString>
#include <QStringList>

#include <optional>

// The external updater of the program. It takes its instructions from the hand-off record,
// waits for the program to end, fetches the new package from the server named there, checks
// it against the published descriptor (version, name, SHA-256), and installs it beside the
// running version:
//
//   ROOT/versions/<version>/orva6     one folder per installed version
//   ROOT/current -> versions/<version> the version that starts (a symbolic link)
//
// The new version is unpacked into "versions/<version>.partial", renamed into place when
// complete, asked for its version, and only then made current by renaming a new link over
// "current" (one rename(2)): a kill at any moment leaves "current" naming a complete version.
// When the new version, started with the program's own arguments, ends with an error within
// the start bound, "current" goes back to the old version and that one is started.
namespace updater {

// Exit codes beside ToolCommandLine's 0, 1 and 2.
inline constexpr int kRolledBack = 3; // the new version did not start: back to the old one
inline constexpr int kNotInstalled = 4; // the program does not run from an installed layout

// The stages in order. ORVA6_UPDATER_KILL_AT=<name> makes the updater kill itself (SIGKILL)
// as the named stage begins: a test knob for interrupted updates, never set in use.
inline const QStringList kStages{QStringLiteral("espera"),     QStringLiteral("download"), QStringLiteral("verifica"),
                                 QStringLiteral("instala"),    QStringLiteral("confere"),  QStringLiteral("troca"),
                                 QStringLiteral("troca-link"), QStringLiteral("inicio")};

struct Options
{
    QString infoFile; // the hand-off record
    qint64 pid = 0; // the program to wait for; 0 waits for nobody
    QStringList programArgs; // the program's arguments when it is started again
    int waitPidMs = 60000; // how long the program may take to end
    int checkMs = 15000; // bound on the new version answering --version
    int startBoundMs = 5000; // a start that ends with an error within this is a failed start
};

// The installed layout around a program executable, or none.
struct Layout
{
    QString root; // ends in "/"
    QString exeName; // "orva6"
    QString currentTarget; // "versions/<version>"

    static std::optional<Layout> Of(const QString &_Exe);
    QString Current() const { return root + QStringLiteral("current"); }
    QString VersionDir(const QString &_Versao) const { return root + QStringLiteral("versions/") + _Versao; }
};

// Points ROOT/current at _Target ("versions/<v>") with one rename.
bool SwitchCurrent(const Layout &_Layout, const QString &_Target, QString *_Erro);

// True when _Exe --version answers _Versao (parts compared as numbers, missing ones 0).
bool AnswersVersion(const QString &_Exe, const QString &_Versao, int _TimeoutMs, QString *_Erro);

class Updater
{
public:
    explicit Updater(Options _Options) : FOptions(std::move(_Options)) {}
    // Runs the whole update; the tool's exit code. Messages go to standard error.
    int Run();

private:
    void Stage(const QString &_Name);
    int Fail(const QString &_Message);
    bool StartProgram(const QString &_Exe, int *_ExitCode);

    Options FOptions;
    std::optional<Layout> FLayout;
    QString FOldTarget;
};

} // namespace updater
