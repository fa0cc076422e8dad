#include "InspectCommands.h"

#include "AppError.h"
#include "DebugCapture.h"
#include "MenuModelJson.h"
#include "MnuChecker.h"
#include "TClassMenu.h"
#include "TClassMnuManager.h"

#include <QFileInfo>

#include <memory>
#include <optional>

namespace mnutool {

namespace {

struct Options {
    QString dir;
    int language = int(TMnuIdioma::mnuEN);
    qint64 system = -1;
    qint64 flx = -1;
};

// DIR and the options a command allows; false (with the message written) on a bad argument.
bool parse(const QStringList &args, bool systemOptions, Options &o, QTextStream &err, const QString &usage)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        bool ok = true;
        if (a == QLatin1String("--lang") && i + 1 < args.size()) {
            o.language = args[++i].toInt(&ok);
            ok = ok && o.language >= 0 && o.language < QtdMnuIdiomas;
        } else if (systemOptions && a == QLatin1String("--system") && i + 1 < args.size()) {
            o.system = args[++i].toLongLong(&ok);
            ok = ok && o.system >= 0 && o.system <= 0xFFFFFFFFLL;
        } else if (systemOptions && a == QLatin1String("--flx") && i + 1 < args.size()) {
            o.flx = args[++i].toLongLong(&ok);
            ok = ok && o.flx >= 0 && o.flx <= 0xFFFF;
        } else if (!a.startsWith(QLatin1String("--")) && o.dir.isEmpty()) {
            o.dir = a;
        } else {
            ok = false;
        }
        if (!ok) {
            err << "mnu-tool: bad argument \"" << a << "\"\n" << "usage: mnu-tool " << usage << "\n";
            return false;
        }
    }
    if (o.dir.isEmpty() || (systemOptions && (o.system < 0 || o.flx < 0))) {
        err << "usage: mnu-tool " << usage << "\n";
        return false;
    }
    return true;
}

const QString kDumpUsage = QStringLiteral("dump DIR [--lang N]   (N: 0 pt-BR, 1 es, 2 en, 3 it, 4 pt-PT, 5 de, 6 fr)");
const QString kSystemUsage = QStringLiteral("system DIR --system ID --flx N [--lang N]");
const QString kCheckUsage = QStringLiteral("check DIR");

// The application's start-up load: release, then the bulk load. Null with the loader's
// error written when it fails; the menu model is then the process-wide one.
std::unique_ptr<TClassMnuManager> load(const Options &o, QTextStream &err)
{
    auto manager = std::make_unique<TClassMnuManager>(o.dir);
    manager->PrepareMnuList();
    try {
        manager->LoadFileM000();
    } catch (const std::exception &e) {
        err << "mnu-tool: " << o.dir << ": " << AppError::Texto(e) << "\n";
        return nullptr;
    }
    // The loader reports a failed step only to the debug log: catch it there.
    DebugCapture log;
    if (!manager->LoadMnuObjects(TMnuIdioma(o.language))) {
        err << "mnu-tool: " << o.dir << ": the bulk load failed";
        if (!log.lines().isEmpty())
            err << ": " << log.lines().join(QStringLiteral("; "));
        err << "\n";
        return nullptr;
    }
    return manager;
}

void print(const nlohmann::ordered_json &j, QTextStream &out)
{
    out << QString::fromStdString(j.dump(2)) << "\n";
}

// Selects the system as the screens do: through its model in the manufacturer trees; the
// generic OBD system through the generic selection; any other system that no model lists
// by its ID and model flx alone (the information table still decides).
TClassAssocSistema *select(TClassMenu &menu, quint32 id, quint16 flx, std::unique_ptr<TClassAssocSistema> &loose)
{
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
    if (id == 700 && flx == 1) {
        menu.SetCategoriaSelecionada(TMontadoraCategoria::montGenerico);
        menu.SetObdGenerico();
        return menu.SistemaSelecionado();
    }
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
    dispatcher.add(QStringLiteral("dump"), kDumpUsage, &InspectCommands::dump);
    dispatcher.add(QStringLiteral("system"), kSystemUsage, &InspectCommands::system);
    dispatcher.add(QStringLiteral("check"), kCheckUsage, &InspectCommands::check);
}

int InspectCommands::dump(const QStringList &args, QTextStream &out, QTextStream &err)
{
    Options o;
    if (!parse(args, false, o, err, kDumpUsage))
        return 2;
    const auto manager = load(o, err);
    if (!manager)
        return 1;
    MenuModelJson::writeMenu(*MenuModel(), manager->SP_M000(), o.language, out);
    return 0;
}

int InspectCommands::system(const QStringList &args, QTextStream &out, QTextStream &err)
{
    Options o;
    if (!parse(args, true, o, err, kSystemUsage))
        return 2;
    const auto manager = load(o, err);
    if (!manager)
        return 1;
    TClassMenu &menu = *MenuModel();
    std::unique_ptr<TClassAssocSistema> loose;
    select(menu, quint32(o.system), quint16(o.flx), loose);
    if (!menu.SistemaSelecionadoInfo()) {
        err << "mnu-tool: system " << o.system << " with model flx " << o.flx
            << " has no information record in " << o.dir << "\n";
        menu.SetSistemaSelecionado(nullptr);
        return 1;
    }
    try {
        manager->LoadSelectedSystem(TMnuIdioma(o.language));
    } catch (const std::exception &e) {
        err << "mnu-tool: " << o.dir << ": " << AppError::Texto(e) << "\n";
        menu.SetSistemaSelecionado(nullptr);
        return 1;
    }
    print(MenuModelJson::selectedSystem(menu), out);
    // The loose association dies with this call: leave no selection pointing at it.
    menu.SetSistemaSelecionado(nullptr);
    return 0;
}

int InspectCommands::check(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.size() != 1 || args[0].startsWith(QLatin1String("--"))) {
        err << "usage: mnu-tool " << kCheckUsage << "\n";
        return 2;
    }
    Options o;
    o.dir = args[0];
    if (!QFileInfo(o.dir).isDir()) {
        err << "mnu-tool: " << o.dir << ": not a folder\n";
        return 1;
    }
    MnuChecker checker(o.dir);
    const QStringList problems = checker.run();
    for (const QString &p : problems)
        out << p << "\n";
    if (problems.isEmpty()) {
        out << o.dir << ": no inconsistency in " << checker.fileCount() << " files\n";
        return 0;
    }
    err << "mnu-tool: " << problems.size() << " inconsistenc" << (problems.size() == 1 ? "y" : "ies")
        << " in " << o.dir << "\n";
    return 1;
}

} // namespace mnutool
