// CPU spent by a session while it waits for a reply that never comes, over a real
// serial port (a pseudo-terminal whose other end stays silent).

#include "Clock.h"
#include "CpuTime.h"
#include "TClass_Brisel.h"
#include "TClass_BriselConexao.h"
#include "TClass_USB.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

// Opens a pseudo-terminal and links its slave end as "ttyUSB0" in a temporary folder. A session is
// connected through that link, then one EnviaAguarda is timed while the master end stays silent.
// It prints the wall time and the CPU time, and returns 1 if anything answered or an error came
// back.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The optional first argument is the time-out in milliseconds, 5000 when absent; atoi turns
    // non-numeric text into 0.
    const int timeoutMs = argc > 1 ? std::atoi(argv[1]) : 5000;

    // The master end is held open to the end, and nothing is ever written to it.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::perror("wait_cpu: pseudo-terminal");
        return 1;
    }
    const char *slave = ptsname(master);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ttyUSB0"));
    if (!slave || !dir.isValid() || symlink(slave, path.toLocal8Bit().constData()) != 0) {
        std::perror("wait_cpu: symlink");
        return 1;
    }

    int rc = 0;
    {
        // The block ends this session before the master end is closed.
        TClass_Brisel s(std::make_unique<TClass_BriselConexao>(TTypeConexao::tcUSB, std::make_unique<TClass_USB>()),
                        Clock::system());
        s.Conectar(path, TTypeConexao::tcUSB);
        if (!s.GetConectado()) {
            std::fprintf(stderr, "wait_cpu: could not open %s\n", qPrintable(path));
            close(master);
            return 1;
        }

        QString erro;
        // Both clocks bracket only the one call, so connecting is not counted.
        const double cpu0 = cpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        const bool answered = s.EnviaAguarda(QStringLiteral("80"), {}, QStringLiteral("55 80"), timeoutMs, erro);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        const double cpu = cpuSeconds() - cpu0;

        std::printf("wait for 55 80, time-out %d ms, nobody answering (%s)\n", timeoutMs, slave);
        std::printf("answered: %s%s%s\n", answered ? "yes" : "no", erro.isEmpty() ? "" : ", error: ", qPrintable(erro));
        std::printf("wall: %.3f s\n", wall);
        std::printf("cpu (user+system): %.3f s\n", cpu);
        // For example, 0.05 s of CPU over 5.000 s of wall gives 1.00 %; a zero wall time prints 0.
        std::printf("share of one core: %.2f %%\n", wall > 0 ? 100.0 * cpu / wall : 0.0);
        // Nobody answers: a reply here means the port or the wait is broken.
        if (answered || !erro.isEmpty())
            rc = 1;
    }
    close(master);
    return rc;
}
