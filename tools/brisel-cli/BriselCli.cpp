#include "BriselCli.h"

#include "ConfLocal.h"
#include "RecordingCsvExport.h"
#include "RecordingReader.h"
#include "ScannerFileReader.h"
#include "TClassConnectionManager.h"
#include "TClassSystemDebug.h"
#include "TClass_JsonIni.h"
#include "TClass_Brisel.h"
#include "TClass_USB.h"

#include "ToolCommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryDir>

#include <ostream>

namespace {

const char kDescription[] =
    "The scanner console: one command per run; answers on standard output, errors on standard\n"
    "error, the result in the exit status.\n"
    "\n"
    "  brisel-cli ports                        the serial ports that may hold a scanner, one a line\n"
    "  brisel-cli --port PORT info             probes the scanner, prints its identification\n"
    "  brisel-cli --port PORT ping             prints \"ok\" when the scanner answers the probe\n"
    "  brisel-cli --port PORT reset            resets the scanner\n"
    "  brisel-cli --port PORT file NAME [--out FILE]\n"
    "                                          reads a file stored on the scanner (LSYSLOAD.INF,\n"
    "                                          LSYSBA.INF) into FILE (default: NAME here)\n"
    "  brisel-cli --port PORT load SYSTEM_ID   loads the program of a system (0..65535)\n"
    "  brisel-cli connect [--remembered PORT] [--data DIR]\n"
    "                                          looks for a scanner as the application does: the\n"
    "                                          remembered port first (--remembered, or\n"
    "                                          conf_locais.jsn of --data DIR), then every\n"
    "                                          candidate port; prints the port and the scanner\n"
    "  brisel-cli export RECORDING --csv FILE [--spreadsheet [--locale NAME]]\n"
    "                                          writes a live-data recording as CSV: dot and comma\n"
    "                                          (data), or the locale's decimal separator and ';'\n"
    "                                          after a decimal comma (--spreadsheet)\n"
    "\n"
    "PORT: a value with a slash (/dev/ttyUSB0, demo/scanner) is a path, used as given; a bare\n"
    "name (ttyUSB0) is a serial device, looked up as the system names it (/dev/ttyUSB0).";

const char kExitStatus[] = "Exit status: 0 success; 1 any other failure (a file the scanner does not hold, a refused\n"
                           "program load, a file that could not be completed or written); 2 a usage error (unknown\n"
                           "command or option, missing or bad value); 3 the port cannot be opened or another program\n"
                           "holds it; 4 the scanner does not answer (for connect: no scanner on any port); 5 the\n"
                           "recording cannot be read (missing, not a recording, a newer format, no header).\n";

const QStringList kPortCommands{QStringLiteral("info"), QStringLiteral("ping"), QStringLiteral("reset"),
                                QStringLiteral("file"), QStringLiteral("load")};

// The options, declared once for parsing and for the help text.
struct Declared
{
    QCommandLineOption help = ToolCommandLine::HelpOption();
    QCommandLineOption version = ToolCommandLine::VersionOption();
    QCommandLineOption port{QStringLiteral("port"), QStringLiteral("The scanner's port (see PORT above)."),
                            QStringLiteral("PORT")};
    QCommandLineOption out{QStringLiteral("out"), QStringLiteral("file: where to write the file."),
                           QStringLiteral("FILE")};
    QCommandLineOption remembered{QStringLiteral("remembered"), QStringLiteral("connect: the port to try first."),
                                  QStringLiteral("PORT")};
    QCommandLineOption data{QStringLiteral("data"),
                            QStringLiteral("connect: the application's data folder (conf_locais.jsn); the port "
                                           "found is remembered there."),
                            QStringLiteral("DIR")};
    QCommandLineOption csv{QStringLiteral("csv"), QStringLiteral("export: the CSV file to write."),
                           QStringLiteral("FILE")};
    QCommandLineOption spreadsheet{QStringLiteral("spreadsheet"),
                                   QStringLiteral("export: the spreadsheet form (the locale's decimal separator).")};
    QCommandLineOption locale{QStringLiteral("locale"),
                              QStringLiteral("export --spreadsheet: the locale whose decimal separator is used "
                                             "(pt_BR, de_DE, en_US; default: the system's)."),
                              QStringLiteral("NAME")};
    QCommandLineOption debugLog{QStringLiteral("debug-log"), QStringLiteral("Write the debug trace into DIR."),
                                QStringLiteral("DIR")};

