// Record numbers of the manufacturer trees and byte offsets of the runs, for a small tree.

#include "MnuToolTestSupport.h"

using namespace mnutest;

namespace {

// Maker 1: range 11 (models 101 with two systems, 102 with none), range 12 (model 103 with one);
// maker 2 has no ranges.
const char *const kTree = R"json({
  "passenger": [
    {"id": 1, "name": "MAKER ONE", "modelGroups": [
      {"id": 11, "name": "RANGE A", "models": [
        {"id": 101, "name": "A1", "systems": [
          {"system": 500, "name": "ENGINE", "acronym": "IJ", "modelFlx": 1},
          {"system": 501, "name": "BRAKES", "acronym": "AB", "modelFlx": 1}]},
        {"id": 102, "name": "A2"}]},
      {"id": 12, "name": "RANGE B", "models": [
        {"id": 103, "name": "B1", "systems": [{"system": 502, "name": "AIRBAG", "acronym": "AR", "modelFlx": 1}]}]}]},
    {"id": 2, "name": "MAKER TWO"}],
  "parameters": [{"id": 1, "title": "P1"}, {"id": 2, "title": "P2"}, {"id": 3, "title": "P3"}, {"id": 4, "title": "P4"}],
  "faultTitles": [{"id": 0, "text": "T"}],
  "faultGroups": [
    {"id": 10, "faults": [{"scannerId": 1, "code": "P0001", "hex": "0001", "title": 0},
                          {"scannerId": 2, "code": "P0002", "hex": "0002", "title": 0}]},
    {"id": 11, "faults": []},
    {"id": 12, "faults": [{"scannerId": 3, "code": "P0003", "hex": "0003", "title": 0},
                          {"scannerId": 4, "code": "P0004", "hex": "0004", "title": 0},
                          {"scannerId": 5, "code": "P0005", "hex": "0005", "title": 0}]}],
  "actuators": [{"id": 5, "text": "FIVE"}, {"id": 6, "text": "SIX"}],
  "actuatorCommands": [{"id": 1, "on": "01"}],
  "actuatorGroups": [
    {"id": 1, "actuators": [{"actuator": 5, "command": 1, "parameters": [1, 2]},
                            {"actuator": 6, "command": 1, "parameters": [3]}]},
    {"id": 2, "actuators": [{"actuator": 6, "command": 1, "parameters": [4]},
                            {"actuator": 5, "command": 1, "parameters": []}]}],
  "systems": [
    {"id": 500, "variants": [{"modelFlx": 1, "faultGroup": 10, "actuatorGroup": 1},
                             {"modelFlx": 2, "faultGroup": 11, "actuatorGroup": 2}]},
    {"id": 501, "variants": [{"modelFlx": 1, "faultGroup": 12}]}]
})json";

struct PointerRow
{
    const char *file;
    int index;
    int size;
    int offset; // of the field inside the record
    int width;
    QString expected;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const PointerRow &row, std::ostream *os)
{
    *os << row.file << " record " << row.index << " byte " << row.offset;
}

class MnuWriterRuns : public ::testing::TestWithParam<PointerRow>
{};

TEST_P(MnuWriterRuns, Field)
{
    const Produced p = produce(parseOrFail(kTree));
    ASSERT_TRUE(p.errors.empty()) << p.errors.front();
    const PointerRow &row = GetParam();
    const QByteArray &file = p.files.at(QString::fromLatin1(row.file));
    ASSERT_GE(file.size(), (row.index + 1) * row.size) << row.file;
    const QByteArray field = file.mid(row.index * row.size + row.offset, row.width);
    EXPECT_EQ(QString::fromLatin1(field.toHex(' ').toUpper()), row.expected) << row.file << " record " << row.index;
}

