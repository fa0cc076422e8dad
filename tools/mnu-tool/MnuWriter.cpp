/*
 * Turns an in-memory database source into the complete set of fixed-record .MNU files and writes
 * them into a folder. MnuWriter::produce runs a Producer that first checks the whole source and
 * collects messages in an ErrorList, then builds each table in memory and hands every finished
 * file, by name, to a sink. Tables are produced in dependency order: per-step parameter runs
 * first, then the group tables that store those byte offsets, then the system tables that store
 * the group offsets, then adapters, the manufacturer trees, the per-language tables and the
 * one-byte control file. MnuWriter::write supplies a sink backed by QSaveFile and commits files
 * only when no message was produced.
 */
#include "MnuWriter.h"

#include "ErrorList.h"
#include "RecordBuilder.h"

#include <QDir>
#include <QSaveFile>

#include <algorithm>
#include <map>
#include <memory>
#include <queue>
#include <set>
#include <unordered_map>

namespace mnutool {

namespace {

// Indexed like MnuSource::categories and like the category digit passed to MnuWriter::fileName;
// used only to label records in messages.
constexpr const char *kCategoryNames[2] = {"passenger", "heavy"};
// Marks a parent whose first-child index is not known yet. layoutTrees replaces each one with the
// child table's size, and writeStepParameters replaces it with the table's final byte size, so it
// is never written.
constexpr std::int64_t kNone = -1;
// Title tables are addressed by record number; keep their byte offsets inside a signed 32-bit range.
constexpr std::int64_t kMaxTableBytes = 0x7FFFFFFF;

std::string quoted(const std::string &s)
{
    return "\"" + s + "\"";
}

// The language named in a message; none for a text that is the same in every language.
const char *languageOf(const LocalText &text, int language)
{
    // A single shared text yields null, so its messages name no language; otherwise the result is
    // the code at that index, e.g. index 2 gives "en".
    return text.perLanguage.size() == 1 ? nullptr : kLanguageCodes[language];
}

std::string idItem(const char *kind, std::int64_t id)
{
    return std::string(kind) + " " + std::to_string(id);
}

// A table being assembled in memory before it goes to the sink.
class Table
{
public:
    // The record size is used only to divide the byte count, so a table holding 3 records of 8
    // bytes reports 24 bytes and 3 records; each appended record must already have exactly this
    // size.
    explicit Table(int recordSize) : m_recordSize(recordSize) {}
    void append(const QByteArray &record) { m_bytes.append(record); }
    std::int64_t records() const { return m_bytes.size() / m_recordSize; }
    std::int64_t bytes() const { return m_bytes.size(); }
    const QByteArray &content() const { return m_bytes; }
    void reserveRecords(std::int64_t n) { m_bytes.reserve(n * m_recordSize); }

private:
    int m_recordSize;
    QByteArray m_bytes;
};

// Where each group's run begins in its table; an empty group points at the end of the table,
// where the loader finds nothing.
struct RunOffsets
{
    // Keyed by the full group ID. Each value is a byte offset into that group's table, as filled
    // in by writeRuns.
    std::unordered_map<std::int64_t, std::int64_t> byGroup;
    std::int64_t offset(std::int64_t group) const
    {
        // Group 0 means "no group". An ID that writeRuns never saw also gives 0, but checkSource
        // reports every non-zero reference that is not defined.
        if (group == 0)
            return 0;
        auto it = byGroup.find(group);
        return it == byGroup.end() ? 0 : it->second;
    }
};

// A run of the per-step parameter tables (types 21 and 22): the loader stops at the first record
// with another key, so two runs with the same key must never touch.
struct StepRun
{
    // Positions in the group list and in that group's step list, so the run's offset can be stored
    // back for its step after the runs are reordered.
    std::size_t group;
    std::size_t step;
    // The step's item ID (adjustment or actuator), which each record of the run also stores at
    // byte 4.
    std::int64_t key;
};

// Does one production. The checks, the tree layout and the writers share the ID sets and offset
// tables held below, so the steps in run() depend on one another's results.
class Producer
{
public:
    // Both are held by reference. MnuWriter::produce creates the Producer and discards it inside
    // its own call, while the source and sink are still alive.
    Producer(const MnuSource &s, const MnuWriter::Sink &sink) : m_s(s), m_sink(sink) {}

    // Finding problems does not stop writing: every table is still built and passed to the sink,
    // and messages from the checks and from record building are returned together.
    std::vector<std::string> run()
    {
        checkSource();
        layoutTrees();
        // Parameter runs first: the group tables hold their offsets.
        writeStepParameters(m_s.adjustmentGroups, 21, "adjustment", m_adjustmentStepOffsets);
        writeStepParameters(m_s.actuatorGroups, 22, "actuator", m_actuatorStepOffsets);
        // Reads the step offsets filled by the two calls above and fills the group run offsets
        // that writeSystemTables reads next.
        writeGroupTables();
        writeSystemTables();
        writeAdapters();
        writeTrees();
        writeLanguageTables();
        writeControlFile();
        return m_errors.messages();
    }

private:
    // Every produced file leaves through here, so the sink sees files in the order run() builds
    // them.
    void output(const QString &name, const QByteArray &content) { m_sink(name, content); }

    // Derives the file name from the type, category and language digits through
    // MnuWriter::fileName.
    void output(int type, const Table &table, int category = 0, int language = 0)
    {
        output(MnuWriter::fileName(type, category, language), table.content());
    }

    // ---- whole-source checks -------------------------------------------------------------

    template <typename List, typename IdOf>
    std::set<std::int64_t> uniqueIds(const List &list, const char *kind, IdOf idOf, bool zeroIsNone)
    {
        // The set is returned even when duplicates were reported, so later reference checks still
        // find every ID that was defined.
        std::set<std::int64_t> ids;
        for (const auto &e : list) {
            const std::int64_t id = idOf(e);
            // Group lists pass zeroIsNone. A variant's group field of 0 is skipped by the
            // reference check and written as offset 0, and writeRuns gives group 0 no run, so a
            // real group 0 could never be reached.
            if (zeroIsNone && id == 0)
                m_errors.add(idItem(kind, id) + ": ID 0 means \"none\" in the referring records");
            if (!ids.insert(id).second)
                m_errors.add(idItem(kind, id) + ": defined more than once");
        }
        return ids;
    }