    explicit Declared(QCommandLineParser &parser)
    {
        parser.setApplicationDescription(QString::fromLatin1(kDescription));
        parser.addOptions({help, version, port, out, remembered, data, csv, spreadsheet, locale, debugLog});
        parser.addPositionalArgument(QStringLiteral("command"),
                                     QStringLiteral("ports, info, ping, reset, file, load, connect or export."));
        parser.addPositionalArgument(QStringLiteral("argument"),
                                     QStringLiteral("NAME for file, SYSTEM_ID for load, RECORDING for export."),
                                     QStringLiteral("[argument]"));
    }
};

// Commands and the one argument each takes.
bool takesArgument(const QString &command)
{
    return command == QLatin1String("file") || command == QLatin1String("load") || command == QLatin1String("export");
}

bool isPlainFileName(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != QLatin1String("..")
           && name != QLatin1String(".");
}

std::string quoted(const QString &text)
{
    return "\"" + text.toStdString() + "\"";
}

} // namespace

BriselCli::BriselCli(std::ostream &out, std::ostream &err, Clock &clock, ConnectionFactory connection)
    : m_out(out), m_err(err), m_clock(clock), m_connection(std::move(connection))
{
    if (!m_connection)
        m_connection = [] {
            return std::make_unique<TClass_BriselConexao>(TTypeConexao::tcUSB, std::make_unique<TClass_USB>());
        };
}

QString BriselCli::Help()
{
    QCommandLineParser parser;
    const Declared d(parser);
    return ToolCommandLine::HelpText(parser, QStringLiteral("brisel-cli"), QString::fromLatin1(kExitStatus));
}

int BriselCli::usageError(const QString &message)
{
    m_err << "brisel-cli: " << message.toStdString() << "\n(brisel-cli --help lists the commands and options)\n";
    return UsageError;
}

