// One record of every table type, byte for byte, from a small hand-made source.

#include "MnuToolTestSupport.h"

#include <QStringList>

using namespace mnutest;

namespace {

// Each value is chosen so that its bytes can be told apart in a dump. Manufacturer 4660 is 0x1234
// and shows as "34 12", and system 305419896 is 0x12345678 and shows as "78 56 34 12". The release
// 115 comes back as the single byte "73" in M000.MNU. Because other tests change one member of
// this text at a time, every item in it must stay valid on its own.
const char *const kSource = R"json({
  "release": 115,
  "passenger": [{"id": 4660, "name": "ACME", "modelGroups": [
    {"id": 2, "name": {"en": "GRP", "fr": "GRÉ"}, "models": [
      {"id": 3, "name": "MOD", "systems": [
        {"system": 305419896, "name": "ECU", "acronym": "IJ", "years": "(10~20)", "modelCF": 1,
         "adapterGroup": 75, "modelFlx": 513, "requestedInformation": 33, "autoSearchFaults": 5,
         "crc": "0x0102030405060708"}]}]}]}],
  "heavy": [],
  "acronyms": [{"sigla": "IJ", "name": {"en": "Fuel injection", "pt-BR": "Injeção eletrônica"}}],
  "adapters": [{"id": 86, "name": "OBD CABLE", "programming": "0X1122334455667788", "picture": "OBD.png"}],
  "adapterGroups": [{"id": 75, "adapters": [86, 0]}],
  "userMessages": [{"id": 1, "text": "Turn the ignition on"}],
  "parameters": [{"id": 2, "title": {"en": "Engine speed", "de": "Motordrehzahl"}, "unit": "rpm"}],
  "parameterStates": [{"id": 513, "text": "OPEN"}],
  "parameterGroups": [{"id": 3, "parameters": [{"parameter": 2, "numeric": 0}]}],
  "visualGraphGroups": [{"id": 4, "parameters": [{"parameter": 2, "min": 0, "max": 1}]}],
  "faultTitles": [{"id": 1, "text": "Mass air flow circuit"}],
  "faultGroups": [
    {"id": 9, "faults": [{"scannerId": 1, "code": "P0001", "hex": "0001", "title": 1}]},
    {"id": 1, "faults": [{"scannerId": 256, "code": "P0100", "hex": "0100", "title": 1}]},
    {"id": 2, "faults": []}],
  "faultMessages": [{"id": 7, "text": "Check wiring"}],
  "faultStates": [{"id": 8, "text": "Stored"}],
  "actuators": [{"id": 5, "text": "Fuel pump"}],
  "adjustments": [{"id": 6, "text": "Idle speed"}],
  "actuatorCommands": [{"id": 9, "on": "10 01", "off": "10 00"}],
  "adjustmentCommands": [{"id": 10, "on": "20 01", "off": "20 00", "add": "20 02"}],
  "actuatorGroups": [{"id": 65541, "actuators": [
    {"actuator": 5, "command": 9, "startsActive": 1, "waitExitCommand": 1, "parameters": [2]}]}],
  "adjustmentGroups": [{"id": 6, "adjustments": [
    {"adjustment": 6, "command": 10, "startsAdjusting": 0, "waitExitCommand": 1, "dataEntry": 258,
     "parameters": [2]}]}],
  "requestedInformation": [
    {"id": 2, "question": "Engine type", "option1": {"id": 1, "text": "Petrol"},
     "option2": {"id": 2, "text": "Diesel"}},
    {"id": 1, "question": "Gearbox", "option1": {"id": 1, "text": "Manual"},
     "option2": {"id": 2, "text": "Automatic"}}],
  "ecuInfoTypes": [{"id": 3, "text": "Part number"}],
  "aiReferenceGroups": [{"id": 7, "values": [{"parameter": 2, "min": 1, "max": -2}]}],
  "variablePids": [4660],
  "systems": [{"id": 700, "variants": [
    {"model": 1107, "modelFlx": 1, "faultGroup": 1, "genericFaultGroup": 2, "parameterGroup": 3,
     "visualGraphGroup": 4, "actuatorGroup": 65541, "adjustmentGroup": 6, "aiReferenceGroup": 7,
     "questions": [2, 1], "connector": "CONSOLE"}]}]
})json";

// One expected record, with the bytes written as uppercase hex pairs separated by blanks and built
// from text() and zeros(), so that each field's width shows in the row.
struct LayoutRow
{
    // Key into the produced file map; the same name may appear in several rows with different
    // records, as M9032.MNU does.
    const char *file;
    // Record number inside the file. For M9032.MNU, rows 0 and 2 show that a parameter record sits
    // at its ID, and record 0 is all zeros because no parameter 0 is defined.
    int index;
    // Width of every record of that file. It differs per table, from 1 byte for M000.MNU to 252
    // for M9022.MNU, and for M9080.MNU it also follows the release: 15 bytes at 115 and 14 at 114.
    int size;
    // In M9010.MNU the fault offset "1C 00 00 00" is 28, because group 9's single 28-byte M9150
    // record comes before group 1's run. The empty generic group 2 points at 56, the end of that
    // two-record table, and the two questions [2, 1] appear as the single byte 21.
    QString expected;
};

