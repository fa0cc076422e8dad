/*
 * Posts the call to the application's event loop, or runs it at once when no application exists.
 */
#include "DeferredCall.h"

#include <QCoreApplication>
#include <QMetaObject>

void RunDeferred(std::function<void()> _Call)
{
    // An empty std::function is dropped here, so callers need not check it.
    if (!_Call)
        return;
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(_Call), Qt::QueuedConnection);
    else
        _Call();
}