    // Groups whose 32-bit IDs share their low 16 bits would read as one run.
    void checkKeyCollisions(const std::vector<StepGroup> &groups, const char *kind)
    {
        // Maps each low 16-bit key to the first full ID seen with it. For example, IDs 5 and 65541
        // (0x10005) both give key 5, so the second one is reported. Two identical IDs are left for
        // uniqueIds to report.
        std::map<std::int64_t, std::int64_t> byKey;
        for (const auto &g : groups) {
            const std::int64_t key = g.id & 0xFFFF;
            auto [it, inserted] = byKey.emplace(key, g.id);
            if (!inserted && it->second != g.id)
                m_errors.add(idItem(kind, g.id) + ": its 16-bit key " + std::to_string(key) + " collides with "
                             + idItem(kind, it->second));
        }
    }

    // Each missing reference produces one message, so the same undefined ID used in several places
    // is reported once per use.
    void requireDefined(const std::set<std::int64_t> &ids, std::int64_t id, const std::string &item, const char *what)
    {
        if (!ids.count(id))
            m_errors.add(item + ": " + what + " " + std::to_string(id) + " is not defined");
    }

    void checkSource()
    {
        // The release ends up as a single byte in M000.MNU, so only 0..255 can be represented.
        if (m_s.release < 0 || m_s.release > 255)
            m_errors.add("release " + std::to_string(m_s.release) + " is out of range 0..255");

        // Manufacturer IDs need to be unique only within their category. Model groups, models and
        // system associations are not checked for duplicate IDs here.
        for (int c = 0; c < 2; ++c) {
            std::set<std::int64_t> ids;
            for (const auto &m : m_s.categories[c])
                if (!ids.insert(m.id).second)
                    m_errors.add(std::string(kCategoryNames[c]) + " manufacturer " + std::to_string(m.id)
                                 + ": defined more than once");
        }
        // Acronyms are identified by their text rather than by a number.
        std::set<std::string> siglas;
        for (const auto &a : m_s.acronyms)
            if (!siglas.insert(a.sigla).second)
                m_errors.add("acronym " + quoted(a.sigla) + ": defined more than once");

        uniqueIds(
            m_s.adapters, "adapter", [](auto &e) { return e.id; }, false);
        uniqueIds(
            m_s.adapterGroups, "adapter group", [](auto &e) { return e.id; }, false);
        uniqueIds(
            m_s.userMessages, "user message", [](auto &e) { return e.id; }, false);
        m_parameterIds = uniqueIds(
            m_s.parameters, "parameter", [](auto &e) { return e.id; }, false);
        uniqueIds(
            m_s.parameterStates, "parameter state", [](auto &e) { return e.id; }, false);
        m_adjustmentIds = uniqueIds(
            m_s.adjustments, "adjustment", [](auto &e) { return e.id; }, false);
        m_actuatorIds = uniqueIds(
            m_s.actuators, "actuator", [](auto &e) { return e.id; }, false);
        m_adjustmentCommandIds = uniqueIds(
            m_s.adjustmentCommands, "adjustment command", [](auto &e) { return e.id; }, false);
        m_actuatorCommandIds = uniqueIds(
            m_s.actuatorCommands, "actuator command", [](auto &e) { return e.id; }, false);
        uniqueIds(
            m_s.faultMessages, "fault message", [](auto &e) { return e.id; }, false);
        uniqueIds(
            m_s.faultStates, "fault state", [](auto &e) { return e.id; }, false);
        m_faultTitleIds = uniqueIds(
            m_s.faultTitles, "fault title", [](auto &e) { return e.id; }, false);
        m_questionIds = uniqueIds(
            m_s.questions, "requested information", [](auto &e) { return e.id; }, false);
        uniqueIds(
            m_s.ecuInfoTypes, "ECU information type", [](auto &e) { return e.id; }, false);

        m_parameterGroupIds = uniqueIds(
            m_s.parameterGroups, "parameter group", [](auto &e) { return e.id; }, true);
        m_visualGraphGroupIds = uniqueIds(
            m_s.visualGraphGroups, "visual-graph group", [](auto &e) { return e.id; }, true);
        m_faultGroupIds = uniqueIds(
            m_s.faultGroups, "fault group", [](auto &e) { return e.id; }, true);
        m_adjustmentGroupIds = uniqueIds(
            m_s.adjustmentGroups, "adjustment group", [](auto &e) { return e.id; }, true);
        m_actuatorGroupIds = uniqueIds(
            m_s.actuatorGroups, "actuator group", [](auto &e) { return e.id; }, true);
        m_aiGroupIds = uniqueIds(
            m_s.aiGroups, "AI reference group", [](auto &e) { return e.id; }, true);
        checkKeyCollisions(m_s.adjustmentGroups, "adjustment group");
        checkKeyCollisions(m_s.actuatorGroups, "actuator group");

        // Parameter IDs are written as u16 and also serve as record numbers in the parameter title
        // table, which writeLanguageTables caps at 0x10000 records.
        for (const auto &p : m_s.parameters)
            if (p.id < 0 || p.id > 0xFFFF)
                m_errors.add(idItem("parameter", p.id) + ": ID is out of range 0..65535");
        // A title ID is its record number in a table of 154-byte records. The limit 2147483647 /
        // 154 = 13944699 places the last record's start at byte 2147483646, still within
        // kMaxTableBytes.
        for (const auto &t : m_s.faultTitles)
            if (t.id < 0 || t.id > kMaxTableBytes / 154)
                m_errors.add(idItem("fault title", t.id) + ": ID is out of range 0.."
                             + std::to_string(kMaxTableBytes / 154));

        for (const auto &g : m_s.parameterGroups)
            for (const auto &p : g.parameters)
                requireDefined(m_parameterIds, p.parameter, idItem("parameter group", g.id), "parameter");
        for (const auto &g : m_s.visualGraphGroups)
            for (const auto &p : g.parameters)
                requireDefined(m_parameterIds, p.parameter, idItem("visual-graph group", g.id), "parameter");
        for (const auto &g : m_s.aiGroups)
            for (const auto &v : g.values)
                requireDefined(m_parameterIds, v.parameter, idItem("AI reference group", g.id), "parameter");
        for (const auto &g : m_s.faultGroups)
            for (const auto &f : g.faults)
                requireDefined(m_faultTitleIds, f.title, idItem("fault group", g.id) + ", fault " + quoted(f.code),
                               "fault title");
        // For every step, its item, its command and each parameter shown while it runs must be
        // defined.
        checkSteps(m_s.adjustmentGroups, "adjustment group", "adjustment", m_adjustmentIds, m_adjustmentCommandIds);
        checkSteps(m_s.actuatorGroups, "actuator group", "actuator", m_actuatorIds, m_actuatorCommandIds);

        std::set<std::int64_t> systemIds;
        for (const auto &sys : m_s.systems) {
            const std::string item = idItem("system", sys.id);
            if (!systemIds.insert(sys.id).second)
                m_errors.add(item + ": defined more than once");
            // A system without variants would get an M9000 record whose information offset points
            // at the next system's variants.
            if (sys.variants.empty())
                m_errors.add(item + ": has no variant");
            // Within one system, variants are distinguished here by model flx, so two variants
            // with the same value are reported.
            std::set<std::int64_t> flx;
            for (const auto &v : sys.variants) {
                const std::string vItem = item + " variant model flx " + std::to_string(v.modelFlx);
                if (!flx.insert(v.modelFlx).second)
                    m_errors.add(vItem + ": defined more than once");
                // A reference of 0 means "none" and is not looked up; writeSystemTables writes
                // offset 0 for it.
                auto ref = [&](std::int64_t id, const std::set<std::int64_t> &ids, const char *what) {
                    if (id != 0)
                        requireDefined(ids, id, vItem, what);
                };
                ref(v.faultGroup, m_faultGroupIds, "fault group");
                ref(v.genericFaultGroup, m_faultGroupIds, "generic fault group");
                ref(v.parameterGroup, m_parameterGroupIds, "parameter group");
                ref(v.visualGraphGroup, m_visualGraphGroupIds, "visual-graph group");
                ref(v.actuatorGroup, m_actuatorGroupIds, "actuator group");
                ref(v.adjustmentGroup, m_adjustmentGroupIds, "adjustment group");
                ref(v.aiGroup, m_aiGroupIds, "AI reference group");
                // Only two fit because writeSystemTables packs them into the two 4-bit halves of
                // one byte; the range 1..9 keeps each value inside its half.
                if (v.questions.size() > 2)
                    m_errors.add(vItem + ": at most two requested-information questions fit");
                for (auto q : v.questions) {
                    if (q < 1 || q > 9)
                        m_errors.add(vItem + ": requested information " + std::to_string(q) + " is out of range 1..9");
                    else
                        requireDefined(m_questionIds, q, vItem, "requested information");
                }
            }
        }
    }

