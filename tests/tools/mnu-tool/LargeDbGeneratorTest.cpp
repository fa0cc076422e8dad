// The synthetic database: exact association counts, plausible fan-out, tables that grow with N,
// the same bytes for the same seed.

#include "LargeDbGenerator.h"
#include "MnuToolTestSupport.h"

#include <QCryptographicHash>

#include <set>

using mnutool::LargeDbGenerator;
using mnutool::MnuSource;

namespace {

// Feeds each file's name and then its bytes into one SHA-256, in the order p.files yields them.
// Two productions share a digest only when they have the same names with the same contents in the
// same order.
QByteArray digest(const mnutest::Produced &p)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto &[name, content] : p.files) {
        hash.addData(name.toUtf8());
        hash.addData(content);
    }
    return hash.result();
}

// Totals for one category: manufacturers, model groups, models and system associations, plus the
// fewest and most models found under a single manufacturer.
struct FanOut
{
    std::size_t makers = 0, groups = 0, models = 0, associations = 0;
    // The minimum starts at SIZE_MAX so that the first manufacturer's count replaces it. A
    // category with no manufacturers leaves the minimum at SIZE_MAX and the maximum at 0.
    std::size_t minModelsPerMaker = SIZE_MAX, maxModelsPerMaker = 0;
};

// Makes one pass over manufacturers, then groups, then models. Each entry in a model's systems
// list counts as one association, so a system reached from two models counts twice.
FanOut fanOut(const MnuSource &s, int category)
{
    FanOut f;
    for (const auto &m : s.categories[category]) {
        ++f.makers;
        // The models are summed over all groups of the manufacturer, because the shape bounds
        // below apply per manufacturer rather than per group.
        std::size_t models = 0;
        for (const auto &g : m.groups) {
            ++f.groups;
            models += g.models.size();
            for (const auto &mo : g.models)
                f.associations += mo.systems.size();
        }
        f.models += models;
        f.minModelsPerMaker = std::min(f.minModelsPerMaker, models);
        f.maxModelsPerMaker = std::max(f.maxModelsPerMaker, models);
    }
    return f;
}

class LargeDbFanOut : public ::testing::TestWithParam<std::int64_t>
{};

TEST_P(LargeDbFanOut, ExactCountsAndPlausibleShape)
{
    const std::int64_t n = GetParam();
    const MnuSource s = LargeDbGenerator(n, 7).generate();
    std::set<std::int64_t> systemIds;
    for (const auto &sys : s.systems)
        systemIds.insert(sys.id);
    // Each of the two categories must hold exactly n associations by itself.
    for (int c = 0; c < 2; ++c) {
        const FanOut f = fanOut(s, c);
        EXPECT_EQ(f.associations, std::size_t(n)) << "category " << c;
        // The manufacturer count is n / 20, clamped to the range 1 to 150. For n = 1, n / 20 is 0
        // and clamps up to 1. For n = 999 it is 49. Both 5000 (which gives 250) and 40000 clamp
        // down to 150.
        EXPECT_EQ(f.makers, std::size_t(std::min<std::int64_t>(150, std::max<std::int64_t>(1, n / 20))));
        EXPECT_GE(f.minModelsPerMaker, 9u); // at least 3 ranges of at least 3 models
        EXPECT_LE(f.maxModelsPerMaker, 64u); // at most 8 ranges of at most 8 models
        // Every association must name a system that exists in s.systems. The ASSERT stops the test
        // at the first dangling ID.
        for (const auto &m : s.categories[c])
            for (const auto &g : m.groups)
                for (const auto &mo : g.models)
                    for (const auto &a : mo.systems)
                        ASSERT_TRUE(systemIds.count(a.system)) << "system " << a.system;
    }
    EXPECT_EQ(s.systems.size(), std::size_t(LargeDbGenerator::systemCount(n)));
    EXPECT_EQ(s.parameters.size(), std::size_t(LargeDbGenerator::parameterCount(n)));
    EXPECT_EQ(s.faultTitles.size(), std::size_t(LargeDbGenerator::faultTitleCount(n)));
}

// The sizes cover the lower clamp (1), a value not divisible by 20 (999) and the upper clamp (5000
// and 40000).
INSTANTIATE_TEST_SUITE_P(Sizes, LargeDbFanOut, ::testing::Values(1, 999, 5000, 40000));

TEST(LargeDbGenerator, TablesGrowWithTheAssociations)
{
    // Only strict growth between 10000 and 100000 associations is required, not any particular
    // formula.
    EXPECT_LT(LargeDbGenerator::systemCount(10000), LargeDbGenerator::systemCount(100000));
    EXPECT_LT(LargeDbGenerator::faultTitleCount(10000), LargeDbGenerator::faultTitleCount(100000));
    EXPECT_LT(LargeDbGenerator::parameterCount(10000), LargeDbGenerator::parameterCount(100000));
    // System IDs and parameter IDs are 16-bit in the files.
    EXPECT_LE(LargeDbGenerator::systemCount(LargeDbGenerator::kMaxAssociations), 65535);
    EXPECT_LE(LargeDbGenerator::parameterCount(LargeDbGenerator::kMaxAssociations), 65536);
}