QString join(const QStringList &parts)
{
    // Joining with single blanks lets the pieces come out in the same blank-separated hex form as
    // one long literal.
    return parts.join(QLatin1Char(' '));
}

std::vector<LayoutRow> layoutRows()
{
    // In M0206.MNU the French name GRÉ is its three ISO 8859-1 bytes "47 52 C9" followed by 19
    // zeros, filling the same 22-byte field as the English name. The CRC "0x0102030405060708" is
    // written low byte first, while the adapter's programming string keeps the order of its
    // digits. The float limits of M9060 and M9210 appear as little-endian IEEE 754 singles, with 1
    // as "00 00 80 3F" and -2 as "00 00 00 C0".
    return {
        {"M0100.MNU", 0, 32, join({"00 00 00 00", "00 00 00 00", text("ACME", 22), "34 12"})},
        {"M0200.MNU", 0, 32, join({"00 00 00 00", "00 00 00 00", text("GRP", 22), "02 00"})},
        {"M0206.MNU", 0, 32, join({"00 00 00 00", "00 00 00 00", "47 52 C9", zeros(19), "02 00"})},
        {"M0300.MNU", 0, 32, join({"00 00 00 00", "00 00 00 00", text("MOD", 22), "03 00"})},
        {"M0400.MNU", 0, 64,
         join({"00 00 00 00", "78 56 34 12", text("ECU", 22), "49 4A", "28 31 30 7E 32 30 29 00", zeros(10), "01", "4B",
               "01 02", "21", "05", "08 07 06 05 04 03 02 01"})},
        {"M0502.MNU", 0, 32, join({"49 4A 00 00", text("Fuel injection", 28)})},
        {"M0500.MNU", 0, 32, join({"49 4A 00 00", "49 6E 6A 65 E7 E3 6F 20 65 6C 65 74 72 F4 6E 69 63 61", zeros(10)})},
        {"M790.MNU", 0, 36, join({"56 00 00 00", text("OBD CABLE", 24), "11 22 33 44 55 66 77 88"})},
        {"M690.MNU", 0, 8, "4B 00 00 00 56 00 00 00"},
        {"M791.MNU", 0, 24, join({"56 00 00 00", text("OBD.png", 20)})},
        {"M9000.MNU", 0, 8, "BC 02 00 00 00 00 00 00"},
        {"M9010.MNU", 0, 62,
         join({"BC 02", "53 04", "01 00", "01 00", "1C 00 00 00", "02 00", "38 00 00 00", "03 00", "00 00 00 00",
               "04 00", "00 00 00 00", "05 00 01 00", "00 00 00 00", "06 00 00 00", "00 00 00 00", "21",
               text("CONSOLE", 9), "07 00", "00 00 00 00"})},
        {"M9022.MNU", 0, 252, join({"01 00", text("Turn the ignition on", 250)})},
        {"M9032.MNU", 0, 64, zeros(64)},
        {"M9032.MNU", 2, 64, join({"02 00 00 00", text("Engine speed", 49), text("rpm", 11)})},
        {"M9035.MNU", 2, 64, join({"02 00 00 00", text("Motordrehzahl", 49), text("rpm", 11)})},
        {"M9042.MNU", 0, 32, join({"01 02", text("OPEN", 30)})},
        {"M9050.MNU", 0, 5, "03 00 02 00 00"},
        {"M9060.MNU", 0, 12, "04 00 02 00 00 00 00 00 00 00 80 3F"},
        {"M9072.MNU", 0, 62, join({"06 00", text("Idle speed", 60)})},
        {"M9080.MNU", 0, 15, "06 00 00 00 06 00 0A 00 01 02 01 00 00 00 00"},
        {"M9092.MNU", 0, 62, join({"05 00", text("Fuel pump", 60)})},
        {"M9100.MNU", 0, 13, "05 00 01 00 05 00 09 01 01 00 00 00 00"},
        {"M9112.MNU", 0, 49, join({"0A", text("20 01", 16), text("20 00", 16), text("20 02", 16)})},
        {"M9122.MNU", 0, 49, join({"09", text("10 01", 16), text("10 00", 16), zeros(16)})},
        {"M9130.MNU", 0, 8, "06 00 00 00 06 00 02 00"},
        {"M9140.MNU", 0, 8, "05 00 01 00 05 00 02 00"},
        {"M9150.MNU", 1, 28, join({"01 00 00 01", text("P0100", 10), text("0100", 10), "01 00 00 00"})},
        {"M9162.MNU", 0, 52, join({"07 00", text("Check wiring", 50)})},
        {"M9172.MNU", 0, 32, join({"08 00", text("Stored", 30)})},
        {"M9182.MNU", 1, 154, join({"01 00 00 00", text("Mass air flow circuit", 150)})},
        {"M9192.MNU", 0, 63, join({"02", text("Engine type", 20), "01", text("Petrol", 20), "02", text("Diesel", 20)})},
        {"M9202.MNU", 0, 28, join({"03 00", text("Part number", 26)})},
        {"M9210.MNU", 0, 12, "07 00 02 00 00 00 80 3F 00 00 00 C0"},
        {"M9220.MNU", 0, 2, "34 12"},
        {"M000.MNU", 0, 1, "73"},
    };
}

