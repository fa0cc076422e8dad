// How long the event loop goes without a turn while the session loads a program that takes
// about 30 s, over a real serial port (a pseudo-terminal served by brisel-sim), and the CPU
// the load costs. A window whose loop stalls for more than a few seconds is marked "not
// responding" by the desktop.

#include "Clock.h"
#include "CpuTime.h"
#include "TClass_Brisel.h"
#include "TClass_BriselConexao.h"
#include "TClass_USB.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int readyMs = argc > 1 ? std::atoi(argv[1]) : 29000;

    QTemporaryDir dir;
    const QString files = dir.filePath(QStringLiteral("files"));
    QDir().mkpath(files);
    QFile program(QDir(files).filePath(QStringLiteral("00123.FLX")));
    if (!dir.isValid() || !program.open(QIODevice::WriteOnly) || program.write("FLX") != 3) {
        std::fprintf(stderr, "load_gap: cannot prepare %s\n", qPrintable(files));
        return 1;
    }
    program.close();

    const QString pty = dir.filePath(QStringLiteral("scanner"));
    QProcess sim;
    sim.start(QStringLiteral(BRISEL_SIM_EXE), {QStringLiteral("--pty"), pty, QStringLiteral("--files"), files,
                                               QStringLiteral("--ready-delay"), QString::number(readyMs)});
    if (!sim.waitForStarted(15000) || !sim.waitForReadyRead(15000)) {
        std::fprintf(stderr, "load_gap: brisel-sim did not start\n");
        return 1;
    }

    int rc = 0;
    {
        TClass_Brisel s(std::make_unique<TClass_BriselConexao>(TTypeConexao::tcUSB, std::make_unique<TClass_USB>()),
                        Clock::system());
        s.Conectar(pty, TTypeConexao::tcUSB);
        if (!s.GetConectado()) {
            std::fprintf(stderr, "load_gap: could not open %s\n", qPrintable(pty));
            return 1;
        }

        // A 5 ms timer stands for the window: the longest time between two of its ticks is
        // the longest the loop went without a turn.
        constexpr int kTickMs = 5;
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        int ticks = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (ticks++ > 0)
                longestGap = std::max(longestGap, sinceTick.elapsed());
            sinceTick.restart();
        });
        tick.start(kTickMs);

        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        const bool loaded = s.CarregarFLX(123);
        const double wallS = double(wall.elapsed()) / 1000.0;
        const double cpu = cpuSeconds() - cpu0;
        tick.stop();

        std::printf("program load (B3), ready frame after %d ms, over %s\n", readyMs, qPrintable(pty));
        std::printf("loaded: %s (%s)\n", loaded ? "yes" : "no", qPrintable(ResultadoEnvioNome(s.GetUltimoResultado())));
        std::printf("wall: %.3f s\n", wallS);
        std::printf("event-loop turns (%d ms timer): %d\n", kTickMs, ticks);
        std::printf("longest gap between turns: %lld ms\n", static_cast<long long>(longestGap));
        std::printf("cpu (user+system): %.3f s, %.2f %% of one core\n", cpu, wallS > 0 ? 100.0 * cpu / wallS : 0.0);
        if (!loaded)
            rc = 1;
    }
    sim.terminate();
    sim.waitForFinished(5000);
    return rc;
}
