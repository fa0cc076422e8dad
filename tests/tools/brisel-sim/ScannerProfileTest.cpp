/*
 * Tests ScannerProfile loading from files and from JSON text, and checks that each bad input
 * raises a ConfigError with an exact message. The cases cover the profiles shipped in
 * SCANNER_PROFILES_DIR, reading every field, and defaults for absent fields. They also cover
 * unreadable files, JSON syntax errors, per-field type and range checks, and the length limits on
 * the two text fields set through setters.
 */
#include "ConfigError.h"
#include "QtPrinters.h"
#include "ScannerProfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs f and returns the message of the ConfigError it throws, or "(no error)" when it returns
// normally; other exception types are not caught and propagate out of the test.
QString ErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ConfigError &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

TEST(ScannerProfile, ShippedProfilesLoad)
{
    // SCANNER_PROFILES_DIR expands to a string literal naming the folder of shipped profiles, so
    // these checks read the real files.
    const QDir dir(QStringLiteral(SCANNER_PROFILES_DIR));
    const ScannerProfile v6 = ScannerProfile::FromFile(dir.filePath("brisel-v6.json"));
    EXPECT_EQ(v6.model(), 14);
    EXPECT_EQ(v6.firmwareMajor(), 6);
    EXPECT_EQ(v6.firmwareMinor(), 25);
    EXPECT_TRUE(v6.canFd());
    // fixedClock() is optional; the shipped v6 profile pins no clock.
    EXPECT_FALSE(v6.fixedClock().has_value());

    const ScannerProfile v4 = ScannerProfile::FromFile(dir.filePath("brisel-v4.json"));
    EXPECT_EQ(v4.model(), 8);
    EXPECT_EQ(v4.firmwareMajor(), 4);
    EXPECT_EQ(v4.firmwareMinor(), 38);
    EXPECT_FALSE(v4.canFd());

    // Every shipped profile loads, including ones added later.
    for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        // Names the file being loaded, so a failure points at the profile that broke.
        SCOPED_TRACE(name.toStdString());
        EXPECT_NO_THROW(ScannerProfile::FromFile(dir.filePath(name)));
    }
}

TEST(ScannerProfile, ReadsEveryFieldAndKeepsDefaultsForMissingOnes)
{
    // The parser accepts // comments inside the JSON, and takes the identifier as 16 hex digits
    // with no dashes.
    const ScannerProfile p = ScannerProfile::FromJson(R"({
        // comments are allowed
        "model": 8, "firmware": "0438", "servicePack": 258, "language": 2,
        "identifier": "0123456789abcdef", "serial": 4294967295, "databaseDate": "31/12/09",
        "clock": "29/02/24 23:59:07", "canFd": false, "packageVersion": "FLX 4", "diagnostics": 0,
        "ecuCode": "E"
    })",
                                                      "test");
    // The identifier "0123456789abcdef" comes back in upper case, grouped in fours with dashes.
    EXPECT_EQ(p.identifier(), "0123-4567-89AB-CDEF");
    EXPECT_EQ(p.servicePack(), 258);
    // 4294967295 is the largest unsigned 32-bit value and the top of the serial range.
    EXPECT_EQ(p.serial(), 4294967295u);
    // Two-digit years read as 20yy: "31/12/09" becomes 31 December 2009.
    EXPECT_EQ(p.databaseDate(), QDate(2009, 12, 31));
    // 29/02/24 is accepted because 2024 is a leap year; the 30/02/25 case below is rejected.
    EXPECT_EQ(p.fixedClock(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 7)));

    // A profile naming only serial keeps the values of a default-constructed ScannerProfile for
    // every other field checked here.
    const ScannerProfile partial = ScannerProfile::FromJson(R"({"serial": 7})", "test");
    EXPECT_EQ(partial.serial(), 7u);
    EXPECT_EQ(partial.model(), ScannerProfile().model());
    EXPECT_EQ(partial.firmware(), ScannerProfile().firmware());
}