// Names the row in test output instead of dumping its bytes.
void PrintTo(const LayoutRow &row, std::ostream *os)
{
    *os << row.file << " record " << row.index;
}

// Parameterised over layoutRows(), so a wrong field fails alone and the failure names its file and
// record.
class MnuWriterLayout : public ::testing::TestWithParam<LayoutRow>
{};

TEST_P(MnuWriterLayout, RecordBytes)
{
    const Produced p = produce(parseOrFail(kSource));
    // The streamed p.errors.front() is evaluated only when the assertion fails, which is when the
    // list holds at least one message.
    ASSERT_TRUE(p.errors.empty()) << p.errors.front();
    const LayoutRow &row = GetParam();
    const auto it = p.files.find(QString::fromLatin1(row.file));
    // A missing file stops the row before record() is asked for bytes of a file that is not there.
    ASSERT_NE(it, p.files.end()) << row.file;
    EXPECT_EQ(record(it->second, row.index, row.size), row.expected) << row.file << " record " << row.index;
}

INSTANTIATE_TEST_SUITE_P(EveryTable, MnuWriterLayout, ::testing::ValuesIn(layoutRows()), [](const auto &info) {
    // Test names may hold only letters, digits and underscores, so the dot is removed and the
    // index is appended, giving M0100MNU_0; the index keeps the two M9032.MNU rows apart.
    QString name = QString::fromLatin1(info.param.file).remove(QLatin1Char('.'));
    return (name + QStringLiteral("_") + QString::number(info.param.index)).toStdString();
});

TEST(MnuWriterFiles, EveryLanguageAndGenericFileWithWholeRecords)
{
    const Produced p = produce(parseOrFail(kSource));
    ASSERT_TRUE(p.errors.empty());
    // 4 tree tables x 2 categories x 7 languages, acronyms x 7, 12 language tables x 7, 14 generic, control.
    EXPECT_EQ(p.files.size(), 56u + 7u + 84u + 14u + 1u);
    // Each produced name is matched against MnuWriter::fileName for every type from 0 to 31, both
    // categories and all seven languages, to find which table it holds.
    for (const auto &[name, content] : p.files) {
        int type = -1;
        // The type < 0 test in each loop condition stops all three loops at the first match.
        for (int t = 0; t <= 31 && type < 0; ++t)
            for (int c = 0; c < 2 && type < 0; ++c)
                for (int l = 0; l < 7 && type < 0; ++l)
                    if (mnutool::MnuWriter::fileName(t, c, l) == name)
                        type = t;
        // The control file matches no table type, so it is skipped before the lookup result is
        // checked.
        if (name == QLatin1String("M000.MNU"))
            continue;
        ASSERT_GE(type, 0) << name.toStdString();
        // A file holds only whole records when its size divides by the record width for release
        // 115; an empty table also passes, since 0 divides.
        EXPECT_EQ(content.size() % mnutool::MnuWriter::recordSize(type, 115), 0) << name.toStdString();
    }
}

TEST(MnuWriterFiles, Release114WritesFourteenByteAdjustmentRecords)
{
    std::string json = kSource;
    // The replacements depend on exact spacing: "release": 115 is 14 characters and "dataEntry":
    // 258 is 16, so reformatting kSource breaks this test.
    json.replace(json.find("\"release\": 115"), 14, "\"release\": 114");
    // The dataEntry value must shrink to 3, because under release 114 it has one byte and 258 is
    // refused, as the DataEntryTooWideForRelease114 refusal row shows.
    json.replace(json.find("\"dataEntry\": 258"), 16, "\"dataEntry\": 3");
    const Produced p = produce(parseOrFail(json));
    ASSERT_TRUE(p.errors.empty()) << p.errors.front();
    EXPECT_EQ(p.files.at(QStringLiteral("M9080.MNU")).size(), 14);
    // Compared with the 15-byte release-115 record, the two bytes "02 01" that hold 258 become the
    // single byte "03".
    EXPECT_EQ(record(p.files.at(QStringLiteral("M9080.MNU")), 0, 14), "06 00 00 00 06 00 0A 00 01 03 00 00 00 00");
    // 0x72 is 114, the release now written to the control file.
    EXPECT_EQ(record(p.files.at(QStringLiteral("M000.MNU")), 0, 1), "72");
}

} // namespace

// Shared with the refusal tests: a valid source to break one item at a time.
const char *mnuLayoutSource()
{
    // Defined outside the anonymous namespace so that MnuWriterRefusalTest.cpp can declare it and
    // link to it.
    return kSource;
}