    void checkSteps(const std::vector<StepGroup> &groups, const char *groupKind, const char *itemKind,
                    const std::set<std::int64_t> &items, const std::set<std::int64_t> &commands)
    {
        for (const auto &g : groups)
            for (const auto &st : g.steps) {
                const std::string item = idItem(groupKind, g.id) + ", " + idItem(itemKind, st.item);
                requireDefined(items, st.item, item, itemKind);
                requireDefined(commands, st.command, item, "command");
                for (auto p : st.parameters)
                    requireDefined(m_parameterIds, p, item, "parameter");
            }
    }

    // ---- the manufacturer trees ----------------------------------------------------------

    struct FlatTree
    {
        // One flat record list per tree table, in source order. In each pair, the second member is
        // the parent's record number in the table one level up.
        std::vector<const Manufacturer *> manufacturers;
        std::vector<std::pair<const ModelGroup *, std::int64_t>> groups; // with parent record number
        std::vector<std::pair<const Model *, std::int64_t>> models;
        std::vector<std::pair<const SystemAssoc *, std::int64_t>> systems;
        // Aligned with manufacturers, groups and models respectively; each entry holds the record
        // number of that parent's first child.
        std::vector<std::int64_t> firstGroup, firstModel, firstSystem;
    };

    // The walk is depth-first, so the children of one parent are always contiguous. Example:
    // manufacturer A with groups g1 and g2, then B with g3, gives groups [g1, g2, g3], parents [0,
    // 0, 1] and firstGroup [0, 2]. If B had no groups, its kNone would become 2, the size of the
    // group table.
    void layoutTrees()
    {
        for (int c = 0; c < 2; ++c) {
            FlatTree &t = m_trees[c];
            for (const auto &m : m_s.categories[c]) {
                // The index is taken before push_back, so it is the record number the element just
                // pushed receives.
                const auto mi = static_cast<std::int64_t>(t.manufacturers.size());
                t.manufacturers.push_back(&m);
                t.firstGroup.push_back(m.groups.empty() ? kNone : std::int64_t(t.groups.size()));
                for (const auto &g : m.groups) {
                    const auto gi = static_cast<std::int64_t>(t.groups.size());
                    t.groups.emplace_back(&g, mi);
                    t.firstModel.push_back(g.models.empty() ? kNone : std::int64_t(t.models.size()));
                    for (const auto &mo : g.models) {
                        const auto moi = static_cast<std::int64_t>(t.models.size());
                        t.models.emplace_back(&mo, gi);
                        t.firstSystem.push_back(mo.systems.empty() ? kNone : std::int64_t(t.systems.size()));
                        for (const auto &s : mo.systems)
                            t.systems.emplace_back(&s, moi);
                    }
                }
            }
            // A parent without children points one past the end of the child table.
            for (auto &v : t.firstGroup)
                if (v == kNone)
                    v = static_cast<std::int64_t>(t.groups.size());
            for (auto &v : t.firstModel)
                if (v == kNone)
                    v = static_cast<std::int64_t>(t.models.size());
            for (auto &v : t.firstSystem)
                if (v == kNone)
                    v = static_cast<std::int64_t>(t.systems.size());
        }
    }

