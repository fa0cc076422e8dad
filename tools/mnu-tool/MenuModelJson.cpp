/*
 * Turns the menu model into JSON in two shapes. writeMenu streams the bulk load as text: it writes
 * the top-level braces and list names itself and passes each list element (a whole manufacturer
 * tree, or one acronym or adapter row) to writeElement. writeElement dumps that element on its own
 * and re-indents it, so the stream reads as if the whole object had been dumped with indent 2.
 * manufacturer nests node objects group by group and model by model, with system objects as the
 * leaves. selectedSystem instead builds one ordered_json value in memory and returns it.
 */
#include "MenuModelJson.h"

#include "TClassMenu.h"

using nlohmann::ordered_json;

namespace {

// Goes through QString::toStdString, which yields UTF-8, so non-ASCII names stay readable in the
// JSON.
std::string s(const QString &text)
{
    return text.toStdString();
}

// The members the three upper levels share.
ordered_json node(const TClassDefaultMnuValue &v)
{
    // Manufacturer, model group and model each start from these members; manufacturer then adds
    // "lista" after them, and ordered_json keeps insertion order.
    return ordered_json{{"id", v.FID},
                        {"nome", s(v.FNome)},
                        {"fullName", s(v.FFullName)},
                        {"regAnterior", v.FRegAnterior},
                        {"regPosterior", v.FRegPosterior}};
}

ordered_json system(const TClassAssocSistema &a)
{
    // The leaf of the tree: a system object has no "lista", and its members come out in exactly
    // this order.
    return ordered_json{{"id", a.FID},
                        {"nome", s(a.FNome)},
                        {"fullName", s(a.FFullName)},
                        {"sigla", s(a.FSigla)},
                        {"faixaAno", s(a.FFaixaAno)},
                        {"modeloCF", a.FModeloCF},
                        {"adaptadorID", a.FAdaptadorID},
                        {"modeloFLX", a.FModeloFLX},
                        {"infoSolicitada", a.FInfoSolicitada},
                        {"qtdDtcBuscaAutom", a.FQtdDtcBuscaAutom},
                        {"crc", a.FCRC}};
}

ordered_json manufacturer(const TClassMontadora &m)
{
    // Builds the whole tree of one manufacturer in memory; writeMenu calls this for one
    // manufacturer at a time, so only that one tree is held at once.
    ordered_json jm = node(m);
    ordered_json groups = ordered_json::array();
    for (const auto &g : m.FLista) {
        ordered_json jg = node(*g);
        ordered_json models = ordered_json::array();
        for (const auto &mo : g->FLista) {
            ordered_json jmo = node(*mo);
            ordered_json systems = ordered_json::array();
            for (const auto &a : mo->FLista)
                systems.push_back(system(*a));
            // Children are assigned after node's members, so "lista" is always the last member of
            // its object at every level.
            jmo["lista"] = std::move(systems);
            models.push_back(std::move(jmo));
        }
        jg["lista"] = std::move(models);
        groups.push_back(std::move(jg));
    }
    jm["lista"] = std::move(groups);
    return jm;
}

// One element at the nesting depth of a top-level list, as dump(2) of the whole would
// indent it (JSON strings hold no raw line breaks, so every break is a layout one).
void writeElement(const ordered_json &j, QTextStream &out)
{
    // Example: dump(2) gives "{\n  \"id\": 1\n}"; adding four spaces at the start and after each
    // break gives "    {\n      \"id\": 1\n    }", an element of a list that is itself a member of
    // the top-level object.
    std::string text = j.dump(2);
    std::string indented = "    ";
    // Reserves about one eighth more for the inserted indents; this is only a size hint.
    indented.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        indented += c;
        if (c == '\n')
            indented += "    ";
    }
    out << QString::fromStdString(indented);
}

// "name": [ elements ] as a member of the top-level object.
template <typename List, typename ToJson>
void writeList(const char *name, const List &list, ToJson toJson, bool last, QTextStream &out)
{
    out << "  \"" << name << "\": ";
    // An empty list goes on one line as "[]", the same way dump(2) writes an empty array.
    if (list.empty()) {
        out << "[]";
    } else {
        out << "[\n";
        bool first = true;
        for (const auto &e : list) {
            // The separator is written before every element except the first, so no trailing comma
            // follows the last element; the final line break comes with the closing bracket.
            if (!first)
                out << ",\n";
            first = false;
            writeElement(toJson(e), out);
        }
        out << "\n  ]";
    }
    // Only the member flagged last omits the comma, which keeps the object valid JSON; writeMenu
    // passes true only for its final list.
    out << (last ? "\n" : ",\n");
}

} // namespace

