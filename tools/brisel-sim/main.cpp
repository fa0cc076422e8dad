/*
 * Runs a simulated scanner behind a pseudo-terminal link. The command line is parsed first, and
 * --help or --version print and return at once. Otherwise main builds a PtyLink, hands its
 * ownership to a ScannerSimulator, and may wrap that simulator in a VehicleSimulation. It loads
 * the option's files into the simulator, prints a ready line, and gives the stop watch's
 * descriptor to the link's Serve loop, whose callback polls the simulator and handles ECU signals.
 * ConfigError ends with the usage status and any other std::exception with the failure status.
 */
#include "Clock.h"
#include "ConfigError.h"
#include "PtyLink.h"
#include "ScannerSimulator.h"
#include "SignalWatch.h"
#include "SimOptions.h"
#include "ToolCommandLine.h"
#include "VehicleSimulation.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

void printErr(const QString &text)
{
    std::fputs(("brisel-sim: " + text + "\n").toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    // argv[0] is kept as the first entry, so Parse receives the full command line.
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    SimOptions options;
    try {
        options = SimOptions::Parse(args);
    } catch (const ConfigError &e) {
        // The pointer to --help is added only for parse errors; a ConfigError raised later prints
        // the bare message.
        printErr(e.message() + QStringLiteral("\n(brisel-sim --help lists the options)"));
        return ToolCommandLine::kUsageError;
    }
    if (options.help) {
        std::fputs(SimOptions::Usage().toLocal8Bit().constData(), stdout);
        return ToolCommandLine::kOk;
    }
    if (options.version) {
        std::fputs(ToolCommandLine::VersionText(QStringLiteral("brisel-sim"), QStringLiteral(ORVA6_VERSION))
                       .toLocal8Bit()
                       .constData(),
                   stdout);
        return ToolCommandLine::kOk;
    }

    // A reader of our output that goes away must not kill us before the link is removed.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        const SignalWatch stop({SIGTERM, SIGINT, SIGHUP});
        // SIGUSR1: the ECU drops out once; SIGUSR2: it goes silent, or speaks again.
        SignalWatch ecu({SIGUSR1, SIGUSR2});
        auto link = std::make_unique<PtyLink>(options.ptyPath);
        // A plain reference is taken before the unique_ptr is moved into the simulator, so the
        // trace hook and the Serve call can still reach the link while the simulator owns it.
        PtyLink &pty = *link;
        ScannerSimulator sim(options.profile, std::move(link), Clock::system());
        sim.SetFaults(options.faults);
        std::optional<VehicleSimulation> vehicle;
        // The same ready delay goes to both the simulator and the vehicle, so the two agree when a
        // vehicle is simulated.
        if (options.readyDelayMs)
            sim.programReadyDelayMs = *options.readyDelayMs;
        if (options.vehicle) {
            // The vehicle is built after the simulator because it takes the simulator by
            // reference.
            vehicle.emplace(*options.vehicle, sim, Clock::system());
            if (options.readyDelayMs)
                vehicle->readyDelayMs = *options.readyDelayMs;
        }
        for (const QString &name : options.files.Names())
            sim.Files().Add(name, *options.files.Find(name));
        if (options.trace) {
            // One writer is shared by the simulator and the link, so both traces interleave on
            // stderr in the order they happen; the flush after each line keeps that order.
            const auto trace = [](const QString &line) {
                std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
                std::fflush(stderr);
            };
            sim.onTrace = trace;
            pty.onTrace = trace;
        }
        std::fputs(("ready " + options.ptyPath + "\n").toLocal8Bit().constData(), stdout);
        // The ready line is flushed at once, so a process reading stdout learns the link path
        // before serving starts.
        std::fflush(stdout);
        pty.Serve(stop.Fd(), [&] {
            sim.Poll();
            // Every pending ECU signal is drained on each callback, and Next returning 0 ends the
            // loop; without a vehicle, the signals are consumed and ignored.
            while (const int signal = ecu.Next()) {
                if (!vehicle)
                    continue;
                QString note;
                if (signal == SIGUSR1) {
                    vehicle->DropEcu();
                    note = QStringLiteral("# SIGUSR1: the ECU drops out");
                } else {
                    // SIGUSR2 toggles the state: the first one makes the ECU silent, the second
                    // makes it speak again, and so on.
                    vehicle->SetEcuSilent(!vehicle->EcuSilent());
                    note = vehicle->EcuSilent() ? QStringLiteral("# SIGUSR2: the ECU goes silent")
                                                : QStringLiteral("# SIGUSR2: the ECU speaks again");
                }
                // The note is written only when tracing was asked for, through the simulator's
                // trace hook.
                if (sim.onTrace)
                    sim.onTrace(note);
            }
        });
        // Reached once Serve returns.
        return ToolCommandLine::kOk;
    } catch (const ConfigError &e) {
        printErr(e.message());
        return ToolCommandLine::kUsageError;
    } catch (const std::exception &e) {
        printErr(QString::fromLocal8Bit(e.what()));
        return ToolCommandLine::kFailure;
    }
}
