/*
 * Parses brisel-sim's command line into SimOptions and builds its help text, both from one
 * Declared set of options. Parse handles help and version first, then requires --pty. It loads the
 * profile, applies the per-field overrides, then the fault rules. Vehicles are merged, then the
 * vehicle-dependent options are checked, and file folders are loaded last. Each usage problem
 * becomes a ConfigError.
 */
#include "SimOptions.h"

#include "ConfigError.h"

#include "ToolCommandLine.h"

#include <QCommandLineParser>

namespace {

// Command-line overrides and the profile fields they set.
struct Override
{
    // The option name, also used in error prefixes such as "--model: ".
    const char *option;
    const char *valueName;
    // The profile field name passed to ScannerProfile::Set.
    const char *field;
    const char *help;
};

// The order matters: Declared adds one option per entry in this order, and Parse matches them by
// index.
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

// Every option, declared once for parsing and for the help text.
struct Declared
{
    // Declaring the options in one struct keeps Parse and Usage working from the same option set.
    QCommandLineOption help = ToolCommandLine::HelpOption();
    QCommandLineOption version = ToolCommandLine::VersionOption();
    QCommandLineOption pty{QStringLiteral("pty"),
                           QStringLiteral("Where to put the port (required; an existing symbolic link is replaced)."),
                           QStringLiteral("PATH")};
    QCommandLineOption profileFile{QStringLiteral("profile"),
                                   QStringLiteral("Scanner profile (JSON, see data/scanners); default a Brisel V6."),
                                   QStringLiteral("FILE")};
    QCommandLineOption vehicle{QStringLiteral("vehicle"),
                               QStringLiteral("Vehicle behind the scanner (JSON, see data/vehicles): systems, live "
                                              "values, faults, actuator tests and adjustments. Repeat it to answer "
                                              "the systems of several vehicles (the first gives VIN and period)."),
                               QStringLiteral("FILE")};
    QCommandLineOption anySystem{QStringLiteral("any-system"),
                                 QStringLiteral("Play every system no vehicle describes with the first system of "
                                                "FILE (a data/vehicles file; needs --vehicle)."),
                                 QStringLiteral("FILE")};
    QCommandLineOption livePeriod{QStringLiteral("live-period"),
                                  QStringLiteral("How often live data go out (10..60000; default from the vehicle; "
                                                 "needs --vehicle)."),
                                  QStringLiteral("MS")};
    QCommandLineOption readyDelay{QStringLiteral("ready-delay"),
                                  QStringLiteral("How long a program load (B3) takes before the ready frame "
                                                 "(0..60000; default 300)."),
                                  QStringLiteral("MS")};
    QCommandLineOption files{QStringLiteral("files"),
                             QStringLiteral("Serve every file of DIR as a scanner file (C0, C4, BF); a name the "
                                            "vehicle also has is replaced; a program file such as 00123.FLX makes B3 "
                                            "accept that system; may be repeated."),
                             QStringLiteral("DIR")};
    QCommandLineOption trace{QStringLiteral("trace"),
                             QStringLiteral("Log every frame on standard error (\"< \" received, \"> \" sent).")};
    QCommandLineOption fault{QStringLiteral("fault"), QStringLiteral("Add a fault rule (below); may be repeated."),
                             QStringLiteral("RULE")};
    QList<QCommandLineOption> overrides;

    explicit Declared(QCommandLineParser &parser)
    {
        parser.setApplicationDescription(
            QStringLiteral("Plays a scanner on a pseudo-terminal: PATH becomes a symbolic link to its port.\n"
                           "Prints \"ready PATH\" once serving; SIGTERM or SIGINT removes PATH and ends.\n"
                           "Options from --model on override the profile."));
        parser.addOptions(
            {help, version, pty, profileFile, vehicle, anySystem, livePeriod, readyDelay, files, trace, fault});
        // The override options are added after the fixed ones, so they appear after them in the
        // help text.
        for (const Override &o : kOverrides) {
            overrides << QCommandLineOption(QString::fromLatin1(o.option),
                                            QStringLiteral("Profile override: %1.").arg(QString::fromUtf8(o.help)),
                                            QString::fromLatin1(o.valueName));
            parser.addOption(overrides.back());
        }
    }
};

} // namespace

