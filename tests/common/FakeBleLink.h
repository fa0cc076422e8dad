#pragma once

#include "BleLink.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>

// An LE component the test plays. Its script and record live in a Script that outlives
// every component a transport makes, so a test sees components come and go.
class FakeBleLink : public BleLink
{
public:
    struct Script
    {
        bool poweredOn = true;
        QList<BluetoothDevice> found;
        // Answer to connectToDevice: the services, or an error; unset: never answers.
        bool answersConnect = true;
        QString connectError;
        QStringList services;
        // Characteristics per service discovery; unset: never answers.
        bool answersCharacteristics = true;
        QStringList characteristics;
        bool acceptSubscribe = true;
        int maxWrite = 20;
        // Writes from this one on (0-based) are refused; negative: none is.
        int refuseWriteFrom = -1;
        // Called on every accepted write, with the component (to answer with a value).
        std::function<void(FakeBleLink &, const QByteArray &)> onWrite;

        int made = 0;
        int alive = 0;
        FakeBleLink *current = nullptr;
        QList<int> discoveries;
        int cancels = 0;
        bool finishOnCancel = true;
        QStringList connects;
        QStringList subscribed;
        QStringList reads;
        QList<QByteArray> writes;
    };

    explicit FakeBleLink(std::shared_ptr<Script> _s) : s(std::move(_s))
    {
        ++s->made;
        ++s->alive;
        s->current = this;
    }
    ~FakeBleLink() override
    {
        --s->alive;
        if (s->current == this)
            s->current = nullptr;
    }

    // The factory a transport takes.
    static std::function<std::unique_ptr<BleLink>()> Factory(std::shared_ptr<Script> _s)
    {
        return [_s] { return std::make_unique<FakeBleLink>(_s); };
    }

    bool isPoweredOn() const override { return s->poweredOn; }
    void startDiscovery(int timeoutMs) override { s->discoveries << timeoutMs; }
    void cancelDiscovery() override
    {
        ++s->cancels;
        if (s->finishOnCancel)
            later([this] { discoveryFinished(); });
    }
    QList<BluetoothDevice> discoveredDevices() const override { return s->found; }

    void connectToDevice(const BluetoothDevice &device) override
    {
        s->connects << device.name;
        if (!s->answersConnect)
            return;
        later([this] {
            if (!s->connectError.isEmpty()) {
                failed(s->connectError);
                return;
            }
            connected = true;
            servicesDiscovered(s->services);
        });
    }
    bool isConnected() const override { return connected; }
    void discoverCharacteristics(const QString &) override
    {
        if (s->answersCharacteristics)
            later([this] { characteristicsDiscovered(s->characteristics); });
    }
    bool subscribe(const QString &, const QString &characteristicUuid) override
    {
        s->subscribed << characteristicUuid;
        return s->acceptSubscribe;
    }
    bool write(const QString &, const QString &, const QByteArray &value) override
    {
        if (s->refuseWriteFrom >= 0 && s->writes.size() >= s->refuseWriteFrom)
            return false;
        s->writes << value;
        if (s->onWrite)
            s->onWrite(*this, value);
        return true;
    }
    void read(const QString &, const QString &characteristicUuid) override { s->reads << characteristicUuid; }
    int maxWriteSize() const override { return s->maxWrite; }
    QString errorString() const override { return QStringLiteral("fake write refused"); }

    // A value of the notified characteristic, raised as the platform does.
    void notify(const QByteArray &value) { valueReceived(value); }
    void drop()
    {
        connected = false;
        dropped();
    }
    void later(std::function<void()> _fn) { QMetaObject::invokeMethod(&context, std::move(_fn), Qt::QueuedConnection); }

    std::shared_ptr<Script> s;
    bool connected = false;
    QObject context;
};
