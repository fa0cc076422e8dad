/*
 * Classic Bluetooth on Qt. A discovery agent runs under a single-shot timer, a local device
 * supplies power state, pairing status and pairing requests, each readServices call gets its own
 * service discovery agent, and createSocket makes RFCOMM sockets. Every named device seen, during
 * a search or in its final list, goes into m_known, which pairedDevices filters by the platform's
 * pairing status. m_lastFound holds only the latest search's result and is rebuilt when that
 * search ends. Results reach callers through the BluetoothAdapter callbacks.
 */
#include "QtBluetoothAdapter.h"

#include "QtBluetoothSocket.h"

#include <QBluetoothServiceInfo>

namespace {

BluetoothDevice FromInfo(const QBluetoothDeviceInfo &_info)
{
    return {_info.name(), _info.address().toString()};
}

} // namespace

QtBluetoothAdapter::QtBluetoothAdapter()
{
    m_discoveryEnd.setSingleShot(true);
    // When the deadline passes the search is stopped; the agent then signals canceled, which runs
    // the same end handling as a normal finish.
    QObject::connect(&m_discoveryEnd, &QTimer::timeout, &m_discovery, [this] { m_discovery.stop(); });
    QObject::connect(&m_discovery, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, &m_discovery,
                     [this](const QBluetoothDeviceInfo &_info) { remember(_info); });
    const auto finished = [this] {
        // The deadline is stopped so it cannot cut short a later search.
        m_discoveryEnd.stop();
        // Rebuilt from the agent's full list rather than accumulated; unnamed devices appear here
        // even though remember skips them.
        m_lastFound.clear();
        for (const QBluetoothDeviceInfo &info : m_discovery.discoveredDevices()) {
            remember(info);
            m_lastFound << FromInfo(info);
        }
        if (discoveryFinished)
            discoveryFinished();
    };
    QObject::connect(&m_discovery, &QBluetoothDeviceDiscoveryAgent::finished, &m_discovery, finished);
    QObject::connect(&m_discovery, &QBluetoothDeviceDiscoveryAgent::canceled, &m_discovery, finished);
    // No adapter, adapter off, BlueZ absent: the search ends empty instead of never.
    QObject::connect(&m_discovery, &QBluetoothDeviceDiscoveryAgent::errorOccurred, &m_discovery,
                     [finished](QBluetoothDeviceDiscoveryAgent::Error) { finished(); });
    QObject::connect(&m_local, &QBluetoothLocalDevice::errorOccurred, &m_local,
                     [this](QBluetoothLocalDevice::Error _error) {
                         // Only pairing errors are reported; other local-device errors are
                         // ignored.
                         if (_error == QBluetoothLocalDevice::PairingError && pairingFailed)
                             pairingFailed(QStringLiteral("PairingError"));
                     });
}

QtBluetoothAdapter::~QtBluetoothAdapter()
{
    m_discoveryEnd.stop();
    if (m_discovery.isActive())
        m_discovery.stop();
}

void QtBluetoothAdapter::remember(const QBluetoothDeviceInfo &_info)
{
    // Unnamed devices are not remembered; a later sighting of the same address with a name adds or
    // replaces it.
    if (!_info.name().isEmpty())
        m_known.insert(_info.address().toString(), FromInfo(_info));
}

bool QtBluetoothAdapter::isPoweredOn() const
{
    return m_local.isValid() && m_local.hostMode() != QBluetoothLocalDevice::HostPoweredOff;
}

QList<BluetoothDevice> QtBluetoothAdapter::pairedDevices() const
{
    QList<BluetoothDevice> paired;
    // Only devices seen in a discovery during this run can be listed, whatever else the platform
    // has paired.
    for (const BluetoothDevice &d : m_known) {
        if (isPaired(d))
            paired << d;
    }
    return paired;
}

void QtBluetoothAdapter::startDiscovery(int timeoutMs)
{
    // A running search is stopped before the new one starts.
    if (m_discovery.isActive())
        m_discovery.stop();
    m_discovery.start(QBluetoothDeviceDiscoveryAgent::ClassicMethod);
    // Restarting the timer replaces any earlier deadline with the new timeout.
    m_discoveryEnd.start(timeoutMs);
}

QList<BluetoothDevice> QtBluetoothAdapter::discoveredDevices() const
{
    return m_lastFound;
}

bool QtBluetoothAdapter::isPaired(const BluetoothDevice &device) const
{
    // Any status other than Unpaired counts as paired; no valid local device means not paired.
    return m_local.isValid()
           && m_local.pairingStatus(QBluetoothAddress(device.address)) != QBluetoothLocalDevice::Unpaired;
}

void QtBluetoothAdapter::requestPairing(const BluetoothDevice &device)
{
    // The outcome is asynchronous; only failures come back, through pairingFailed.
    m_local.requestPairing(QBluetoothAddress(device.address), QBluetoothLocalDevice::Paired);
}

void QtBluetoothAdapter::readServices(const BluetoothDevice &device)
{
    // A new agent replaces and destroys the previous one with its connections, so a newer
    // readServices silently ends an earlier read.
    m_services = std::make_unique<QBluetoothServiceDiscoveryAgent>(m_local.address());
    QBluetoothServiceDiscoveryAgent *agent = m_services.get();
    if (!agent->setRemoteAddress(QBluetoothAddress(device.address))) {
        const QString error = agent->errorString();
        // The failure is posted to the event loop so serviceReadFailed arrives after readServices
        // returns, as on the normal path.
        QMetaObject::invokeMethod(
            agent,
            [this, error] {
                if (serviceReadFailed)
                    serviceReadFailed(error);
            },
            Qt::QueuedConnection);
        return;
    }
    QObject::connect(agent, &QBluetoothServiceDiscoveryAgent::finished, agent, [this, agent] {
        QList<Service> services;
        for (const QBluetoothServiceInfo &info : agent->discoveredServices()) {
            // Records without a service UUID fall back to their first class UUID; with neither,
            // the null UUID's text is reported.
            QBluetoothUuid uuid = info.serviceUuid();
            if (uuid.isNull() && !info.serviceClassUuids().isEmpty())
                uuid = info.serviceClassUuids().constFirst();
            services.append({info.serviceName(), uuid.toString()});
        }
        if (servicesRead)
            servicesRead(services);
    });
    QObject::connect(agent, &QBluetoothServiceDiscoveryAgent::errorOccurred, agent,
                     [this, agent](QBluetoothServiceDiscoveryAgent::Error) {
                         if (serviceReadFailed)
                             serviceReadFailed(agent->errorString());
                     });
    agent->start(QBluetoothServiceDiscoveryAgent::FullDiscovery);
}

std::unique_ptr<BluetoothSocket> QtBluetoothAdapter::createSocket(const BluetoothDevice &device,
                                                                  const QString &serviceUuid, QString &error)
{
    const QBluetoothAddress address(device.address);
    const QBluetoothUuid uuid(serviceUuid);
    // A malformed address or UUID string parses to null, so no socket is made and error says which
    // values were given; a returned socket is not connected until connectToService.
    if (address.isNull() || uuid.isNull()) {
        error = QStringLiteral("invalid address or service: ") + device.address + QLatin1Char(' ') + serviceUuid;
        return nullptr;
    }
    return std::make_unique<QtBluetoothSocket>(address, uuid);
}
