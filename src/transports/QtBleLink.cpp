/*
 * Drives Qt Bluetooth LE as a central. A discovery agent collects LE-capable devices by address.
 * connectToDevice builds a fresh controller and discovers its services once the link is up.
 * discoverCharacteristics creates one service object per service UUID and forwards its details,
 * notifications and reads through the BleLink callbacks. Callers must connect, wait for
 * servicesDiscovered, then discover a service's characteristics before subscribe, write or read
 * can find it in m_services. m_wasConnected tells a failed attempt (reported through failed) from
 * a drop after the link was up (reported through dropped), and the last error text is kept for
 * errorString.
 */
#include "QtBleLink.h"

#include "TClass_BluetoothLE.h"

#include <QLowEnergyCharacteristic>
#include <QLowEnergyDescriptor>

#include <algorithm>

namespace {

// Key for m_services uses the same normalization as the facade, so "abc" and "{ABC}" reach the
// same service object.
QString Key(const QString &_uuid)
{
    return TClass_BluetoothLE::NormalizaUuid(_uuid);
}

} // namespace

QtBleLink::QtBleLink()
{
    QObject::connect(&m_discovery, &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, &m_discovery,
                     [this](const QBluetoothDeviceInfo &_info) {
                         // Only devices reporting the LE core configuration are kept, keyed by
                         // address string, so a device seen again replaces its earlier entry.
                         if (_info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration)
                             m_found.insert(_info.address().toString(), _info);
                     });
    // Shared by finished, canceled and errorOccurred, so a search reaches the listener through the
    // same callback whichever way it stops.
    const auto finished = [this] {
        if (discoveryFinished)
            discoveryFinished();
    };
    QObject::connect(&m_discovery, &QBluetoothDeviceDiscoveryAgent::finished, &m_discovery, finished);
    QObject::connect(&m_discovery, &QBluetoothDeviceDiscoveryAgent::canceled, &m_discovery, finished);
    QObject::connect(&m_discovery, &QBluetoothDeviceDiscoveryAgent::errorOccurred, &m_discovery,
                     [this, finished](QBluetoothDeviceDiscoveryAgent::Error) {
                         // The error text is kept and the search is still reported as ended, so a
                         // search that cannot run does not leave the caller waiting.
                         m_error = m_discovery.errorString();
                         finished();
                     });
}

QtBleLink::~QtBleLink()
{
    // Service objects are cleared before the controller that made them is disconnected, and
    // m_wasConnected is reset first so this teardown's disconnect is not reported as a drop.
    if (m_discovery.isActive())
        m_discovery.stop();
    m_services.clear();
    if (m_controller) {
        m_wasConnected = false;
        m_controller->disconnectFromDevice();
    }
}

bool QtBleLink::isPoweredOn() const
{
    // A local device that is not valid (no adapter) counts as powered off.
    return m_local.isValid() && m_local.hostMode() != QBluetoothLocalDevice::HostPoweredOff;
}

void QtBleLink::startDiscovery(int timeoutMs)
{
    // Earlier results are cleared so discoveredDevices reports only this search.
    m_found.clear();
    m_discovery.setLowEnergyDiscoveryTimeout(timeoutMs);
    m_discovery.start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
}

void QtBleLink::cancelDiscovery()
{
    if (m_discovery.isActive())
        m_discovery.stop();
}

QList<BluetoothDevice> QtBleLink::discoveredDevices() const
{
    QList<BluetoothDevice> devices;
    for (const QBluetoothDeviceInfo &info : m_found)
        devices.append({info.name(), info.address().toString()});
    return devices;
}

void QtBleLink::connectToDevice(const BluetoothDevice &device)
{
    m_services.clear();
    m_wasConnected = false;
    // Uses the info from the last search when present; otherwise builds one from the given address
    // and name, marked LE, so a device can be connected without a search in this run.
    QBluetoothDeviceInfo info = m_found.value(device.address);
    if (!info.isValid()) {
        info = QBluetoothDeviceInfo(QBluetoothAddress(device.address), device.name, 0);
        info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    }
    // reset destroys any previous controller together with the connections made on it; m_services
    // was cleared above because its objects came from that controller.
    m_controller.reset(QLowEnergyController::createCentral(info));
    QLowEnergyController *c = m_controller.get();
    QObject::connect(c, &QLowEnergyController::connected, c, [this, c] {
        // Service discovery is requested only after the link is up, and from here on a disconnect
        // counts as a drop.
        m_wasConnected = true;
        c->discoverServices();
    });
    QObject::connect(c, &QLowEnergyController::discoveryFinished, c, [this, c] {
        QStringList uuids;
        for (const QBluetoothUuid &u : c->services())
            uuids << u.toString();
        if (servicesDiscovered)
            servicesDiscovered(uuids);
    });
    QObject::connect(c, &QLowEnergyController::errorOccurred, c, [this, c](QLowEnergyController::Error) {
        m_error = c->errorString();
        // failed is raised only before the link came up; later errors just update m_error, and the
        // loss arrives through disconnected.
        if (!m_wasConnected && failed)
            failed(m_error);
    });
    QObject::connect(c, &QLowEnergyController::disconnected, c, [this] {
        // A disconnect that follows a failed attempt is not a drop.
        if (!m_wasConnected)
            return;
        m_wasConnected = false;
        if (dropped)
            dropped();
    });
    c->connectToDevice();
}