INSTANTIATE_TEST_SUITE_P(
    SmallTree, MnuWriterRuns,
    ::testing::ValuesIn(std::vector<PointerRow>{
        // Manufacturers: first model group; a maker without ranges points past the last range (2).
        {"M0100.MNU", 0, 32, 4, 4, "00 00 00 00"},
        {"M0100.MNU", 1, 32, 4, 4, "02 00 00 00"},
        // Model groups: parent maker, first model.
        {"M0200.MNU", 0, 32, 0, 8, "00 00 00 00 00 00 00 00"},
        {"M0200.MNU", 1, 32, 0, 8, "00 00 00 00 02 00 00 00"},
        // Models: parent range, first system; A2 has none and points past the last system (3).
        {"M0300.MNU", 0, 32, 0, 8, "00 00 00 00 00 00 00 00"},
        {"M0300.MNU", 1, 32, 0, 8, "00 00 00 00 03 00 00 00"},
        {"M0300.MNU", 2, 32, 0, 8, "01 00 00 00 02 00 00 00"},
        // Systems: parent model record.
        {"M0400.MNU", 0, 64, 0, 4, "00 00 00 00"},
        {"M0400.MNU", 1, 64, 0, 4, "00 00 00 00"},
        {"M0400.MNU", 2, 64, 0, 4, "02 00 00 00"},
        // Information register: byte offsets of each system's first variant (62-byte records).
        {"M9000.MNU", 0, 8, 4, 4, "00 00 00 00"},
        {"M9000.MNU", 1, 8, 4, 4, "7C 00 00 00"},
        // Fault runs: group 10 at 0, group 12 after two records (56); the empty group 11 points
        // at the end of the table (5 records, 140).
        {"M9010.MNU", 0, 62, 8, 4, "00 00 00 00"},
        {"M9010.MNU", 1, 62, 8, 4, "8C 00 00 00"},
        {"M9010.MNU", 2, 62, 8, 4, "38 00 00 00"},
        // Actuator groups: group 2 starts after the two records of group 1 (26).
        {"M9010.MNU", 1, 62, 34, 4, "1A 00 00 00"},
        // Parameter runs keyed by actuator: 5(g1), 6(g1), 6(g2) in source order would let the two
        // runs of actuator 6 touch, so they are laid out 6(g1), 5(g1), 6(g2).
        {"M9140.MNU", 0, 8, 0, 8, "01 00 00 00 06 00 03 00"},
        {"M9140.MNU", 1, 8, 0, 8, "01 00 00 00 05 00 01 00"},
        {"M9140.MNU", 2, 8, 0, 8, "01 00 00 00 05 00 02 00"},
        {"M9140.MNU", 3, 8, 0, 8, "02 00 00 00 06 00 04 00"},
        // Each actuator record points at its own run; an actuator without parameters at the end (32).
        {"M9100.MNU", 0, 13, 9, 4, "08 00 00 00"},
        {"M9100.MNU", 1, 13, 9, 4, "00 00 00 00"},
        {"M9100.MNU", 2, 13, 9, 4, "18 00 00 00"},
        {"M9100.MNU", 3, 13, 9, 4, "20 00 00 00"},
    }),
    [](const auto &info) {
        return QString::fromLatin1(info.param.file).remove(QLatin1Char('.')).toStdString() + "_"
               + std::to_string(info.param.index) + "_" + std::to_string(info.param.offset);
    });

TEST(MnuWriterRunsWalk, EveryRunEndsWhereItsKeyChanges)
{
    // What the loader does: from a run's offset, read while the key matches. Each actuator must
    // get exactly its own parameters back.
    const Produced p = produce(parseOrFail(kTree));
    ASSERT_TRUE(p.errors.empty());
    const QByteArray &acts = p.files.at(QStringLiteral("M9100.MNU"));
    const QByteArray &params = p.files.at(QStringLiteral("M9140.MNU"));
    const std::vector<std::vector<int>> expected = {{1, 2}, {3}, {4}, {}};
    auto u16 = [](const QByteArray &b, int at) { return quint8(b[at]) | (quint8(b[at + 1]) << 8); };
    for (int i = 0; i < 4; ++i) {
        const int key = u16(acts, i * 13 + 4);
        const int offset = u16(acts, i * 13 + 9);
        std::vector<int> got;
        for (int r = offset / 8; r < params.size() / 8 && u16(params, r * 8 + 4) == key; ++r)
            got.push_back(u16(params, r * 8 + 6));
        EXPECT_EQ(got, expected[i]) << "actuator record " << i;
    }
}

} // namespace
