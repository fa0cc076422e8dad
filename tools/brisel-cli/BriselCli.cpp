/*
 * Runs one scanner console command per call: run() parses the whole command line and checks every
 * value before any port or file is touched, then hands off to one handler per command, each
 * returning an exit status and writing answers to m_out and errors to m_err. The port commands
 * open a TClass_Brisel session through the connection factory, whose default builds a link that
 * never searches other ports, while connect uses the connection manager's own search. live and
 * faults share a path: prepareDiagnosis opens the database and selects the system, probePort
 * checks the scanner, loadSystem loads it, and a ConsoleDiagnosis wait then runs until a
 * condition, a timeout, a signal or a lost link. export reads a recording file only.
 */
#include "BriselCli.h"

#include "Clock.h"
#include "ConfLocal.h"
#include "ConsoleDiagnosis.h"
#include "DiagnosisSteps.h"
#include "LiveCsv.h"
#include "RecordingCsvExport.h"
#include "RecordingReader.h"
#include "ScannerFileReader.h"
#include "StepTimer.h"
#include "TClassMenu.h"
#include "TClassParamManager.h"
#include "TClass_FalhasManager.h"
#include "TClassConnectionManager.h"
#include "TClassSystemDebug.h"
#include "TClass_JsonIni.h"
#include "TClass_Brisel.h"
#include "TClass_USB.h"

#include "ToolCommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryDir>

#include <ostream>

namespace {

// The help body, given to the parser in Declared; the commands and rules it describes are checked
// separately in run(), so a change to one must be made in the other as well.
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
    "  brisel-cli --port PORT live SYSTEM_ID --params ID,ID,... --csv FILE [--seconds N]\n"
    "                                          loads the system as the application does and writes\n"
    "                                          its live values to FILE (\"-\": standard output), a\n"
    "                                          row per frame, until N seconds passed, Ctrl-C, or the\n"
    "                                          link is lost\n"
    "  brisel-cli --port PORT faults SYSTEM_ID [--erase]\n"
    "                                          loads the system and prints its faults, a line each\n"
    "                                          (code, status, description); --erase erases them and\n"
    "                                          reads again\n"
    "\n"
    "live and faults read the texts of the vehicle database the application uses (in the\n"
    "user's documents folder) or of the .MNU folder given with --db DIR; --model ID chooses\n"
    "the model when several have the system. System 700 is the generic OBD system.\n"
    "\n"
    "PORT: a value with a slash (/dev/ttyUSB0, demo/scanner) is a path, used as given; a bare\n"
    "name (ttyUSB0) is a serial device, looked up as the system names it (/dev/ttyUSB0).";

// Appended by Help() after the options; the statuses it lists are the BriselCli constants that
// run() and the handlers return, so this text and those constants must agree.
const char kExitStatus[] = "Exit status: 0 success; 1 any other failure (a file the scanner does not hold, a refused\n"
                           "program load, a file that could not be completed or written); 2 a usage error (unknown\n"
                           "command or option, missing or bad value, a system or parameter the database does not\n"
                           "have); 3 the port cannot be opened or another program holds it; 4 the scanner does not\n"
                           "answer (for connect: no scanner on any port); 5 no vehicle database (none in the\n"
                           "folder, or unreadable); 6 the system did not load; 7 the link was lost during live or\n"
                           "faults; 8 the recording cannot be read (missing, not a recording, a newer format, no\n"
                           "header); 128 + the signal (130 Ctrl-C, 143 SIGTERM) when a signal stopped live or faults,\n"
                           "after it ended cleanly.\n";

// The commands that need --port: run() refuses any of them without it, and each one except live
// and faults ends up in withScanner.
const QStringList kPortCommands{QStringLiteral("info"),  QStringLiteral("ping"), QStringLiteral("reset"),
                                QStringLiteral("file"),  QStringLiteral("load"), QStringLiteral("live"),
                                QStringLiteral("faults")};

// How long a system load may take: the wait for the vehicle's ECU alone is 30 s, and a
// reconnection may follow.
constexpr qint64 kLoadTimeoutMs = 120000;
// How long the scanner may take to send the faults (its own limit is 40 polls a second apart).
constexpr qint64 kFaultsTimeoutMs = 45000;
// How long faults waits for the menu's erase step to give the options back before it reports that
// the erase did not end.
constexpr qint64 kEraseTimeoutMs = 15000;

// The options, declared once for parsing and for the help text.
struct Declared
{
    QCommandLineOption help = ToolCommandLine::HelpOption();
    QCommandLineOption version = ToolCommandLine::VersionOption();
    // Read by the commands in kPortCommands; live and faults also pass it on as the diagnosis
    // port.
    QCommandLineOption port{QStringLiteral("port"), QStringLiteral("The scanner's port (see PORT above)."),
                            QStringLiteral("PORT")};
    QCommandLineOption out{QStringLiteral("out"), QStringLiteral("file: where to write the file."),
                           QStringLiteral("FILE")};
    QCommandLineOption remembered{QStringLiteral("remembered"), QStringLiteral("connect: the port to try first."),
                                  QStringLiteral("PORT")};
    // Read only by connect; without it connect works in a temporary folder, so the port it finds
    // is not kept anywhere.
    QCommandLineOption data{QStringLiteral("data"),
                            QStringLiteral("connect: the application's data folder (conf_locais.jsn); the port "
                                           "found is remembered there."),
                            QStringLiteral("DIR")};
    // A flag with no value; run() refuses it, like --locale, with every command except export.
    QCommandLineOption spreadsheet{QStringLiteral("spreadsheet"),
                                   QStringLiteral("export: the spreadsheet form (the locale's decimal separator).")};
    QCommandLineOption locale{QStringLiteral("locale"),
                              QStringLiteral("export --spreadsheet: the locale whose decimal separator is used "
                                             "(pt_BR, de_DE, en_US; default: the system's)."),
                              QStringLiteral("NAME")};
    // Accepted with any command: run() creates the folder and turns the trace on before
    // dispatching.
    QCommandLineOption debugLog{QStringLiteral("debug-log"), QStringLiteral("Write the debug trace into DIR."),
                                QStringLiteral("DIR")};
    QCommandLineOption params{QStringLiteral("params"),
                              QStringLiteral("live: the parameters to read, by ID, comma-separated."),
                              QStringLiteral("ID,ID,...")};
    QCommandLineOption csv{QStringLiteral("csv"),
                           QStringLiteral("live: where to write the values (\"-\": standard output); "
                                          "export: the CSV file to write."),
                           QStringLiteral("FILE")};
    // run() accepts 1 to 604800 seconds (7 × 24 × 3600, one week); without it live runs until a
    // signal, a write failure or a lost link.
    QCommandLineOption seconds{QStringLiteral("seconds"),
                               QStringLiteral("live: stop after N seconds of reading (default: at Ctrl-C)."),
                               QStringLiteral("N")};
    QCommandLineOption erase{QStringLiteral("erase"), QStringLiteral("faults: erase the faults, then read again.")};
    QCommandLineOption db{QStringLiteral("db"),
                          QStringLiteral("live, faults: the vehicle database (.MNU folder) to use instead of the "
                                         "application's."),
                          QStringLiteral("DIR")};
    // Parsed as 0..65535 and passed to SelectSystem, which decides what it means when only one
    // model has the system.
    QCommandLineOption model{QStringLiteral("model"),
                             QStringLiteral("live, faults: the model whose system to load, when several have it."),
                             QStringLiteral("ID")};

