#include "TClass_USB.h"

#include "LinkError.h"
#include "TClassSystemDebug.h"

#include <QCollator>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <algorithm>

TClass_USB::TClass_USB() = default;

TClass_USB::~TClass_USB()
{
    AddDebug(QStringLiteral("TClass_USB.Destroy - Desconectar"));
    Fecha();
}

QString TClass_USB::CaminhoPorta(const QString &_Value)
{
    if (_Value.startsWith(QLatin1Char('/')))
        return _Value;
    return QStringLiteral("/dev/") + _Value;
}

void TClass_USB::Fecha()
{
    if (FHandle) {
        FHandle->close();
        FHandle.reset();
    }
}

void TClass_USB::Conectar(const QString &_Value)
{
    AddDebug(QStringLiteral("AbreSerial: ") + _Value);
    Fecha();
    FConectado = false;
    FPortaConectada.clear();
    FUltimoErro.clear();
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(CaminhoPorta(_Value));
    if (!port->open(QIODevice::ReadWrite)) {
        FUltimoErro = port->errorString();
        return;
    }
    AddDebug(QStringLiteral("Abriu porta - Definir velocidade"));
    const bool configured = port->setBaudRate(kBaud) && port->setDataBits(QSerialPort::Data8)
        && port->setParity(QSerialPort::NoParity) && port->setStopBits(QSerialPort::OneStop)
        && port->setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        FUltimoErro = port->errorString();
        port->close();
        return;
    }
    AddDebug(QStringLiteral("Velocidade definida"));
    port->clear(QSerialPort::AllDirections); // purge what the port held before us
    port->clearError();
    FHandle = std::move(port);
    FPortaConectada = _Value;
    FConectado = true;
}

void TClass_USB::Desconectar()
{
    Fecha();
    FConectado = false;
    raise(FEvent_Desconectado);
}

void TClass_USB::EnviaFrame(const HexaString &_Frame)
{
    if (!FHandle)
        throw LinkError(QStringLiteral("EXCP_USB_W_0001"));
    const QByteArray bytes = HexaToBytes(_Frame);
    if (FHandle->write(bytes) != bytes.size())
        throw LinkError(QStringLiteral("EXCP_USB_W_0001"));
    // No event loop runs here: push the bytes out ourselves.
    while (FHandle->bytesToWrite() > 0) {
        if (!FHandle->waitForBytesWritten(kWriteTimeoutMs)) {
            const auto error = FHandle->error();
            FHandle->clearError();
            if (error != QSerialPort::TimeoutError && error != QSerialPort::NoError)
                throw LinkError(QStringLiteral("EXCP_USB_W_0001"));
            return; // short write: not reported, like the driver's
        }
    }
    if (FEvent_BytesEnviados)
        FEvent_BytesEnviados(_Frame);
}

bool TClass_USB::LerFrame(QString &_Erro)
{
    if (!FHandle) {
        _Erro = QStringLiteral("EXCP_USB_R_0001");
        return false;
    }
    if (FHandle->bytesAvailable() == 0)
        FHandle->waitForReadyRead(1);
    const auto error = FHandle->error();
    if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError) {
        // The other end is gone (a pseudo-terminal keeps reporting ResourceError while
        // the port stays open): close it ourselves.
        _Erro = QStringLiteral("EXCP_USB_R_0001");
        AddDebug(QStringLiteral("TClass_USB.LerFrame - ") + FHandle->errorString());
        Desconectar();
        return false;
    }
    FHandle->clearError();
    const QByteArray bytes = FHandle->read(kMaxRead);
    if (bytes.isEmpty())
        return false;
    if (FEvent_BytesRecebidos)
        FEvent_BytesRecebidos(bytes);
    return true;
}

bool TClass_USB::PortaCandidata(const QString &_descricao, const QString &_fabricante, const QString &_nome)
{
    static const QStringList kWords = {QStringLiteral("SERIAL"), QStringLiteral("USB"), QStringLiteral("BTH")};
    static const QStringList kNames = {QStringLiteral("ttyUSB"), QStringLiteral("ttyACM"), QStringLiteral("rfcomm")};
    const QString text = (_descricao + QLatin1Char(' ') + _fabricante).trimmed().toUpper();
    return std::any_of(kWords.begin(), kWords.end(), [&](const QString &w) { return text.contains(w); })
        || std::any_of(kNames.begin(), kNames.end(), [&](const QString &n) { return _nome.startsWith(n); });
}

QStringList TClass_USB::GetPortList()
{
    FPortList.clear();
    QStringList candidates;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        if (PortaCandidata(info.description(), info.manufacturer(), info.portName()))
            candidates << info.portName();
    }
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(candidates.begin(), candidates.end(), [&](const QString &a, const QString &b) { return numeric.compare(a, b) < 0; });
    // Ports the system does not list as serial adapters (a simulator's pseudo-terminals for
    // QA and demos) can be added by path, after the real ones.
    const QString extra = qEnvironmentVariable(kVariavelPortasExtras);
    for (const QString &path : extra.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (!candidates.contains(path))
            candidates << path;
    for (const QString &name : candidates) {
        QSerialPort probe;
        probe.setPortName(CaminhoPorta(name));
        if (!probe.open(QIODevice::ReadWrite))
            continue;
        FPortList << name;
        probe.close();
        // Closing a probed port counts as a disconnection, as for any port we close; a
        // port already in use by us stays open.
        if (!FHandle)
            Desconectar();
    }
    return FPortList;
}