int BriselCli::run(const QStringList &args)
{
    QCommandLineParser parser;
    const Declared d(parser);
    if (!parser.parse(QStringList{QStringLiteral("brisel-cli")} + args))
        return usageError(parser.errorText());
    if (parser.isSet(d.help)) {
        m_out << Help().toStdString();
        return Ok;
    }
    if (parser.isSet(d.version)) {
        m_out
            << ToolCommandLine::VersionText(QStringLiteral("brisel-cli"), QStringLiteral(ORVA6_VERSION)).toStdString();
        return Ok;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return usageError(QStringLiteral("no command given"));
    const QString command = positional.first();
    if (command != QLatin1String("ports") && command != QLatin1String("connect") && command != QLatin1String("export")
        && !kPortCommands.contains(command))
        return usageError(QStringLiteral("unknown command \"%1\"").arg(command));
    const int arguments = takesArgument(command) ? 1 : 0;
    if (positional.size() - 1 < arguments)
        return usageError(command == QLatin1String("file")   ? QStringLiteral("file needs a file NAME")
                          : command == QLatin1String("load") ? QStringLiteral("load needs a SYSTEM_ID")
                                                             : QStringLiteral("export needs a RECORDING"));
    if (positional.size() - 1 > arguments)
        return usageError(QStringLiteral("unexpected argument \"%1\"").arg(positional.at(1 + arguments)));
    const QString argument = arguments ? positional.at(1) : QString();
    const QString port = parser.value(d.port);
    if (kPortCommands.contains(command) && port.isEmpty())
        return usageError(QStringLiteral("%1 needs --port PORT").arg(command));
    if (command == QLatin1String("load")) {
        bool ok = false;
        const uint id = argument.toUInt(&ok, 10);
        if (!ok || id > 0xFFFF)
            return usageError(QStringLiteral("load: expected a system id 0..65535, got \"%1\"").arg(argument));
    }
    // The name goes to the scanner as it is, but a default output name must stay here.
    if (command == QLatin1String("file") && !parser.isSet(d.out) && !isPlainFileName(argument))
        return usageError(QStringLiteral("\"%1\" is not a plain file name: give --out FILE").arg(argument));

    if (command == QLatin1String("export")) {
        if (!parser.isSet(d.csv) || parser.value(d.csv).isEmpty())
            return usageError(QStringLiteral("export needs --csv FILE"));
        if (parser.isSet(d.locale) && !parser.isSet(d.spreadsheet))
            return usageError(QStringLiteral("--locale goes with --spreadsheet"));
        if (parser.isSet(d.locale) && QLocale(parser.value(d.locale)) == QLocale::c()
            && parser.value(d.locale) != QLatin1String("C"))
            return usageError(QStringLiteral("unknown locale \"%1\"").arg(parser.value(d.locale)));
    } else if (parser.isSet(d.csv) || parser.isSet(d.spreadsheet) || parser.isSet(d.locale)) {
        return usageError(QStringLiteral("--csv, --spreadsheet and --locale go with export"));
    }

    if (parser.isSet(d.debugLog)) {
        const QString folder = parser.value(d.debugLog);
        if (!QDir().mkpath(folder)) {
            m_err << "brisel-cli: cannot create the debug-log folder " << quoted(folder) << "\n";
            return OtherError;
        }
        SetDebugPath(QFileInfo(folder).absoluteFilePath());
        SetDebugAtivo(true);
    }
    if (command == QLatin1String("ports"))
        return ports();
    if (command == QLatin1String("connect"))
        return connect(parser.value(d.remembered), parser.value(d.data));
    if (command == QLatin1String("export"))
        return exportRecording(argument, parser.value(d.csv), parser.isSet(d.spreadsheet), parser.value(d.locale));
    return withScanner(port, command, argument, parser.value(d.out));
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

namespace {

// Ports the system does not list as serial adapters (a simulator's pseudo-terminals),
// colon-separated, tried after the real ones.
QStringList PortasExtras()
{
    return qEnvironmentVariable("ORVA6_EXTRA_PORTS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

} // namespace

int BriselCli::ports()
{
    TClass_USB usb;
    usb.SetPortasExtras(PortasExtras());
    const QStringList names = usb.GetPortList();
    for (const QString &name : names)
        m_out << name.toStdString() << "\n";
    if (names.isEmpty())
        m_err << "brisel-cli: no serial port that may hold a scanner\n";
    return Ok;
}

int BriselCli::withScanner(const QString &port, const QString &command, const QString &argument, const QString &outFile)
{
    TClass_Brisel session(m_connection(), m_clock);
    session.Conectar(port, TTypeConexao::tcUSB);
    if (!session.GetConectado()) {
        if (session.GetConexao().PortaEmUso())
            m_err << "brisel-cli: port " << quoted(port) << " is in use by another program\n";
        else
            m_err << "brisel-cli: cannot open port " << quoted(TClass_USB::CaminhoPorta(port)) << ": "
                  << session.GetConexao().UltimoErro().toStdString() << "\n";
        return PortError;
    }
    const auto noAnswer = [&] {
        m_err << "brisel-cli: the scanner on " << quoted(port) << " does not answer\n";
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
        m_err << "brisel-cli: cannot write " << quoted(target) << ": " << file.errorString().toStdString() << "\n";
        return OtherError;
    }
    m_out << target.toStdString() << ": " << bytes->size() << " bytes (" << reader.PiecesReceived()
          << " streamed pieces, " << reader.PartReads() << " part reads)\n";
    return Ok;
}

int BriselCli::loadProgram(TClass_Brisel &session, const QString &systemId)
{
    const uint id = systemId.toUInt(); // checked by run()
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
        m_err << "brisel-cli: cannot use the data folder " << quoted(folder) << "\n";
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

    TClassConnectionManager manager(folder, m_clock);
    manager.SetPortasExtras(PortasExtras());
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
            m_err << " (last error: " << quoted(manager.GetLastError()) << ")";
        m_err << "\n";
        return NoAnswer;
    }
    m_out << session->GetPortaConectada().toStdString() << ": " << session->GetTipoEquipamentoLabel().toStdString()
          << ", firmware " << session->GetVersaoFirmware().toStdString() << ", serial " << session->GetNrSerie()
          << "\n";
    return Ok;
}

int BriselCli::exportRecording(const QString &recording, const QString &csvFile, bool spreadsheet,
                               const QString &locale)
{
    RecordingReader reader;
    QString error;
    if (!reader.Abre(recording, error)) {
        m_err << "brisel-cli: cannot read the recording " << quoted(recording) << ": " << error.toStdString() << "\n";
        return BadRecording;
    }
    // A cut recording is still worth exporting: say so and go on.
    if (!reader.Completa())
        m_err << "brisel-cli: the recording " << quoted(recording)
              << " was not closed normally; exported up to its last complete record\n";
    if (reader.BytesIgnorados() > 0)
        m_err << "brisel-cli: " << reader.BytesIgnorados() << " damaged or incomplete bytes left out\n";
    qint64 lost = 0;
    for (const auto &gap : reader.Lacunas())
        lost += gap.perdidos;
    if (lost > 0)
        m_err << "brisel-cli: " << lost << " values were lost while recording (empty cells after each gap)\n";

    const auto form = spreadsheet ? RecordingCsvExport::Forma::Planilha : RecordingCsvExport::Forma::Dados;
    const QLocale userLocale = locale.isEmpty() ? QLocale::system() : QLocale(locale);
    if (!RecordingCsvExport::Exporta(reader, csvFile, form, userLocale, error)) {
        m_err << "brisel-cli: cannot write " << quoted(csvFile) << ": " << error.toStdString() << "\n";
        return OtherError;
    }
    m_out << csvFile.toStdString() << ": " << reader.Valores().size() << " values of "
          << reader.Parametros().size() << " parameters\n";
    return Ok;
}