    // Help() and run() each build their own parser through this constructor, so the help always
    // lists exactly the options that parse() accepts.
    explicit Declared(QCommandLineParser &parser)
    {
        parser.setApplicationDescription(QString::fromLatin1(kDescription));
        // An option left out of this list would be rejected by parse() as unknown, even if run()
        // reads it later.
        parser.addOptions({help, version, port, out, remembered, data, debugLog, params, csv, seconds, erase, db, model,
                           spreadsheet, locale});
        parser.addPositionalArgument(
            QStringLiteral("command"),
            QStringLiteral("ports, info, ping, reset, file, load, connect, live, faults or export."));
        // The third text is only the syntax shown in the usage line; the parser does not limit the
        // count, so run() counts the positional arguments itself.
        parser.addPositionalArgument(QStringLiteral("argument"),
                                     QStringLiteral("NAME for file, SYSTEM_ID for load, live and faults, RECORDING "
                                                    "for export."),
                                     QStringLiteral("[argument]"));
    }
};

// Commands and the one argument each takes.
bool takesArgument(const QString &command)
{
    // ports, connect, info, ping and reset take none; run() turns this into 1 or 0 and requires
    // exactly that many positional arguments after the command.
    return command == QLatin1String("file") || command == QLatin1String("load") || command == QLatin1String("live")
           || command == QLatin1String("faults") || command == QLatin1String("export");
}

// A number 0..`max`, written in decimal.
std::optional<quint32> number(const QString &text, quint32 max)
{
    // toUInt reports failure for signs, letters, an empty text or a value beyond uint, so "", "-1"
    // and "abc" all give nullopt; surrounding spaces are trimmed first. Example: number(" 700 ",
    // 0xFFFF) gives 700, number("65536", 0xFFFF) gives nullopt.
    bool ok = false;
    const uint value = text.trimmed().toUInt(&ok, 10);
    if (!ok || value > max)
        return std::nullopt;
    return quint32(value);
}

// Tells whether a scanner file name can also serve as the local output name: "LSYSLOAD.INF"
// passes, while "a/b", "a\b", "." and ".." fail, since without --out the bytes are written to that
// name relative to the working folder.
bool isPlainFileName(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != QLatin1String("..")
           && name != QLatin1String(".");
}

// Wraps a text in double quotes for messages so an empty path or one with spaces stays visible;
// quotes inside are left as they are.
std::string quoted(const QString &text)
{
    return "\"" + text.toStdString() + "\"";
}

// The console talks to the port it is given: when that port fails, a search of every other
// port (the connection manager's fallback) would find some other scanner.
class GivenPortOnly : public TClass_USB
{
public:
    // With an empty candidate list the connection's fallback search has nothing to try, so a port
    // that fails ends the command.
    QStringList PortList() override { return {}; }
};

} // namespace

