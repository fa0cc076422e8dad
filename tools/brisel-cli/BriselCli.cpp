#include "BriselCli.h"

#include "ConfLocal.h"
#include "ScannerFileReader.h"
#include "TClassConnectionManager.h"
#include "TClassSystemDebug.h"
#include "TClass_JsonIni.h"
#include "TClass_Brisel.h"
#include "TClass_USB.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <ostream>

namespace {
const char kUsage[] =
    "usage: brisel-cli [--debug-log DIR] ports\n"
    "       brisel-cli [--debug-log DIR] --port PATH info|ping|reset\n"
    "       brisel-cli [--debug-log DIR] --port PATH file NAME [--out FILE]\n"
    "       brisel-cli [--debug-log DIR] --port PATH load SYSTEM_ID\n"
    "       brisel-cli [--debug-log DIR] connect [--remembered PATH] [--data DIR]\n"
    "\n"
    "  file NAME     reads a file stored on the scanner (LSYSLOAD.INF, LSYSBA.INF) and\n"
    "                writes it to FILE (default: NAME in the current folder)\n"
    "  load ID       loads the program of system ID (0..65535) into the scanner\n"
    "  connect       looks for a scanner as the application does: the remembered port\n"
    "                first (--remembered, or conf_locais.jsn of --data DIR), then every\n"
    "                candidate port; prints the port and the scanner found there\n"
    "\n"
    "exit status: 0 success; 2 the port cannot be opened; 3 the scanner does not answer\n"
    "(or, for connect, no scanner found); 1 any other error\n";

// Commands and the one argument each takes.
bool takesArgument(const QString &command)
{
    return command == QLatin1String("file") || command == QLatin1String("load");
}

} // namespace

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
    QString argument;
    QString outFile;
    QString remembered;
    QString dataDir;
    bool hasArgument = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            return usage(Ok);
        if (a == QLatin1String("--out") || a == QLatin1String("--remembered") || a == QLatin1String("--data")) {
            if (i + 1 >= args.size()) {
                m_err << "brisel-cli: " << a.toStdString() << " needs a value\n";
                return usage(OtherError);
            }
            (a == QLatin1String("--out") ? outFile : a == QLatin1String("--remembered") ? remembered : dataDir) =
                args.at(++i);
            continue;
        }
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
        if (!command.isEmpty() && takesArgument(command) && !hasArgument) {
            argument = a;
            hasArgument = true;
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
    if (command == QLatin1String("connect"))
        return connect(remembered, dataDir);
    if (command == QLatin1String("ping") || command == QLatin1String("reset") || command == QLatin1String("info")
        || takesArgument(command)) {
        if (port.isEmpty()) {
            m_err << "brisel-cli: " << command.toStdString() << " needs --port PATH\n";
            return usage(OtherError);
        }
        if (takesArgument(command) && !hasArgument) {
            m_err << "brisel-cli: " << command.toStdString()
                  << (command == QLatin1String("file") ? " needs a file NAME\n" : " needs a SYSTEM_ID\n");
            return usage(OtherError);
        }
        return withScanner(port, command, argument, outFile);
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

int BriselCli::withScanner(const QString &port, const QString &command, const QString &argument,
                           const QString &outFile)
{
    TClass_Brisel session(std::make_unique<TClass_BriselConexao>(TTypeConexao::tcUSB, std::make_unique<TClass_USB>()), m_clock);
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
    if (command == QLatin1String("file"))
        return readFile(session, argument, outFile);
    if (command == QLatin1String("load"))
        return loadProgram(session, argument);
    if (!ReadInfo(session))
        return noAnswer();
    for (const auto &[name, value] : InfoLines(session))
        m_out << name.toStdString() << ": " << value.toStdString() << "\n";
    return Ok;
}

int BriselCli::readFile(TClass_Brisel &session, const QString &name, const QString &outFile)
{
    // The name goes to the scanner as it is, but a default output name must stay here.
    if (outFile.isEmpty() && (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
                              || name == QLatin1String("..") || name == QLatin1String("."))) {
        m_err << "brisel-cli: " << name.toStdString() << " is not a plain file name: give --out FILE\n";
        return OtherError;
    }
    ScannerFileReader reader(session, m_clock);
    QString error;
    const std::optional<QByteArray> bytes = reader.Read(name, error);
    if (!bytes) {
        m_err << "brisel-cli: " << error.toStdString() << "\n";
        return session.GetConectado() ? OtherError : NoAnswer;
    }
    const QString target = outFile.isEmpty() ? name : outFile;
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit()) {
        m_err << "brisel-cli: cannot write " << target.toStdString() << ": " << file.errorString().toStdString() << "\n";
        return OtherError;
    }
    m_out << target.toStdString() << ": " << bytes->size() << " bytes (" << reader.PiecesReceived()
          << " streamed pieces, " << reader.PartReads() << " part reads)\n";
    return Ok;
}

int BriselCli::loadProgram(TClass_Brisel &session, const QString &systemId)
{
    bool ok = false;
    const uint id = systemId.toUInt(&ok, 10);
    if (!ok || id > 0xFFFF) {
        m_err << "brisel-cli: load: expected a system id 0..65535, got " << systemId.toStdString() << "\n";
        return OtherError;
    }
    const QString program = TClass_Brisel::NomeArquivoFLX(id, session.GetTipoEquipamento());
    if (!session.CarregarFLX(id)) {
        m_err << "brisel-cli: the scanner did not load system " << id << "\n";
        return session.GetConectado() ? OtherError : NoAnswer;
    }
    m_out << "loaded system " << id;
    if (!program.isEmpty())
        m_out << " (" << program.toStdString() << ")";
    m_out << "\n";
    return Ok;
}

int BriselCli::connect(const QString &remembered, const QString &dataDir)
{
    // Without a data folder the search remembers nothing: a folder of our own takes the
    // configuration the manager saves.
    QTemporaryDir scratch;
    const QString folder = dataDir.isEmpty() ? scratch.path() : dataDir;
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        m_err << "brisel-cli: cannot use the data folder " << folder.toStdString() << "\n";
        return OtherError;
    }
    const QString confFile = QDir(folder).filePath(ConfLocalNomes::Arquivo);
    TClass_JsonIni conf;
    if (!dataDir.isEmpty() && QFileInfo::exists(confFile)) {
        if (auto loaded = TClass_JsonIni::LoadFromFile(confFile))
            conf = std::move(*loaded);
    }
    if (!remembered.isEmpty())
        conf.AddString(ConfLocalNomes::Equipamento, ConfLocalNomes::PortaUsb, remembered);
    // The console looks on serial ports only.
    conf.AddString(ConfLocalNomes::Equipamento, ConfLocalNomes::TipoConexao, QStringLiteral("USB"));

    TClassConnectionManager manager(folder, folder, m_clock);
    manager.SetConfLocal(&conf, confFile);
    manager.LoadInfoLocal();
    manager.CreateConnection();
    // The application's timer runs one action at a time; here they run back to back.
    for (int i = 0; i < 50 && manager.GetAcaoPendente() != TTypeAction::aacNone; ++i) {
        manager.ExecutaAcaoPendente();
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    TClass_Brisel *session = manager.GetBrisel();
    if (!manager.GetConnected() || !session) {
        m_err << "brisel-cli: no scanner found on any candidate port";
        if (!manager.GetLastError().isEmpty())
            m_err << " (" << manager.GetLastError().toStdString() << ")";
        m_err << "\n";
        return NoAnswer;
    }
    m_out << session->GetPortaConectada().toStdString() << ": " << session->GetTipoEquipamentoLabel().toStdString()
          << ", firmware " << session->GetVersaoFirmware().toStdString() << ", serial " << session->GetNrSerie()
          << "\n";
    return Ok;
}
