/*
 * Tests SimOptions::Parse on command lines and FaultPlan::Apply on fault rules. Parse loads a
 * profile file and then applies each command-line override on top of it. It merges repeated
 * --vehicle files into one VehicleProfile, turns each bad argument into a ConfigError with an
 * exact message, and accepts --help and --version without --pty. FaultPlan::Apply fills the plan
 * rule by rule and rejects malformed values with messages in a fixed "fault NAME:" form. Errors
 * are compared as text through the local ErrorOf helper.
 */
#include "ConfigError.h"
#include "FaultPlan.h"
#include "QtPrinters.h"
#include "SimOptions.h"
#include "VehicleProfile.h"

#include <algorithm>

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Parse expects argv-style input, so the program name is put first, where argv[0] would be.
QStringList Args(QStringList rest)
{
    rest.prepend(QStringLiteral("brisel-sim"));
    return rest;
}

// Returns the message of the ConfigError f throws, or "(no error)" when none is thrown; other
// exceptions propagate.
QString ErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ConfigError &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

TEST(SimOptions, OverridesApplyOnTopOfTheProfileFile)
{
    // The shipped v4 profile is the base, and every field checked below except description is
    // overridden.
    const QString v4 = QDir(QStringLiteral(SCANNER_PROFILES_DIR)).filePath("brisel-v4.json");
    // Each override flag takes a value except --trace, a bare switch; values use the same text
    // forms as the JSON fields, such as "dd/mm/yy" dates and four-digit firmware.
    const SimOptions o = SimOptions::Parse(Args({"--pty",          "/tmp/x",
                                                 "--profile",      v4,
                                                 "--serial",       "42",
                                                 "--firmware",     "0440",
                                                 "--uuid",         "0000-0000-0000-00FF",
                                                 "--canfd",        "1",
                                                 "--flx",          "FLX 9",
                                                 "--ecu",          "E-1",
                                                 "--model",        "9",
                                                 "--service-pack", "7",
                                                 "--language",     "1",
                                                 "--diagnostics",  "3",
                                                 "--db-date",      "01/02/03",
                                                 "--clock",        "04/05/06 07:08:09",
                                                 "--trace"}));
    EXPECT_EQ(o.ptyPath, "/tmp/x");
    EXPECT_TRUE(o.trace);
    const ScannerProfile &p = o.profile;
    EXPECT_EQ(p.serial(), 42u);
    EXPECT_EQ(p.firmware(), "0440");
    EXPECT_EQ(p.identifier(), "0000-0000-0000-00FF");
    EXPECT_TRUE(p.canFd());
    EXPECT_EQ(p.packageVersion(), "FLX 9");
    EXPECT_EQ(p.ecuCode(), "E-1");
    EXPECT_EQ(p.model(), 9);
    EXPECT_EQ(p.servicePack(), 7);
    EXPECT_EQ(p.language(), 1);
    EXPECT_EQ(p.diagnostics(), 3u);
    // "01/02/03" reads as day 1, month 2, year 2003.
    EXPECT_EQ(p.databaseDate(), QDate(2003, 2, 1));
    // "04/05/06 07:08:09" becomes 4 May 2006 at 07:08:09.
    EXPECT_EQ(p.fixedClock(), QDateTime(QDate(2006, 5, 4), QTime(7, 8, 9)));
    // Not overridden: from the file.
    EXPECT_EQ(p.description(), "Brisel V4, firmware 04.38, no CAN FD");
}

