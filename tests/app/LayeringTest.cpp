// The tree is the architecture: each folder under src/ is one library, and a source includes
// only its own library and the layers below it. This reads every quoted include under src/
// and every library's CMake file, and fails on an edge the layer order does not allow.

#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each layer and the layers it may include directly; what those include is allowed too.
const std::map<std::string, std::set<std::string>> kDirectEdges = {
    {"support", {}},
    {"link", {"support"}},
    {"transports", {"link", "support"}},
    {"database", {"support", "link"}},
    {"online", {"support"}},
    {"updates", {"online", "database"}},
    {"managers", {"link", "transports", "database", "online", "updates"}},
    {"ui", {"support", "link", "database"}},
    {"screens", {"ui", "managers"}},
    {"app", {"support", "link", "transports", "database", "online", "updates", "managers", "ui", "screens"}},
};

// Builds the transitive closure of kDirectEdges. Each pass adds to every layer what its allowed
// layers allow, and the passes repeat until one adds nothing. For example, screens starts with ui
// and managers and ends with every layer except app. at() raises out_of_range if a layer is named
// but has no entry of its own.
std::map<std::string, std::set<std::string>> AllowedEdges()
{
    std::map<std::string, std::set<std::string>> allowed = kDirectEdges;
    for (bool grew = true; grew;) {
        grew = false;
        for (auto &[layer, below] : allowed) {
            std::set<std::string> more = below;
            for (const std::string &b : below)
                more.insert(allowed.at(b).begin(), allowed.at(b).end());
            if (more.size() != below.size()) {
                below = std::move(more);
                grew = true;
            }
        }
    }
    return allowed;
}

