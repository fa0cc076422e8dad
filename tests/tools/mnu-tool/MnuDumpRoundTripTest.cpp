// The round trip: the sample source written by the writer and read back by the application's
// loader through `mnu-tool dump` gives the source's tree, in every language.

#include "LargeDbGenerator.h"
#include "MnuInspectTestSupport.h"
#include "MnuToolTestSupport.h"

using namespace mnutest;
using nlohmann::ordered_json;

namespace {

// What the application shows of a manufacturer name: the category markers removed.
std::string shownManufacturerName(std::string name)
{
    // Each marker is erased wherever it occurs, searching again from the start after each erase.
    // For example, "ÇÃO (PESADOS)" first loses "PESADOS" to become "ÇÃO ()", then loses " ()" to
    // become "ÇÃO". Matching is case-sensitive, so "keep (pesados)" stays as it is.
    for (const std::string marker : {"PESADOS", "HEAVY", " ()"})
        for (auto pos = name.find(marker); pos != std::string::npos; pos = name.find(marker))
            name.erase(pos, marker.size());
    return name;
}

// The member names and order of one dump node. Because ordered_json keeps insertion order, "lista"
// added later comes last.
ordered_json node(std::int64_t id, const std::string &name, const std::string &fullName, std::int64_t parent,
                  std::int64_t firstChild)
{
    return {{"id", id}, {"nome", name}, {"fullName", fullName}, {"regAnterior", parent}, {"regPosterior", firstChild}};
}

// The tree of one category as the dump must show it. Record numbers follow the file layout:
// each level's records in source order, children of one parent contiguous, a parent without
// children pointing one past the last record below it.
ordered_json expectedTree(const std::vector<mnutool::Manufacturer> &category, int lang)
{
    // A first pass counts the records at each level. These totals are the "one past the last
    // record" value that a childless parent points to.
    std::int64_t groupCount = 0, modelCount = 0, systemCount = 0;
    for (const auto &m : category)
        for (const auto &g : m.groups) {
            ++groupCount;
            for (const auto &mo : g.models) {
                ++modelCount;
                systemCount += std::int64_t(mo.systems.size());
            }
        }
    ordered_json out = ordered_json::array();
    // Running record numbers: each one is the record that the next group, model or system will
    // occupy in its file.
    std::int64_t nextGroup = 0, nextModel = 0, nextSystem = 0;
    for (std::size_t mi = 0; mi < category.size(); ++mi) {
        const auto &m = category[mi];
        const std::string mName = shownManufacturerName(m.name.get(lang));
        // A manufacturer's parent is 0 and its fullName is the shown name with a leading space.
        // For example, if the first manufacturer has groups at records 0 to 2 and the second has
        // none, the second points to groupCount, which is 3.
        ordered_json jm = node(m.id, mName, " " + mName, 0, m.groups.empty() ? groupCount : nextGroup);
        jm["lista"] = ordered_json::array();
        for (const auto &g : m.groups) {
            // This group's record number is what each of its models stores as its parent. The
            // group itself stores its manufacturer's index mi.
            const std::int64_t groupRecord = nextGroup++;
            const std::string gFull = mName + " " + g.name.get(lang);
            ordered_json jg =
                node(g.id, g.name.get(lang), gFull, std::int64_t(mi), g.models.empty() ? modelCount : nextModel);
            jg["lista"] = ordered_json::array();
            for (const auto &mo : g.models) {
                // The model counter advances even for models without systems, so the next model's
                // record number stays right.
                ++nextModel;
                const std::string moFull = gFull + " " + mo.name.get(lang);
                ordered_json jmo =
                    node(mo.id, mo.name.get(lang), moFull, groupRecord, mo.systems.empty() ? systemCount : nextSystem);
                jmo["lista"] = ordered_json::array();
                // Systems are leaves: they have no "lista", and nextSystem only keeps the
                // numbering that the next model's first-child value uses.
                for (const auto &s : mo.systems) {
                    ++nextSystem;
                    jmo["lista"].push_back({{"id", s.system},
                                            {"nome", s.name.get(lang)},
                                            {"fullName", moFull + " " + s.name.get(lang)},
                                            {"sigla", s.sigla},
                                            {"faixaAno", s.years},
                                            {"modeloCF", s.modelCF},
                                            {"adaptadorID", s.adapterGroup},
                                            {"modeloFLX", s.modelFlx},
                                            {"infoSolicitada", s.requestedInfo},
                                            {"qtdDtcBuscaAutom", s.autoSearchDtcCount},
                                            {"crc", s.crc}});
                }
                jg["lista"].push_back(std::move(jmo));
            }
            jm["lista"].push_back(std::move(jg));
        }
        out.push_back(std::move(jm));
    }
    return out;
}

ordered_json expectedDump(const mnutool::MnuSource &s, int lang)
{
    ordered_json j;
    j["release"] = s.release;
    j["idioma"] = lang;
    j["listaOtto"] = expectedTree(s.categories[0], lang);
    j["listaDiesel"] = expectedTree(s.categories[1], lang);
    j["listaSigla"] = ordered_json::array();
    for (const auto &a : s.acronyms)
        j["listaSigla"].push_back({{"sigla", a.sigla}, {"nome", a.name.get(lang)}});
    j["listaAdaptador"] = ordered_json::array();
    j["listaArquivoAdaptador"] = ordered_json::array();
    for (const auto &a : s.adapters) {
        // The programming bytes are written as uppercase hex with a "0X" prefix. For example,
        // bytes 0x1A and 0x05 become "0X1A05".
        std::string hex = "0X";
        for (auto b : a.programming) {
            static const char digits[] = "0123456789ABCDEF";
            hex += digits[b >> 4];
            hex += digits[b & 15];
        }
        j["listaAdaptador"].push_back({{"id", a.id}, {"nome", a.name}, {"programacao", hex}});
        // Only adapters that have a picture appear in listaArquivoAdaptador, under the same id.
        if (!a.picture.empty())
            j["listaArquivoAdaptador"].push_back({{"id", a.id}, {"fileName", a.picture}});
    }
    j["listaGrupoAdaptador"] = ordered_json::array();
    for (const auto &g : s.adapterGroups)
        j["listaGrupoAdaptador"].push_back({{"id", g.id}, {"adaptador1", g.adapter1}, {"adaptador2", g.adapter2}});
    // Member order of the dump.
    ordered_json ordered;
    // j received listaArquivoAdaptador before listaGrupoAdaptador. Re-inserting the members in
    // this list's order gives the expected object the order shown here.
    for (const char *k : {"release", "idioma", "listaOtto", "listaDiesel", "listaSigla", "listaAdaptador",
                          "listaGrupoAdaptador", "listaArquivoAdaptador"})
        ordered[k] = j[k];
    return ordered;
}

class MnuDumpRoundTrip : public ::testing::TestWithParam<int>
{};

TEST_P(MnuDumpRoundTrip, EqualsTheSourceTree)
{
    const int lang = GetParam();
    // Runs the tool on the sample database in one language and parses its standard output as JSON,
    // keeping member order.
    const CommandResult r = runTool({"dump", sampleDbDir(), "--lang", QString::number(lang)});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const ordered_json dump = ordered_json::parse(r.out.toStdString());
    // The parsed dump and the expected tree must show no difference.
    EXPECT_EQ(firstDifference(dump, expectedDump(sampleSource(), lang)), "");
}

// Each of languages 0 to 6 runs as its own test.
INSTANTIATE_TEST_SUITE_P(EveryLanguage, MnuDumpRoundTrip, ::testing::Range(0, 7));

// A generated source adds what the sample lacks: parents without children, hundreds of
// manufacturers, thousands of systems.
TEST(MnuDumpRoundTripGenerated, EqualsTheGeneratedTree)
{
    // 2000 associations with seed 11, written in-process by MnuWriter rather than through the
    // gen-large command.
    const mnutool::MnuSource source = mnutool::LargeDbGenerator(2000, 11).generate();
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("large"));
    mnutool::MnuWriter writer(source);
    ASSERT_TRUE(writer.write(dir).errors.empty());
    for (int lang : {0, 5}) {
        const CommandResult r = runTool({"dump", dir, "--lang", QString::number(lang)});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const ordered_json dump = ordered_json::parse(r.out.toStdString());
        EXPECT_EQ(firstDifference(dump, expectedDump(source, lang)), "") << "language " << lang;
    }
}