// One simulator for several vehicles: the first file answers a system both know.
TEST(SimOptions, RepeatedVehiclesAnswerEverySystem)
{
    const QDir dir(QStringLiteral(VEHICLES_DIR));
    // The first vehicle file is given twice; the repeat must not add systems a second time.
    const SimOptions o = SimOptions::Parse(
        Args({"--pty", "/tmp/x", "--vehicle", dir.filePath("mirelda-orbe-14.json"), "--vehicle",
              dir.filePath("tarven-luma-16-flex.json"), "--vehicle", dir.filePath("mirelda-orbe-14.json")}));
    ASSERT_TRUE(o.vehicle);
    const VehicleProfile &v = *o.vehicle;
    // The VIN comes from the first vehicle file.
    EXPECT_EQ(v.vin, "9MRORBE14GW007730");
    // Find takes a system and a model, and both files contribute an entry under system 101 with
    // different models, so both must be found.
    ASSERT_TRUE(v.Find(101, 1));
    EXPECT_EQ(v.Find(101, 1)->name, "INJEKTA M7");
    ASSERT_TRUE(v.Find(101, 2));
    EXPECT_EQ(v.Find(101, 2)->name, "MOTRONIX T4 FLEX");
    ASSERT_TRUE(v.Find(106, 1));
    ASSERT_TRUE(v.Find(105, 1));
    // Counts stored systems matching both the system number and modelFlx, to show an entry is not
    // kept twice.
    const auto count = [&v](quint32 _system, quint16 _model) {
        return std::count_if(v.systems.begin(), v.systems.end(),
                             [&](const VehicleSystem &s) { return s.system == _system && s.modelFlx == _model; });
    };
    EXPECT_EQ(count(101, 1), 1) << "the same file twice adds nothing";
    // System 102 with model 1 is also stored once.
    EXPECT_EQ(count(102, 1), 1);
}

TEST(SimOptions, BadArgumentsGiveClearMessages)
{
    // Each case lists the arguments after the program name and the exact message. --serial -1
    // fails the range check, not the integer check, while --ready-delay quotes its bad value. The
    // --fault messages use the same wording as FaultPlan::Apply's below.
    const struct
    {
        QStringList args;
        const char *message;
    } cases[] = {
        {{}, "--pty PATH is required"},
        {{"--pty"}, "Missing value after '--pty'."},
        {{"--pty", "p", "--bogus"}, "Unknown option 'bogus'."},
        {{"--pty", "p", "extra"}, "unexpected argument \"extra\""},
        {{"--pty", "p", "--model", "16"}, "--model: expected 0 to 15, got 16"},
        {{"--pty", "p", "--serial", "12x"}, "--serial: expected an integer, got \"12x\""},
        {{"--pty", "p", "--serial", "-1"}, "--serial: expected 0 to 4294967295, got -1"},
        {{"--pty", "p", "--firmware", "625"}, "--firmware: expected 4 decimal digits such as \"0625\", got \"625\""},
        {{"--pty", "p", "--canfd", "yes"}, "--canfd: expected 0 or 1, got \"yes\""},
        {{"--pty", "p", "--uuid", "xyz"},
         "--uuid: expected 16 hex digits such as \"8877-6655-4433-2211\", got \"xyz\""},
        {{"--pty", "p", "--profile", "/nonexistent/v9.json"},
         "cannot read profile \"/nonexistent/v9.json\": No such file or directory"},
        {{"--pty", "p", "--fault", "drop"}, "fault drop needs a value (drop=...)"},
        {{"--pty", "p", "--fault", "flood=3"},
         "unknown fault \"flood\" (known: drop, delay, duplicate, corrupt, stray, split, pace, coalesce, close-after, "
         "c4-lose, c4-lose-first, c4-duplicate, c4-reorder, c4-pause, c4-stop, bf-refuse, bf-bad-crc)"},
        {{"--pty", "p", "--fault", "c4-lose=1,x"}, "fault c4-lose: expected a whole number of at least 0, got \"x\""},
        {{"--pty", "p", "--fault", "c4-lose="}, "fault c4-lose: expected piece numbers such as \"0,3\", got \"\""},
        {{"--pty", "p", "--fault", "c4-reorder=2"}, "fault c4-reorder takes no value"},
        {{"--pty", "p", "--fault", "bf-bad-crc=0"},
         "fault bf-bad-crc: expected a whole number of at least 1, got \"0\""},
        {{"--pty", "p", "--ready-delay", "-1"}, "--ready-delay: expected 0 to 60000 milliseconds, got \"-1\""},
        {{"--pty", "p", "--files", "/nonexistent/files"}, "files folder \"/nonexistent/files\" does not exist"},
    };
    for (const auto &c : cases) {
        // Names the failing case by its arguments joined with spaces.
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(ErrorOf([&] { SimOptions::Parse(Args(c.args)); }), QString::fromUtf8(c.message));
    }
}