BriselCli::BriselCli(std::ostream &out, std::ostream &err, Clock &clock, ConnectionFactory connection)
    : m_out(out), m_err(err), m_clock(clock), m_connection(std::move(connection))
{
    // An empty factory means the real serial link: each call then builds a new USB connection with
    // GivenPortOnly, so every session and diagnosis gets a link of its own.
    if (!m_connection)
        m_connection = [] {
            return std::make_unique<TClass_BriselConexao>(TTypeConexao::tcUSB, std::make_unique<GivenPortOnly>());
        };
}

// Builds a throwaway parser only to render the text, adding the exit statuses after the options.
QString BriselCli::Help()
{
    QCommandLineParser parser;
    const Declared d(parser);
    return ToolCommandLine::HelpText(parser, QStringLiteral("brisel-cli"), QString::fromLatin1(kExitStatus));
}

// Every usage problem goes to standard error with a pointer to --help and returns UsageError, so
// no usage error ever writes to standard output.
int BriselCli::usageError(const QString &message)
{
    m_err << "brisel-cli: " << message.toStdString() << "\n(brisel-cli --help lists the commands and options)\n";
    return UsageError;
}

// Checks run in this order and the first failure wins: parse, --help, --version, command,
// positional count, --port, system id, options of other commands, per-command values, then
// --debug-log; nothing touches a port or file before that. Example: "--port ttyUSB0 live 700 --csv
// out.csv" stops at "live needs --params" with UsageError before any port is opened.
int BriselCli::run(const QStringList &args)
{
    QCommandLineParser parser;
    const Declared d(parser);
    // The parser takes the program name as its first element, so one is put in front of the
    // arguments it was given.
    if (!parser.parse(QStringList{QStringLiteral("brisel-cli")} + args))
        return usageError(parser.errorText());
    // --help wins over everything after it, including a missing or unknown command, as long as the
    // line parses.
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
    // Example: "file" alone has 0 arguments after the command, below the 1 it needs, and asks for
    // a NAME; "ping extra" has 1 above 0 and names "extra" as unexpected.
    const int arguments = takesArgument(command) ? 1 : 0;
    if (positional.size() - 1 < arguments)
        return usageError(command == QLatin1String("file")     ? QStringLiteral("file needs a file NAME")
                          : command == QLatin1String("export") ? QStringLiteral("export needs a RECORDING")
                                                               : QStringLiteral("%1 needs a SYSTEM_ID").arg(command));
    if (positional.size() - 1 > arguments)
        return usageError(QStringLiteral("unexpected argument \"%1\"").arg(positional.at(1 + arguments)));
    const QString argument = arguments ? positional.at(1) : QString();
    const QString port = parser.value(d.port);
    // ports, connect and export skip this check; a --port given with them is not read.
    if (kPortCommands.contains(command) && port.isEmpty())
        return usageError(QStringLiteral("%1 needs --port PORT").arg(command));
    const bool diagnosis = command == QLatin1String("live") || command == QLatin1String("faults");
    // Only the range is checked here; loadProgram parses the text again with a plain toUInt and
    // depends on this check having passed.
    if (command == QLatin1String("load") || diagnosis) {
        if (!number(argument, 0xFFFF))
            return usageError(QStringLiteral("%1: expected a system id 0..65535, got \"%2\"").arg(command, argument));
    }
    // An option of another command is a mistake, not something to ignore.
    const QList<std::pair<const QCommandLineOption *, QStringList>> owners{
        {&d.params, {QStringLiteral("live")}},
        {&d.csv, {QStringLiteral("live"), QStringLiteral("export")}},
        {&d.seconds, {QStringLiteral("live")}},
        {&d.erase, {QStringLiteral("faults")}},
        {&d.db, {QStringLiteral("live"), QStringLiteral("faults")}},
        {&d.model, {QStringLiteral("live"), QStringLiteral("faults")}},
    };
    // --port, --out, --remembered, --data and --debug-log are not in the table, so they pass this
    // check with any command.
    for (const auto &[option, commands] : owners)
        if (parser.isSet(*option) && !commands.contains(command))
            return usageError(QStringLiteral("--%1 does not apply to %2").arg(option->names().constFirst(), command));
    DiagnosisArgs diagnosisArgs;
    QList<quint16> params;
    // -1 stays for live without --seconds and for every other command; live passes it on as no
    // time limit.
    qint64 seconds = -1;
    if (diagnosis) {
        diagnosisArgs.port = port;
        // Dereferencing is sound because the identical call passed the range check above.
        diagnosisArgs.system = *number(argument, 0xFFFF);
        diagnosisArgs.database = parser.value(d.db);
        // An explicit empty --db is refused, while an absent --db leaves database empty and
        // OpenDatabase then uses the application's database.
        if (parser.isSet(d.db) && diagnosisArgs.database.isEmpty())
            return usageError(QStringLiteral("--db needs a folder"));
        if (parser.isSet(d.model)) {
            diagnosisArgs.model = number(parser.value(d.model), 0xFFFF);
            if (!diagnosisArgs.model)
                return usageError(
                    QStringLiteral("--model: expected a model id 0..65535, got \"%1\"").arg(parser.value(d.model)));
        }
    }
    if (command == QLatin1String("live")) {
        if (!parser.isSet(d.params))
            return usageError(QStringLiteral("live needs --params ID,ID,..."));
        // Splitting keeps empty pieces, so "5,,6" or a trailing comma fails number() and is
        // reported. Example: "12, 7,12" gives 12 and 7, then refuses the second 12 as given twice.
        for (const QString &piece : parser.value(d.params).split(QLatin1Char(','))) {
            const std::optional<quint32> id = number(piece, 0xFFFF);
            if (!id)
                return usageError(
                    QStringLiteral("--params: expected parameter ids 0..65535, got \"%1\"").arg(piece.trimmed()));
            if (params.contains(quint16(*id)))
                return usageError(QStringLiteral("--params: parameter %1 is given twice").arg(*id));
            params << quint16(*id);
        }
        if (!parser.isSet(d.csv) || parser.value(d.csv).isEmpty())
            return usageError(QStringLiteral("live needs --csv FILE"));
        if (parser.isSet(d.seconds)) {
            // The upper bound keeps seconds × 1000 in live within qint64 with a wide margin; 0 is
            // refused separately because it would end the run at once.
            const std::optional<quint32> n = number(parser.value(d.seconds), 7 * 24 * 3600);
            if (!n || *n == 0)
                return usageError(QStringLiteral("--seconds: expected a whole number of seconds above 0, got \"%1\"")
                                      .arg(parser.value(d.seconds)));
            seconds = *n;
        }
    }
    // The name goes to the scanner as it is, but a default output name must stay here.
    if (command == QLatin1String("file") && !parser.isSet(d.out) && !isPlainFileName(argument))
        return usageError(QStringLiteral("\"%1\" is not a plain file name: give --out FILE").arg(argument));

    if (command == QLatin1String("export")) {
        if (!parser.isSet(d.csv) || parser.value(d.csv).isEmpty())
            return usageError(QStringLiteral("export needs --csv FILE"));
        if (parser.isSet(d.locale) && !parser.isSet(d.spreadsheet))
            return usageError(QStringLiteral("--locale goes with --spreadsheet"));
        // QLocale falls back to the C locale for a name it does not know, so a C result for any
        // name other than "C" itself means the name was not recognised.
        if (parser.isSet(d.locale) && QLocale(parser.value(d.locale)) == QLocale::c()
            && parser.value(d.locale) != QLatin1String("C"))
            return usageError(QStringLiteral("unknown locale \"%1\"").arg(parser.value(d.locale)));
    } else if (parser.isSet(d.spreadsheet) || parser.isSet(d.locale)) {
        return usageError(QStringLiteral("--spreadsheet and --locale go with export"));
    }

    // The folder is made absolute against the working folder at this point before being handed to
    // SetDebugPath, and tracing stays on for the rest of the command.
    if (parser.isSet(d.debugLog)) {
        const QString folder = parser.value(d.debugLog);
        if (!QDir().mkpath(folder)) {
            m_err << "brisel-cli: cannot create the debug-log folder " << quoted(folder) << "\n";
            return OtherError;
        }
        SetDebugPath(QFileInfo(folder).absoluteFilePath());
        SetDebugAtivo(true);
    }
    // Dispatch follows the same command tests as above; whatever is left (info, ping, reset, file,
    // load) goes to withScanner.
    if (command == QLatin1String("ports"))
        return ports();
    if (command == QLatin1String("connect"))
        return connect(parser.value(d.remembered), parser.value(d.data));
    if (command == QLatin1String("live"))
        return live(diagnosisArgs, params, parser.value(d.csv), seconds);
    if (command == QLatin1String("faults"))
        return faults(diagnosisArgs, parser.isSet(d.erase));
    if (command == QLatin1String("export"))
        return exportRecording(argument, parser.value(d.csv), parser.isSet(d.spreadsheet), parser.value(d.locale));
    return withScanner(port, command, argument, parser.value(d.out));
}