// Edges the sample does not reach: full-width names, accented and marker names, parents
// without children at every level, the largest values of every field, an empty category,
// release 114.
TEST(MnuDumpRoundTripEdges, EqualsTheSourceTree)
{
    // Manufacturer "ÇÃO (PESADOS)" must be shown as "ÇÃO". The system values reach the top of
    // their fields (4294967295, 65535, 255, a CRC of all ones) and the bottom (0, an empty acronym
    // and years). The "heavy" category is empty.
    const mnutool::MnuSource source = parseOrFail(R"json({
      "release": 114,
      "passenger": [
        {"id": 1, "name": "ABCDEFGHIJKLMNOPQRSTUV"},
        {"id": 65535, "name": "ÇÃO (PESADOS)", "modelGroups": [
          {"id": 2, "name": "EMPTY GROUP"},
          {"id": 3, "name": {"en": "GROUP", "fr": "GROUPE À"}, "models": [
            {"id": 4, "name": "NO SYSTEMS"},
            {"id": 5, "name": "FULL", "systems": [
              {"system": 4294967295, "name": "ÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿÿ", "acronym": "ZZ", "years": "(00~99)x",
               "adapterGroup": 255, "modelFlx": 65535, "requestedInformation": 255, "modelCF": 255,
               "autoSearchFaults": 255, "crc": "0xFFFFFFFFFFFFFFFF"},
              {"system": 0, "name": "ZERO", "acronym": "", "years": "", "adapterGroup": 0, "modelFlx": 0}]}]}]},
        {"id": 7, "name": "keep (pesados)"}],
      "heavy": []
    })json");
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("edges"));
    mnutool::MnuWriter writer(source);
    const auto written = writer.write(dir);
    ASSERT_TRUE(written.errors.empty()) << written.errors.front();
    // Only languages 2 and 6 are checked. The French group name exists only in "fr", so other
    // languages show whatever get() returns for them.
    for (int lang : {2, 6}) {
        const CommandResult r = runTool({"dump", dir, "--lang", QString::number(lang)});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const ordered_json dump = ordered_json::parse(r.out.toStdString());
        EXPECT_EQ(firstDifference(dump, expectedDump(source, lang)), "") << "language " << lang;
    }
}

// The source must reach the parts of the tree the comparison is about, or it proves little.
TEST(MnuDumpRoundTripSource, CoversNamesMarkersAndLatin1)
{
    const auto &s = sampleSource();
    bool marker = false, accented = false;
    for (const auto &m : s.categories[1])
        marker = marker || shownManufacturerName(m.name.get(2)) != m.name.get(2);
    for (const auto &a : s.acronyms)
        for (int lang = 0; lang < 7; ++lang)
            accented = accented || a.name.get(lang).find('\xC3') != std::string::npos;
    EXPECT_TRUE(marker);
    EXPECT_TRUE(accented);
}

} // namespace
