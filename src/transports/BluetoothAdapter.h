#pragma once

#include "BluetoothDevice.h"
#include "BluetoothSocket.h"
#include "EventSlot.h"

#include <QList>
#include <QString>

#include <memory>

// What Bluetooth classic needs of the platform: adapter state, the paired list, discovery,
// pairing, a device's services and serial-port sockets. Calls and notifications on the
// thread that owns it (the UI thread).
class BluetoothAdapter
{
public:
    struct Service
    {
        QString name;
        QString uuid;
    };

    virtual ~BluetoothAdapter() = default;

    virtual bool isPoweredOn() const = 0;
    virtual QList<BluetoothDevice> pairedDevices() const = 0;
    // Starts a discovery that ends with discoveryFinished after at most timeoutMs.
    virtual void startDiscovery(int timeoutMs) = 0;
    virtual QList<BluetoothDevice> discoveredDevices() const = 0;
    virtual bool isPaired(const BluetoothDevice &device) const = 0;
    // Starts pairing; isPaired() turns true, or pairingFailed follows.
    virtual void requestPairing(const BluetoothDevice &device) = 0;
    // Starts reading the device's services: servicesRead or serviceReadFailed follows.
    virtual void readServices(const BluetoothDevice &device) = 0;
    // An unsecured client socket for one of the device's services; null with the
    // platform's reason in error when it cannot be made.
    virtual std::unique_ptr<BluetoothSocket> createSocket(const BluetoothDevice &device, const QString &serviceUuid,
                                                          QString &error) = 0;

    EventSlot<> discoveryFinished;
    EventSlot<const QList<Service> &> servicesRead;
    EventSlot<const QString &> serviceReadFailed;
    EventSlot<const QString &> pairingFailed;
};