// The || makes the second call only when the first gave an empty firmware text; true means a
// firmware version arrived, and withScanner treats false as no answer.
bool BriselCli::ReadInfo(TClass_Brisel &s)
{
    // One lost information block is common on a noisy link: ask once more.
    return !s.GetVersaoFirmware().isEmpty() || !s.GetVersaoFirmware().isEmpty();
}

// The pairs are printed in this order as "key: value"; b writes flags as the words true and false.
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
    // Example: ORVA6_EXTRA_PORTS set to "/tmp/a::/tmp/b" gives the two paths, the empty piece
    // being dropped; an unset variable gives an empty list.
    return qEnvironmentVariable("ORVA6_EXTRA_PORTS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

} // namespace

// Lists candidates without opening any; an empty list is reported on standard error but still
// exits Ok, so callers tell "none" from a failure by the output alone.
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

namespace {

// PortaEmUso is asked only after Conectar failed, to tell a port another program holds from one
// that cannot be opened; the second message shows the path CaminhoPorta gives, so a bare name
// appears as its device path.
bool openPort(TClass_Brisel &session, const QString &port, std::ostream &err)
{
    session.Conectar(port, TTypeConexao::tcUSB);
    if (session.GetConectado())
        return true;
    if (session.GetConexao().PortaEmUso())
        err << "brisel-cli: port " << quoted(port) << " is in use by another program\n";
    else
        err << "brisel-cli: cannot open port " << quoted(TClass_USB::CaminhoPorta(port)) << ": "
            << session.GetConexao().UltimoErro().toStdString() << "\n";
    return false;
}

} // namespace

