/*
 * Turns the program's command-line arguments into an AppCommandLine: the requested action, an
 * optional message, and the AppSettings to run with. Settings start from DefaultSettings, which
 * reads the build's service addresses, the documents folder and the file version. Parse then
 * layers the user's options on top. The kOpcoes table drives both registering the address options
 * and copying their values, so adding a row adds an option with no other change. Slash
 * normalisation runs after the overrides, so it covers both defaults and user-given URLs.
 */
#include "AppStart.h"

#include "AppDefaults.h"
#include "OnlineEnderecos.h"
#include "SystemInfo.h"
#include "TClassPathManager.h"
#include "ToolCommandLine.h"
#include "UpdateServer.h"

#include <QCommandLineParser>

namespace {

// Ties one command-line option to the AppSettings field it sets, so Parse can register and apply
// every address option in two loops over kOpcoes.
struct Opcao
{
    const char *nome;
    const char *valor;
    const char *descricao;
    // Pointer to a member of AppSettings; Parse stores the option's value through it with
    // linha.settings.*o.campo.
    QString AppSettings::*campo;
};

// Every service address is one setting: the build's default, or the value given here.
const Opcao kOpcoes[] = {
    {"documents", "DIR", "Documents folder; the program keeps its data in a folder below it.",
     &AppSettings::documentsFolder},
    {"update-server", "URL", "Update server root.", &AppSettings::updateServerRoot},
    {"internet-check", "URL", "Page asked by the internet check.", &AppSettings::internetCheckUrl},
    {"store", "URL", "The maker's online store, opened in the browser.", &AppSettings::storeUrl},
    {"portal-general", "URL", "The portal's general service (usage history).", &AppSettings::portalGeral},
    {"portal-auth", "URL", "The portal's authentication and AI service.", &AppSettings::portalAuthIa},
    {"portal-report", "URL", "The portal's report service.", &AppSettings::portalReport},
    {"portal-sgw", "URL", "The portal's security-gateway service.", &AppSettings::portalSgw},
    {"site-sgw", "URL", "The security web site where the workshop user logs in (browser).", &AppSettings::siteSgw},
    {"tuvora", "URL", "The workshop-assistant web service (its base URL ends in tuvoradiagapi/).", &AppSettings::tuvora},
    {"scanner-port", "PATH", "Remember PATH as the scanner's USB port (e.g. the simulator's pseudo-terminal).",
     &AppSettings::scannerPort},
};

QString ComBarra(QString _Url)
{
    if (!_Url.isEmpty() && !_Url.endsWith(QLatin1Char('/')))
        _Url += QLatin1Char('/');
    return _Url;
}

} // namespace

// The programVersion field has no option in kOpcoes, so every returned setting keeps the value
// read here.
AppSettings AppStart::DefaultSettings()
{
    AppSettings s;
    s.documentsFolder = TClassPathManager::DocumentsFolder();
    s.updateServerRoot = QString::fromUtf8(UpdateServer::Root);
    s.internetCheckUrl = QString::fromUtf8(AppDefaults::InternetCheckUrl);
    s.storeUrl = QString::fromUtf8(OnlineEnderecos::LojaOnline);
    s.portalGeral = QString::fromUtf8(OnlineEnderecos::PortalGeral);
    s.portalAuthIa = QString::fromUtf8(OnlineEnderecos::PortalAuthIa);
    s.portalReport = QString::fromUtf8(OnlineEnderecos::PortalReport);
    s.portalSgw = QString::fromUtf8(OnlineEnderecos::PortalSgw);
    s.siteSgw = QString::fromUtf8(OnlineEnderecos::SiteSgw);
    s.tuvora = QString::fromUtf8(OnlineEnderecos::Tuvora);
    s.programVersion = SystemInfo::FileVersion();
    return s;
}

