/*
 * Maps services to their names and reads the command line into StubOptions. Declared builds every
 * option once against a parser, so Usage, which renders the help, and Parse, which checks and
 * converts the values, work from the same set. Parse fills a local copy and moves it into the
 * caller's options only when every check passes. The files given to --answers, --log, --cert and
 * --key are not checked here but when the stub starts.
 */
#include "StubOptions.h"

#include "ToolCommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <vector>

namespace servicestub {

const char *ServiceName(Service _Service)
{
    switch (_Service) {
    case Service::Update:
        return "update";
    case Service::General:
        return "general";
    case Service::Auth:
        return "auth";
    case Service::Report:
        return "report";
    case Service::Sgw:
        return "sgw";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

std::optional<Service> ServiceByName(const QString &_Name)
{
    // Exact, case-sensitive comparison; an unknown name gives nothing.
    for (Service s : kServices)
        if (_Name == QLatin1String(ServiceName(s)))
            return s;
    return std::nullopt;
}

namespace {

// The options, declared once for parsing and for the help text.
struct Declared
{
    QCommandLineOption help = ToolCommandLine::HelpOption();
    QCommandLineOption version = ToolCommandLine::VersionOption();
    QCommandLineOption root{QStringLiteral("root"),
                            QStringLiteral("A folder laid out as the update server (DIR/briselv6/...)."),
                            QStringLiteral("DIR")};
    QCommandLineOption mnu{QStringLiteral("mnu"),
                           QStringLiteral("Database folder, served as Oficial/SP<n>/mnu/<0..6>/ and Homolog/mnu/0/."),
                           QStringLiteral("DIR")};
    QCommandLineOption dictionary{QStringLiteral("dictionary"),
                                  QStringLiteral("Dictionary file or folder, served as Comuns/dicionarios/win/."),
                                  QStringLiteral("PATH")};
    QCommandLineOption adapters{QStringLiteral("adapters"), QStringLiteral("Served as Comuns/adaptadores/."),
                                QStringLiteral("DIR")};
    QCommandLineOption locations{QStringLiteral("locations"), QStringLiteral("Served as Comuns/localizacoes/."),
                                 QStringLiteral("DIR")};
    QCommandLineOption swDiag{QStringLiteral("sw-diag"),
                              QStringLiteral("Served as Oficial/SP<n>/sw_diag/ and Homolog/sw_diag/."),
                              QStringLiteral("DIR")};
    QCommandLineOption programPackages{
        QStringLiteral("program-packages"),
        QStringLiteral("Served as Orva6/files/exe/ (program and updater descriptors and packages)."),
        QStringLiteral("DIR")};
    QCommandLineOption sp{QStringLiteral("sp"),
                          QStringLiteral("Service pack announced by Oficial/spctrl.txt (default: the highest "
                                         "Oficial/SP<n> under --root, else 1)."),
                          QStringLiteral("N")};
    QCommandLineOption answers{QStringLiteral("answers"),
                               QStringLiteral("JSON rules: method + path -> status, body, delay (see README.md); "
                                              "read again when it changes."),
                               QStringLiteral("FILE")};
    QCommandLineOption log{QStringLiteral("log"), QStringLiteral("One JSON line per request; - for standard output."),
                           QStringLiteral("FILE")};
    QCommandLineOption cert{QStringLiteral("cert"), QStringLiteral("With --key: HTTPS on every port (PEM)."),
                            QStringLiteral("FILE")};
    QCommandLineOption key{QStringLiteral("key"), QStringLiteral("The certificate's private key (PEM)."),
                           QStringLiteral("FILE")};
    // One option per service, in kServices order; Parse pairs d.ports[i] with kServices[i], so the
    // two orders must match.
    std::vector<QCommandLineOption> ports;

    explicit Declared(QCommandLineParser &_Parser)
    {
        // The default ports shown in the help come from a default-constructed StubOptions, so they
        // follow its defaults.
        const StubOptions defaults;
        for (Service s : kServices)
            ports.emplace_back(QStringLiteral("%1-port").arg(QLatin1String(ServiceName(s))),
                               QStringLiteral("Port of the %1 service on 127.0.0.1 (default %2; 0 picks a free port).")
                                   .arg(QLatin1String(ServiceName(s)))
                                   .arg(defaults.port(s)),
                               QStringLiteral("N"));
        _Parser.setApplicationDescription(QStringLiteral(
            "The stand-in for the maker's servers on 127.0.0.1: the update server's folders and the portal\n"
            "services. Prints the ports it listens on as one JSON line, then serves until SIGINT or SIGTERM."));
        _Parser.addOptions({help, version, root, mnu, dictionary, adapters, locations, swDiag, programPackages, sp,
                            answers, log, cert, key});
        // Added after the other options, so the port options come last in the help.
        for (const QCommandLineOption &p : ports)
            _Parser.addOption(p);
    }
};

const char kExitStatus[] =
    "Exit status: 0 ended by SIGINT or SIGTERM; 1 it could not start (a port taken, an unusable\n"
    "certificate, answers or log file); 2 a usage error (unknown option, missing or bad value, a\n"
    "folder that does not exist).\n";

} // namespace

QString StubOptions::Usage()
{
    // A parser is built only to render the help; nothing is parsed.
    QCommandLineParser parser;
    const Declared declared(parser);
    return ToolCommandLine::HelpText(parser, QStringLiteral("service-stub"), QString::fromLatin1(kExitStatus));
}

StubOptions::CommandLine StubOptions::Parse(const QStringList &_Arguments, StubOptions &_Options)
{
    using Action = CommandLine::Action;
    const auto refuse = [](const QString &_Erro) { return CommandLine{Action::UsageError, _Erro}; };
    QCommandLineParser parser;
    const Declared d(parser);
    // Unknown options and missing values fail here, before help or version are looked at.
    if (!parser.parse(_Arguments))
        return refuse(parser.errorText());
    // Help and version win over every later check, even when other options carry bad values.
    if (parser.isSet(d.help))
        return {Action::Help, {}};
    if (parser.isSet(d.version))
        return {Action::Version, {}};
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().constFirst()));

    // A local copy, so on any refusal _Options keeps what it had.
    StubOptions o;
    o.root = parser.value(d.root);
    o.mnu = parser.value(d.mnu);
    o.dictionary = parser.value(d.dictionary);
    o.adapters = parser.value(d.adapters);
    o.locations = parser.value(d.locations);
    o.swDiag = parser.value(d.swDiag);
    o.programPackages = parser.value(d.programPackages);
    o.answers = parser.value(d.answers);
    o.log = parser.value(d.log);
    o.cert = parser.value(d.cert);
    o.key = parser.value(d.key);
    if (parser.isSet(d.sp)) {
        bool ok = false;
        // toInt rejects text that is not a whole number; 0 is accepted and negatives are refused.
        o.servicePack = parser.value(d.sp).toInt(&ok);
        if (!ok || o.servicePack < 0)
            return refuse(
                QStringLiteral("--sp: expected a whole number of at least 0, got \"%1\"").arg(parser.value(d.sp)));
    }
    for (std::size_t i = 0; i < kServices.size(); ++i) {
        const QCommandLineOption &option = d.ports[i];
        if (!parser.isSet(option))
            continue;
        bool ok = false;
        // p is written before the check, but a bad value only lives in the discarded copy. For
        // example, --auth-port 70000 is refused, while 0 asks for a free port at Start.
        int &p = o.port(kServices[i]);
        p = parser.value(option).toInt(&ok);
        if (!ok || p < 0 || p > 65535)
            return refuse(QStringLiteral("--%1: expected a port 0..65535, got \"%2\"")
                              .arg(option.names().constFirst(), parser.value(option)));
    }
    // Giving exactly one of the two is an error; giving neither means plain HTTP.
    if (o.cert.isEmpty() != o.key.isEmpty())
        return refuse(QStringLiteral("--cert and --key go together"));
    // Options that must name an existing directory; an empty value means not given and is skipped.
    const std::pair<const QString *, const char *> folders[] = {
        {&o.root, "root"},           {&o.mnu, "mnu"},        {&o.adapters, "adapters"},
        {&o.locations, "locations"}, {&o.swDiag, "sw-diag"}, {&o.programPackages, "program-packages"}};
    for (const auto &[folder, option] : folders) {
        if (!folder->isEmpty() && !QFileInfo(*folder).isDir())
            return refuse(QStringLiteral("--%1: no such folder \"%2\"").arg(QLatin1String(option), *folder));
    }
    // The dictionary may be a file or a folder, so only its existence is checked.
    if (!o.dictionary.isEmpty() && !QFileInfo::exists(o.dictionary))
        return refuse(QStringLiteral("--dictionary: no such file or folder \"%1\"").arg(o.dictionary));
    _Options = std::move(o);
    return {Action::Run, {}};
}

} // namespace servicestub
