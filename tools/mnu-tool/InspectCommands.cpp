/*
 * Implements dump, system and check, which read a database folder with the application's loader.
 * dump and system share load: it makes sure the folder holds the control file, reads the release,
 * then runs the bulk load in the chosen language, which fills the model that MenuModel() returns.
 * dump prints that model as JSON. system selects one system the way select does, runs the
 * manager's on-demand load and prints it. check uses MnuChecker instead of the loader, and every
 * handler writes its reason to err before returning 1.
 */
#include "InspectCommands.h"

#include "AppError.h"
#include "DebugCapture.h"
#include "MenuModelJson.h"
#include "MnuChecker.h"
#include "TClassMenu.h"
#include "TClassMnuManager.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <optional>

namespace mnutool {

namespace {

// The file the loader reads first (the database release): a folder without it is no database.
const QString kControlFile = QStringLiteral("M000.MNU");

const QString kLanguages = QStringLiteral("0 pt-BR, 1 es, 2 en, 3 it, 4 pt-PT, 5 de, 6 fr");

const QCommandLineOption kLang(QStringLiteral("lang"),
                               QStringLiteral("Language digit 0..6 (%1); default 2.").arg(kLanguages),
                               QStringLiteral("N"));
const QCommandLineOption kSystem(QStringLiteral("system"), QStringLiteral("System ID (required)."),
                                 QStringLiteral("ID"));
const QCommandLineOption kFlx(QStringLiteral("flx"), QStringLiteral("Model flx of the system (required)."),
                              QStringLiteral("N"));

const CommandDispatcher::Argument kDirArgument{QStringLiteral("DIR"), QStringLiteral("The database folder.")};

int language(const QCommandLineParser &parser)
{
    // With no --lang the language is English. A given value must lie in 0..QtdMnuIdiomas-1,
    // otherwise UsageError is thrown, for example for "--lang 9".
    if (!parser.isSet(kLang))
        return int(TMnuIdioma::mnuEN);
    return int(CommandDispatcher::number(parser, kLang, 0, QtdMnuIdiomas - 1,
                                         QStringLiteral("a language digit 0..6 (%1)").arg(kLanguages)));
}

// A folder the loader can start on: it exists and holds the control file. False with the
// reason written.
bool isDatabaseFolder(const QString &dir, QTextStream &err)
{
    if (!QFileInfo(dir).isDir()) {
        err << "mnu-tool: \"" << dir << "\" is not a folder\n";
        return false;
    }
    if (!QFileInfo(QDir(dir).filePath(kControlFile)).isFile()) {
        err << "mnu-tool: \"" << dir << "\" is not a database folder: it has no " << kControlFile << "\n";
        return false;
    }
    return true;
}

// The application's start-up load: release, then the bulk load. Null with the reason
// written when it fails (the loader's own text quoted); the menu model is then the
// process-wide one.
std::unique_ptr<TClassMnuManager> load(const QString &dir, int language, QTextStream &err)
{
    if (!isDatabaseFolder(dir, err))
        return nullptr;
    auto manager = std::make_unique<TClassMnuManager>(dir);
    manager->PrepareMnuList();
    try {
        // Reading the release fails by exception, while the bulk load below fails by returning
        // false; each case gets its own message.
        manager->LoadFileM000();
    } catch (const std::exception &e) {
        err << "mnu-tool: \"" << dir << "\": cannot read the release from " << kControlFile << ": \""
            << AppError::Texto(e) << "\"\n";
        return nullptr;
    }
    // The loader reports a failed step only to the debug log: catch it there.
    DebugCapture log;
    // The capture is started just before the bulk load, so its lines are what that load logged.
    if (!manager->LoadMnuObjects(TMnuIdioma(language))) {
        err << "mnu-tool: \"" << dir << "\": the bulk load failed";
        if (!log.lines().isEmpty())
            err << ": \"" << log.lines().join(QStringLiteral("; ")) << "\"";
        err << "\n";
        return nullptr;
    }
    return manager;
}

void print(const nlohmann::ordered_json &j, QTextStream &out)
{
    // dump(2) indents the JSON by two spaces per level.
    out << QString::fromStdString(j.dump(2)) << "\n";
}

// Selects the system as the screens do: through its model in the manufacturer trees; the
// generic OBD system through the generic selection; any other system that no model lists
// by its ID and model flx alone (the information table still decides).
TClassAssocSistema *select(TClassMenu &menu, quint32 id, quint16 flx, std::unique_ptr<TClassAssocSistema> &loose)
{
    // The Otto tree is searched before the heavy tree, and the first association matching both ID
    // and flx wins, so a system listed in both trees is taken from the Otto tree.
    for (auto cat : {TMontadoraCategoria::montOtto, TMontadoraCategoria::montPesados}) {
        const auto &list = cat == TMontadoraCategoria::montOtto ? menu.FListaOtto : menu.FListaDiesel;
        for (const auto &m : list)
            for (const auto &g : m->FLista)
                for (const auto &mo : g->FLista)
                    for (const auto &a : mo->FLista) {
                        if (a->FID != id || a->FModeloFLX != flx)
                            continue;
                        menu.SetCategoriaSelecionada(cat);
                        menu.SetMontadoraSelecionada(m.get());
                        menu.SetGrupoSelecionado(g.get());
                        menu.SetModeloSelecionado(mo.get());
                        menu.SetSiglaSelecionada(menu.GetSigla(a->FSigla));
                        menu.SetSistemaSelecionado(a.get());
                        menu.SetInfoSistemaSelecionado(menu.GetInfoSistemaByID());
                        return a.get();
                    }
    }
    // This pair takes the generic selection instead, and its result is whatever that selection
    // made current.
    if (id == 700 && flx == 1) {
        menu.SetCategoriaSelecionada(TMontadoraCategoria::montGenerico);
        menu.SetObdGenerico();
        return menu.SistemaSelecionado();
    }
    // The caller's pointer owns this association, which carries only ID and flx. The menu keeps a
    // raw pointer to it, so the caller must clear the selection before the pointer goes away.
    loose = std::make_unique<TClassAssocSistema>();
    loose->FID = id;
    loose->FModeloFLX = flx;
    menu.SetSistemaSelecionado(loose.get());
    menu.SetInfoSistemaSelecionado(menu.GetInfoSistemaByID());
    return loose.get();
}

} // namespace

void InspectCommands::addTo(CommandDispatcher &dispatcher)
{
    dispatcher.add({QStringLiteral("dump"),
                    QStringLiteral("dump DIR [--lang N]   (N: %1)").arg(kLanguages),
                    QStringLiteral("Prints the menu model of the bulk load as one JSON object (release, language, "
                                   "both manufacturer trees, acronyms, adapters)."),
                    {kLang},
                    {kDirArgument},
                    false,
                    &InspectCommands::dump});
    dispatcher.add({QStringLiteral("system"),
                    QStringLiteral("system DIR --system ID --flx N [--lang N]"),
                    QStringLiteral("Selects a system as the application does and prints its on-demand load as "
                                   "JSON (information record, parameters, gauges, faults)."),
                    {kSystem, kFlx, kLang},
                    {kDirArgument},
                    false,
                    &InspectCommands::system});
    dispatcher.add({QStringLiteral("check"),
                    QStringLiteral("check DIR"),
                    QStringLiteral("Prints every inconsistency between the files of a database, one per line."),
                    {},
                    {kDirArgument},
                    false,
                    &InspectCommands::check});
}

int InspectCommands::dump(const QCommandLineParser &parser, QTextStream &out, QTextStream &err)
{
    const QString dir = parser.positionalArguments().at(0);
    const int lang = language(parser);
    const auto manager = load(dir, lang, err);
    if (!manager)
        return 1;
    // The model written is the one the bulk load just filled.
    MenuModelJson::writeMenu(*MenuModel(), manager->SP_M000(), lang, out);
    return 0;
}

int InspectCommands::system(const QCommandLineParser &parser, QTextStream &out, QTextStream &err)
{
    const QString dir = parser.positionalArguments().at(0);
    // QCommandLineParser has no required options, so these are checked here; the thrown UsageError
    // is printed with the command's usage.
    if (!parser.isSet(kSystem))
        throw UsageError(QStringLiteral("missing --system ID"));
    if (!parser.isSet(kFlx))
        throw UsageError(QStringLiteral("missing --flx N"));
    // The ranges match quint32 and quint16, so the casts below never truncate; "--flx 70000", for
    // example, is refused.
    const qint64 system =
        CommandDispatcher::number(parser, kSystem, 0, 0xFFFFFFFFLL, QStringLiteral("a system ID 0..4294967295"));
    const qint64 flx = CommandDispatcher::number(parser, kFlx, 0, 0xFFFF, QStringLiteral("a model flx 0..65535"));
    const int lang = language(parser);
    const auto manager = load(dir, lang, err);
    if (!manager)
        return 1;
    TClassMenu &menu = *MenuModel();
    std::unique_ptr<TClassAssocSistema> loose;
    select(menu, quint32(system), quint16(flx), loose);
    // Without an information record there is nothing to load. The selection is cleared because it
    // may point at the loose association that dies with this call.
    if (!menu.SistemaSelecionadoInfo()) {
        err << "mnu-tool: system " << system << " with model flx " << flx << " has no information record in \"" << dir
            << "\"\n";
        menu.SetSistemaSelecionado(nullptr);
        return 1;
    }
    try {
        manager->LoadSelectedSystem(TMnuIdioma(lang));
    } catch (const std::exception &e) {
        err << "mnu-tool: \"" << dir << "\": the system's load failed: \"" << AppError::Texto(e) << "\"\n";
        menu.SetSistemaSelecionado(nullptr);
        return 1;
    }
    print(MenuModelJson::selectedSystem(menu), out);
    // The loose association dies with this call: leave no selection pointing at it.
    menu.SetSistemaSelecionado(nullptr);
    return 0;
}

int InspectCommands::check(const QCommandLineParser &parser, QTextStream &out, QTextStream &err)
{
    const QString dir = parser.positionalArguments().at(0);
    // Without the control file every table would be listed as missing: say what it is.
    if (!isDatabaseFolder(dir, err))
        return 1;
    MnuChecker checker(dir);
    const QStringList problems = checker.run();
    for (const QString &p : problems)
        out << p << "\n";
    if (problems.isEmpty()) {
        // Problems go to out one per line, while the summary of a failure goes to err.
        out << dir << ": no inconsistency in " << checker.fileCount() << " files\n";
        return 0;
    }
    // The suffix picks the singular or plural: 1 gives "inconsistency", 3 gives "inconsistencies".
    err << "mnu-tool: " << problems.size() << " inconsistenc" << (problems.size() == 1 ? "y" : "ies") << " in \"" << dir
        << "\"\n";
    return 1;
}

} // namespace mnutool