// Uses a session of its own that is destroyed on return, before live or faults open the port again
// through the diagnosis; PortError and NoAnswer are kept apart for the exit status.
int BriselCli::probePort(const QString &port)
{
    TClass_Brisel session(m_connection(), m_clock);
    if (!openPort(session, port, m_err))
        return PortError;
    if (!session.ConexaoAtiva()) {
        m_err << "brisel-cli: the scanner on " << quoted(port) << " does not answer\n";
        return NoAnswer;
    }
    return Ok;
}

// Each call opens a fresh session from the factory; it closes when the function returns, after the
// command's output is written.
int BriselCli::withScanner(const QString &port, const QString &command, const QString &argument, const QString &outFile)
{
    TClass_Brisel session(m_connection(), m_clock);
    if (!openPort(session, port, m_err))
        return PortError;
    const auto noAnswer = [&] {
        m_err << "brisel-cli: the scanner on " << quoted(port) << " does not answer\n";
        return NoAnswer;
    };
    // reset is sent right after the port opens, without the probe below, and only Reset's own
    // result decides NoAnswer.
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
    // file and load return their own statuses; only info falls through to the information block
    // below.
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

// A failed read counts as NoAnswer when the session has lost its connection and as OtherError when
// the link is still up but the file did not come.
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
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves any existing file as it was.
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
    // Taken before the load so the name reflects the equipment type known now; an empty name
    // prints only the id.
    const QString program = TClass_Brisel::NomeArquivoFLX(id, session.GetTipoEquipamento());
    // A refused load keeps the link, giving OtherError; a lost link gives NoAnswer.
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
    // QTemporaryDir gives an empty path when it could not be created, which the check below
    // reports.
    const QString folder = dataDir.isEmpty() ? scratch.path() : dataDir;
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        m_err << "brisel-cli: cannot use the data folder " << quoted(folder) << "\n";
        return OtherError;
    }
    const QString confFile = QDir(folder).filePath(ConfLocalNomes::Arquivo);
    TClass_JsonIni conf;
    // An existing configuration is read only from a given data folder; a file that does not load
    // is ignored and the search starts from an empty configuration.
    if (!dataDir.isEmpty() && QFileInfo::exists(confFile)) {
        if (auto loaded = TClass_JsonIni::LoadFromFile(confFile))
            conf = std::move(*loaded);
    }
    // Written after the load, so --remembered replaces the port stored in the file.
    if (!remembered.isEmpty())
        conf.AddString(ConfLocalNomes::Equipamento, ConfLocalNomes::PortaUsb, remembered);
    // The console looks on serial ports only.
    conf.AddString(ConfLocalNomes::Equipamento, ConfLocalNomes::TipoConexao, QStringLiteral("USB"));

    // The configuration is handed over before LoadInfoLocal reads it, and CreateConnection comes
    // last, in the order the manager takes its settings.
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
    // One more pass delivers what the last action queued before the result is read.
    QCoreApplication::processEvents();
    TClass_Brisel *session = manager.GetBrisel();
    // A manager that reports a connection without a session is treated the same as a failed
    // search.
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

namespace {

// The system chosen by number, its tables and a scanner on the port: what live and faults
// start from. Ok, or the exit status with its message written.
int prepareDiagnosis(ConsoleDiagnosis &diagnosis, const BriselCli::DiagnosisArgs &args, std::ostream &err)
{
    QString error;
    // An empty args.database asks for the application's database; the hint about --db is added
    // only in that case.
    if (!diagnosis.OpenDatabase(args.database, error)) {
        err << "brisel-cli: " << error.toStdString();
        if (args.database.isEmpty())
            err << "; give --db DIR, the folder of the .MNU files";
        err << "\n";
        return BriselCli::NoDatabase;
    }
    // A system or model the database cannot select is a usage error, since the arguments named it,
    // not a scanner problem.
    if (!diagnosis.SelectSystem(args.system, args.model, error)) {
        err << "brisel-cli: " << error.toStdString() << "\n";
        return BriselCli::UsageError;
    }
    return BriselCli::Ok;
}

int loadSystem(ConsoleDiagnosis &diagnosis, const BriselCli::DiagnosisArgs &args, std::ostream &err)
{
    QString error;
    // Failed, and any value the cases do not list, leaves the switch and ends as LoadFailed with
    // the error text.
    switch (diagnosis.LoadSystem(args.port, kLoadTimeoutMs, error)) {
    case ConsoleDiagnosis::Load::Ready:
        return BriselCli::Ok;
    case ConsoleDiagnosis::Load::Interrupted:
        err << "brisel-cli: stopped while loading the system\n";
        // The status is kSignalExitBase plus the signal number, giving the 130 for Ctrl-C that the
        // help lists.
        return BriselCli::kSignalExitBase + diagnosis.Signal();
    case ConsoleDiagnosis::Load::NoScanner:
        err << "brisel-cli: " << error.toStdString() << "\n";
        return BriselCli::NoAnswer;
    case ConsoleDiagnosis::Load::Failed:
        break;
    }
    err << "brisel-cli: " << error.toStdString() << "\n";
    return BriselCli::LoadFailed;
}

// Why the diagnosis closed by itself, for the console's message.
void reportLoss(ConsoleDiagnosis &diagnosis, std::ostream &err)
{
    err << "brisel-cli: the communication with the vehicle was lost";
    const QString why = diagnosis.Messages().LastMessageText({QStringLiteral("NaoEsquecaScanner")});
    // When no text is found, the message ends without a reason in parentheses.
    if (!why.isEmpty())
        err << " (" << why.toStdString() << ")";
    err << "\n";
}

// A quick check made before anything slow: "-" means standard output and always passes; otherwise
// the folder must exist and be writable, and an existing file must be writable too. A file that
// does not exist yet passes when its folder allows it, and nothing is created here.
bool writable(const QString &path, QString &error)
{
    if (path == QLatin1String("-"))
        return true;
    const QFileInfo file(path);
    if (file.isDir()) {
        error = QStringLiteral("is a folder");
        return false;
    }
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir() || !folder.isWritable() || (file.exists() && !file.isWritable())) {
        error = QStringLiteral("cannot be written");
        return false;
    }
    return true;
}

} // namespace