    // Writes the four tree tables for each category and each language. Only the names change
    // between languages, so record numbers and parent links are identical in all seven copies.
    void writeTrees()
    {
        for (int c = 0; c < 2; ++c) {
            const FlatTree &t = m_trees[c];
            const std::string cat = kCategoryNames[c];
            for (int lang = 0; lang < kLanguageCount; ++lang) {
                Table man(32), grp(32), mod(32), sys(64);
                for (std::size_t i = 0; i < t.manufacturers.size(); ++i) {
                    const Manufacturer &m = *t.manufacturers[i];
                    // Message labels use the name at index 2, the "en" slot of kLanguageCodes,
                    // whatever language is being written.
                    RecordBuilder r(32, cat + " manufacturer " + std::to_string(m.id) + " " + quoted(m.name.get(2)),
                                    m_errors);
                    // Manufacturers have no parent, so the field is always written as 0.
                    r.u32(0, 0, "parent");
                    r.u32(4, t.firstGroup[i], "first model group");
                    r.text(8, 22, m.name.get(lang), "name", languageOf(m.name, lang));
                    r.u16(30, m.id, "ID");
                    man.append(r.finish());
                }
                for (std::size_t i = 0; i < t.groups.size(); ++i) {
                    const auto &[g, parent] = t.groups[i];
                    RecordBuilder r(32,
                                    cat + " model group " + std::to_string(g->id) + " " + quoted(g->name.get(2))
                                        + " of manufacturer " + std::to_string(t.manufacturers[parent]->id),
                                    m_errors);
                    r.u32(0, parent, "parent");
                    r.u32(4, t.firstModel[i], "first model");
                    r.text(8, 22, g->name.get(lang), "name", languageOf(g->name, lang));
                    r.u16(30, g->id, "ID");
                    grp.append(r.finish());
                }
                for (std::size_t i = 0; i < t.models.size(); ++i) {
                    const auto &[mo, parent] = t.models[i];
                    RecordBuilder r(32,
                                    cat + " model " + std::to_string(mo->id) + " " + quoted(mo->name.get(2))
                                        + " of model group " + std::to_string(t.groups[parent].first->id),
                                    m_errors);
                    r.u32(0, parent, "parent");
                    r.u32(4, t.firstSystem[i], "first system");
                    r.text(8, 22, mo->name.get(lang), "name", languageOf(mo->name, lang));
                    r.u16(30, mo->id, "ID");
                    mod.append(r.finish());
                }
                sys.reserveRecords(static_cast<std::int64_t>(t.systems.size()));
                for (const auto &[s, parent] : t.systems) {
                    RecordBuilder r(64,
                                    cat + " system association " + std::to_string(s->system) + " "
                                        + quoted(s->name.get(2)) + " of model "
                                        + std::to_string(t.models[parent].first->id),
                                    m_errors);
                    // The model's record number in the model table of the same category, taken
                    // from layoutTrees.
                    r.u32(0, parent, "parent");
                    r.u32(4, s->system, "system");
                    r.text(8, 22, s->name.get(lang), "name", languageOf(s->name, lang));
                    r.text(30, 2, s->sigla, "acronym");
                    r.text(32, 8, s->years, "years");
                    r.u8(50, s->modelCF, "modelCF");
                    r.u8(51, s->adapterGroup, "adapter group");
                    r.u16(52, s->modelFlx, "model flx");
                    r.u8(54, s->requestedInfo, "requested information");
                    r.u8(55, s->autoSearchDtcCount, "auto-search fault count");
                    r.u64(56, s->crc);
                    sys.append(r.finish());
                }
                output(0, man, c, lang);
                output(1, grp, c, lang);
                output(2, mod, c, lang);
                output(3, sys, c, lang);
            }
        }
    }

    // ---- run tables ----------------------------------------------------------------------

    // Source order unless two runs with one key would touch; then the most frequent key that
    // differs from the previous run goes next, which separates them whenever that is possible.
    std::vector<std::size_t> arrangeRuns(const std::vector<StepRun> &runs, const char *itemKind, int type)
    {
        // Example: keys A, A, B touch. The queues are A:[0,1] and B:[2]. A goes first; next, A
        // would repeat, so B is taken and A is pushed back; then A. The order is [0, 2, 1].
        std::vector<std::size_t> order(runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i)
            order[i] = i;
        // Runs touch when two neighbours in source order share a key; if no pair does, the source
        // order is kept unchanged.
        bool touching = false;
        for (std::size_t i = 1; i < runs.size(); ++i)
            touching = touching || runs[i].key == runs[i - 1].key;
        if (!touching)
            return order;

        // Each key's run indices stay in source order, so runs of one key keep their relative
        // order.
        std::map<std::int64_t, std::queue<std::size_t>> byKey;
        for (std::size_t i = 0; i < runs.size(); ++i)
            byKey[runs[i].key].push(i);
        // (remaining, -first index, key): ties go to the key that appears first.
        using Entry = std::tuple<std::size_t, std::int64_t, std::int64_t>;
        // A max-heap: the key with the most remaining runs comes out first, and among equal counts
        // the larger negated index wins, which is the key seen earliest.
        std::priority_queue<Entry> heap;
        for (auto &[key, q] : byKey)
            heap.emplace(q.size(), -std::int64_t(q.front()), key);
        order.clear();
        // -1 stands for "no previous run" before the first pick.
        std::int64_t last = -1;
        while (!heap.empty()) {
            Entry top = heap.top();
            heap.pop();
            // The best candidate repeats the previous key, so the next best is taken instead and
            // the best is pushed back for later.
            if (std::get<2>(top) == last) {
                // No other key remains, so this touching pair cannot be avoided. The run is placed
                // anyway with a message, and the loop goes on. For keys A, A, A, B the result is
                // [0, 3, 1, 2] with one message.
                if (heap.empty()) {
                    m_errors.add(idItem(itemKind, last) + ": its parameter runs in "
                                 + MnuWriter::fileName(type, 0, 0).toStdString()
                                 + " cannot be kept apart (more than half of the runs belong to it)");
                    order.push_back(byKey[last].front());
                    byKey[last].pop();
                    if (!byKey[last].empty())
                        heap.emplace(byKey[last].size(), -std::int64_t(byKey[last].front()), last);
                    continue;
                }
                Entry second = heap.top();
                heap.pop();
                heap.push(top);
                top = second;
            }
            const std::int64_t key = std::get<2>(top);
            auto &q = byKey[key];
            order.push_back(q.front());
            q.pop();
            if (!q.empty())
                heap.emplace(q.size(), -std::int64_t(q.front()), key);
            // Recorded only after a pick, so the next iteration avoids this key.
            last = key;
        }
        return order;
    }

