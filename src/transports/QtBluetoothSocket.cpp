/*
 * Wraps Qt's RFCOMM socket for one address and service UUID. Nothing connects until
 * connectToService, and m_wasConnected turns the socket's disconnected signal into dropped only
 * after a successful connect.
 */
#include "QtBluetoothSocket.h"

QtBluetoothSocket::QtBluetoothSocket(const QBluetoothAddress &_address, const QBluetoothUuid &_service)
    : m_address(_address), m_service(_service), m_socket(QBluetoothServiceInfo::RfcommProtocol)
{
    m_socket.setPreferredSecurityFlags(QBluetooth::Security::NoSecurity);
    QObject::connect(&m_socket, &QBluetoothSocket::connected, &m_socket, [this] { m_wasConnected = true; });
    QObject::connect(&m_socket, &QBluetoothSocket::disconnected, &m_socket, [this] {
        if (!m_wasConnected)
            return;
        m_wasConnected = false;
        if (dropped)
            dropped();
    });
}

QtBluetoothSocket::~QtBluetoothSocket()
{
    // Closing is ours, not a drop.
    m_wasConnected = false;
    m_socket.abort();
}

void QtBluetoothSocket::connectToService()
{
    m_socket.connectToService(m_address, m_service, QIODevice::ReadWrite);
}

bool QtBluetoothSocket::isConnected() const
{
    return m_socket.state() == QBluetoothSocket::SocketState::ConnectedState;
}

bool QtBluetoothSocket::write(const QByteArray &bytes)
{
    // True only when the whole buffer was accepted; a partial count or -1 gives false.
    return m_socket.write(bytes) == bytes.size();
}

QByteArray QtBluetoothSocket::readAll()
{
    return m_socket.readAll();
}
