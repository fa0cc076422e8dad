#include "DebugCapture.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace {

QMutex g_mutex;
// Captures in construction order; only the newest records. A second capture therefore
// hides the first until it dies instead of both getting every line.
QList<DebugCapture *> g_pilha;
// Mirrors g_pilha.last() so that AddDebug can test for a capture without the lock.
std::atomic<DebugCapture *> g_ativa{nullptr};

} // namespace

DebugCapture::DebugCapture()
{
    QMutexLocker lock(&g_mutex);
    g_pilha.append(this);
    g_ativa.store(this);
}

DebugCapture::~DebugCapture()
{
    QMutexLocker lock(&g_mutex);
    g_pilha.removeOne(this);
    g_ativa.store(g_pilha.isEmpty() ? nullptr : g_pilha.last());
}

bool DebugCapture::anyStartsWith(const QString &prefix) const
{
    for (const QString &line : m_lines) {
        if (line.startsWith(prefix))
            return true;
    }
    return false;
}

void DebugCapture::record(const QString &text)
{
    QMutexLocker lock(&g_mutex);
    if (DebugCapture *capture = g_ativa.load())
        capture->m_lines.append(text);
}

bool DebugCapture::active()
{
    return g_ativa.load(std::memory_order_relaxed) != nullptr;
}