void MenuModelJson::writeMenu(const TClassMenu &menu, int release, int language, QTextStream &out)
{
    // The header and list names are written by hand and only the elements go through nlohmann, so
    // the member order of the output is the order of these calls.
    out << "{\n  \"release\": " << release << ",\n  \"idioma\": " << language << ",\n";
    // Shared by both categories: each element of the manufacturer lists is a unique_ptr,
    // dereferenced here before manufacturer builds its tree.
    const auto tree = [](const std::unique_ptr<TClassMontadora> &m) { return manufacturer(*m); };
    writeList("listaOtto", menu.FListaOtto, tree, false, out);
    writeList("listaDiesel", menu.FListaDiesel, tree, false, out);
    writeList(
        "listaSigla", menu.FListaSigla,
        [](const TClassSiglaSistema &x) {
            return ordered_json{{"sigla", s(x.FSigla)}, {"nome", s(x.FNome)}};
        },
        false, out);
    writeList(
        "listaAdaptador", menu.FListaAdaptador,
        [](const TClassAdaptador &x) {
            return ordered_json{{"id", x.FID}, {"nome", s(x.FNome)}, {"programacao", s(x.GetProgramacaoAsHex())}};
        },
        false, out);
    writeList(
        "listaGrupoAdaptador", menu.FListaGrupoAdaptador,
        [](const TClassGrupoAdaptador &x) {
            return ordered_json{{"id", x.FID}, {"adaptador1", x.FAdaptador_1}, {"adaptador2", x.FAdaptador_2}};
        },
        false, out);
    writeList(
        "listaArquivoAdaptador", menu.FListaArquivoAdaptador,
        [](const TClassArquivoAdaptador &x) {
            return ordered_json{{"id", x.FID}, {"fileName", s(x.FFileName)}};
        },
        true, out);
    out << "}\n";
}

ordered_json MenuModelJson::selectedSystem(const TClassMenu &menu)
{
    ordered_json j;
    // Without a selected system the key is still written, as null, so a reader always finds
    // infoSistema.
    if (const TClassInfoSistema *i = menu.SistemaSelecionadoInfo()) {
        // In the order of the record's fields.
        j["infoSistema"] = ordered_json{{"idSistema", i->FId_Sistema},
                                        {"idModelo", i->FID_Modelo},
                                        {"idModeloFlx", i->FID_ModeloFlx},
                                        {"idGrupoFalhas", i->FID_GrupoFalhas},
                                        {"regGrupoFalhas", i->FREG_GrupoFalhas},
                                        {"idGrupoFalhasGen", i->FID_GrupoFalhasGen},
                                        {"regGrupoFalhasGen", i->FREG_GrupoFalhasGen},
                                        {"idGrupoParametros", i->FID_GrupoParametros},
                                        {"regGrupoParametros", i->FREG_GrupoParametros},
                                        {"idGrupoVisualGraph", i->FID_GrupoVisualGraph},
                                        {"regGrupoVisualGraph", i->FREG_GrupoVisualGraph},
                                        {"idGrupoAtuadores", i->FID_GrupoAtuadores},
                                        {"regGrupoAtuadores", i->FREG_GrupoAtuadores},
                                        {"idGrupoAjustes", i->FID_GrupoAjustes},
                                        {"regGrupoAjustes", i->FREG_GrupoAjustes},
                                        {"infoSolicitada", i->FInfo_Solicitada},
                                        {"localConector", s(i->FLocal_Conector)},
                                        {"idGrupoSagen", i->FID_GrupoSagen},
                                        {"regValoresSagen", i->FREG_ValoresSagen}};
    } else {
        j["infoSistema"] = nullptr;
    }
    // Each reference is used only before the next member is added: ordered_json stores its members
    // in a vector, so adding visualGraph or falhas can move parametros and leave the earlier
    // reference stale.
    ordered_json &params = j["parametros"] = ordered_json::array();
    for (const auto &p : menu.FListaParamPorGrupo)
        params.push_back({{"idParametro", p.FID_PARAMETRO},
                          {"numerico", p.FNumerico},
                          {"titulo", s(p.FTitulo)},
                          {"tituloUnidade", s(p.FTITULO_UNIDADE)}});
    ordered_json &gauges = j["visualGraph"] = ordered_json::array();
    for (const auto &v : menu.FListaVisualgraph)
        gauges.push_back({{"idParametro", v.FID_PARAMETRO},
                          {"limiteInferior", v.FLIMITE_INFERIOR},
                          {"limiteSuperior", v.FLIMITE_SUPERIOR}});
    ordered_json &faults = j["falhas"] = ordered_json::array();
    for (const auto &f : menu.FListaFalhas)
        faults.push_back({{"idScanner", f.FID_SCANNER},
                          {"falhaPc", s(f.FFALHA_PC)},
                          {"codHex", s(f.FCOD_HEX)},
                          {"titulo", s(f.FTitulo)}});
    return j;
}
