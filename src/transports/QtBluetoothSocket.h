#pragma once

#include "BluetoothSocket.h"

#include <QBluetoothAddress>
#include <QBluetoothSocket>
#include <QBluetoothUuid>

// BluetoothSocket on Qt's RFCOMM socket, without security requirements (the scanners'
// serial-port service asks for none).
class QtBluetoothSocket final : public BluetoothSocket
{
public:
    QtBluetoothSocket(const QBluetoothAddress &_address, const QBluetoothUuid &_service);
    ~QtBluetoothSocket() override;

    void connectToService() override;
    bool isConnected() const override;
    bool write(const QByteArray &bytes) override;
    QByteArray readAll() override;
    QString errorString() const override { return m_socket.errorString(); }

private:
    QBluetoothAddress m_address;
    QBluetoothUuid m_service;
    QBluetoothSocket m_socket;
    bool m_wasConnected = false;
};