// Checks run in a fixed order and the first failing one returns at once: parse errors, stray
// positional arguments, help, version, then option values. On an error, settings applied before
// the failing check stay in the result.
AppCommandLine AppStart::Parse(const QStringList &_Args)
{
    AppCommandLine linha;
    linha.settings = DefaultSettings();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Orva6, the desktop front-end of the Brisel vehicle-diagnostic scanner.\n"
        "Without options it uses the user's documents folder and the build's service addresses.\n"
        "Exit status: 0 ok, 1 failure, 2 usage error, 3 (--screenshot) start-up and connection did not end "
        "within two minutes, 4 (--no-restart) a language change asks for a new start.\n"
        "After a language change the program starts itself again with the same arguments."));
    const QCommandLineOption ajuda = ToolCommandLine::HelpOption();
    const QCommandLineOption versao = ToolCommandLine::VersionOption();
    parser.addOption(ajuda);
    parser.addOption(versao);
    for (const Opcao &o : kOpcoes)
        parser.addOption(QCommandLineOption(QString::fromLatin1(o.nome), QString::fromLatin1(o.descricao),
                                            QString::fromLatin1(o.valor)));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("After start-up connect the scanner, save a picture of the main "
                                                       "menu to FILE and end (no display needed)."),
                                        QStringLiteral("FILE"));
    parser.addOption(screenshot);
    const QCommandLineOption extraPort(
        QStringLiteral("extra-port"),
        QStringLiteral("Also try PATH when searching every port for the scanner (a virtual serial port such as the "
                       "simulator's pseudo-terminal, which the system does not list); may be given more than once."),
        QStringLiteral("PATH"));
    parser.addOption(extraPort);
    const QCommandLineOption semReinicio(
        QStringLiteral("no-restart"),
        QStringLiteral("After a language change end with exit status 4 instead of starting again (for a script "
                       "that starts the program itself)."));
    parser.addOption(semReinicio);

    if (!parser.parse(_Args)) {
        linha.acao = AppCommandLine::Acao::Erro;
        linha.texto = parser.errorText();
        return linha;
    }
    if (!parser.positionalArguments().isEmpty()) {
        linha.acao = AppCommandLine::Acao::Erro;
        linha.texto = QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first());
        return linha;
    }
    // Help is tested before version, so giving both shows only the help text.
    if (parser.isSet(ajuda)) {
        linha.acao = AppCommandLine::Acao::Ajuda;
        linha.texto = ToolCommandLine::HelpText(parser, QStringLiteral("orva6"));
        return linha;
    }
    if (parser.isSet(versao)) {
        linha.acao = AppCommandLine::Acao::Versao;
        linha.texto = ToolCommandLine::VersionText(QStringLiteral("orva6"), SystemInfo::ProgramVersionText());
        return linha;
    }
    // An option given with an empty value is rejected rather than stored, so no option can blank
    // out a build default.
    for (const Opcao &o : kOpcoes) {
        const QString nome = QString::fromLatin1(o.nome);
        if (!parser.isSet(nome))
            continue;
        const QString valor = parser.value(nome);
        if (valor.isEmpty()) {
            linha.acao = AppCommandLine::Acao::Erro;
            linha.texto = QStringLiteral("empty value for --") + nome;
            return linha;
        }
        linha.settings.*o.campo = valor;
    }
    // Only these six roots get a slash; documentsFolder, internetCheckUrl, storeUrl, siteSgw and
    // scannerPort keep their text exactly as given.
    for (QString *url : {&linha.settings.updateServerRoot, &linha.settings.portalGeral, &linha.settings.portalAuthIa,
                         &linha.settings.portalReport, &linha.settings.portalSgw, &linha.settings.tuvora})
        *url = ComBarra(*url);
    // The option may repeat, and each value is appended in command-line order; one empty value
    // fails the whole parse.
    for (const QString &porta : parser.values(extraPort)) {
        if (porta.isEmpty()) {
            linha.acao = AppCommandLine::Acao::Erro;
            linha.texto = QStringLiteral("empty value for --extra-port");
            return linha;
        }
        linha.settings.extraPorts << porta;
    }
    // Restarting after a language change is on unless --no-restart is given.
    linha.reinicia = !parser.isSet(semReinicio);
    if (parser.isSet(screenshot)) {
        linha.screenshot = parser.value(screenshot);
        // An empty file name turns the result into an error, but unlike the other checks this one
        // does not return early. The function still ends with reinicia and the other settings
        // filled in.
        if (linha.screenshot.isEmpty()) {
            linha.acao = AppCommandLine::Acao::Erro;
            linha.texto = QStringLiteral("empty value for --screenshot");
        }
    }
    return linha;
}