TEST(LargeDbGenerator, SameSeedSameBytesOtherSeedOtherBytes)
{
    // Two generations with seed 42 must give identical bytes, and seed 43 must differ somewhere.
    // The errors.front() calls below run only when an assertion fails, that is, when errors is not
    // empty.
    const auto a = mnutest::produce(LargeDbGenerator(3000, 42).generate());
    const auto b = mnutest::produce(LargeDbGenerator(3000, 42).generate());
    const auto c = mnutest::produce(LargeDbGenerator(3000, 43).generate());
    ASSERT_TRUE(a.errors.empty()) << a.errors.front();
    ASSERT_TRUE(c.errors.empty()) << c.errors.front();
    EXPECT_EQ(digest(a), digest(b));
    EXPECT_NE(digest(a), digest(c));
    EXPECT_EQ(a.files.size(), 162u);
    // Both of these tables hold one 64-byte record per association: 3000 × 64 = 192000 bytes.
    EXPECT_EQ(a.files.at(QStringLiteral("M0400.MNU")).size(), 3000 * 64);
    EXPECT_EQ(a.files.at(QStringLiteral("M0416.MNU")).size(), 3000 * 64);
}

// Thousands of parameter runs keyed by a few hundred actuator and adjustment IDs: walking each run
// as the loader does (from its offset while the key matches) gives back exactly that step's list.
TEST(LargeDbGenerator, EveryStepParameterRunWalksBackToItsOwnList)
{
    const MnuSource s = LargeDbGenerator(20000, 5).generate();
    const auto p = mnutest::produce(s);
    ASSERT_TRUE(p.errors.empty()) << p.errors.front();
    // Reads a little-endian 16-bit value starting at byte offset at.
    auto u16 = [](const QByteArray &b, qsizetype at) { return int(quint8(b[at]) | (quint8(b[at + 1]) << 8)); };
    // Reads a little-endian 32-bit value. The top byte is shifted as a qint64, so values of 2^31
    // and above stay positive.
    auto u32 = [](const QByteArray &b, qsizetype at) {
        return qint64(quint8(b[at]) | (quint8(b[at + 1]) << 8) | (quint8(b[at + 2]) << 16))
               | (qint64(quint8(b[at + 3])) << 24);
    };
    // The layout of one step table: its record size in bytes and the byte position of its
    // parameter-run offset. The step's key sits at byte 4. Records in the parameter file are 8
    // bytes: group ID at 0, key at 4, parameter at 6.
    struct Table
    {
        const std::vector<mnutool::StepGroup> &groups;
        const char *groupFile;
        const char *paramFile;
        int size;
        int offsetAt;
    };
    for (const Table &t : {Table{s.actuatorGroups, "M9100.MNU", "M9140.MNU", 13, 9},
                           Table{s.adjustmentGroups, "M9080.MNU", "M9130.MNU", 15, 11}}) {
        const QByteArray &groups = p.files.at(QString::fromLatin1(t.groupFile));
        const QByteArray &params = p.files.at(QString::fromLatin1(t.paramFile));
        qsizetype record = 0;
        std::size_t steps = 0;
        for (const auto &g : t.groups)
            for (const auto &st : g.steps) {
                // Step records follow group order and then step order, so a running counter gives
                // each step's record number. For example, the third step of the actuator table
                // starts at byte 2 × 13 = 26.
                const qsizetype at = record++ * t.size;
                const int key = u16(groups, at + 4);
                ASSERT_EQ(key, st.item);
                std::vector<std::int64_t> walked;
                // The stored offset is a byte offset, so dividing by 8 gives the first parameter
                // record. The walk stops at the end of the file or at the first record with
                // another key.
                for (qsizetype r = u32(groups, at + t.offsetAt) / 8;
                     r < params.size() / 8 && u16(params, r * 8 + 4) == key; ++r) {
                    // Every record of the run must also carry this step's group ID, not just its
                    // key.
                    ASSERT_EQ(u32(params, r * 8), g.id) << t.paramFile << " record " << r;
                    walked.push_back(u16(params, r * 8 + 6));
                }
                ASSERT_EQ(walked, st.parameters) << t.groupFile << " group " << g.id << " item " << st.item;
                ++steps;
            }
        // More than 500 steps per table means the walk crosses many neighbouring runs, not just a
        // few.
        EXPECT_GT(steps, 500u) << t.groupFile;
    }
}

} // namespace
