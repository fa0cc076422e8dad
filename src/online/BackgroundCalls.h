#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>

// Runs blocking calls (HTTP requests) off the UI thread and hands each result back to the
// thread that created this object. The work must not touch the caller's objects: it gets
// copies. Results not yet delivered are dropped when this object goes; its destructor waits
// for the calls still running, each bounded by its own time-out.
class BackgroundCalls
{
public:
    static constexpr int MaxThreads = 4;

    BackgroundCalls();
    ~BackgroundCalls();
    BackgroundCalls(const BackgroundCalls &) = delete;
    BackgroundCalls &operator=(const BackgroundCalls &) = delete;

    template <typename T>
    void Run(std::function<T()> _Work, std::function<void(T)> _Done)
    {
        QObject *contexto = &FContexto;
        FPool.start([contexto, work = std::move(_Work), done = std::move(_Done)]() {
            T resultado = work();
            QMetaObject::invokeMethod(
                contexto, [done, r = std::move(resultado)]() mutable { done(std::move(r)); }, Qt::QueuedConnection);
        });
    }

    // _Done on the owner's thread once the current call has returned (dropped with this object).
    void Later(std::function<void()> _Done)
    {
        QMetaObject::invokeMethod(&FContexto, std::move(_Done), Qt::QueuedConnection);
    }


private:
    // Declared before the pool: the pool (and its running calls) ends first.
    QObject FContexto;
    QThreadPool FPool;
};