    // Each step that has parameters gets a run of 8-byte records (group, item, parameter). offsets
    // receives, for every group and step, the byte offset of that step's run in the table.
    void writeStepParameters(const std::vector<StepGroup> &groups, int type, const char *itemKind,
                             std::vector<std::vector<std::int64_t>> &offsets)
    {
        std::vector<StepRun> runs;
        // Shaped like groups and their steps, so writeGroupTables can index it with the same group
        // and step positions.
        offsets.assign(groups.size(), {});
        for (std::size_t g = 0; g < groups.size(); ++g) {
            offsets[g].assign(groups[g].steps.size(), kNone);
            for (std::size_t s = 0; s < groups[g].steps.size(); ++s)
                if (!groups[g].steps[s].parameters.empty())
                    runs.push_back({g, s, groups[g].steps[s].item});
        }
        Table table(8);
        // Runs are written in the arranged order, not source order, so each step's offset is
        // recorded at the moment its run is written.
        for (std::size_t i : arrangeRuns(runs, itemKind, type)) {
            const StepRun &run = runs[i];
            const StepGroup &group = groups[run.group];
            const GroupStep &step = group.steps[run.step];
            // A run starts at the table's current byte size; for example, after runs of 3 and 1
            // parameters the next one starts at byte 32.
            offsets[run.group][run.step] = table.bytes();
            for (auto p : step.parameters) {
                RecordBuilder r(8,
                                std::string(itemKind) + " group " + std::to_string(group.id) + ", "
                                    + idItem(itemKind, step.item) + ", parameter " + std::to_string(p),
                                m_errors);
                r.u32(0, group.id, "group");
                r.u16(4, step.item, itemKind);
                r.u16(6, p, "parameter");
                table.append(r.finish());
            }
        }
        // Steps without parameters point at the end of the table, where the run is empty.
        for (auto &g : offsets)
            for (auto &o : g)
                if (o == kNone)
                    o = table.bytes();
        output(type, table);
    }

    // Writes one contiguous run per group, in source order, into a table of fixed-size records.
    // The fill callback appends that group's records, and the returned offsets are byte positions.
    template <typename Group, typename Fill>
    RunOffsets writeRuns(const std::vector<Group> &groups, int type, int size, Fill fill)
    {
        RunOffsets offsets;
        std::vector<std::int64_t> empty;
        Table table(size);
        for (const auto &g : groups) {
            // Group 0 gets neither a run nor an offset; checkSource has already reported it.
            if (g.id == 0)
                continue;
            const std::int64_t start = table.bytes();
            fill(g, table);
            // A group that appended nothing is set aside and later pointed at the final table
            // size. For example, group 7 with two 5-byte records and an empty group 9 give 7 -> 0
            // and 9 -> 10.
            if (table.bytes() == start)
                empty.push_back(g.id);
            else
                offsets.byGroup[g.id] = start;
        }
        for (auto id : empty)
            offsets.byGroup[id] = table.bytes();
        output(type, table);
        return offsets;
    }

