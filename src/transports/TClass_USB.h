#pragma once

#include "Transport.h"

#include <QStringList>

#include <memory>

class QObject;
class QSerialPort;

// USB serial transport: 57600 8N1, polled reads that return after about a millisecond.
class TClass_USB : public Transport
{
public:
    TClass_USB();
    ~TClass_USB() override;

    // A value with a slash ("/dev/ttyUSB0", "demo/scanner") is a path, used as given (a
    // relative one from the working folder); a bare name ("ttyUSB0") is a device, located
    // as QSerialPortInfo names it ("/dev/ttyUSB0").
    static QString CaminhoPorta(const QString &_Value);

    void Conectar(const QString &_Value) override;
    void Desconectar() override;
    void EnviaFrame(const HexaString &_Frame) override;
    bool LerFrame(QString &_Erro) override;
    bool Conectado() const override { return FConectado; }
    QString DeviceName() const override { return FPortaConectada; }
    QString UltimoErro() const override { return FUltimoErro; }
    bool PortaEmUso() const override { return FPortaEmUso; }

    // Serial ports that may hold a scanner, in name order; each one that opens is closed
    // again through Desconectar.
    QStringList GetPortList();
    QStringList PortList() override { return GetPortList(); }
    // Whether a port may hold a scanner: its description or maker names a serial, USB or
    // Bluetooth device, or its name is a USB or Bluetooth serial device.
    static bool PortaCandidata(const QString &_descricao, const QString &_fabricante, const QString &_nome);

    static constexpr int kBaud = 57600;
    // Port paths added after the system's candidate ports (the application's --extra-port,
    // the console's ORVA6_EXTRA_PORTS).
    void SetPortasExtras(const QStringList &_portas) { FPortasExtras = _portas; }
    static constexpr qsizetype kMaxRead = 16384;
    static constexpr int kWriteTimeoutMs = 2000;

private:
    void Fecha();

    std::unique_ptr<QSerialPort> FHandle;
    // Context of the queued drop notifications: they die with the transport.
    std::unique_ptr<QObject> FGuarda;
    quint64 FGeracao = 0;
    QStringList FPortList;
    QStringList FPortasExtras;
    bool FConectado = false;
    QString FPortaConectada;
    QString FUltimoErro;
    bool FPortaEmUso = false;
};
