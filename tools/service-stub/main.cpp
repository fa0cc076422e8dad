/*
 * Starts the service stub from the command line and keeps it running until SIGINT or SIGTERM.
 * Help, version and usage errors exit with ToolCommandLine codes before any server starts, and a
 * failed Start exits with kFailure.
 */
#include "ServiceStub.h"
#include "ToolCommandLine.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {
// Set only by OnSignal, whose whole work is this atomic store; main polls it.
std::atomic<bool> g_stop{false};
void OnSignal(int)
{
    g_stop = true;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    using servicestub::StubOptions;
    StubOptions options;
    const StubOptions::CommandLine commandLine = StubOptions::Parse(app.arguments(), options);
    switch (commandLine.action) {
    case StubOptions::CommandLine::Action::Help:
        std::fputs(StubOptions::Usage().toLocal8Bit().constData(), stdout);
        return ToolCommandLine::kOk;
    case StubOptions::CommandLine::Action::Version:
        std::fputs(ToolCommandLine::VersionText(QStringLiteral("service-stub"), QStringLiteral(ORVA6_VERSION))
                       .toLocal8Bit()
                       .constData(),
                   stdout);
        return ToolCommandLine::kOk;
    case StubOptions::CommandLine::Action::UsageError:
        std::fprintf(stderr, "service-stub: %s\n(service-stub --help lists the options)\n",
                     commandLine.error.toLocal8Bit().constData());
        return ToolCommandLine::kUsageError;
    case StubOptions::CommandLine::Action::Run:
        break;
    }
    QString error;
    servicestub::ServiceStub stub(options);
    if (!stub.Start(error)) {
        std::fprintf(stderr, "service-stub: %s\n", error.toLocal8Bit().constData());
        return ToolCommandLine::kFailure;
    }
    // The handlers go in only after a successful Start, so an earlier signal keeps its default
    // action.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // First line: the ports, for scripts and tests that asked for free ones.
    std::printf("%s\n", stub.PortsLine().constData());
    // Flushed at once so a pipe reader gets the ports line first; the mount lines go to standard
    // error.
    std::fflush(stdout);
    for (const QString &line : stub.Tree().Describe())
        std::fprintf(stderr, "service-stub: %s\n", line.toLocal8Bit().constData());
    // Checked every 100 ms, so shutdown begins within about that long after a signal.
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stub.Stop();
    return 0;
}
