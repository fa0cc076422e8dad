#include "BriselCli.h"

#include "TClassSystemDebug.h"
#include "TClass_Brisel.h"
#include "TClass_USB.h"

#include <QDir>
#include <QFileInfo>

#include <ostream>

namespace {
const char kUsage[] =
    "usage: brisel-cli [--debug-log DIR] ports\n"
    "       brisel-cli [--debug-log DIR] --port PATH ping|reset\n";
}

BriselCli::BriselCli(std::ostream &out, std::ostream &err, Clock &clock) : m_out(out), m_err(err), m_clock(clock) {}

int BriselCli::usage(int code)
{
    (code == Ok ? m_out : m_err) << kUsage;
    return code;
}

int BriselCli::run(const QStringList &args)
{
    QString port;
    QString command;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            return usage(Ok);
        if (a == QLatin1String("--port") || a == QLatin1String("--debug-log")) {
            if (i + 1 >= args.size()) {
                m_err << "brisel-cli: " << a.toStdString() << " needs a value\n";
                return usage(OtherError);
            }
            const QString value = args.at(++i);
            if (a == QLatin1String("--port")) {
                port = value;
            } else {
                if (!QDir().mkpath(value)) {
                    m_err << "brisel-cli: cannot create the debug-log folder " << value.toStdString() << "\n";
                    return OtherError;
                }
                SetDebugPath(QFileInfo(value).absoluteFilePath());
                SetDebugAtivo(true);
            }
            continue;
        }
        if (!command.isEmpty()) {
            m_err << "brisel-cli: unexpected argument " << a.toStdString() << "\n";
            return usage(OtherError);
        }
        command = a;
    }
    if (command == QLatin1String("ports"))
        return ports();
    if (command == QLatin1String("ping") || command == QLatin1String("reset")) {
        if (port.isEmpty()) {
            m_err << "brisel-cli: " << command.toStdString() << " needs --port PATH\n";
            return usage(OtherError);
        }
        return withScanner(port, command);
    }
    if (command.isEmpty())
        return usage(OtherError);
    m_err << "brisel-cli: unknown command " << command.toStdString() << "\n";
    return usage(OtherError);
}

int BriselCli::ports()
{
    TClass_USB usb;
    const QStringList names = usb.GetPortList();
    for (const QString &name : names)
        m_out << name.toStdString() << "\n";
    if (names.isEmpty())
        m_err << "brisel-cli: no serial port that may hold a scanner\n";
    return Ok;
}

int BriselCli::withScanner(const QString &port, const QString &command)
{
    TClass_Brisel session(std::make_unique<TClass_BriselConexao>(TTypeConexao::tcUSB), m_clock);
    session.Conectar(port, TTypeConexao::tcUSB);
    if (!session.GetConectado()) {
        m_err << "brisel-cli: cannot open " << TClass_USB::CaminhoPorta(port).toStdString() << "\n";
        return PortError;
    }
    const bool ok = command == QLatin1String("ping") ? session.ConexaoAtiva() : session.Reset();
    if (!ok) {
        m_err << "brisel-cli: the scanner on " << port.toStdString() << " does not answer\n";
        return NoAnswer;
    }
    m_out << "ok\n";
    return Ok;
}
