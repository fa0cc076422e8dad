// The sample database's source builds, and holds what the application and simulator rely on.

#include "MnuToolTestSupport.h"

#include <set>

using namespace mnutest;

namespace {

// Reads the sample source named by the SAMPLE_DB_SOURCE build definition. EXPECT is used instead
// of ASSERT because this function returns a value. On failure it returns an empty MnuSource, so
// the calling test then fails its own checks.
mnutool::MnuSource sample()
{
    std::vector<std::string> errors;
    auto s = mnutool::SourceReader::readFile(QStringLiteral(SAMPLE_DB_SOURCE), errors);
    EXPECT_TRUE(s.has_value()) << (errors.empty() ? "" : errors.front());
    return s.value_or(mnutool::MnuSource{});
}

TEST(SampleDb, BuildsWithoutProblems)
{
    const Produced p = produce(sample());
    std::string all;
    for (const auto &e : p.errors)
        all += e + "\n";
    EXPECT_TRUE(p.errors.empty()) << all;
    // 162 is the same file count that the layout test derives from the table types.
    EXPECT_EQ(p.files.size(), 162u);
}

TEST(SampleDb, HoldsTheGenericSelectionAndTheNamedAdapters)
{
    const mnutool::MnuSource s = sample();
    // The generic OBD selection is system 700 with model flx 1 on adapter group 75.
    const auto sys = std::find_if(s.systems.begin(), s.systems.end(), [](auto &x) { return x.id == 700; });
    ASSERT_NE(sys, s.systems.end());
    EXPECT_TRUE(std::any_of(sys->variants.begin(), sys->variants.end(), [](auto &v) {
        // The generic selection needs both a parameter group and a generic fault group, since 0
        // means none.
        return v.modelFlx == 1 && v.parameterGroup != 0 && v.genericFaultGroup != 0;
    }));
    std::set<std::int64_t> adapters, groups;
    for (const auto &a : s.adapters)
        adapters.insert(a.id);
    for (const auto &g : s.adapterGroups)
        groups.insert(g.id);
    // Adapter 86 and adapter group 75 also appear in the layout source.
    for (std::int64_t id : {85, 86, 93, 94, 95})
        EXPECT_TRUE(adapters.count(id)) << "adapter " << id;
    EXPECT_TRUE(groups.count(75));
    // Both categories must hold at least two entries.
    for (int c = 0; c < 2; ++c)
        EXPECT_GE(s.categories[c].size(), 2u) << "category " << c;
}

TEST(SampleDb, GenericTablesAreOfUsefulSize)
{
    const mnutool::MnuSource s = sample();
    std::size_t faults = 0;
    for (const auto &g : s.faultGroups)
        faults += g.faults.size();
    EXPECT_GE(s.parameters.size(), 40u);
    EXPECT_GE(faults, 150u);
    EXPECT_FALSE(s.questions.empty());
    EXPECT_FALSE(s.actuatorGroups.empty());
    EXPECT_FALSE(s.adjustmentGroups.empty());
    EXPECT_FALSE(s.aiGroups.empty());
    EXPECT_FALSE(s.parameterStates.empty());
}

} // namespace