SimOptions SimOptions::Parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    const Declared d(parser);
    if (!parser.parse(arguments))
        throw ConfigError(parser.errorText());

    SimOptions o;
    o.help = parser.isSet(d.help);
    o.version = parser.isSet(d.version);
    // Help and version return before --pty is required, so they work without other arguments.
    if (o.help || o.version)
        return o;
    if (!parser.positionalArguments().isEmpty())
        throw ConfigError(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));
    o.trace = parser.isSet(d.trace);
    o.ptyPath = parser.value(d.pty);
    if (o.ptyPath.isEmpty())
        throw ConfigError(QStringLiteral("--pty PATH is required"));
    // The profile file is loaded before the overrides, so command-line values win over the file.
    if (parser.isSet(d.profileFile))
        o.profile = ScannerProfile::FromFile(parser.value(d.profileFile));
    for (int i = 0; i < d.overrides.size(); ++i) {
        if (!parser.isSet(d.overrides[i]))
            continue;
        // Set's message is prefixed with the option name so the user knows which argument failed.
        try {
            o.profile.Set(QString::fromLatin1(kOverrides[i].field), parser.value(d.overrides[i]));
        } catch (const ConfigError &e) {
            throw ConfigError(QStringLiteral("--%1: ").arg(QString::fromLatin1(kOverrides[i].option)) + e.message());
        }
    }
    // Rules are applied in the order given on the command line; what repeats of one rule do is up
    // to FaultPlan::Apply.
    for (const QString &rule : parser.values(d.fault))
        o.faults.Apply(rule);
    const QStringList vehicles = parser.values(d.vehicle);
    for (const QString &file : vehicles) {
        // The first file becomes the vehicle and later files are merged into it; per the help
        // text, the first one supplies the VIN and period.
        if (!o.vehicle)
            o.vehicle = VehicleProfile::FromFile(file);
        else
            o.vehicle->Merge(VehicleProfile::FromFile(file));
    }
    if (parser.isSet(d.anySystem)) {
        if (!o.vehicle)
            throw ConfigError(QStringLiteral("--any-system needs --vehicle"));
        const VehicleProfile any = VehicleProfile::FromFile(parser.value(d.anySystem));
        // A file with no systems is rejected instead of leaving anySystem unset.
        if (any.systems.empty())
            throw ConfigError(QStringLiteral("--any-system: %1 describes no system").arg(parser.value(d.anySystem)));
        // Only the first system of the file is used.
        o.vehicle->anySystem = any.systems.front();
    }
    if (parser.isSet(d.livePeriod)) {
        if (!o.vehicle)
            throw ConfigError(QStringLiteral("--live-period needs --vehicle"));
        bool ok = false;
        const int ms = parser.value(d.livePeriod).toInt(&ok);
        // toInt fails on text, giving ok == false; both a failure and a value outside 10..60000
        // are rejected, so "5" or "abc" is an error.
        if (!ok || ms < 10 || ms > 60000)
            throw ConfigError(QStringLiteral("--live-period: expected 10 to 60000 milliseconds, got \"%1\"")
                                  .arg(parser.value(d.livePeriod)));
        o.vehicle->livePeriodMs = ms;
    }
    if (parser.isSet(d.readyDelay)) {
        bool ok = false;
        const int ms = parser.value(d.readyDelay).toInt(&ok);
        // Unlike the live period, 0 is allowed here.
        if (!ok || ms < 0 || ms > 60000)
            throw ConfigError(QStringLiteral("--ready-delay: expected 0 to 60000 milliseconds, got \"%1\"")
                                  .arg(parser.value(d.readyDelay)));
        o.readyDelayMs = ms;
    }
    // Folders load in the order given, after the vehicle.
    for (const QString &dir : parser.values(d.files))
        o.files.LoadFolder(dir);
    return o;
}

QString SimOptions::Usage()
{
    QCommandLineParser parser;
    const Declared d(parser);
    // The exit-status text here only describes the codes; the caller is what sets them.
    return ToolCommandLine::HelpText(
        parser, QStringLiteral("brisel-sim"),
        QStringLiteral("Fault rules:\n") + FaultPlan::Help()
            + QStringLiteral("\nExit status: 0 ended by a signal or a closing fault; 1 any other failure; 2 a usage\n"
                             "error (unknown option, missing or bad value, an unreadable or invalid profile,\n"
                             "vehicle or files folder, a PATH that cannot be made a link).\n"));
}
