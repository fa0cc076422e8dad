#pragma once

#include "BluetoothDevice.h"
#include "EventSlot.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// What Bluetooth LE needs of the platform: adapter state, discovery, one connection to a
// device with its GATT services and characteristics, writes, reads and notifications.
// Identifiers are texts in any case, with or without braces. Calls and notifications on
// the thread that owns it (the UI thread).
class BleLink
{
public:
    virtual ~BleLink() = default;

    virtual bool isPoweredOn() const = 0;
    // Starts a discovery of LE devices that ends with discoveryFinished.
    virtual void startDiscovery(int timeoutMs) = 0;
    // Ends a running discovery; discoveryFinished follows.
    virtual void cancelDiscovery() = 0;
    virtual QList<BluetoothDevice> discoveredDevices() const = 0;

    // Connects and discovers the device's services: servicesDiscovered or failed follows.
    virtual void connectToDevice(const BluetoothDevice &device) = 0;
    virtual bool isConnected() const = 0;
    // Discovers one service's characteristics: characteristicsDiscovered follows (empty
    // when there are none or the discovery failed).
    virtual void discoverCharacteristics(const QString &serviceUuid) = 0;
    // Turns on notifications of a characteristic; its values come through valueReceived.
    virtual bool subscribe(const QString &serviceUuid, const QString &characteristicUuid) = 0;
    // One characteristic write of at most maxWriteSize() bytes; false when refused.
    virtual bool write(const QString &serviceUuid, const QString &characteristicUuid, const QByteArray &value) = 0;
    // Asks for a characteristic's value; it comes through valueReceived.
    virtual void read(const QString &serviceUuid, const QString &characteristicUuid) = 0;
    // The most one write may carry (the negotiated transfer unit less its header).
    virtual int maxWriteSize() const = 0;
    virtual QString errorString() const = 0;

    EventSlot<> discoveryFinished;
    EventSlot<const QStringList &> servicesDiscovered;
    EventSlot<const QStringList &> characteristicsDiscovered;
    EventSlot<const QString &> failed;
    EventSlot<const QByteArray &> valueReceived;
    // The connection went down after it was up.
    EventSlot<> dropped;
};