// The order puts the visible steps last: output path, database and system, parameter ids, probe,
// then the long system load, so a typing mistake fails before the scanner is used.
int BriselCli::live(const DiagnosisArgs &args, const QList<quint16> &params, const QString &csvFile, qint64 seconds)
{
    QString error;
    if (!writable(csvFile, error)) {
        m_err << "brisel-cli: " << quoted(csvFile) << " " << error.toStdString() << "\n";
        return OtherError;
    }
    ConsoleDiagnosis diagnosis(m_err, m_clock, m_connection);
    if (const int code = prepareDiagnosis(diagnosis, args, m_err); code != Ok)
        return code;
    TClassMenu &menu = diagnosis.Menu();
    std::vector<TClassParamContinuo> chosen;
    // Each id must be a parameter of the selected system; the error lists that system's ids so the
    // user can choose, and duplicates were already refused by run().
    for (quint16 id : params) {
        const TClassParametros_Por_Grupo *p = menu.GetParamSystemByID(id);
        if (!p) {
            QStringList known;
            for (const TClassParametros_Por_Grupo &q : menu.FListaParamPorGrupo)
                known << QString::number(q.FID_PARAMETRO);
            m_err << "brisel-cli: system " << args.system << " has no parameter " << id << " (its parameters: "
                  << (known.isEmpty() ? QStringLiteral("none") : known.join(QStringLiteral(", "))).toStdString()
                  << ")\n";
            return UsageError;
        }
        chosen.push_back(TClassParamContinuo::FromParamPorGrupo(*p));
    }
    if (const int code = probePort(args.port); code != Ok)
        return code;
    // A signal that arrived during the probe ends the command here, before the long load begins.
    if (diagnosis.Stopped())
        return kSignalExitBase + diagnosis.Signal();
    if (const int code = loadSystem(diagnosis, args, m_err); code != Ok)
        return code;

    TClassConnectionManager &connection = diagnosis.Connection();
    // The manager asks for the session through this lambda each time, so after a reconnection it
    // reads from the current TClass_Brisel.
    TClassParamManager reading([&connection] { return connection.GetBrisel(); });
    std::vector<const TClassParamContinuo *> columns;
    for (TClassParamContinuo &p : chosen) {
        // Pinned: read whatever a restart after a reconnection shows.
        p.FFixado = true;
        // Each parameter is moved into the manager; the CSV columns use the pointers it returns,
        // not the moved-from entries left in chosen.
        columns.push_back(reading.AddParam(std::move(p)));
    }
    LiveCsv csv;
    // Open fills error; when only the header write fails, the CSV's own error text is shown, and
    // the loaded diagnosis is closed before returning.
    if (!csv.Open(csvFile, error) || !csv.WriteHeader(columns)) {
        m_err << "brisel-cli: cannot write " << quoted(csvFile) << ": "
              << (error.isEmpty() ? csv.ErrorString() : error).toStdString() << "\n";
        diagnosis.Close();
        return OtherError;
    }
    const TClassParamBase::TBuscaStatus findStatus = [&menu](quint16 id) { return menu.GetStatusParamByID(id); };
    bool writeFailed = false;
    // Set here for any row a frame writes while IniciaContinuo runs, and set again once it
    // succeeds, so later row times count from the start of reading.
    qint64 startMs = m_clock.nowMs();
    reading.AssignEvents();
    // After the manager's own listener: the row sees the values of its frame.
    EventToken rows = connection.GetBrisel()->Event_DadosPidsRecebidos.Subscribe([&](const HexaString &) {
        // A failed row sets writeFailed once and later frames write nothing; RunUntil's condition
        // then sees the flag and the wait ends with Done.
        if (!writeFailed
            && !csv.WriteRow(m_clock.nowMs() - startMs, QDateTime::currentDateTimeUtc(), columns, findStatus))
            writeFailed = true;
    });
    DiagnosisSteps &steps = diagnosis.Steps();
    // While the run lasts, a restart by the diagnosis steps restarts reading through this manager;
    // it is cleared on each way out so the steps never call into reading after it is gone.
    steps.FReiniciaContinuo = [&reading] { return reading.IniciaContinuo(); };
    if (!reading.IniciaContinuo()) {
        m_err << "brisel-cli: the scanner did not start reading the parameters\n";
        steps.FReiniciaContinuo = {};
        diagnosis.Close();
        // The failure counts as a lost link only when the diagnosis closed by itself rather than
        // on request.
        return diagnosis.Closed() && !diagnosis.ClosedByRequest() ? LinkLost : OtherError;
    }
    startMs = m_clock.nowMs();
    // The live-data screen reads the link every step while it shows values, so each frame
    // is taken when it arrives, not at the next keep-alive.
    StepTimer *again = nullptr;
    // Each step takes one queued frame, or reads the link when none is queued, then re-arms the
    // timer with no delay through again, which is set right after construction and before the
    // first Arm.
    StepTimer reader(
        [&](int) {
            TClass_Brisel *b = connection.GetBrisel();
            if (b && b->GetConectado()) {
                if (b->GetTemFramePraTratar()) {
                    b->TrataFrameEmLista();
                } else {
                    QString ignored;
                    b->FazerLeitura(ignored);
                }
            }
            again->Arm(0);
        },
        m_clock);
    again = &reader;
    reader.Arm(0);
    const ConsoleDiagnosis::Wait end =
        diagnosis.RunUntil([&writeFailed] { return writeFailed; }, seconds < 0 ? -1 : seconds * 1000);
    // Teardown order: stop the timer, clear the restart hook, stop continuous reading while the
    // link is up, drop the row subscription, free the manager's events, close the diagnosis, then
    // close the CSV before its row count is read.
    reader.Stop();
    steps.FReiniciaContinuo = {};
    // Stopped as the live-data screen stops it; a diagnosis that closed itself already has.
    TClass_Brisel *session = connection.GetBrisel();
    if (!diagnosis.Closed() && session && session->GetConectado())
        reading.PararContinuo();
    rows.Reset();
    reading.FreeEvents();
    diagnosis.Close();
    csv.Close();
    (csvFile == QLatin1String("-") ? m_err : m_out)
        << (csvFile == QLatin1String("-") ? std::string("brisel-cli: ") : csvFile.toStdString() + ": ") << csv.Rows()
        << " rows\n";
    // With "-" the row count went to standard error so standard output holds only CSV. TimedOut is
    // the normal end of --seconds, and Done comes only from writeFailed, hence the write error
    // after the switch.
    switch (end) {
    case ConsoleDiagnosis::Wait::TimedOut:
        return Ok;
    case ConsoleDiagnosis::Wait::Interrupted:
        return kSignalExitBase + diagnosis.Signal();
    case ConsoleDiagnosis::Wait::Closed:
        reportLoss(diagnosis, m_err);
        return LinkLost;
    case ConsoleDiagnosis::Wait::Done:
        break;
    }
    m_err << "brisel-cli: cannot write " << quoted(csvFile) << ": " << csv.ErrorString().toStdString() << "\n";
    return OtherError;
}

