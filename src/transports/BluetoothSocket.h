#pragma once

#include "EventSlot.h"

#include <QByteArray>
#include <QString>

// A serial-port-profile (RFCOMM) client socket. Calls and notifications on the thread that
// owns it (the UI thread).
class BluetoothSocket
{
public:
    virtual ~BluetoothSocket() = default;

    // Starts connecting; isConnected() tells when it is up.
    virtual void connectToService() = 0;
    virtual bool isConnected() const = 0;
    // Queues all bytes for sending; false when the socket refused them.
    virtual bool write(const QByteArray &bytes) = 0;
    // Whatever has arrived since the last call (never waits).
    virtual QByteArray readAll() = 0;
    virtual QString errorString() const = 0;

    // The connection went down after it was up.
    EventSlot<> dropped;
};
