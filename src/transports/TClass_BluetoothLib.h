#pragma once

#include "BluetoothAdapter.h"
#include "BluetoothTransport.h"

#include <QList>

#include <memory>
#include <optional>

class Clock;
class QObject;

// Bluetooth classic transport: a serial-port-profile socket to a paired scanner. Connecting
// and pairing wait in the event loop (the window stays alive) for a bounded time; received
// bytes stay in the socket until the session reads them, so no session work ever runs inside
// a platform notification.
class TClass_BluetoothLib : public BluetoothTransport
{
public:
    explicit TClass_BluetoothLib(std::unique_ptr<BluetoothAdapter> _adapter, Clock &_clock);
    ~TClass_BluetoothLib() override;

    static constexpr int kEsperaServicosMs = 10000;
    static constexpr int kEsperaConexaoMs = 10000;
    static constexpr int kEsperaPareamentoMs = 30000;

    void LocalizarDevices(int _Timeout);
    std::optional<BluetoothDevice> GetDeviceByName(const QString &_Name) const;

    void Conectar(const QString &_DeviceName) override;
    void Desconectar() override;
    void EnviaFrame(const HexaString &_Frame) override;
    bool LerFrame(QString &_Erro) override;
    bool Conectado() const override;
    QString DeviceName() const override { return FDeviceName; }
    bool BTEnabled() const override { return FBluetoothManager->isPoweredOn(); }

    void Localizar(int _TimeoutMs) override { LocalizarDevices(_TimeoutMs); }
    QStringList PairedNames() const override;
    QStringList DiscoveredNames() const override;
    bool IsPaired(const QString &_Name) const override;
    void Parear(const QString &_DeviceName) override;
    QString StoredDeviceName() const override { return FDeviceName; }

    // The serial-port service of a scanner among a device's services, as the scanners name
    // it; null when none is. _ultimoNome gets the last name looked at.
    static const BluetoothAdapter::Service *EscolheServico(const QList<BluetoothAdapter::Service> &_servicos,
                                                           QString &_ultimoNome);

private:
    void GetPairedList();
    QList<BluetoothAdapter::Service> LeServicos(const BluetoothDevice &_device);
    void Status(const QString &_texto);
    void OnQueda(quint64 _geracao);

    QString FDeviceName;
    std::unique_ptr<BluetoothAdapter> FBluetoothManager;
    std::unique_ptr<BluetoothSocket> FSocket;
    QList<BluetoothDevice> FPairedList;
    QList<BluetoothDevice> FDeviceList;
    Clock &FClock;
    // Context of the queued notifications: they die with the transport.
    std::unique_ptr<QObject> FGuarda;
    quint64 FGeracao = 0;
    EventToken FTokenFimBusca;
    EventToken FTokenQueda;
};