// Shares the start of live: database and system, probe, then system load; then one fault reading,
// and with --erase the menu's erase step followed by a second reading.
int BriselCli::faults(const DiagnosisArgs &args, bool erase)
{
    ConsoleDiagnosis diagnosis(m_err, m_clock, m_connection);
    if (const int code = prepareDiagnosis(diagnosis, args, m_err); code != Ok)
        return code;
    if (const int code = probePort(args.port); code != Ok)
        return code;
    if (diagnosis.Stopped())
        return kSignalExitBase + diagnosis.Signal();
    if (const int code = loadSystem(diagnosis, args, m_err); code != Ok)
        return code;

    DiagnosisSteps &steps = diagnosis.Steps();
    // Ends the command: the diagnosis closed as the menu closes it, the status for `wait`.
    const auto finish = [&](ConsoleDiagnosis::Wait wait) {
        diagnosis.Close();
        if (wait == ConsoleDiagnosis::Wait::Interrupted)
            return kSignalExitBase + diagnosis.Signal();
        if (wait == ConsoleDiagnosis::Wait::Closed) {
            reportLoss(diagnosis, m_err);
            return int(LinkLost);
        }
        return int(OtherError);
    };
    // One reading, as the fault screen makes it: the supervision paused meanwhile.
    const auto readFaults = [&]() -> ConsoleDiagnosis::Wait {
        auto pause = steps.PausaSupervisao();
        TClass_FalhasManager &manager = steps.FalhasManager();
        bool ready = false;
        // Subscribed before SolicitaFalhas so a list that arrives during the request still sets
        // ready.
        EventToken token = manager.FEventDtcListReady.Subscribe([&ready] { ready = true; });
        manager.SolicitaFalhas();
        // Only messages added after this count are searched, so a FalhaRespostaFalhas left by an
        // earlier reading does not end this one.
        const int shown = int(diagnosis.Messages().Messages().size());
        // With the supervision paused, a link that drops is seen here.
        const auto linkGone = [&] {
            const TClass_Brisel *session = diagnosis.Connection().GetBrisel();
            return !session || !session->GetConectado();
        };
        const ConsoleDiagnosis::Wait wait = diagnosis.RunUntil(
            [&] {
                return ready || linkGone()
                       || diagnosis.Messages().Messages().mid(shown).contains(QStringLiteral("FalhaRespostaFalhas"));
            },
            kFaultsTimeoutMs);
        // Done without ready means the link went or the failure message came; a gone link becomes
        // Closed, the failure message becomes TimedOut, which the callers report as faults not
        // sent.
        if (wait == ConsoleDiagnosis::Wait::Done && !ready)
            return linkGone() ? ConsoleDiagnosis::Wait::Closed : ConsoleDiagnosis::Wait::TimedOut;
        return wait;
    };
    const auto print = [&] {
        // Each fault is one tab-separated line of code, status and extra text, trimmed; a count
        // line follows: "no faults", "1 fault" or "N faults".
        const TListaFalhasDTB &list = diagnosis.Connection().GetListaFalhasDTB();
        for (const auto &f : list.Lista())
            m_out << f->FFalhaPC.toStdString() << "\t" << f->FStatusDesc.trimmed().toStdString() << "\t"
                  << f->GetDescMsgAdic().trimmed().toStdString() << "\n";
        if (list.Count() == 0)
            m_out << "no faults\n";
        else
            m_out << list.Count() << (list.Count() == 1 ? " fault\n" : " faults\n");
    };

    // The first reading decides the status before anything is printed; a TimedOut gets its own
    // message before finish.
    ConsoleDiagnosis::Wait wait = readFaults();
    if (wait == ConsoleDiagnosis::Wait::TimedOut) {
        m_err << "brisel-cli: the scanner did not send the faults\n";
        return finish(wait);
    }
    if (wait != ConsoleDiagnosis::Wait::Done)
        return finish(wait);
    print();
    if (!erase) {
        diagnosis.Close();
        return Ok;
    }

    // Erasing is the menu's own step; it gives the options back once the scanner confirmed
    // or its wait ran out.
    bool erased = false;
    // Only a true event counts; options given back as unusable do not end the wait.
    EventToken back = steps.FEventHabilitaOpcoes.Subscribe([&erased](bool usable) {
        if (usable)
            erased = true;
    });
    steps.ApagaFalhas();
    wait = diagnosis.RunUntil([&erased] { return erased; }, kEraseTimeoutMs);
    back.Reset();
    if (wait != ConsoleDiagnosis::Wait::Done) {
        if (wait == ConsoleDiagnosis::Wait::TimedOut)
            m_err << "brisel-cli: the erase did not end\n";
        return finish(wait);
    }
    // An erase the scanner did not confirm still gets a second reading, but the command then exits
    // OtherError.
    const bool confirmed = steps.GetApagaFalhasRecebida();
    m_out << (confirmed ? "erased\n" : "erase not confirmed by the scanner\n");
    wait = readFaults();
    if (wait == ConsoleDiagnosis::Wait::TimedOut) {
        m_err << "brisel-cli: the scanner did not send the faults\n";
        return finish(wait);
    }
    if (wait != ConsoleDiagnosis::Wait::Done)
        return finish(wait);
    print();
    diagnosis.Close();
    return confirmed ? Ok : OtherError;
}

