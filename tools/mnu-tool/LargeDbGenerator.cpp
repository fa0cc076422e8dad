/*
 * Builds a synthetic MnuSource whose size follows one number, the associations per category (m_n),
 * with random choices drawn from a seeded generator. generate fills the shared tables and the
 * systems with makeTables, then the two manufacturer trees with makeCategory. Every size comes
 * from m_n through the clamped count functions, and every random draw goes through below or
 * between. The output depends on the order of the draws, so reordering calls or loops changes the
 * database made for a given seed.
 */
#include "LargeDbGenerator.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace mnutool {

namespace {

constexpr const char *kSiglas[] = {"IJ", "AB", "FR", "CA", "AR", "PA", "IN", "TR"};
constexpr int kActuators = 200;
constexpr int kAdjustments = 100;
constexpr int kCommands = 50;

std::string numbered(const char *stem, std::int64_t n, int digits)
{
    char buf[48];
    // The number is zero-padded to the given width and printed in full if wider; for example
    // "MODEL " with 42 and 5 digits gives "MODEL 00042". Text beyond the 48-byte buffer is cut
    // off.
    std::snprintf(buf, sizeof buf, "%s%0*lld", stem, digits, static_cast<long long>(n));
    return buf;
}

} // namespace

LargeDbGenerator::LargeDbGenerator(std::int64_t associationsPerCategory, std::uint64_t seed)
    : m_n(std::clamp<std::int64_t>(associationsPerCategory, 1, kMaxAssociations)), m_random(seed)
{
}

std::int64_t LargeDbGenerator::systemCount(std::int64_t n)
{
    // For example, n = 1000 gives 100 systems, while n = 50 gives 5, which is raised to 8.
    return std::clamp<std::int64_t>(n / 10, 8, 60000);
}

std::int64_t LargeDbGenerator::parameterCount(std::int64_t n)
{
    // For example, n = 1000 gives 50, which is raised to 64 parameters.
    return std::clamp<std::int64_t>(n / 20, 64, 65000);
}

std::int64_t LargeDbGenerator::faultTitleCount(std::int64_t n)
{
    // For example, n = 1000 gives 250 fault titles, above the 128 minimum.
    return std::clamp<std::int64_t>(n / 4, 128, 1'000'000);
}

std::int64_t LargeDbGenerator::manufacturerCount(std::int64_t n)
{
    // For example, n = 1000 gives 50 manufacturers, and any n of 3000 or more gives the maximum of
    // 150.
    return std::clamp<std::int64_t>(n / 20, 1, 150);
}

std::int64_t LargeDbGenerator::below(std::int64_t n)
{
    // Plain modulo: the tiny bias does not matter here and the result is the same everywhere.
    return static_cast<std::int64_t>(m_random() % static_cast<std::uint64_t>(n));
}

std::int64_t LargeDbGenerator::between(std::int64_t lo, std::int64_t hi)
{
    // Both bounds are inclusive: between(3, 8) is 3 + below(6), which gives 3..8.
    return lo + below(hi - lo + 1);
}

MnuSource LargeDbGenerator::generate()
{
    MnuSource s;
    s.release = 115;
    makeTables(s);
    // makeTables must run first: it consumes the first random draws and creates the systems that
    // makeCategory refers to by ID.
    makeCategory(s, 0);
    makeCategory(s, 1);
    return s;
}

