// `mnu-tool system`: a system's on-demand load, read by the application's loader, equals what
// the source says of its parameters, gauges and faults.

#include "MnuInspectTestSupport.h"

#include <algorithm>

using namespace mnutest;
using nlohmann::ordered_json;

namespace {

// Linear search returning the first element whose id matches; a missing id is reported as a
// failure that names it.
template <typename List>
const auto &byId(const List &list, std::int64_t id)
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto &e) { return e.id == id; });
    EXPECT_NE(it, list.end()) << "id " << id;
    return *it;
}

// One parameter as the loader is expected to report it: id, numeric flag, and title and unit in
// language lang.
ordered_json parameter(const mnutool::MnuSource &s, std::int64_t id, std::int64_t numeric, int lang)
{
    const auto &p = byId(s.parameters, id);
    return {
        {"idParametro", id}, {"numerico", numeric}, {"titulo", p.title.get(lang)}, {"tituloUnidade", p.unit.get(lang)}};
}

// The load as the source describes it (the byte offsets are the writer's business and are
// only checked for presence: wrong ones would show as wrong parameters or faults).
ordered_json expectedLoad(const mnutool::MnuSource &s, std::int64_t system, std::int64_t flx, int lang,
                          const ordered_json &actualInfo)
{
    const auto &sys = byId(s.systems, system);
    // Takes the first variant with the requested flx, so each row must name a flx the sample
    // system has.
    const auto v = *std::find_if(sys.variants.begin(), sys.variants.end(), [&](auto &x) { return x.modelFlx == flx; });
    // Register offsets are copied from the actual output, or null when absent, so they can only
    // differ by being absent; the three checked in the test must also be unsigned numbers.
    const auto reg = [&](const char *name) { return actualInfo.contains(name) ? actualInfo[name] : ordered_json(); };
    // infoSolicitada packs the first question above bit 4 and ORs in the second: questions {3, 2}
    // give 3<<4 | 2 = 50, {5} gives 80, none gives 0, and any later questions are ignored.
    std::int64_t questions = 0;
    if (!v.questions.empty())
        questions = v.questions[0] << 4;
    if (v.questions.size() > 1)
        questions |= v.questions[1];
    // ordered_json keeps member order, and firstDifference compares the key lists in order, so the
    // order of the members here is part of the expectation.
    ordered_json j;
    j["infoSistema"] = {{"idSistema", system},
                        {"idModelo", v.model},
                        {"idModeloFlx", flx},
                        {"idGrupoFalhas", v.faultGroup},
                        {"regGrupoFalhas", reg("regGrupoFalhas")},
                        {"idGrupoFalhasGen", v.genericFaultGroup},
                        {"regGrupoFalhasGen", reg("regGrupoFalhasGen")},
                        {"idGrupoParametros", v.parameterGroup},
                        {"regGrupoParametros", reg("regGrupoParametros")},
                        {"idGrupoVisualGraph", v.visualGraphGroup},
                        {"regGrupoVisualGraph", reg("regGrupoVisualGraph")},
                        {"idGrupoAtuadores", v.actuatorGroup},
                        {"regGrupoAtuadores", reg("regGrupoAtuadores")},
                        {"idGrupoAjustes", v.adjustmentGroup},
                        {"regGrupoAjustes", reg("regGrupoAjustes")},
                        {"infoSolicitada", questions},
                        {"localConector", v.connector},
                        {"idGrupoSagen", v.aiGroup},
                        {"regValoresSagen", reg("regValoresSagen")}};
    // Both arrays are present even when empty.
    j["parametros"] = ordered_json::array();
    j["visualGraph"] = ordered_json::array();
    // Gauges come first, as numeric parameters; nothing at all without a parameter group.
    if (v.parameterGroup != 0) {
        // Gauge parameters come first, each with numeric 1; the limits are rounded through float,
        // so a limit of 0.1 is expected as 0.10000000149011612.
        if (v.visualGraphGroup != 0)
            for (const auto &g : byId(s.visualGraphGroups, v.visualGraphGroup).parameters) {
                j["parametros"].push_back(parameter(s, g.parameter, 1, lang));
                j["visualGraph"].push_back({{"idParametro", g.parameter},
                                            {"limiteInferior", double(float(g.min))},
                                            {"limiteSuperior", double(float(g.max))}});
            }
        // Then the parameter group's own parameters, each with its own numeric flag.
        for (const auto &p : byId(s.parameterGroups, v.parameterGroup).parameters)
            j["parametros"].push_back(parameter(s, p.parameter, p.numeric, lang));
    }
    j["falhas"] = ordered_json::array();
    // The system's own fault group comes before the generic one; 0 means no group and is skipped,
    // and each title is looked up in faultTitles by the fault's title id.
    for (std::int64_t group : {v.faultGroup, v.genericFaultGroup}) {
        if (group == 0)
            continue;
        for (const auto &f : byId(s.faultGroups, group).faults)
            j["falhas"].push_back({{"idScanner", f.scannerId},
                                   {"falhaPc", f.code},
                                   {"codHex", f.hex},
                                   {"titulo", byId(s.faultTitles, f.title).text.get(lang)}});
    }
    return j;
}

struct SystemRow
{
    const char *name;
    std::int64_t system;
    std::int64_t flx;
    // A language digit from 0 to 6, as --lang accepts.
    int lang;
};

void PrintTo(const SystemRow &row, std::ostream *os)
{
    *os << row.name;
}

class MnuSystemCommand : public ::testing::TestWithParam<SystemRow>
{};

TEST_P(MnuSystemCommand, LoadEqualsTheSource)
{
    const SystemRow &row = GetParam();
    // Runs in-process through runTool, with --lang always given.
    const CommandResult r = runTool({"system", sampleDbDir(), "--system", QString::number(row.system), "--flx",
                                     QString::number(row.flx), "--lang", QString::number(row.lang)});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // parse throws if standard output is not JSON, which fails the test.
    const ordered_json actual = ordered_json::parse(r.out.toStdString());
    ASSERT_TRUE(actual.contains("infoSistema"));
    // The expectation is built from the same source the sample database was written from; only the
    // register offsets come from the actual output.
    const ordered_json expected = expectedLoad(sampleSource(), row.system, row.flx, row.lang, actual["infoSistema"]);
    for (const char *reg : {"regGrupoFalhas", "regGrupoParametros", "regValoresSagen"})
        EXPECT_TRUE(actual["infoSistema"][reg].is_number_unsigned()) << reg;
    // An empty string means equal; otherwise the first differing path is shown.
    EXPECT_EQ(firstDifference(actual, expected), "");
}

// The rows cover a system with gauges and only generic faults, a later variant, a system without
// gauges, a variant with two questions and one with actuators, each in a different language.
INSTANTIATE_TEST_SUITE_P(
    SampleSystems, MnuSystemCommand,
    ::testing::Values(SystemRow{"GenericObdEnglish", 700, 1, 2}, // gauges, generic faults, no own faults
                      SystemRow{"GenericObdFrench", 700, 1, 6},
                      SystemRow{"SecondVariantPortuguese", 101, 2, 0}, // the later variant of a system
                      SystemRow{"NoGaugesItalian", 103, 1, 3}, SystemRow{"HeavyTwoQuestionsGerman", 201, 1, 5},
                      SystemRow{"ActuatorsSpanish", 102, 1, 1}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