TEST(SimOptions, HelpAndVersionNeedNothingElse)
{
    // Neither --help nor --version needs --pty, which an empty command line otherwise reports as
    // required.
    EXPECT_TRUE(SimOptions::Parse(Args({"--help"})).help);
    EXPECT_TRUE(SimOptions::Parse(Args({"--version"})).version);
    EXPECT_FALSE(SimOptions::Parse(Args({"--pty", "p"})).version);
    // The usage text is checked for its first line and for the --fault entry.
    EXPECT_TRUE(SimOptions::Usage().contains("--fault <RULE>"));
    EXPECT_TRUE(SimOptions::Usage().startsWith("Usage: brisel-sim [options]\n")) << SimOptions::Usage().toStdString();
}

TEST(FaultPlan, RulesAsWrittenOnTheCommandLine)
{
    // Applies the rules in order to one fresh plan, so a later rule can override an earlier one.
    const auto plan = [](const QStringList &rules) {
        FaultPlan p;
        for (const QString &r : rules)
            p.Apply(r);
        return p;
    };
    // Fields not set here keep FaultPlan's defaults on both sides, so equality also shows that
    // each rule touched only its own field.
    FaultPlan expected;
    expected.drop = 2;
    // "drop=2:72" sets both the count and a command filter, the command read as two hex digits.
    expected.dropCommand = 0x72;
    expected.delayMs = 40;
    expected.duplicate = 1;
    expected.corrupt = 3;
    // "stray=13,00" gives the two bytes 13 and 00; the check below shows spaces separate bytes as
    // well.
    expected.stray = QByteArray::fromHex("1300");
    expected.split = true;
    expected.pace = true;
    expected.coalesce = true;
    // close-after accepts 0, while drop rejects 0 as the bad cases show.
    expected.closeAfter = 0;
    EXPECT_EQ(plan({"drop=2:72", "delay=40", "duplicate=1", "corrupt=3", "stray=13,00", "split", "pace", "coalesce",
                    "close-after=0"}),
              expected);
    // A later drop without a command replaces the filter.
    EXPECT_EQ(plan({"drop=2:72", "drop=1"}).dropCommand, std::nullopt);
    EXPECT_EQ(plan({"stray=13 00"}).stray, QByteArray::fromHex("1300"));

    FaultPlan files;
    // "c4-lose=2, 7" gives pieces 2 and 7, and c4-lose-first adds piece 0, giving {0, 2, 7} even
    // though 0 comes last; a space after the comma is allowed.
    files.pieceLose = {0, 2, 7};
    files.pieceDuplicate = {1};
    files.pieceReorder = true;
    files.pieceStopAfter = 9;
    // "c4-pause=3:2000" pairs piece 3 with 2000 milliseconds.
    files.piecePauses = {{3, 2000}};
    files.partRefuse = 2;
    files.partBadCrc = 1;
    EXPECT_EQ(plan({"c4-lose=2, 7", "c4-lose-first", "c4-duplicate=1", "c4-reorder", "c4-pause=3:2000", "c4-stop=9",
                    "bf-refuse=2", "bf-bad-crc=1"}),
              files);

    // Each malformed rule with its message. drop, c4-pause milliseconds and bf-bad-crc need at
    // least 1, while delay accepts 0 but not negatives or words.
    const struct
    {
        const char *rule;
        const char *message;
    } bad[] = {
        {"drop=0", "fault drop: expected a whole number of at least 1, got \"0\""},
        {"drop=1:7", "fault drop: expected a command as two hex digits, got \"7\""},
        {"c4-pause=3", "fault c4-pause: expected piece:milliseconds such as \"3:2000\", got \"3\""},
        {"c4-pause=3:0", "fault c4-pause: expected a whole number of at least 1, got \"0\""},
        {"delay=-5", "fault delay: expected a whole number of at least 0, got \"-5\""},
        {"delay=fast", "fault delay: expected a whole number of at least 0, got \"fast\""},
        {"stray=1", "fault stray: expected bytes in hex such as \"13 00\", got \"1\""},
        {"split=1", "fault split takes no value"},
        {"close-after", "fault close-after needs a value (close-after=...)"},
    };
    for (const auto &c : bad) {
        SCOPED_TRACE(c.rule);
        // Each rule goes to a fresh plan, so earlier cases cannot change its outcome.
        EXPECT_EQ(ErrorOf([&] { FaultPlan().Apply(c.rule); }), QString::fromUtf8(c.message));
    }
}

} // namespace