void LargeDbGenerator::makeTables(MnuSource &s)
{
    for (const char *sigla : kSiglas)
        s.acronyms.push_back({sigla, LocalText(std::string("SYSTEM ") + sigla)});
    s.adapters.push_back({86, "OBD CABLE", {}, "OBD.png"});
    s.adapters.push_back({85, "CAN FD", {0x85, 0, 0, 0, 0, 0, 0, 1}, "CANFD.png"});
    for (int i = 1; i <= 20; ++i)
        s.adapters.push_back({i, numbered("ADAPTER ", i, 2), {std::uint8_t(i), 0, 0, 0, 0, 0, 0, 0}, ""});
    // Groups whose number is a multiple of 3 get 0 in the last field, and the others get 86.
    for (int i = 1; i <= 20; ++i)
        s.adapterGroups.push_back({i, i, i % 3 == 0 ? 0 : 86});

    const std::int64_t params = parameterCount(m_n);
    for (std::int64_t p = 0; p < params; ++p)
        s.parameters.push_back({p, LocalText(numbered("PARAMETER ", p, 5)), LocalText(p % 3 ? "rpm" : "%")});
    const std::int64_t titles = faultTitleCount(m_n);
    // Reserved ahead because the title count can reach a million.
    s.faultTitles.reserve(static_cast<std::size_t>(titles));
    for (std::int64_t t = 0; t < titles; ++t)
        s.faultTitles.push_back({t, LocalText(numbered("Synthetic fault description number ", t, 7))});
    for (int i = 1; i <= 16; ++i)
        s.parameterStates.push_back({i, LocalText(numbered("STATE ", i, 2))});
    for (int i = 1; i <= kActuators; ++i)
        s.actuators.push_back({i, LocalText(numbered("ACTUATOR ", i, 3))});
    for (int i = 1; i <= kAdjustments; ++i)
        s.adjustments.push_back({i, LocalText(numbered("ADJUSTMENT ", i, 3))});
    for (int i = 1; i <= kCommands; ++i) {
        s.actuatorCommands.push_back({i, LocalText("10 01"), LocalText("10 00"), LocalText("")});
        s.adjustmentCommands.push_back({i, LocalText("20 01"), LocalText("20 00"), LocalText("20 02")});
    }
    for (int i = 1; i <= 8; ++i) {
        s.faultMessages.push_back({i, LocalText(numbered("MESSAGE ", i, 2))});
        s.faultStates.push_back({i, LocalText(numbered("STATUS ", i, 2))});
        s.userMessages.push_back({i, LocalText(numbered("User message ", i, 2))});
        s.ecuInfoTypes.push_back({i, LocalText(numbered("ECU ITEM ", i, 2))});
    }
    s.questions.push_back({1, LocalText("ENGINE TYPE"), 1, LocalText("PETROL"), 2, LocalText("DIESEL")});
    s.questions.push_back({2, LocalText("GEARBOX"), 1, LocalText("MANUAL"), 2, LocalText("AUTOMATIC")});
    // The PIDs are 0, 3, 6, up to 93.
    for (int pid = 0; pid < 32; ++pid)
        s.variablePids.push_back(pid * 3);

    const std::int64_t systems = systemCount(m_n);
    // Each system ID from 1 to the system count gets its own parameter, graph and fault groups,
    // numbered by that same ID.
    for (std::int64_t id = 1; id <= systems; ++id) {
        SystemVariant v;
        v.model = between(1, 9000);
        v.modelFlx = 1;

        ParameterGroup pg{id, {}};
        for (std::int64_t k = between(20, 40); k > 0; --k)
            pg.parameters.push_back({below(params), 1});
        s.parameterGroups.push_back(std::move(pg));
        v.parameterGroup = id;

        VisualGraphGroup vg{id, {}};
        for (std::int64_t k = between(3, 8); k > 0; --k)
            vg.parameters.push_back({below(params), 0.0, double(between(100, 8000))});
        s.visualGraphGroups.push_back(std::move(vg));
        v.visualGraphGroup = id;

        FaultGroup fg{id, {}};
        for (std::int64_t k = between(30, 60); k > 0; --k) {
            // Codes stay below 0x4000, so they fit in four hex digits. "P" plus 4 digits plus the
            // terminator is 6 bytes, inside the 8-byte buffers; for example, 0x1A2 gives "P01A2"
            // and "01A2".
            const std::int64_t code = below(0x4000);
            char shown[8], hex[8];
            std::snprintf(shown, sizeof shown, "P%04llX", static_cast<unsigned long long>(code));
            std::snprintf(hex, sizeof hex, "%04llX", static_cast<unsigned long long>(code));
            fg.faults.push_back({code, shown, hex, below(titles)});
        }
        s.faultGroups.push_back(std::move(fg));
        v.faultGroup = id;

        // The optional groups follow the ID: actuators for every 3rd system, adjustments for every
        // 5th, AI values for every 4th and questions for every 7th. ID 60, for example, gets
        // actuators, adjustments and AI values but no questions.
        if (id % 3 == 0) {
            StepGroup ag{id, {}};
            for (std::int64_t k = between(3, 8); k > 0; --k) {
                GroupStep st{between(1, kActuators), between(1, kCommands), 0, 1, 0, {}};
                for (std::int64_t p = between(1, 3); p > 0; --p)
                    st.parameters.push_back(below(params));
                ag.steps.push_back(std::move(st));
            }
            s.actuatorGroups.push_back(std::move(ag));
            v.actuatorGroup = id;
        }
        if (id % 5 == 0) {
            StepGroup jg{id, {}};
            for (std::int64_t k = between(2, 5); k > 0; --k) {
                GroupStep st{between(1, kAdjustments), between(1, kCommands), 0, 1, between(0, 3), {}};
                for (std::int64_t p = between(1, 3); p > 0; --p)
                    st.parameters.push_back(below(params));
                jg.steps.push_back(std::move(st));
            }
            s.adjustmentGroups.push_back(std::move(jg));
            v.adjustmentGroup = id;
        }
        if (id % 4 == 0) {
            AiGroup ai{id, {}};
            for (std::int64_t k = between(2, 6); k > 0; --k)
                ai.values.push_back({below(params), 0.0, double(between(10, 1000))});
            s.aiGroups.push_back(std::move(ai));
            v.aiGroup = id;
        }
        if (id % 7 == 0)
            v.questions = {2, 1};
        v.connector = "CONSOLE";
        s.systems.push_back({id, {v}});
    }
}

