#include "SimOptions.h"

#include "ConfigError.h"

#include <QCommandLineParser>

namespace {

// Command-line overrides and the profile fields they set.
struct Override
{
    const char *option;
    const char *valueName;
    const char *field;
    const char *help;
};

const Override kOverrides[] = {
    {"model", "N", "model", "equipment type 0..15 (14 Brisel V6, 8 Brisel V4)"},
    {"firmware", "DDDD", "firmware", "firmware version, 4 digits: \"0625\" is 06.25"},
    {"service-pack", "N", "servicePack", "service pack 0..65535"},
    {"language", "N", "language", "0 Portuguese, 1 Spanish, 2 English"},
    {"uuid", "XXXX-XXXX-XXXX-XXXX", "identifier", "identifier, 16 hex digits"},
    {"serial", "N", "serial", "serial number 0..4294967295"},
    {"canfd", "0|1", "canFd", "CAN FD support"},
    {"flx", "TEXT", "packageVersion", "program package version, e.g. \"FLX 6.2.31\""},
    {"diagnostics", "N", "diagnostics", "diagnosis count 0..4294967295"},
    {"ecu", "TEXT", "ecuCode", "ECU code, e.g. \"ECU-OBD-0001\""},
    {"db-date", "DD/MM/YY", "databaseDate", "date of the last database update"},
    {"clock", "\"DD/MM/YY HH:MM:SS\"|now", "clock", "scanner clock, fixed or the wall clock"},
};

} // namespace

SimOptions SimOptions::Parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption pty(QStringLiteral("pty"), {}, QStringLiteral("PATH"));
    const QCommandLineOption profileFile(QStringLiteral("profile"), {}, QStringLiteral("FILE"));
    const QCommandLineOption trace(QStringLiteral("trace"));
    const QCommandLineOption fault(QStringLiteral("fault"), {}, QStringLiteral("RULE"));
    const QCommandLineOption vehicle(QStringLiteral("vehicle"), {}, QStringLiteral("FILE"));
    const QCommandLineOption livePeriod(QStringLiteral("live-period"), {}, QStringLiteral("MS"));
    const QCommandLineOption readyDelay(QStringLiteral("ready-delay"), {}, QStringLiteral("MS"));
    const QCommandLineOption files(QStringLiteral("files"), {}, QStringLiteral("DIR"));
    parser.addOptions({help, pty, profileFile, trace, fault, vehicle, livePeriod, readyDelay, files});
    QList<QCommandLineOption> overrides;
    for (const Override &o : kOverrides) {
        overrides << QCommandLineOption(QString::fromLatin1(o.option), {}, QString::fromLatin1(o.valueName));
        parser.addOption(overrides.back());
    }

    if (!parser.parse(arguments))
        throw ConfigError(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        throw ConfigError(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));

    SimOptions o;
    o.help = parser.isSet(help);
    if (o.help)
        return o;
    o.trace = parser.isSet(trace);
    o.ptyPath = parser.value(pty);
    if (o.ptyPath.isEmpty())
        throw ConfigError(QStringLiteral("--pty PATH is required"));
    if (parser.isSet(profileFile))
        o.profile = ScannerProfile::FromFile(parser.value(profileFile));
    for (int i = 0; i < overrides.size(); ++i) {
        if (!parser.isSet(overrides[i]))
            continue;
        try {
            o.profile.Set(QString::fromLatin1(kOverrides[i].field), parser.value(overrides[i]));
        } catch (const ConfigError &e) {
            throw ConfigError(QStringLiteral("--%1: ").arg(QString::fromLatin1(kOverrides[i].option)) + e.message());
        }
    }
    for (const QString &rule : parser.values(fault))
        o.faults.Apply(rule);
    if (parser.isSet(vehicle))
        o.vehicle = VehicleProfile::FromFile(parser.value(vehicle));
    if (parser.isSet(livePeriod)) {
        if (!o.vehicle)
            throw ConfigError(QStringLiteral("--live-period needs --vehicle"));
        bool ok = false;
        const int ms = parser.value(livePeriod).toInt(&ok);
        if (!ok || ms < 10 || ms > 60000)
            throw ConfigError(QStringLiteral("--live-period: expected 10 to 60000 milliseconds, got \"%1\"")
                                  .arg(parser.value(livePeriod)));
        o.vehicle->livePeriodMs = ms;
    }
    if (parser.isSet(readyDelay)) {
        bool ok = false;
        const int ms = parser.value(readyDelay).toInt(&ok);
        if (!ok || ms < 0 || ms > 60000)
            throw ConfigError(QStringLiteral("--ready-delay: expected 0 to 60000 milliseconds, got \"%1\"")
                                  .arg(parser.value(readyDelay)));
        o.readyDelayMs = ms;
    }
    for (const QString &dir : parser.values(files))
        o.files.LoadFolder(dir);
    return o;
}

QString SimOptions::Usage()
{
    QString text = QStringLiteral(
        "Usage: brisel-sim --pty PATH [--profile FILE] [--vehicle FILE [--live-period MS]] [--ready-delay MS]\n"
        "                  [--files DIR]... [overrides...] [--trace] [--fault RULE]...\n"
        "\n"
        "Plays a scanner on a pseudo-terminal: PATH becomes a symbolic link to its port.\n"
        "Prints \"ready PATH\" once serving; SIGTERM or SIGINT removes PATH and ends.\n"
        "\n"
        "  --pty PATH       where to put the port (an existing symbolic link is replaced)\n"
        "  --profile FILE   scanner profile (JSON, see data/scanners); default a Brisel V6\n"
        "  --vehicle FILE   vehicle behind the scanner (JSON, see data/vehicles): systems,\n"
        "                   live values, faults, actuator tests and adjustments\n"
        "  --live-period MS how often live data go out (10..60000; default from the vehicle)\n"
        "  --ready-delay MS how long a program load (B3) takes before the ready frame\n"
        "                   (0..60000; default 300)\n"
        "  --files DIR      serve every file of DIR as a scanner file (C0, C4, BF); a name\n"
        "                   the vehicle also has is replaced; a program file such as\n"
        "                   00123.FLX makes B3 accept that system; may be repeated\n"
        "  --trace          log every frame on standard error (\"< \" received, \"> \" sent)\n"
        "  --fault RULE     add a fault rule; may be repeated\n"
        "  -h, --help       this text\n"
        "\n"
        "Overrides of the profile:\n");
    for (const Override &o : kOverrides) {
        const QString left = QStringLiteral("--%1 %2").arg(QString::fromLatin1(o.option), QString::fromLatin1(o.valueName));
        text += QStringLiteral("  %1  %2\n").arg(left, -34).arg(QString::fromLatin1(o.help));
    }
    text += QStringLiteral("\nFault rules:\n") + FaultPlan::Help();
    text += QStringLiteral("\nExit status: 0 ended by a signal or a closing fault; 2 bad arguments or profile; 1 other "
                           "errors.\n");
    return text;
}
