// live and faults run as a user runs them: the executable loads a system of the sample
// database through a simulated vehicle on a pseudo-terminal, and ends cleanly however it is
// stopped.

#include "SimProcess.h"
#include "ToolCommandLineCase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <csignal>

namespace {

const QString kCli = QStringLiteral(BRISEL_CLI_EXE);
const QString kDb = QStringLiteral(SAMPLE_DB_DIR);
const QString kTarven = QStringLiteral(VEHICLES_DIR "/tarven-luma-16-flex.json");
const QString kMirelda = QStringLiteral(VEHICLES_DIR "/mirelda-orbe-14.json");
const QString kScanner = QStringLiteral(SCANNERS_DIR "/brisel-v6.json");
// The application's own folder below the documents folder.
const QString kAppFolder = QStringLiteral("{3f9e2a61-8c47-4d0b-a5e2-6b1c94d07f38}");

// One CSV line split into its fields (quoted fields may hold commas and doubled quotes).
QStringList CsvFields(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

QString ReadText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The data lines of a CSV written by live, each checked to be whole: every line ends with a
// line feed and has the header's number of fields.
QList<QStringList> CsvRows(const QString &text, QStringList &header)
{
    EXPECT_TRUE(text.endsWith(QLatin1Char('\n'))) << "a line is cut";
    QStringList lines = text.split(QLatin1Char('\n'));
    lines.removeLast();
    if (lines.isEmpty())
        return {};
    header = CsvFields(lines.takeFirst());
    QList<QStringList> rows;
    for (const QString &line : lines) {
        rows << CsvFields(line);
        EXPECT_EQ(rows.last().size(), header.size()) << line.toStdString();
    }
    return rows;
}

class Diagnosis : public SimProcess
{
protected:
    void SetUp() override
    {
        SimProcess::SetUp();
        csv = dir.filePath(QStringLiteral("live.csv"));
        home = dir.filePath(QStringLiteral("home"));
    }

    // A Brisel V6 with `vehicle` behind it, live data every 100 ms, every frame traced.
    void StartSim(const QString &vehicle, const QStringList &more = {})
    {
        // A file, not a pipe nobody reads while the console runs.
        proc.setStandardErrorFile(dir.filePath(QStringLiteral("sim-trace.txt")));
        ASSERT_EQ(Start(QStringList{"--pty", link, "--profile", kScanner, "--vehicle", vehicle, "--live-period", "100",
                                    "--trace"}
                        + more),
                  "ready " + link);
    }

    void TearDown() override
    {
        if (cli.state() != QProcess::NotRunning) {
            cli.kill();
            cli.waitForFinished(kProcessWaitMs);
        }
        SimProcess::TearDown();
    }

    // Starts the console with a home folder of the test's own (so a documents folder the
    // test controls: no language or database of this machine's user).
    void StartCli(const QStringList &args)
    {
        ASSERT_TRUE(QDir().mkpath(home));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        cli.setProcessEnvironment(env);
        cli.start(kCli, QStringList{"--port", link} + args);
        ASSERT_TRUE(cli.waitForStarted(kProcessWaitMs));
    }

    // Waits for the console's end: its exit status, -1 when it did not end.
    int Finish(int timeoutMs = 90000)
    {
        if (!cli.waitForFinished(timeoutMs) && cli.state() != QProcess::NotRunning)
            return -1;
        out = QString::fromUtf8(cli.readAllStandardOutput());
        err = QString::fromUtf8(cli.readAllStandardError());
        return cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    }

    // Waits until the CSV holds `lines` lines (the reading runs).
    bool WaitForCsvLines(int lines)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000 && cli.state() == QProcess::Running) {
            if (ReadText(csv).count(QLatin1Char('\n')) >= lines)
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    // The command bytes the scanner received, in order (from the simulator's trace).
    QStringList Received()
    {
        const QString trace = ReadText(dir.filePath(QStringLiteral("sim-trace.txt")));
        QStringList commands;
        static const QRegularExpression frame(QStringLiteral("^< [0-9A-F]{2} ([0-9A-F]{2})"),
                                              QRegularExpression::MultilineOption);
        for (auto it = frame.globalMatch(trace); it.hasNext();)
            commands << it.next().captured(1);
        return commands;
    }

    // After the last start of continuous reading, the scanner was told to stop it and then
    // reset: the reading and the diagnosis ended.
    void ExpectCleanEnd()
    {
        const QStringList c = Received();
        const qsizetype start = c.lastIndexOf(QStringLiteral("31"));
        ASSERT_GE(start, 0) << "no continuous reading";
        const qsizetype stop = c.indexOf(QStringLiteral("32"), start);
        EXPECT_GE(stop, 0) << "the continuous reading was not stopped";
        EXPECT_GE(c.indexOf(QStringLiteral("74"), stop), 0) << "the scanner was not reset at the end";
    }

    QProcess cli;
    QString csv, home, out, err;
};

// Every form of fault the scanner sends, described from the sample database's tables (in
// Portuguese, the language of a first start): code, status, description and additional
// message; a reserved code the database does not know keeps its bytes. The scanner plays a
// Brisel V4 here: this system asks a V6 for the AI diagnosis first.
TEST_F(Diagnosis, FaultsAreListedWithTheDatabaseTexts)
{
    StartSim(kTarven, {"--model", "8", "--firmware", "0438"});
    StartCli({"faults", "101", "--model", "1102", "--db", kDb});
    ASSERT_EQ(Finish(), 0) << err.toStdString();
    EXPECT_EQ(out, QStringLiteral("P0300\tPresente\tFalhas de combustão aleatórias ou múltiplas - Registrada em uma "
                                  "viagem anterior.\n"
                                  "U0121\tIntermitente\tSem comunicação com o módulo ABS - Sinal implausível.\n"
                                  "1234\t\tCódigo reservado\n"
                                  "P0171\tMemorizada\tMistura pobre, banco 1\n"
                                  "P0115\tPresente\tSensor de temperatura do motor: falha no circuito\n"
                                  "5 faults\n"));
    EXPECT_EQ(err, QString());
}

// The application's database, found below the documents folder as the application finds
// it; erasing leaves the ECU without faults.
TEST_F(Diagnosis, FaultsEraseLeavesNone)
{
    const QString files = home + QStringLiteral("/Documents/") + kAppFolder + QStringLiteral("/files");
    ASSERT_TRUE(QDir().mkpath(files));
    ASSERT_TRUE(QFile::link(kDb, files + QStringLiteral("/mnu")));

    StartSim(kTarven);
    StartCli({"faults", "102", "--model", "1102", "--erase"});
    ASSERT_EQ(Finish(), 0) << err.toStdString();
    const QStringList lines = out.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 4) << out.toStdString();
    EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{"erased", "no faults", ""})) << out.toStdString();
    EXPECT_EQ(lines.at(lines.size() - 4), QStringLiteral("2 faults")) << out.toStdString();
    for (const QString &fault : lines.mid(0, 2))
        EXPECT_EQ(fault.split(QLatin1Char('\t')).size(), 3) << fault.toStdString();
    EXPECT_TRUE(Received().contains(QStringLiteral("15"))) << "no erase reached the scanner";
}