bool QtBleLink::isConnected() const
{
    // DiscoveredState also counts because service discovery moves the controller past
    // ConnectedState while the link stays up.
    return m_controller && m_wasConnected
           && (m_controller->state() == QLowEnergyController::ConnectedState
               || m_controller->state() == QLowEnergyController::DiscoveredState);
}

QLowEnergyService *QtBleLink::service(const QString &uuid) const
{
    const auto it = m_services.find(Key(uuid));
    // Null when no service object was created for that UUID.
    return it == m_services.end() ? nullptr : it->second.get();
}

void QtBleLink::discoverCharacteristics(const QString &serviceUuid)
{
    if (!m_controller)
        return;
    QLowEnergyService *s = m_controller->createServiceObject(QBluetoothUuid(serviceUuid));
    // Null when the controller cannot make an object for this UUID; the empty answer is posted
    // through the event loop, so it arrives after this call returns, as a real discovery would.
    if (!s) {
        QMetaObject::invokeMethod(
            m_controller.get(),
            [this] {
                if (characteristicsDiscovered)
                    characteristicsDiscovered({});
            },
            Qt::QueuedConnection);
        return;
    }
    // Replaces and destroys any earlier object for the same service.
    m_services[Key(serviceUuid)].reset(s);
    QObject::connect(s, &QLowEnergyService::stateChanged, s, [this, s](QLowEnergyService::ServiceState _state) {
        if (_state != QLowEnergyService::RemoteServiceDiscovered)
            return;
        QStringList uuids;
        for (const QLowEnergyCharacteristic &ch : s->characteristics())
            uuids << ch.uuid().toString();
        if (characteristicsDiscovered)
            characteristicsDiscovered(uuids);
    });
    QObject::connect(s, &QLowEnergyService::errorOccurred, s, [this, s](QLowEnergyService::ServiceError _e) {
        m_error = QStringLiteral("QLowEnergyService error ") + QString::number(int(_e));
        // An error before the details are discovered ends the discovery with an empty list; errors
        // afterwards, such as a failed write, only set m_error.
        if (s->state() != QLowEnergyService::RemoteServiceDiscovered && characteristicsDiscovered)
            characteristicsDiscovered({});
    });
    // Notifications and explicit reads both feed valueReceived, and the characteristic is not
    // passed on, so listeners cannot tell them apart.
    const auto value = [this](const QLowEnergyCharacteristic &, const QByteArray &_v) {
        if (valueReceived)
            valueReceived(_v);
    };
    QObject::connect(s, &QLowEnergyService::characteristicChanged, s, value);
    QObject::connect(s, &QLowEnergyService::characteristicRead, s, value);
    s->discoverDetails();
}

bool QtBleLink::subscribe(const QString &serviceUuid, const QString &characteristicUuid)
{
    QLowEnergyService *s = service(serviceUuid);
    if (!s)
        return false;
    const QLowEnergyCharacteristic ch = s->characteristic(QBluetoothUuid(characteristicUuid));
    // Notifications are enabled through the client characteristic configuration descriptor; a
    // characteristic without one cannot be subscribed.
    const QLowEnergyDescriptor cccd = ch.descriptor(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration);
    if (!cccd.isValid()) {
        m_error = QStringLiteral("no notification descriptor");
        return false;
    }
    // True once the descriptor write is issued; its outcome is not awaited.
    s->writeDescriptor(cccd, QLowEnergyCharacteristic::CCCDEnableNotification);
    return true;
}

bool QtBleLink::write(const QString &serviceUuid, const QString &characteristicUuid, const QByteArray &value)
{
    QLowEnergyService *s = service(serviceUuid);
    if (!s || !isConnected()) {
        m_error = QStringLiteral("not connected");
        return false;
    }
    const QLowEnergyCharacteristic ch = s->characteristic(QBluetoothUuid(characteristicUuid));
    if (!ch.isValid()) {
        m_error = QStringLiteral("no such characteristic");
        return false;
    }
    // Writes without response when the characteristic allows it, otherwise with response.
    const auto mode = (ch.properties() & QLowEnergyCharacteristic::WriteNoResponse)
                          ? QLowEnergyService::WriteWithoutResponse
                          : QLowEnergyService::WriteWithResponse;
    s->writeCharacteristic(ch, value, mode);
    // writeCharacteristic returns nothing, so success is judged from the service's error state
    // right after the call.
    return s->error() == QLowEnergyService::NoError;
}

void QtBleLink::read(const QString &serviceUuid, const QString &characteristicUuid)
{
    if (QLowEnergyService *s = service(serviceUuid)) {
        const QLowEnergyCharacteristic ch = s->characteristic(QBluetoothUuid(characteristicUuid));
        // The value arrives later through characteristicRead and valueReceived; an unknown service
        // or characteristic is ignored silently.
        if (ch.isValid())
            s->readCharacteristic(ch);
    }
}

int QtBleLink::maxWriteSize() const
{
    // Example: with no controller, or any reported MTU below 23, the size is 23 - 3 = 20 bytes; a
    // negotiated MTU of 247 gives 244.
    const int mtu = m_controller ? m_controller->mtu() : kMinimumMtu;
    return std::max(mtu, kMinimumMtu) - kAttHeader;
}
