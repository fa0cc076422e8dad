#pragma once

#include "BleLink.h"
#include "BluetoothTransport.h"

#include <QList>
#include <QMutex>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class QObject;

// Bluetooth LE transport: the scanner's GATT service, one characteristic written and one
// notified. Values from the scanner wait in a queue until the session reads them, so no
// session work runs inside a platform notification. The platform component is made on
// demand: a disconnect frees it and the next search or connect makes a new one.
class TClass_BluetoothLE : public BluetoothTransport
{
public:
    using TFabricaLink = std::function<std::unique_ptr<BleLink>()>;

    TClass_BluetoothLE(const QString &_uuidService, const QString &_uuidWrite, const QString &_uuidRead,
                       TFabricaLink _fabrica, Clock &_clock);
    ~TClass_BluetoothLE() override;

    static constexpr char kUuidFirmware[] = "{00002A26-0000-1000-8000-00805F9B34FB}";
    static constexpr int kIntervaloBuscaMs = 1000;
    static constexpr int kPausaServicoMs = 1000;
    static constexpr int kEsperaCaracteristicasMs = 5000;
    static constexpr int kEsperaConectadoMs = 3000;
    // The whole connect, however the platform answers (or does not).
    static constexpr int kTempoMaximoConexaoMs = 30000;
    // Values waiting for a read; past this the oldest go (nobody has read for a long time).
    static constexpr qsizetype kMaxRecepcao = 256 * 1024;

    // Upper case with braces, as identifiers are compared.
    static QString NormalizaUuid(const QString &_uuid);

    void LocalizarDevices(int _Timeout);
    std::optional<BluetoothDevice> GetDeviceByName(const QString &_Name) const;
    // One tick of the search timer (every kIntervaloBuscaMs while a search runs).
    void OnTimerBusca();
    bool BuscaAtiva() const { return FtmrTimeoutSearch.isActive(); }

    void Conectar(const QString &_DeviceName) override;
    void Desconectar() override;
    // Splits the frame into writes the link can carry, in order.
    void EnviaFrame(const HexaString &_Frame) override;
    // Delivers the values received since the last read.
    bool LerFrame(QString &_Erro) override;
    // Asks for the read characteristic's value.
    void ForcarLeitura() override;
    bool Conectado() const override;
    QString DeviceName() const override { return FDeviceName; }
    bool BTEnabled() const override;

    void Localizar(int _TimeoutMs) override { LocalizarDevices(_TimeoutMs); }
    QStringList PairedNames() const override { return {}; }
    QStringList DiscoveredNames() const override;
    bool IsPaired(const QString &) const override { return false; }
    void Parear(const QString &) override {}
    QString StoredDeviceName() const override { return FDeviceName; }

private:
    BleLink &Link() const;
    void Status(const QString &_texto);
    void OnValor(const QByteArray &_valor);
    void OnQueda();
    void FalhaConexao(const QString &_log);
    void LimpaCaracteristicas();

    QTimer FtmrTimeoutSearch;
    int FContagemBusca = 0;
    TFabricaLink FFabrica;
    mutable std::unique_ptr<BleLink> FBTLE;
    mutable std::vector<EventToken> FTokensLink;
    QString FUUID_Service;
    QString FUUID_Write;
    QString FUUID_Read;
    QString FDeviceName;
    std::optional<BluetoothDevice> FDeviceObj;
    QString FGattWrite;
    QString FGattRead;
    QStringList FServiceList;
    QList<BluetoothDevice> FDeviceList;
    bool FCanCallDeviceList = false;
    Clock &FClock;
    QMutex FMutexRecepcao;
    QList<QByteArray> FRecepcao;
    qsizetype FBytesRecepcao = 0;
    std::unique_ptr<QObject> FGuarda;
};
