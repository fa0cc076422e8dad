#pragma once

#include "BleLink.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothLocalDevice>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QMap>

#include <map>
#include <memory>

// BleLink on Qt Bluetooth: a device discovery agent and one central controller with the
// service objects it made.
class QtBleLink final : public BleLink
{
public:
    QtBleLink();
    ~QtBleLink() override;

    bool isPoweredOn() const override;
    void startDiscovery(int timeoutMs) override;
    void cancelDiscovery() override;
    QList<BluetoothDevice> discoveredDevices() const override;

    void connectToDevice(const BluetoothDevice &device) override;
    bool isConnected() const override;
    void discoverCharacteristics(const QString &serviceUuid) override;
    bool subscribe(const QString &serviceUuid, const QString &characteristicUuid) override;
    bool write(const QString &serviceUuid, const QString &characteristicUuid, const QByteArray &value) override;
    void read(const QString &serviceUuid, const QString &characteristicUuid) override;
    int maxWriteSize() const override;
    QString errorString() const override { return m_error; }

    // ATT carries three bytes of header in every write; 23 is the unit before negotiation.
    static constexpr int kMinimumMtu = 23;
    static constexpr int kAttHeader = 3;

private:
    QLowEnergyService *service(const QString &uuid) const;

    QBluetoothLocalDevice m_local;
    QBluetoothDeviceDiscoveryAgent m_discovery;
    QMap<QString, QBluetoothDeviceInfo> m_found;
    std::unique_ptr<QLowEnergyController> m_controller;
    std::map<QString, std::unique_ptr<QLowEnergyService>> m_services;
    bool m_wasConnected = false;
    QString m_error;
};
