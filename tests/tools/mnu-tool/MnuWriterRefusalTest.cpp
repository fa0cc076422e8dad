// Every refusal rule: one item of a valid source is broken, the writer refuses and names it.

#include "MnuToolTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

// Defined in MnuWriterLayoutTest.cpp, so every refusal starts from the source whose bytes that
// file checks.
const char *mnuLayoutSource();

using namespace mnutest;
using Json = nlohmann::ordered_json;

namespace {

// A change that the reader still accepts but the writer must refuse. For example,
// RunsThatCannotBeKeptApart adds a second group whose actuator 5 has a parameter run. That leaves
// two runs of actuator 5 in M9140.MNU with no other run to place between them.
struct RefusalRow
{
    // Becomes the test name, so it must be unique and hold only letters, digits and underscores.
    const char *name;
    const char *pointer; // JSON pointer of the member to set ("/-" appends)
    const char *value; // JSON text
    std::vector<std::string> expected; // each must appear in one message
};

std::vector<RefusalRow> refusalRows()
{
    // Actuator group 65541 is 0x10005, so its 16-bit key is 5 and a new group 5 collides with it,
    // just as 65542 collides with 6. An adapter ID of 4294967295, or a fault whose group and
    // scanner ID are both 65535, would start its record with the bytes FF FF FF FF. Setting only
    // the release to 114 leaves dataEntry 258, which does not fit in one byte.
    return {
        {"TextLongerThanField",
         "/passenger/0/name",
         R"("ABCDEFGHIJKLMNOPQRSTUVW")",
         {"passenger manufacturer 4660",
          "name \"ABCDEFGHIJKLMNOPQRSTUVW\" is 23 bytes, longer than its 22-byte field"}},
        {"TextLongerInOneLanguage",
         "/passenger/0/modelGroups/0/name/fr",
         R"("GROUPE TROP LONG POUR 22")",
         {"passenger model group 2", "name (fr)", "longer than its 22-byte field"}},
        {"TextOutsideLatin1",
         "/faultTitles/0/text",
         R"("Sensor € fault")",
         {"fault title 1", "U+20AC outside ISO 8859-1"}},
        {"TextWithControlCharacter",
         "/faultMessages/0/text",
         R"("Check\u0007wiring")",
         {"fault message 7", "control character"}},
        {"TextWithLeadingBlank", "/actuators/0/text", R"(" Fuel pump")", {"actuator 5", "begins or ends with a blank"}},
        {"GroupKeyCollidesIn16Bits",
         "/actuatorGroups/-",
         R"({"id": 5, "actuators": []})",
         {"actuator group 5", "16-bit key 5 collides with actuator group 65541"}},
        {"AdjustmentGroupKeyCollides",
         "/adjustmentGroups/-",
         R"({"id": 65542, "adjustments": []})",
         {"adjustment group 65542", "collides with adjustment group 6"}},
        {"AdapterRecordBeginsWithEndMarker", "/adapters/0/id", "4294967295", {"adapter 4294967295", "FF FF FF FF"}},
        {"FaultRecordBeginsWithEndMarker",
         "/faultGroups/-",
         R"({"id": 65535, "faults": [{"scannerId": 65535, "code": "P3FFF", "hex": "3FFF", "title": 1}]})",
         {"fault group 65535, fault \"P3FFF\"", "FF FF FF FF"}},
        {"U16OutOfRange",
         "/passenger/0/id",
         "65536",
         {"passenger manufacturer 65536", "ID 65536 is out of range 0..65535"}},
        {"U8OutOfRange",
         "/passenger/0/modelGroups/0/models/0/systems/0/adapterGroup",
         "256",
         {"system association 305419896", "adapter group 256 is out of range 0..255"}},
        {"NegativeNumber",
         "/passenger/0/modelGroups/0/models/0/systems/0/modelFlx",
         "-1",
         {"model flx -1 is out of range 0..65535"}},
        {"U32OutOfRange",
         "/passenger/0/modelGroups/0/models/0/systems/0/system",
         "4294967296",
         {"system 4294967296 is out of range 0..4294967295"}},
        {"F32OutOfRange",
         "/visualGraphGroups/0/parameters/0/max",
         "1e39",
         {"visual-graph group 4, parameter 2", "upper limit", "not a finite 32-bit number"}},
        {"ReleaseOutOfRange", "/release", "256", {"release 256 is out of range 0..255"}},
        {"DataEntryTooWideForRelease114",
         "/release",
         "114",
         {"adjustment group 6, adjustment 6", "dataEntry 258 is out of range 0..255"}},
        {"UndefinedFaultGroup",
         "/systems/0/variants/0/faultGroup",
         "99",
         {"system 700 variant model flx 1", "fault group 99 is not defined"}},
        {"UndefinedParameter",
         "/parameterGroups/0/parameters/0/parameter",
         "77",
         {"parameter group 3", "parameter 77 is not defined"}},
        {"UndefinedFaultTitle",
         "/faultGroups/1/faults/0/title",
         "5",
         {"fault group 1, fault \"P0100\"", "fault title 5 is not defined"}},
        {"UndefinedActuatorCommand",
         "/actuatorGroups/0/actuators/0/command",
         "3",
         {"actuator group 65541, actuator 5", "command 3 is not defined"}},
        {"QuestionOutOfRange",
         "/systems/0/variants/0/questions",
         "[10]",
         {"system 700 variant model flx 1", "requested information 10 is out of range 1..9"}},
        {"ThreeQuestions", "/systems/0/variants/0/questions", "[1, 2, 1]", {"at most two"}},
        {"DuplicateId", "/faultStates/-", R"({"id": 8, "text": "Again"})", {"fault state 8", "defined more than once"}},
        {"GroupIdZero", "/parameterGroups/0/id", "0", {"parameter group 0", "means \"none\""}},
        {"RunsThatCannotBeKeptApart",
         "/actuatorGroups/-",
         R"({"id": 7, "actuators": [{"actuator": 5, "command": 9, "parameters": [2]}]})",
         {"actuator 5", "M9140.MNU", "cannot be kept apart"}},
        {"SystemWithoutVariant", "/systems/-", R"({"id": 701, "variants": []})", {"system 701", "has no variant"}},
        {"ParameterIdTooLarge", "/parameters/0/id", "65536", {"parameter 65536", "out of range 0..65535"}},
    };
}

// Names the row in test output instead of dumping its bytes.
void PrintTo(const RefusalRow &row, std::ostream *os)
{
    *os << row.name;
}

class MnuWriterRefusal : public ::testing::TestWithParam<RefusalRow>
{};

TEST_P(MnuWriterRefusal, NamesTheItem)
{
    const RefusalRow &row = GetParam();
    Json source = Json::parse(mnuLayoutSource());
    // Assigning through a json_pointer replaces the member, or appends to the array for "/-".
    // Because ordered_json keeps members in source order, dump() gives the reader kSource in the
    // same order with one value changed.
    source[Json::json_pointer(row.pointer)] = Json::parse(row.value);
    std::vector<std::string> errors;
    const auto parsed = mnutool::SourceReader::parse(source.dump(), errors);
    // The reader must accept the changed source, so the refusal checked below comes from the
    // writer and not from parsing.
    ASSERT_TRUE(parsed.has_value()) << (errors.empty() ? "" : errors.front());
    const Produced p = produce(*parsed);
    ASSERT_FALSE(p.errors.empty());
    // All messages are gathered only so that they can be printed when the check fails.
    std::string all;
    for (const auto &e : p.errors)
        all += e + "\n";
    bool oneMessageHasAll = false;
    // Every expected part must appear in one and the same message; parts spread over two messages
    // do not count, so a row checks that the item and its reason are named together.
    for (const auto &e : p.errors) {
        bool hasAll = true;
        for (const auto &part : row.expected)
            hasAll = hasAll && e.find(part) != std::string::npos;
        oneMessageHasAll = oneMessageHasAll || hasAll;
    }
    EXPECT_TRUE(oneMessageHasAll) << all;
}

INSTANTIATE_TEST_SUITE_P(EveryRule, MnuWriterRefusal, ::testing::ValuesIn(refusalRows()),
                         [](const auto &info) { return std::string(info.param.name); });

// A change the reader itself must refuse; expected is a single substring that one of the reader's
// messages must contain.
struct ReaderRow
{
    const char *name;
    const char *pointer;
    const char *value;
    const char *expected;
};

void PrintTo(const ReaderRow &row, std::ostream *os)
{
    *os << row.name;
}

class SourceReaderRefusal : public ::testing::TestWithParam<ReaderRow>
{};

TEST_P(SourceReaderRefusal, NamesThePath)
{
    const ReaderRow &row = GetParam();
    Json source = Json::parse(mnuLayoutSource());
    source[Json::json_pointer(row.pointer)] = Json::parse(row.value);
    std::vector<std::string> errors;
    // Here parsing must fail, so the writer is never reached.
    EXPECT_FALSE(mnutool::SourceReader::parse(source.dump(), errors).has_value());
    std::string all;
    for (const auto &e : errors)
        all += e + "\n";
    // The reader's paths name each array item by its index and its identifying member in braces,
    // as in $.passenger[0]{id=4660}. A message therefore still locates the item even after its id
    // has been changed to 1.5.
    EXPECT_NE(all.find(row.expected), std::string::npos) << all;
}

// NoEnglishToRepeat gives the title German text only, so pt-BR has neither its own text nor
// English to fall back on. AdapterGroupNeedsTwo leaves one adapter where exactly two are required.
INSTANTIATE_TEST_SUITE_P(
    EveryRule, SourceReaderRefusal,
    ::testing::ValuesIn(std::vector<ReaderRow>{
        {"UnknownMember", "/passenger/0/nmae", R"("X")", "$.passenger[0]{id=4660}.nmae: unknown member"},
        {"UnknownLanguage", "/acronyms/0/name/xx", R"("X")", "$.acronyms[0]{sigla=IJ}.name.xx: unknown language"},
        {"NoEnglishToRepeat", "/parameters/0/title", R"({"de": "Drehzahl"})", "has no text in pt-BR and no English"},
        {"FractionForWholeNumber", "/faultStates/0/id", "1.5", "$.faultStates[0]{id=1.5}.id: must be a whole number"},
        {"MissingMember", "/faultGroups/0/faults/0", R"({"code": "P0001", "hex": "0001", "title": 1})",
         "scannerId: is missing"},
        {"BadProgramming", "/adapters/0/programming", R"("0X1122")", "programming: must be 16 hexadecimal digits"},
        {"AdapterGroupNeedsTwo", "/adapterGroups/0/adapters", "[86]", "must list exactly two adapter IDs"},
    }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MnuWriterRefusalFiles, NothingIsWrittenWhenTheSourceIsRefused)
{
    Json source = Json::parse(mnuLayoutSource());
    // 61 characters is one more than the 60-byte actuator text field seen in M9092.MNU, so the
    // reader accepts the source and only the writer refuses it.
    source["/actuators/0/text"_json_pointer] = std::string(61, 'A');
    std::vector<std::string> errors;
    const auto parsed = mnutool::SourceReader::parse(source.dump(), errors);
    ASSERT_TRUE(parsed.has_value());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    mnutool::MnuWriter writer(*parsed);
    const auto result = writer.write(dir.path());
    EXPECT_FALSE(result.errors.empty());
    EXPECT_EQ(result.files, 0);
    // Hidden files are listed as well, so a temporary file left behind by the refused write would
    // also fail this check.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(MnuWriterRefusalFiles, AWrittenSourceReplacesTheFilesInPlace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        // A stale control file is written first, to show that write() replaces an existing file
        // instead of skipping it or failing.
        QFile stale(QDir(dir.path()).filePath(QStringLiteral("M000.MNU")));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("old content");
    }
    const mnutool::MnuSource source = parseOrFail(mnuLayoutSource());
    mnutool::MnuWriter writer(source);
    const auto result = writer.write(dir.path());
    ASSERT_TRUE(result.errors.empty());
    // 162 is the full set of files counted in MnuWriterLayoutTest.cpp.
    EXPECT_EQ(result.files, 162);
    QFile control(QDir(dir.path()).filePath(QStringLiteral("M000.MNU")));
    ASSERT_TRUE(control.open(QIODevice::ReadOnly));
    // The control file now holds only the release byte 115.
    EXPECT_EQ(control.readAll(), QByteArray(1, char(115)));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 162);
}

} // namespace