    void writeGroupTables()
    {
        // Each lambda appends one record per member, and writeRuns compares byte sizes before and
        // after to decide whether the group is empty.
        m_parameterGroupOffsets = writeRuns(m_s.parameterGroups, 13, 5, [&](const ParameterGroup &g, Table &t) {
            for (const auto &p : g.parameters) {
                RecordBuilder r(5, idItem("parameter group", g.id) + ", parameter " + std::to_string(p.parameter),
                                m_errors);
                r.u16(0, g.id, "group");
                r.u16(2, p.parameter, "parameter");
                r.u8(4, p.numeric, "numeric");
                t.append(r.finish());
            }
        });
        m_visualGraphOffsets = writeRuns(m_s.visualGraphGroups, 14, 12, [&](const VisualGraphGroup &g, Table &t) {
            for (const auto &p : g.parameters) {
                RecordBuilder r(12, idItem("visual-graph group", g.id) + ", parameter " + std::to_string(p.parameter),
                                m_errors);
                r.u16(0, g.id, "group");
                r.u16(2, p.parameter, "parameter");
                r.f32(4, p.min, "lower limit");
                r.f32(8, p.max, "upper limit");
                t.append(r.finish());
            }
        });
        // Release 115 and later widen dataEntry to u16, which moves the parameter offset from byte
        // 10 to byte 11 and the record from 14 to 15 bytes. This is the same switch
        // MnuWriter::recordSize makes for type 16.
        const bool newLayout = m_s.release > 114;
        m_adjustmentGroupOffsets = writeRuns(
            m_s.adjustmentGroups, 16, MnuWriter::recordSize(16, m_s.release), [&](const StepGroup &g, Table &t) {
                // The group's position is recovered from its address. This works because writeRuns
                // iterates this same vector by reference, and the position indexes the step
                // offsets laid out by writeStepParameters.
                const std::size_t gi = static_cast<std::size_t>(&g - m_s.adjustmentGroups.data());
                for (std::size_t si = 0; si < g.steps.size(); ++si) {
                    const GroupStep &st = g.steps[si];
                    RecordBuilder r(newLayout ? 15 : 14,
                                    idItem("adjustment group", g.id) + ", " + idItem("adjustment", st.item), m_errors);
                    r.u32(0, g.id, "group");
                    r.u16(4, st.item, "adjustment");
                    r.u8(6, st.command, "command");
                    r.u8(7, st.startsActive, "startsAdjusting");
                    r.u8(8, st.waitExitCommand, "waitExitCommand");
                    if (newLayout) {
                        r.u16(9, st.dataEntry, "dataEntry");
                        r.u32(11, m_adjustmentStepOffsets[gi][si], "parameter offset");
                    } else {
                        r.u8(9, st.dataEntry, "dataEntry");
                        r.u32(10, m_adjustmentStepOffsets[gi][si], "parameter offset");
                    }
                    t.append(r.finish());
                }
            });
        m_actuatorGroupOffsets = writeRuns(m_s.actuatorGroups, 18, 13, [&](const StepGroup &g, Table &t) {
            // Same address arithmetic as for adjustments, over the actuator groups vector that
            // writeRuns receives.
            const std::size_t gi = static_cast<std::size_t>(&g - m_s.actuatorGroups.data());
            for (std::size_t si = 0; si < g.steps.size(); ++si) {
                const GroupStep &st = g.steps[si];
                RecordBuilder r(13, idItem("actuator group", g.id) + ", " + idItem("actuator", st.item), m_errors);
                r.u32(0, g.id, "group");
                r.u16(4, st.item, "actuator");
                r.u8(6, st.command, "command");
                r.u8(7, st.startsActive, "startsActive");
                r.u8(8, st.waitExitCommand, "waitExitCommand");
                r.u32(9, m_actuatorStepOffsets[gi][si], "parameter offset");
                t.append(r.finish());
            }
        });
        m_faultGroupOffsets = writeRuns(m_s.faultGroups, 23, 28, [&](const FaultGroup &g, Table &t) {
            for (const auto &f : g.faults) {
                RecordBuilder r(28, idItem("fault group", g.id) + ", fault " + quoted(f.code), m_errors);
                r.u16(0, g.id, "group");
                r.u16(2, f.scannerId, "scanner ID");
                r.text(4, 10, f.code, "code");
                r.text(14, 10, f.hex, "hex code");
                r.u32(24, f.title, "title");
                t.append(r.finish());
            }
        });
        m_aiGroupOffsets = writeRuns(m_s.aiGroups, 30, 12, [&](const AiGroup &g, Table &t) {
            for (const auto &v : g.values) {
                RecordBuilder r(12, idItem("AI reference group", g.id) + ", parameter " + std::to_string(v.parameter),
                                m_errors);
                r.u16(0, g.id, "group");
                r.u16(2, v.parameter, "parameter");
                r.f32(4, v.min, "minimum");
                r.f32(8, v.max, "maximum");
                t.append(r.finish());
            }
        });
        // Variable PIDs form a plain list of u16 values, not grouped runs.
        Table pids(2);
        for (auto pid : m_s.variablePids) {
            RecordBuilder r(2, "variable PID " + std::to_string(pid), m_errors);
            r.u16(0, pid, "PID");
            pids.append(r.finish());
        }
        output(31, pids);
    }

    // M9000 holds one 8-byte record per system, giving the byte offset of its first variant in
    // M9010. A system's variants follow one another there in source order.
    void writeSystemTables()
    {
        Table regs(8), infos(62);
        for (const auto &sys : m_s.systems) {
            RecordBuilder reg(8, idItem("system", sys.id), m_errors);
            reg.u32(0, sys.id, "ID");
            // Read before this system's variants are appended; for example, systems with 2 and 3
            // variants get offsets 0 and 124.
            reg.u32(4, infos.bytes(), "information offset");
            regs.append(reg.finish());
            for (const auto &v : sys.variants) {
                RecordBuilder r(62, idItem("system", sys.id) + " variant model flx " + std::to_string(v.modelFlx),
                                m_errors);
                r.u16(0, sys.id, "system ID");
                r.u16(2, v.model, "model");
                r.u16(4, v.modelFlx, "model flx");
                r.u16(6, v.faultGroup, "fault group");
                r.u32(8, m_faultGroupOffsets.offset(v.faultGroup), "fault offset");
                r.u16(12, v.genericFaultGroup, "generic fault group");
                r.u32(14, m_faultGroupOffsets.offset(v.genericFaultGroup), "generic fault offset");
                r.u16(18, v.parameterGroup, "parameter group");
                r.u32(20, m_parameterGroupOffsets.offset(v.parameterGroup), "parameter offset");
                r.u16(24, v.visualGraphGroup, "visual-graph group");
                r.u32(26, m_visualGraphOffsets.offset(v.visualGraphGroup), "visual-graph offset");
                r.u32(30, v.actuatorGroup, "actuator group");
                r.u32(34, m_actuatorGroupOffsets.offset(v.actuatorGroup), "actuator offset");
                r.u32(38, v.adjustmentGroup, "adjustment group");
                r.u32(42, m_adjustmentGroupOffsets.offset(v.adjustmentGroup), "adjustment offset");
                // Two question numbers share one byte, the first in the high nibble and the second
                // in the low; questions 3 and 7 give 0x37 = 55. The clamp keeps out-of-range
                // values inside a nibble, and checkSource has already reported them.
                std::int64_t info = 0;
                if (!v.questions.empty())
                    info = std::clamp<std::int64_t>(v.questions[0], 0, 15) << 4;
                if (v.questions.size() > 1)
                    info |= std::clamp<std::int64_t>(v.questions[1], 0, 15);
                r.u8(46, info, "requested information");
                r.text(47, 9, v.connector, "connector");
                r.u16(56, v.aiGroup, "AI reference group");
                r.u32(58, m_aiGroupOffsets.offset(v.aiGroup), "AI reference offset");
                infos.append(r.finish());
            }
        }
        output(8, regs);
        output(9, infos);
    }

