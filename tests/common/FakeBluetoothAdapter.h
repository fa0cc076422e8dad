#pragma once

#include "BluetoothAdapter.h"
#include "Clock.h"

#include <QMetaObject>
#include <QObject>

#include <functional>

#include <memory>

// A serial-port socket whose other end the test plays: it connects when told to (or never),
// records what was written and hands out what the test put in.
class FakeBluetoothSocket : public BluetoothSocket
{
public:
    struct Shared
    {
        QString device;
        QString service;
        Clock *clock = nullptr;
        qint64 connectAfterMs = 0; // negative: never
        qint64 requestedAtMs = -1;
        bool connected = false;
        bool alive = true;
        bool refuseWrites = false;
        QByteArray written;
        QByteArray incoming;
        FakeBluetoothSocket *socket = nullptr;
        // The other end: hears every accepted write, and may add bytes before each read.
        std::function<void(const QByteArray &)> onWrite;
        std::function<void()> beforeRead;
    };

    explicit FakeBluetoothSocket(std::shared_ptr<Shared> _s) : s(std::move(_s)) { s->socket = this; }
    ~FakeBluetoothSocket() override
    {
        s->alive = false;
        s->connected = false;
        s->socket = nullptr;
    }

    void connectToService() override { s->requestedAtMs = s->clock->nowMs(); }
    bool isConnected() const override
    {
        if (!s->connected && s->requestedAtMs >= 0 && s->connectAfterMs >= 0
            && s->clock->nowMs() - s->requestedAtMs >= s->connectAfterMs)
            s->connected = true;
        return s->connected;
    }
    bool write(const QByteArray &bytes) override
    {
        if (s->refuseWrites)
            return false;
        s->written += bytes;
        if (s->onWrite)
            s->onWrite(bytes);
        return true;
    }
    QByteArray readAll() override
    {
        if (s->beforeRead)
            s->beforeRead();
        return std::exchange(s->incoming, {});
    }
    QString errorString() const override { return QStringLiteral("fake socket error"); }

    // The other end went away.
    void drop()
    {
        s->connected = false;
        if (dropped)
            dropped();
    }

    std::shared_ptr<Shared> s;
};

// A classic adapter with scripted devices. Answers come from the event loop, as the
// platform's do; connectAfterMs / pairAfterMs are measured on the test's clock (negative:
// never).
class FakeBluetoothAdapter : public BluetoothAdapter
{
public:
    explicit FakeBluetoothAdapter(Clock &_clock) : clock(_clock) {}

    bool isPoweredOn() const override { return poweredOn; }
    QList<BluetoothDevice> pairedDevices() const override
    {
        ++pairedReads;
        return paired;
    }
    void startDiscovery(int timeoutMs) override { discoveries << timeoutMs; }
    QList<BluetoothDevice> discoveredDevices() const override { return discovered; }
    bool isPaired(const BluetoothDevice &device) const override
    {
        if (pairingStartedMs >= 0 && pairAfterMs >= 0 && device.address == pairingAddress
            && clock.nowMs() - pairingStartedMs >= pairAfterMs)
            return true;
        for (const BluetoothDevice &d : paired) {
            if (d.address == device.address)
                return true;
        }
        return false;
    }
    void requestPairing(const BluetoothDevice &device) override
    {
        pairingRequests << device.name;
        pairingAddress = device.address;
        pairingStartedMs = clock.nowMs();
        if (!pairingError.isEmpty())
            later([this] { pairingFailed(pairingError); });
    }
    void readServices(const BluetoothDevice &device) override
    {
        serviceReads << device.name;
        if (serviceAnswers.isEmpty())
            return; // never answers
        const auto answer = serviceAnswers.takeFirst();
        later([this, answer] {
            if (!answer.error.isEmpty())
                serviceReadFailed(answer.error);
            else
                servicesRead(answer.services);
        });
    }
    std::unique_ptr<BluetoothSocket> createSocket(const BluetoothDevice &device, const QString &serviceUuid,
                                                  QString &error) override
    {
        if (!socketError.isEmpty()) {
            error = socketError;
            return nullptr;
        }
        socket = std::make_shared<FakeBluetoothSocket::Shared>();
        socket->device = device.address;
        socket->service = serviceUuid;
        socket->clock = &clock;
        socket->connectAfterMs = connectAfterMs;
        if (onSocket)
            onSocket(socket);
        return std::make_unique<FakeBluetoothSocket>(socket);
    }

    // Runs what the platform would raise, from the event loop.
    void later(std::function<void()> _fn) { QMetaObject::invokeMethod(&context, std::move(_fn), Qt::QueuedConnection); }
    void finishDiscovery() { discoveryFinished(); }

    struct ServiceAnswer
    {
        QList<Service> services;
        QString error;
    };

    Clock &clock;
    QObject context;
    bool poweredOn = true;
    QList<BluetoothDevice> paired;
    QList<BluetoothDevice> discovered;
    QList<ServiceAnswer> serviceAnswers;
    QString socketError;
    qint64 connectAfterMs = 0;
    qint64 pairAfterMs = 0;
    QString pairingError;
    mutable int pairedReads = 0;
    QList<int> discoveries;
    QStringList pairingRequests;
    QStringList serviceReads;
    QString pairingAddress;
    qint64 pairingStartedMs = -1;
    std::shared_ptr<FakeBluetoothSocket::Shared> socket;
    // Called with every socket made (to put a scanner at its other end).
    std::function<void(const std::shared_ptr<FakeBluetoothSocket::Shared> &)> onSocket;
};