TEST(ScannerProfile, BadFilesGiveClearMessages)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The message for an unreadable file quotes the path, then gives the system's error text.
    const QString missing = dir.filePath("missing.json");
    EXPECT_EQ(ErrorOf([&] { ScannerProfile::FromFile(missing); }),
              QStringLiteral("cannot read profile \"%1\": No such file or directory").arg(missing));

    const QString bad = dir.filePath("bad.json");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\n  \"model\": 14,\n  \"serial\" 5\n}\n");
    f.close();
    const QString message = ErrorOf([&] { ScannerProfile::FromFile(bad); });
    // Only the prefix is compared, leaving the parser's own wording after the line number free.
    EXPECT_TRUE(message.startsWith(QStringLiteral("profile \"%1\" is not valid JSON: parse error at line 3").arg(bad)))
        << message.toStdString();

    // Each bad JSON text is parsed with "p" as the source name, which prefixes every message;
    // 18446744073709551615 is reported as 9223372036854775807, the largest signed 64-bit value.
    struct Case
    {
        const char *json;
        const char *message;
    } cases[] = {
        {"[1, 2]", "p: expected a JSON object with the profile fields"},
        {R"({"seriall": 1})", "p: unknown field \"seriall\" (known: description, model, firmware, servicePack, "
                              "language, identifier, serial, databaseDate, clock, canFd, packageVersion, diagnostics, "
                              "ecuCode)"},
        {R"({"model": 16})", "p: field \"model\": expected 0 to 15, got 16"},
        {R"({"model": -1})", "p: field \"model\": expected 0 to 15, got -1"},
        {R"({"model": "14"})", "p: field \"model\": expected an integer, got \"14\""},
        {R"({"model": 1.5})", "p: field \"model\": expected an integer, got 1.5"},
        {R"({"serial": 4294967296})", "p: field \"serial\": expected 0 to 4294967295, got 4294967296"},
        {R"({"serial": 18446744073709551615})",
         "p: field \"serial\": expected 0 to 4294967295, got 9223372036854775807"},
        {R"({"servicePack": 65536})", "p: field \"servicePack\": expected 0 to 65535, got 65536"},
        {R"({"language": 3})", "p: field \"language\": expected 0 to 2, got 3"},
        {R"({"firmware": 625})", "p: field \"firmware\": expected a string, got 625"},
        {R"({"firmware": "6.25"})", "p: field \"firmware\": expected 4 decimal digits such as \"0625\", got \"6.25\""},
        {R"({"identifier": "8877-6655-4433-221"})",
         "p: field \"identifier\": expected 16 hex digits such as \"8877-6655-4433-2211\", got \"8877-6655-4433-221\""},
        {R"({"identifier": "8877-6655-4433-22G1"})", "p: field \"identifier\": expected 16 hex digits such as "
                                                     "\"8877-6655-4433-2211\", got \"8877-6655-4433-22G1\""},
        {R"({"databaseDate": "30/02/25"})",
         "p: field \"databaseDate\": expected a date \"dd/mm/yy\", got \"30/02/25\""},
        {R"({"databaseDate": "2025-05-14"})",
         "p: field \"databaseDate\": expected a date \"dd/mm/yy\", got \"2025-05-14\""},
        {R"({"clock": "01/06/25 24:00:00"})",
         "p: field \"clock\": expected \"dd/mm/yy hh:mm:ss\" or \"now\", got \"01/06/25 24:00:00\""},
        {R"({"canFd": 1})", "p: field \"canFd\": expected true or false, got 1"},
        {R"({"packageVersion": "FLX \u20ac"})",
         "p: field \"packageVersion\": expected ISO 8859-1 characters other than NUL, got U+20AC at position 5"},
        {R"({"ecuCode": "A\u0000B"})",
         "p: field \"ecuCode\": expected ISO 8859-1 characters other than NUL, got U+0000 at position 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        // The expected text is built from UTF-8 so it compares equal to the QString message.
        EXPECT_EQ(ErrorOf([&] { ScannerProfile::FromJson(c.json, "p"); }), QString::fromUtf8(c.message));
    }
}

// The longest texts still fit in their reply frames; one more character does not.
TEST(ScannerProfile, TextsAreLimitedToWhatAFrameHolds)
{
    // A default-constructed profile is enough, since only the setters' length checks are under
    // test.
    ScannerProfile p;
    // Exactly kMaxPackageVersion characters are accepted; the message below shows this limit is
    // 253.
    EXPECT_NO_THROW(p.setPackageVersion(QString(ScannerProfile::kMaxPackageVersion, 'x')));
    EXPECT_NO_THROW(p.setEcuCode(QString(ScannerProfile::kMaxEcuCode, 'x')));
    // Setter messages carry no source or field prefix, unlike those raised while reading JSON.
    EXPECT_EQ(ErrorOf([&] { p.setPackageVersion(QString(ScannerProfile::kMaxPackageVersion + 1, 'x')); }),
              "expected at most 253 characters, got 254");
    // The ECU code limit is 251, two less than the package version's.
    EXPECT_EQ(ErrorOf([&] { p.setEcuCode(QString(ScannerProfile::kMaxEcuCode + 1, 'x')); }),
              "expected at most 251 characters, got 252");
}

} // namespace