TEST_F(Diagnosis, LiveWritesTheAskedColumnsForTheGivenSeconds)
{
    StartSim(kMirelda);
    StartCli(
        {"live", "101", "--model", "2101", "--params", "268,1005,1003", "--seconds", "2", "--csv", csv, "--db", kDb});
    ASSERT_EQ(Finish(), 0) << err.toStdString();
    QStringList header;
    const QList<QStringList> rows = CsvRows(ReadText(csv), header);
    EXPECT_EQ(out, QStringLiteral("%1: %2 rows\n").arg(csv).arg(rows.size()));
    EXPECT_EQ(header, (QStringList{"time_ms", "wall_time", "268 Rotação do motor [rpm]", "1005 Tensão da bateria [V]",
                                   "1003 Chave de ignição"}));
    // A frame every 100 ms for 2 s.
    ASSERT_GE(rows.size(), 10);
    qint64 previous = -1;
    for (const QStringList &row : rows) {
        const qint64 ms = row.at(0).toLongLong();
        EXPECT_GE(ms, previous);
        EXPECT_LE(ms, 3000);
        previous = ms;
        EXPECT_TRUE(QDateTime::fromString(row.at(1), Qt::ISODateWithMs).isValid()) << row.at(1).toStdString();
    }
    const QStringList last = rows.last();
    bool number = false;
    const int rpm = last.at(2).toInt(&number);
    EXPECT_TRUE(number && rpm >= 780 && rpm <= 3200) << last.at(2).toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^1[34]\\.\\d\\d$")).match(last.at(3)).hasMatch())
        << last.at(3).toStdString();
    // The ignition switch's state, as its text.
    EXPECT_TRUE(last.at(4) == QStringLiteral("Ligado") || last.at(4) == QStringLiteral("Desligado"))
        << last.at(4).toStdString();
    ExpectCleanEnd();
}

