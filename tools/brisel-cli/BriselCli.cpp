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
    "       brisel-cli [--debug-log DIR] --port PATH info|ping|reset\n";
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
    if (command == QLatin1String("ping") || command == QLatin1String("reset") || command == QLatin1String("info")) {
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

bool BriselCli::ReadInfo(TClass_Brisel &s)
{
    // One lost information block is common on a noisy link: ask once more.
    return !s.GetVersaoFirmware().isEmpty() || !s.GetVersaoFirmware().isEmpty();
}

QList<QPair<QString, QString>> BriselCli::InfoLines(TClass_Brisel &s)
{
    const auto b = [](bool v) { return QString::fromLatin1(v ? "true" : "false"); };
    return {
        {"equipamento", s.GetTipoEquipamentoLabel()},
        {"tipo", QString::number(s.GetTipoEquipamentoOrdinal())},
        {"familia", FamiliaEquipamentoNome(s.GetFamilia())},
        {"firmware", s.GetVersaoFirmware()},
        {"servicePack", QString::number(s.GetVersaoServicePack())},
        {"idioma", s.GetIdioma()},
        {"uuid", s.GetUUID()},
        {"nrSerie", QString::number(s.GetNrSerie())},
        {"ultimaAtualizacao", s.GetDataUltAtualizacao()},
        {"dataHora", s.GetDataHoraV4()},
        {"canFD", b(s.GetCanFD_OK())},
        {"versaoFLX", s.GetVersaoFLX()},
        {"qtdDiagnosticos", QString::number(s.GetQtdDiagnosticos())},
        {"c4", b(s.GetCheckC4CommandApplicable())},
        {"c6", b(s.GetCheckC6CommandApplicable())},
    };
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
        m_err << "brisel-cli: cannot open " << TClass_USB::CaminhoPorta(port).toStdString() << ": "
              << session.GetConexao().UltimoErro().toStdString() << "\n";
        return PortError;
    }
    const auto noAnswer = [&] {
        m_err << "brisel-cli: the scanner on " << port.toStdString() << " does not answer\n";
        return NoAnswer;
    };
    if (command == QLatin1String("reset")) {
        if (!session.Reset())
            return noAnswer();
        m_out << "ok\n";
        return Ok;
    }
    // The probe the application uses to tell a scanner from any other serial device.
    if (!session.ConexaoAtiva())
        return noAnswer();
    if (command == QLatin1String("ping")) {
        m_out << "ok\n";
        return Ok;
    }
    if (!ReadInfo(session))
        return noAnswer();
    for (const auto &[name, value] : InfoLines(session))
        m_out << name.toStdString() << ": " << value.toStdString() << "\n";
    return Ok;
}