    // M790 receives every adapter, M791 only adapters that have a picture, and M690 the adapter
    // groups.
    void writeAdapters()
    {
        Table adapters(36), files(24), groups(8);
        for (const auto &a : m_s.adapters) {
            RecordBuilder r(36, idItem("adapter", a.id), m_errors);
            r.u32(0, a.id, "ID");
            r.text(4, 24, a.name, "name");
            r.raw(28, a.programming.data(), 8);
            adapters.append(r.finish());
            if (!a.picture.empty()) {
                RecordBuilder f(24, idItem("adapter", a.id), m_errors);
                f.u32(0, a.id, "ID");
                f.text(4, 20, a.picture, "picture");
                files.append(f.finish());
            }
        }
        for (const auto &g : m_s.adapterGroups) {
            RecordBuilder r(8, idItem("adapter group", g.id), m_errors);
            r.u32(0, g.id, "ID");
            r.u16(4, g.adapter1, "adapter 1");
            r.u16(6, g.adapter2, "adapter 2");
            groups.append(r.finish());
        }
        output(5, adapters);
        output(6, groups);
        output(7, files);
    }

    // ---- per-language tables -------------------------------------------------------------

    void idTextTable(int type, const std::vector<IdText> &list, const char *kind, int width, int language)
    {
        // The record is a 2-byte ID followed by the text, matching MnuWriter::recordSize, e.g. 2 +
        // 250 = 252 bytes for user messages.
        const int size = 2 + width;
        Table t(size);
        for (const auto &e : list) {
            RecordBuilder r(size, idItem(kind, e.id), m_errors);
            r.u16(0, e.id, "ID");
            r.text(2, width, e.text.get(language), "text", languageOf(e.text, language));
            t.append(r.finish());
        }
        output(type, t, 0, language);
    }

    void commandTable(int type, const std::vector<Command> &list, const char *kind, int language)
    {
        Table t(49);
        for (const auto &c : list) {
            RecordBuilder r(49, idItem(kind, c.id), m_errors);
            // Command IDs take a single byte in this table.
            r.u8(0, c.id, "ID");
            r.text(1, 16, c.on.get(language), "on", languageOf(c.on, language));
            r.text(17, 16, c.off.get(language), "off", languageOf(c.off, language));
            r.text(33, 16, c.add.get(language), "add", languageOf(c.add, language));
            t.append(r.finish());
        }
        output(type, t, 0, language);
    }

    void writeLanguageTables()
    {
        // Parameter and fault title tables are indexed by ID, so each record count is the highest
        // ID plus one; IDs 0, 5 and 9 give 10 records. The clamps keep IDs that were already
        // reported from sizing the buffer.
        std::int64_t parameterRecords = 0;
        for (const auto &p : m_s.parameters)
            parameterRecords = std::max(parameterRecords, p.id + 1);
        std::int64_t titleRecords = 0;
        for (const auto &t : m_s.faultTitles)
            titleRecords = std::max(titleRecords, t.id + 1);
        parameterRecords = std::clamp<std::int64_t>(parameterRecords, 0, 0x10000);
        titleRecords = std::clamp<std::int64_t>(titleRecords, 0, kMaxTableBytes / 154 + 1);

        for (int lang = 0; lang < kLanguageCount; ++lang) {
            Table acronyms(32);
            for (const auto &a : m_s.acronyms) {
                RecordBuilder r(32, "acronym " + quoted(a.sigla), m_errors);
                r.text(0, 2, a.sigla, "acronym");
                r.text(4, 28, a.name.get(lang), "name", languageOf(a.name, lang));
                acronyms.append(r.finish());
            }
            output(4, acronyms, 0, lang);

            idTextTable(10, m_s.userMessages, "user message", 250, lang);

            // Random access by parameter ID: the ID is the record number; gaps stay zero.
            QByteArray params(static_cast<qsizetype>(parameterRecords * 64), '\0');
            for (const auto &p : m_s.parameters) {
                // Negative IDs and IDs beyond the clamped count are skipped; checkSource reported
                // them.
                if (p.id < 0 || p.id >= parameterRecords)
                    continue;
                RecordBuilder r(64, idItem("parameter", p.id), m_errors);
                r.u32(0, p.id, "ID");
                r.text(4, 49, p.title.get(lang), "title", languageOf(p.title, lang), RecordBuilder::Trim::Untrimmed);
                r.text(53, 11, p.unit.get(lang), "unit", languageOf(p.unit, lang), RecordBuilder::Trim::Untrimmed);
                // Overwrites the zeroed slot that starts at byte id * 64; ID 5 lands at byte 320.
                params.replace(static_cast<qsizetype>(p.id * 64), 64, r.finish());
            }
            output(MnuWriter::fileName(11, 0, lang), params);

            idTextTable(12, m_s.parameterStates, "parameter state", 30, lang);
            idTextTable(15, m_s.adjustments, "adjustment", 60, lang);
            idTextTable(17, m_s.actuators, "actuator", 60, lang);
            commandTable(19, m_s.adjustmentCommands, "adjustment command", lang);
            commandTable(20, m_s.actuatorCommands, "actuator command", lang);
            idTextTable(25, m_s.faultMessages, "fault message", 50, lang);
            idTextTable(26, m_s.faultStates, "fault state", 30, lang);

            // The same scheme as parameters, with 154-byte records; ID 3 starts at byte 462.
            QByteArray titles(static_cast<qsizetype>(titleRecords * 154), '\0');
            for (const auto &t : m_s.faultTitles) {
                if (t.id < 0 || t.id >= titleRecords)
                    continue;
                RecordBuilder r(154, idItem("fault title", t.id), m_errors);
                r.u32(0, t.id, "ID");
                r.text(4, 150, t.text.get(lang), "text", languageOf(t.text, lang), RecordBuilder::Trim::Untrimmed);
                titles.replace(static_cast<qsizetype>(t.id * 154), 154, r.finish());
            }
            output(MnuWriter::fileName(27, 0, lang), titles);

            Table questions(63);
            for (const auto &q : m_s.questions) {
                RecordBuilder r(63, idItem("requested information", q.id), m_errors);
                r.u8(0, q.id, "ID");
                r.text(1, 20, q.text.get(lang), "question", languageOf(q.text, lang));
                r.u8(21, q.option1, "option 1 ID");
                r.text(22, 20, q.option1Text.get(lang), "option 1", languageOf(q.option1Text, lang));
                r.u8(42, q.option2, "option 2 ID");
                r.text(43, 20, q.option2Text.get(lang), "option 2", languageOf(q.option2Text, lang));
                questions.append(r.finish());
            }
            output(28, questions, 0, lang);

            idTextTable(29, m_s.ecuInfoTypes, "ECU information type", 26, lang);
        }
    }