// A file that cannot be opened gives an empty text.
std::string ReadFile(const fs::path &_path)
{
    std::ifstream in(_path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// ".in" templates count as sources, so the headers generated from them are found.
bool IsSource(const fs::path &_path)
{
    const std::string ext = _path.extension().string();
    return ext == ".h" || ext == ".cpp" || ext == ".in";
}

struct Tree
{
    // Header name (a generated header by its template's name) -> the layers that have it.
    std::map<std::string, std::set<std::string>> headers;
    // Every source with its layer.
    std::vector<std::pair<fs::path, std::string>> sources;
    std::set<std::string> layers;
};

// Only folders directly under _src are layers, and files at its top level are skipped. Headers are
// keyed by file name alone, so the same name in two layers cannot be told apart.
Tree ReadTree(const fs::path &_src)
{
    Tree t;
    for (const auto &layerDir : fs::directory_iterator(_src)) {
        if (!layerDir.is_directory())
            continue;
        const std::string layer = layerDir.path().filename().string();
        t.layers.insert(layer);
        for (const auto &e : fs::recursive_directory_iterator(layerDir.path())) {
            if (!e.is_regular_file() || !IsSource(e.path()))
                continue;
            t.sources.emplace_back(e.path(), layer);
            std::string name = e.path().filename().string();
            // "Config.h.in" becomes "Config.h", the name its includers use.
            if (e.path().extension() == ".in")
                name = e.path().stem().string();
            // Only names ending in ".h" become headers. The length check keeps substr within the
            // string.
            if (name.size() > 2 && name.substr(name.size() - 2) == ".h")
                t.headers[name].insert(layer);
        }
    }
    return t;
}

// ORVA6_SOURCE_DIR must be defined for this file to compile.
const fs::path kSrc = fs::path(ORVA6_SOURCE_DIR) / "src";

TEST(Layering, EveryFolderIsALayerOfTheOrder)
{
    const Tree tree = ReadTree(kSrc);
    std::set<std::string> known;
    for (const auto &[layer, _] : kDirectEdges)
        known.insert(layer);
    // The comparison fails both for an unlisted folder and for a listed layer that has no folder.
    EXPECT_EQ(tree.layers, known)
        << "a folder under src/ that the layer order does not name, or a layer without its folder";
}

TEST(Layering, IncludesGoOnlyDownward)
{
    const Tree tree = ReadTree(kSrc);
    const auto allowed = AllowedEdges();
    // Only quoted includes are matched; angle-bracket includes are not scanned.
    const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"));
    std::vector<std::string> faults;
    size_t crossings = 0;
    for (const auto &[path, layer] : tree.sources) {
        std::istringstream in(ReadFile(path));
        for (std::string line; std::getline(in, line);) {
            const QRegularExpressionMatch m = include.match(QString::fromStdString(line));
            if (!m.hasMatch())
                continue;
            // Only the file name of the include is compared, so "ui/Foo.h" and "Foo.h" are the
            // same header.
            const std::string name = fs::path(m.captured(1).toStdString()).filename().string();
            const auto found = tree.headers.find(name);
            if (found == tree.headers.end())
                continue; // a header of a library outside src/
            const std::string where = fs::relative(path, kSrc).string();
            // An include of an ambiguous header is reported and not checked against the layer
            // order.
            if (found->second.size() != 1) {
                faults.push_back(where + ": \"" + name + "\" exists in more than one layer");
                continue;
            }
            const std::string &target = *found->second.begin();
            if (target == layer)
                continue;
            // Only includes between two different layers are counted.
            ++crossings;
            if (!allowed.at(layer).count(target))
                faults.push_back(where + " includes \"" + name + "\" of " + target);
        }
    }
    // A scan that read no files would find no faults; this floor makes it fail instead.
    EXPECT_GT(crossings, 100u) << "the scan found almost no includes between layers: is it reading the tree?";
    for (const std::string &f : faults)
        ADD_FAILURE() << f;
}

// A library's CMake file names only sources inside its own folder, and each folder builds
// exactly one target.
TEST(Layering, EachFolderBuildsOneTargetFromItsOwnSources)
{
    // Captures the target name that follows add_library( or add_executable(.
    const QRegularExpression target(QStringLiteral(R"re(\badd_(library|executable)\s*\(\s*([A-Za-z0-9_.-]+))re"));
    // Matches tokens ending in .h or .cpp that are followed by whitespace, ")", a quote or the end
    // of the text.
    const QRegularExpression source(QStringLiteral(R"re(([^\s()"]+\.(h|cpp))(?=[\s)"]|$))re"));
    for (const auto &layerDir : fs::directory_iterator(kSrc)) {
        if (!layerDir.is_directory())
            continue;
        const fs::path cmake = layerDir.path() / "CMakeLists.txt";
        const std::string layer = layerDir.path().filename().string();
        ASSERT_TRUE(fs::exists(cmake)) << layer;
        const QString text = QString::fromStdString(ReadFile(cmake));

        std::vector<std::string> targets;
        for (auto it = target.globalMatch(text); it.hasNext();)
            targets.push_back(it.next().captured(2).toStdString());
        EXPECT_EQ(targets.size(), 1u) << layer << " builds " << targets.size() << " targets";

        for (auto it = source.globalMatch(text); it.hasNext();) {
            const std::string file = it.next().captured(1).toStdString();
            if (file.find("${CMAKE_CURRENT_BINARY_DIR}") == 0)
                continue; // generated in the build folder
            // weakly_canonical resolves ".." even for a file that does not exist. A relative path
            // starting with ".." lies outside the folder, and a name that uses any other CMake
            // variable is also treated as outside.
            const fs::path resolved = fs::weakly_canonical(layerDir.path() / file);
            const std::string rel = fs::relative(resolved, fs::canonical(layerDir.path())).string();
            EXPECT_TRUE(rel.rfind("..", 0) != 0 && file.find('$') == std::string::npos)
                << layer << "/CMakeLists.txt names a source outside its folder: " << file;
            EXPECT_TRUE(fs::exists(resolved)) << layer << "/CMakeLists.txt names a missing source: " << file;
        }
    }
}

} // namespace