int BriselCli::exportRecording(const QString &recording, const QString &csvFile, bool spreadsheet,
                               const QString &locale)
{
    RecordingReader reader;
    QString error;
    // Any failure to open is BadRecording, kept apart from OtherError, which is used for the CSV
    // write.
    if (!reader.Abre(recording, error)) {
        m_err << "brisel-cli: cannot read the recording " << quoted(recording) << ": " << error.toStdString() << "\n";
        return BadRecording;
    }
    // A cut recording is still worth exporting: say so and go on.
    if (!reader.Completa())
        m_err << "brisel-cli: the recording " << quoted(recording)
              << " was not closed normally; exported up to its last complete record\n";
    // Damage, a cut end and gaps are warnings only: the export still runs and can exit Ok.
    if (reader.BytesIgnorados() > 0)
        m_err << "brisel-cli: " << reader.BytesIgnorados() << " damaged or incomplete bytes left out\n";
    qint64 lost = 0;
    // Example: two gaps losing 3 and 5 values give 8 in the message.
    for (const auto &gap : reader.Lacunas())
        lost += gap.perdidos;
    if (lost > 0)
        m_err << "brisel-cli: " << lost << " values were lost while recording (empty cells after each gap)\n";

    const auto form = spreadsheet ? RecordingCsvExport::Forma::Planilha : RecordingCsvExport::Forma::Dados;
    // An empty --locale means the system locale; run() already refused unknown names and --locale
    // without --spreadsheet.
    const QLocale userLocale = locale.isEmpty() ? QLocale::system() : QLocale(locale);
    if (!RecordingCsvExport::Exporta(reader, csvFile, form, userLocale, error)) {
        m_err << "brisel-cli: cannot write " << quoted(csvFile) << ": " << error.toStdString() << "\n";
        return OtherError;
    }
    // The summary counts the recording's values and parameters as read, not the CSV rows written.
    m_out << csvFile.toStdString() << ": " << reader.Valores().size() << " values of "
          << reader.Parametros().size() << " parameters\n";
    return Ok;
}
