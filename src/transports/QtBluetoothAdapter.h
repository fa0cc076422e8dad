#pragma once

#include "BluetoothAdapter.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QBluetoothServiceDiscoveryAgent>
#include <QMap>
#include <QTimer>

#include <memory>

// BluetoothAdapter on Qt Bluetooth (BlueZ on Linux). The paired list is what the platform
// reports as paired among the devices it knows from discoveries.
class QtBluetoothAdapter final : public BluetoothAdapter
{
public:
    QtBluetoothAdapter();
    ~QtBluetoothAdapter() override;

    bool isPoweredOn() const override;
    QList<BluetoothDevice> pairedDevices() const override;
    void startDiscovery(int timeoutMs) override;
    QList<BluetoothDevice> discoveredDevices() const override;
    bool isPaired(const BluetoothDevice &device) const override;
    void requestPairing(const BluetoothDevice &device) override;
    void readServices(const BluetoothDevice &device) override;
    std::unique_ptr<BluetoothSocket> createSocket(const BluetoothDevice &device, const QString &serviceUuid,
                                                  QString &error) override;

private:
    void remember(const QBluetoothDeviceInfo &info);

    QBluetoothLocalDevice m_local;
    QBluetoothDeviceDiscoveryAgent m_discovery;
    QTimer m_discoveryEnd;
    std::unique_ptr<QBluetoothServiceDiscoveryAgent> m_services;
    // Every device seen, by address, across discoveries.
    QMap<QString, BluetoothDevice> m_known;
    QList<BluetoothDevice> m_lastFound;
};