    void writeControlFile()
    {
        // Only the low byte of the release is kept. checkSource reports out-of-range values, and
        // MnuWriter::write then commits nothing.
        QByteArray control(1, static_cast<char>(m_s.release & 0xFF));
        output(QStringLiteral("M000.MNU"), control);
    }

    // Held by reference, so the Producer must not outlive the source and sink it was given.
    const MnuSource &m_s;
    const MnuWriter::Sink &m_sink;
    ErrorList m_errors;
    FlatTree m_trees[2];
    std::set<std::int64_t> m_parameterIds, m_adjustmentIds, m_actuatorIds, m_adjustmentCommandIds, m_actuatorCommandIds,
        m_faultTitleIds, m_questionIds, m_parameterGroupIds, m_visualGraphGroupIds, m_faultGroupIds,
        m_adjustmentGroupIds, m_actuatorGroupIds, m_aiGroupIds;
    std::vector<std::vector<std::int64_t>> m_adjustmentStepOffsets, m_actuatorStepOffsets;
    RunOffsets m_parameterGroupOffsets, m_visualGraphOffsets, m_adjustmentGroupOffsets, m_actuatorGroupOffsets,
        m_faultGroupOffsets, m_aiGroupOffsets;
};

} // namespace

MnuWriter::MnuWriter(const MnuSource &source) : m_source(source)
{
}

// Works with any sink. The sink is called for every file even when messages exist; the returned
// list holds every check and record-building message.
std::vector<std::string> MnuWriter::produce(const Sink &sink)
{
    Producer producer(m_source, sink);
    return producer.run();
}

MnuWriter::Result MnuWriter::write(const QString &dir)
{
    Result result;
    // mkpath creates any missing parent folders and succeeds if the folder already exists.
    if (!QDir().mkpath(dir)) {
        result.errors.push_back("cannot create the folder " + dir.toStdString());
        return result;
    }
    // Every file stays under its temporary name until the whole source has been written.
    std::vector<std::unique_ptr<QSaveFile>> pending;
    std::string ioError;
    result.errors = produce([&](const QString &name, const QByteArray &content) {
        // After the first I/O failure, later files are ignored, but production goes on so every
        // source message is still collected.
        if (!ioError.empty())
            return;
        auto file = std::make_unique<QSaveFile>(QDir(dir).filePath(name));
        // A write that stores fewer bytes than the content holds counts as a failure, just like a
        // failed open.
        if (!file->open(QIODevice::WriteOnly) || file->write(content) != content.size()) {
            ioError = "cannot write " + file->fileName().toStdString() + ": " + file->errorString().toStdString();
            return;
        }
        // Counts only the files that were handed over to pending.
        result.bytes += content.size();
        pending.push_back(std::move(file));
    });
    if (!ioError.empty())
        result.errors.push_back(ioError);
    // Any source message or I/O failure discards the whole output. result.bytes is reset so a
    // failed run reports nothing written.
    if (!result.errors.empty()) {
        result.bytes = 0;
        return result; // the temporary files go with their QSaveFile objects
    }
    // Commits happen in production order. A failed commit returns at once, with result.files
    // counting the files committed before it.
    for (auto &file : pending) {
        if (!file->commit()) {
            result.errors.push_back("cannot write " + file->fileName().toStdString() + ": "
                                    + file->errorString().toStdString());
            return result;
        }
        ++result.files;
    }
    return result;
}

QString MnuWriter::fileName(int type, int category, int language)
{
    static const std::map<int, const char *> generic = {
        {5, "M790.MNU"},   {6, "M690.MNU"},   {7, "M791.MNU"},   {8, "M9000.MNU"},  {9, "M9010.MNU"},
        {13, "M9050.MNU"}, {14, "M9060.MNU"}, {16, "M9080.MNU"}, {18, "M9100.MNU"}, {21, "M9130.MNU"},
        {22, "M9140.MNU"}, {23, "M9150.MNU"}, {24, "M9150.MNU"}, {30, "M9210.MNU"}, {31, "M9220.MNU"}};
    static const std::map<int, const char *> stems = {{10, "M902"}, {11, "M903"}, {12, "M904"}, {15, "M907"},
                                                      {17, "M909"}, {19, "M911"}, {20, "M912"}, {25, "M916"},
                                                      {26, "M917"}, {27, "M918"}, {28, "M919"}, {29, "M920"}};
    // Tree tables encode type + 1, the category and the language in the name; type 3, category 1,
    // language 4 gives M0414.MNU.
    if (type >= 0 && type <= 3)
        return QStringLiteral("M0%1%2%3.MNU").arg(type + 1).arg(category).arg(language);
    // Acronym tables vary only by language; language 2 gives M0502.MNU.
    if (type == 4)
        return QStringLiteral("M050%1.MNU").arg(language);
    if (auto it = generic.find(type); it != generic.end())
        return QString::fromLatin1(it->second);
    // Per-language tables append the language digit to their stem; type 11 with language 0 gives
    // M9030.MNU.
    if (auto it = stems.find(type); it != stems.end())
        return QString::fromLatin1(it->second) + QString::number(language) + QStringLiteral(".MNU");
    // An unknown type gives an empty name.
    return {};
}

int MnuWriter::recordSize(int type, int release)
{
    // Indexed directly by type 0..31; the per-language text sizes include the 2-byte ID, e.g. 62 =
    // 2 + 60 for types 15 and 17.
    static constexpr int sizes[32] = {32, 32, 32, 64, 32, 36, 8, 24, 8,  62, 252, 64,  32, 5,  12, 62,
                                      14, 62, 13, 49, 49, 8,  8, 28, 28, 52, 32,  154, 63, 28, 12, 2};
    // Any type outside the table has size 0.
    if (type < 0 || type > 31)
        return 0;
    // Type 16 grows to 15 bytes from release 115 on, matching the layout switch in
    // writeGroupTables.
    if (type == 16 && release > 114)
        return 15;
    return sizes[type];
}

} // namespace mnutool
