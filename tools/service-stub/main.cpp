#include "ServiceStub.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {
std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString error;
    bool help = false;
    const auto options = servicestub::StubOptions::Parse(app.arguments().mid(1), error, help);
    if (help) {
        std::fputs(servicestub::StubOptions::Usage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!options) {
        std::fprintf(stderr, "service-stub: %s\n%s", error.toLocal8Bit().constData(),
                     servicestub::StubOptions::Usage().toLocal8Bit().constData());
        return 2;
    }
    servicestub::ServiceStub stub(*options);
    if (!stub.Start(error)) {
        std::fprintf(stderr, "service-stub: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // First line: the ports, for scripts and tests that asked for free ones.
    std::printf("%s\n", stub.PortsLine().constData());
    std::fflush(stdout);
    for (const QString &line : stub.Tree().Describe())
        std::fprintf(stderr, "service-stub: %s\n", line.toLocal8Bit().constData());
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stub.Stop();
    return 0;
}