TEST_F(Diagnosis, CtrlCEndsCleanlyWithAWellFormedCsv)
{
    StartSim(kMirelda);
    StartCli({"live", "101", "--model", "2101", "--params", "268,1005", "--csv", csv, "--db", kDb});
    ASSERT_TRUE(WaitForCsvLines(4)) << err.toStdString();
    ASSERT_EQ(::kill(pid_t(cli.processId()), SIGINT), 0);
    EXPECT_EQ(Finish(30000), 130) << err.toStdString();
    QStringList header;
    const QList<QStringList> rows = CsvRows(ReadText(csv), header);
    EXPECT_GE(rows.size(), 3);
    EXPECT_EQ(header.size(), 4);
    EXPECT_EQ(out, QStringLiteral("%1: %2 rows\n").arg(csv).arg(rows.size()));
    ExpectCleanEnd();
}

// The simulator gone (the scanner unplugged), or the vehicle's ECU gone silent: the
// reading ends with its own status and a whole CSV.
class LostLink : public Diagnosis, public ::testing::WithParamInterface<int>
{};

TEST_P(LostLink, EndsWithItsStatus)
{
    StartSim(kMirelda);
    StartCli({"live", "101", "--model", "2101", "--params", "268", "--csv", csv, "--db", kDb});
    ASSERT_TRUE(WaitForCsvLines(3));
    if (GetParam() == SIGKILL) {
        proc.kill();
        ASSERT_TRUE(proc.waitForFinished(kProcessWaitMs));
    } else {
        ASSERT_EQ(::kill(pid_t(proc.processId()), GetParam()), 0);
    }
    EXPECT_EQ(Finish(60000), 7) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("brisel-cli: the communication with the vehicle was lost")))
        << err.toStdString();
    QStringList header;
    EXPECT_GE(CsvRows(ReadText(csv), header).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Process, LostLink, ::testing::Values(SIGKILL, SIGUSR2), [](const auto &info) {
    return std::string(info.param == SIGKILL ? "SimulatorKilled" : "EcuSilent");
});

// Without a database the console says where it looked; a folder without one is no database.
TEST(BriselCliDatabase, NoneFoundIsSaidWithItsStatus)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    p.setProcessEnvironment(env);
    p.start(kCli, {"--port", home.filePath("p"), "faults", "102"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 5);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()),
              QStringLiteral("brisel-cli: no vehicle database in \"%1/Documents/%2/files/mnu/\" (no M000.MNU there); "
                             "give --db DIR, the folder of the .MNU files\n")
                  .arg(home.path(), kAppFolder));

    const ToolRun r = RunTool(
        kCli, {"--port", home.filePath("p"), "live", "102", "--params", "1", "--csv", "x", "--db", home.path()});
    EXPECT_EQ(r.code, 5);
    EXPECT_EQ(r.err,
              QStringLiteral("brisel-cli: no vehicle database in \"%1/\" (no M000.MNU there)\n").arg(home.path()));
}

// What the database refuses is a usage error, said before any port is opened.
class BriselCliDiagnosisCommandLine : public ::testing::TestWithParam<ToolCommandLineCase>
{};

TEST_P(BriselCliDiagnosisCommandLine, ExitCodeAndMessage)
{
    ExpectToolCommandLine(kCli, QStringLiteral("brisel-cli"), GetParam(), {{QStringLiteral("{db}"), kDb}});
}

INSTANTIATE_TEST_SUITE_P(
    Process, BriselCliDiagnosisCommandLine,
    ::testing::Values(ToolCommandLineCase{"UnknownSystem",
                                          {"--port", "{dir}/p", "faults", "999", "--db", "{db}"},
                                          2,
                                          nullptr,
                                          "brisel-cli: system 999 is in no model of the database\n"},
                      ToolCommandLineCase{
                          "SystemOfSeveralModels",
                          {"--port", "{dir}/p", "faults", "102", "--db", "{db}"},
                          2,
                          nullptr,
                          "brisel-cli: system 102 is in several models, give --model: 1101 (TARVEN LUMA LUMA 1.0 "
                          "12V), 1102 (TARVEN LUMA LUMA 1.6 FLEX)"},
                      ToolCommandLineCase{"ModelWithoutTheSystem",
                                          {"--port", "{dir}/p", "faults", "201", "--model", "1102", "--db", "{db}"},
                                          2,
                                          nullptr,
                                          "brisel-cli: model 1102 has no system 201 in the database\n"},
                      ToolCommandLineCase{"ParameterTheSystemLacks",
                                          {"--port", "{dir}/p", "live", "102", "--model", "1102", "--params",
                                           "268,9999", "--csv", "{dir}/x.csv", "--db", "{db}"},
                                          2,
                                          nullptr,
                                          "brisel-cli: system 102 has no parameter 268 (its parameters: "}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
