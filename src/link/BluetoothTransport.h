#pragma once

#include "Transport.h"

#include <QStringList>

// What the connection needs of a Bluetooth transport (classic or LE): device lists from a
// search, pairing and the end-of-search and paired notifications. The platform transports
// implement it; tests use fakes.
class BluetoothTransport : public Transport
{
public:
    // Starts a device search that ends with FEvent_FimBusca.
    virtual void Localizar(int _TimeoutMs) = 0;
    virtual QStringList PairedNames() const = 0;
    virtual QStringList DiscoveredNames() const = 0;
    virtual bool IsPaired(const QString &_Name) const = 0;
    // Starts pairing; FEvent_Pareado follows when it completes.
    virtual void Parear(const QString &_Name) = 0;
    virtual QString StoredDeviceName() const = 0;
    BluetoothTransport *Bluetooth() final { return this; }

    EventSlot<> FEvent_FimBusca;
    EventSlot<> FEvent_Pareado;
};
