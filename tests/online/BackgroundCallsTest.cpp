// Blocking work off the owner's thread: the result comes back on the owner's thread, and a
// result whose owner has gone is dropped.

#include "BackgroundCalls.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace {

void PumpUntil(const std::function<bool()> &_Done)
{
    QElapsedTimer t;
    t.start();
    while (!_Done() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

TEST(BackgroundCalls, WorkRunsElsewhereAndItsResultComesBackOnTheOwnersThread)
{
    BackgroundCalls chamadas;
    QThread *dono = QThread::currentThread();
    std::optional<bool> trabalhoFora;
    QThread *entregue = nullptr;
    int entregas = 0;
    chamadas.Run<bool>([dono] { return QThread::currentThread() != dono; },
                       [&](bool _Fora) {
                           trabalhoFora = _Fora;
                           entregue = QThread::currentThread();
                           ++entregas;
                       });
    // Never inside the call itself.
    EXPECT_EQ(entregas, 0);
    PumpUntil([&] { return entregas > 0; });
    ASSERT_TRUE(trabalhoFora.has_value());
    EXPECT_TRUE(*trabalhoFora);
    EXPECT_EQ(entregue, dono);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(entregas, 1);
}

TEST(BackgroundCalls, AResultWhoseOwnerHasGoneIsDropped)
{
    std::atomic<bool> terminou{false};
    bool entregue = false;
    {
        BackgroundCalls chamadas;
        chamadas.Run<int>(
            [&terminou] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                terminou = true;
                return 7;
            },
            [&entregue](int) { entregue = true; });
        // Going waits for the running call; its result is not delivered.
    }
    EXPECT_TRUE(terminou);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(entregue);
}