void LargeDbGenerator::makeCategory(MnuSource &s, int category)
{
    const std::int64_t makers = manufacturerCount(m_n);
    const std::int64_t systems = systemCount(m_n);
    // There are at most 150 makers, 1200 groups and 9600 models per tree, so the IDs of category 0
    // stay below 30000 and never meet those of the heavy tree.
    const std::int64_t idBase = category == 0 ? 0 : 30000;
    auto &list = s.categories[category];
    std::vector<Model *> models;
    std::int64_t groupId = idBase, modelId = idBase;
    for (std::int64_t m = 1; m <= makers; ++m) {
        Manufacturer maker;
        maker.id = idBase + m;
        maker.name = LocalText(numbered(category == 0 ? "MAKER " : "HEAVY MAKER ", m, 3));
        for (std::int64_t g = between(3, 8); g > 0; --g) {
            ModelGroup group;
            group.id = ++groupId;
            // Group and model names count from 1 within each category, because the base is
            // subtracted.
            group.name = LocalText(numbered("RANGE ", groupId - idBase, 5));
            for (std::int64_t k = between(3, 8); k > 0; --k) {
                Model model;
                model.id = ++modelId;
                model.name = LocalText(numbered("MODEL ", modelId - idBase, 5));
                group.models.push_back(std::move(model));
            }
            maker.groups.push_back(std::move(group));
        }
        list.push_back(std::move(maker));
    }
    // Pointers are gathered only after every push_back, since growing these vectors earlier could
    // move the models they point to.
    for (auto &maker : list)
        for (auto &group : maker.groups)
            for (auto &model : group.models)
                models.push_back(&model);

    // Uneven but exact: each model gets a random weight, the remainder goes round from the first.
    std::vector<std::int64_t> weight(models.size());
    std::int64_t total = 0;
    for (auto &w : weight)
        total += (w = between(1, 4));
    std::vector<std::int64_t> count(models.size());
    std::int64_t given = 0;
    for (std::size_t i = 0; i < models.size(); ++i)
        given += (count[i] = m_n * weight[i] / total);
    // Each floor loses less than 1, so the remainder is smaller than the model count and no model
    // gets more than one extra. There are always at least 9 models, so the modulo never divides by
    // zero.
    for (std::size_t i = 0; given < m_n; i = (i + 1) % models.size(), ++given)
        ++count[i];

    for (std::size_t i = 0; i < models.size(); ++i) {
        models[i]->systems.reserve(static_cast<std::size_t>(count[i]));
        for (std::int64_t k = 0; k < count[i]; ++k) {
            SystemAssoc a;
            // systemCount(m_n) is the same value makeTables used, so every association names a
            // system that exists.
            a.system = between(1, systems);
            a.name = LocalText(numbered("ECU ", a.system, 5));
            // The acronym depends only on the system ID, so a system gets the same acronym
            // wherever it appears.
            a.sigla = kSiglas[a.system % 8];
            a.years = "(10~24)";
            a.adapterGroup = between(1, 20);
            a.modelFlx = 1;
            a.requestedInfo = 0;
            a.crc = m_random();
            models[i]->systems.push_back(std::move(a));
        }
    }
}

} // namespace mnutool
