#include "TClass_USB.h"

#include "LinkError.h"
#include "TClassSystemDebug.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <algorithm>

TClass_USB::TClass_USB() : FGuarda(std::make_unique<QObject>())
{
}

TClass_USB::~TClass_USB()
{
    AddDebug(QStringLiteral("TClass_USB.Destroy - Desconectar"));
    Fecha();
}

QString TClass_USB::CaminhoPorta(const QString &_Value)
{
    if (_Value.contains(QLatin1Char('/')))
        return _Value;
    const QSerialPortInfo info(_Value);
    if (!info.isNull())
        return info.systemLocation();
        // Not present now: where it would appear, so that the error names it.
#ifdef Q_OS_WIN
    return QStringLiteral("\\\\.\\") + _Value;
#else
    return QStringLiteral("/dev/") + _Value;
#endif
}

namespace {

// QSerialPort puts "/dev/" in front of any name that does not begin with "/", "./" or
// "../": a relative path reaches it as an absolute one.
QString NomeParaSerialPort(const QString &_Value)
{
    const QString caminho = TClass_USB::CaminhoPorta(_Value);
    return QDir::isRelativePath(caminho) ? QFileInfo(caminho).absoluteFilePath() : caminho;
}

// A port that refuses us although we may read and write it is held by another program:
// QSerialPort reports the lock file (and the exclusive mode of a held terminal) as a
// permission error.
bool EmUso(const QSerialPort &_Port, const QString &_Caminho)
{
    if (_Port.error() != QSerialPort::PermissionError)
        return false;
    const QFileInfo info(_Caminho);
    return info.exists() && info.isReadable() && info.isWritable();
}

} // namespace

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
    FPortaEmUso = false;
    auto port = std::make_unique<QSerialPort>();
    const QString caminho = NomeParaSerialPort(_Value);
    port->setPortName(caminho);
    if (!port->open(QIODevice::ReadWrite)) {
        FUltimoErro = port->errorString();
        FPortaEmUso = EmUso(*port, caminho);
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
    // The port tells when the other end goes away (unplugged, simulator ended) while nobody
    // reads: close it then, so that the drop is known without a probe. Queued, because the
    // port cannot be freed inside its own signal; a port opened since then is left alone.
    const quint64 geracao = ++FGeracao;
    QObject::connect(port.get(), &QSerialPort::errorOccurred, FGuarda.get(),
                     [this, geracao](QSerialPort::SerialPortError _Erro) {
                         // A pseudo-terminal whose other end closed reads end of file (ReadError).
                         if (_Erro != QSerialPort::ResourceError && _Erro != QSerialPort::ReadError)
                             return;
                         QMetaObject::invokeMethod(
                             FGuarda.get(),
                             [this, geracao] {
                                 if (!FHandle || geracao != FGeracao)
                                     return;
                                 AddDebug(QStringLiteral("TClass_USB - ") + FHandle->errorString());
                                 Desconectar();
                             },
                             Qt::QueuedConnection);
                     });
    FHandle = std::move(port);
    FPortaConectada = _Value;
    FConectado = true;
}

void TClass_USB::Desconectar()
{
    Fecha();
    FConectado = false;
    if (FEvent_Desconectado)
        FEvent_Desconectado();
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
    std::sort(candidates.begin(), candidates.end(),
              [&](const QString &a, const QString &b) { return numeric.compare(a, b) < 0; });
    // Ports the system does not list as serial adapters (a simulator's pseudo-terminals for
    // QA and demos) can be added by path, after the real ones.
    for (const QString &path : FPortasExtras)
        if (!candidates.contains(path))
            candidates << path;
    for (const QString &name : candidates) {
        QSerialPort probe;
        probe.setPortName(NomeParaSerialPort(name));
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
