/*
 * Reads the updater's command line into Options, runs one Updater and leaves with its exit code.
 * Help, version and bad usage end here with 0 or 2; every other code comes from Run. A number that
 * fails to convert stops the run with the usage code before any file is touched.
 */
#include "ToolCommandLine.h"
#include "Updater.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption(ToolCommandLine::HelpOption());
    parser.addOption(ToolCommandLine::VersionOption());
    const QCommandLineOption info(
        QStringLiteral("info"),
        QStringLiteral("The hand-off record (default: info_autoupdate.json beside this program)."),
        QStringLiteral("FILE"));
    const QCommandLineOption pid(QStringLiteral("pid"), QStringLiteral("Wait for this process to end first."),
                                 QStringLiteral("PID"));
    const QCommandLineOption bound(
        QStringLiteral("start-bound"),
        QStringLiteral("A new version ending with an error within MS of its start is rolled back "
                       "(default 5000)."),
        QStringLiteral("MS"));
    const QCommandLineOption check(
        QStringLiteral("check-timeout"),
        QStringLiteral("How long the new version may take to answer --version (default 15000)."), QStringLiteral("MS"));
    parser.addOptions({info, pid, bound, check});
    parser.addPositionalArgument(QStringLiteral("-- ARGS"),
                                 QStringLiteral("The program's arguments, to start it again."));
    const QString epilogue = QStringLiteral(
        "\nInstalls the version named in the hand-off record beside the running one (ROOT/versions/<version>/,\n"
        "ROOT/current) and starts it. Exit status: 0 updated and started; 1 failure (the current version is\n"
        "started again); 2 usage error; 3 the new version did not start, the old one is current again;\n"
        "4 the program does not run from an installed layout.\n");
    // Unknown options or a missing value end here with the usage code 2.
    if (!parser.parse(app.arguments())) {
        std::fprintf(stderr, "orva6-updater: %s\n", parser.errorText().toLocal8Bit().constData());
        return ToolCommandLine::kUsageError;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(
            ToolCommandLine::HelpText(parser, QStringLiteral("orva6-updater"), epilogue).toLocal8Bit().constData(),
            stdout);
        return ToolCommandLine::kOk;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::fputs(ToolCommandLine::VersionText(QStringLiteral("orva6-updater"), QStringLiteral(ORVA6_VERSION))
                       .toLocal8Bit()
                       .constData(),
                   stdout);
        return ToolCommandLine::kOk;
    }
    updater::Options o;
    // Without --info the record is the file named by SelfUpdateFiles::kInfoFile in the updater's
    // own folder.
    o.infoFile = parser.isSet(info)
                     ? parser.value(info)
                     : QCoreApplication::applicationDirPath() + QStringLiteral("/") + SelfUpdateFiles::kInfoFile;
    // ok carries a failure forward: after one bad number the later conversions are skipped, so
    // "--pid 12x" stops the run with code 2.
    bool ok = true;
    if (parser.isSet(pid))
        o.pid = parser.value(pid).toLongLong(&ok);
    if (ok && parser.isSet(bound))
        o.startBoundMs = parser.value(bound).toInt(&ok);
    if (ok && parser.isSet(check))
        o.checkMs = parser.value(check).toInt(&ok);
    // A pid of 0 means no wait and a start bound of 0 is accepted, but the check timeout must be
    // above 0.
    if (!ok || o.pid < 0 || o.startBoundMs < 0 || o.checkMs <= 0) {
        std::fprintf(stderr, "orva6-updater: --pid, --start-bound and --check-timeout take a number\n");
        return ToolCommandLine::kUsageError;
    }
    // Everything after "--" reaches the program unchanged as its arguments when it is started
    // again.
    o.programArgs = parser.positionalArguments();
    const int code = updater::Updater(o).Run();
    // A started program stays running: leave without tearing down its QProcess.
    std::fflush(nullptr);
    _exit(code);
}
