// The console's file, load and connect commands against the simulator executable on a
// pseudo-terminal, through the real serial port code.

#include "BriselCli.h"
#include "ConsoleRun.h"
#include "Clock.h"
#include "SimProcess.h"
#include "VehicleProfile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QRandomGenerator>

#include <sstream>

namespace {

const QString kTarven = QStringLiteral(VEHICLES_DIR "/tarven-luma-16-flex.json");

class ConsoleFiles : public ConsoleRun
{
protected:
    QByteArray Read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
};

QByteArray vehicleFile(const QString &name)
{
    for (const auto &[n, bytes] : VehicleProfile::FromFile(kTarven).files)
        if (n == name)
            return bytes;
    return {};
}

TEST_F(ConsoleFiles, FileWritesTheScannersBytes)
{
    const QByteArray expected = vehicleFile("LSYSLOAD.INF");
    ASSERT_FALSE(expected.isEmpty());
    const QStringList faultSets[] = {{}, {"c4-lose=1,4", "c4-reorder"}, {"c4-lose-first", "bf-bad-crc=1"}};
    for (const QStringList &faults : faultSets) {
        SCOPED_TRACE(faults.join(' ').toStdString());
        TearDown();
        QStringList args{"--pty", link, "--profile", profile, "--vehicle", kTarven};
        for (const QString &f : faults)
            args << "--fault" << f;
        ASSERT_EQ(Start(args), "ready " + link);
        const QString target = dir.filePath("out/LSYSLOAD.INF");
        QDir().mkpath(dir.filePath("out"));
        QFile::remove(target);
        ASSERT_EQ(Run({"--port", link, "file", "LSYSLOAD.INF", "--out", target}), BriselCli::Ok) << err.str();
        EXPECT_EQ(Read(target), expected);
        EXPECT_NE(out.str().find(": " + std::to_string(expected.size()) + " bytes"), std::string::npos) << out.str();
    }
}

// Any file of a folder given to the simulator, whatever its bytes.
TEST_F(ConsoleFiles, FileFromTheFilesFolder)
{
    const QString served = dir.filePath("served");
    QDir().mkpath(served);
    QByteArray bytes(7000, '\0');
    QRandomGenerator rng(7);
    for (char &c : bytes)
        c = char(rng.bounded(256));
    {
        QFile f(served + "/DUMP.BIN");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    ASSERT_EQ(Start({"--pty", link, "--profile", profile, "--files", served, "--fault", "c4-duplicate=0,2", "--fault",
                     "c4-lose=3"}),
              "ready " + link);
    const QString target = dir.filePath("dump.out");
    ASSERT_EQ(Run({"--port", link, "file", "DUMP.BIN", "--out", target}), BriselCli::Ok) << err.str();
    EXPECT_EQ(Read(target), bytes);
}

// A file the scanner does not hold: refused at once, an older file of that name kept.
TEST_F(ConsoleInProcess, FileTheScannerDoesNotHold)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("dump.out");
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older");
    old.close();
    EXPECT_EQ(Run(kTarven, {}, {"--port", "sim", "file", "NOTHERE.BIN", "--out", target}), BriselCli::OtherError);
    EXPECT_EQ(err.str(), "brisel-cli: the scanner reports no file \"NOTHERE.BIN\" (no size)\n");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "older");
}

TEST_F(ConsoleFiles, LoadSucceeds)
{
    ASSERT_EQ(Start({"--pty", link, "--profile", profile, "--vehicle", kTarven, "--ready-delay", "50"}),
              "ready " + link);
    EXPECT_EQ(Run({"--port", link, "load", "101"}), BriselCli::Ok) << err.str();
    EXPECT_EQ(out.str(), "loaded system 101 (00101.FLX)\n");
}

// The vehicle has no system 999: acknowledged, never ready; the PC waits its 30 s on the
// manual clock.
TEST_F(ConsoleInProcess, LoadIsRefused)
{
    const qint64 start = clock.nowMs();
    EXPECT_EQ(Run(kTarven, {}, {"--port", "sim", "load", "999"}), BriselCli::OtherError);
    EXPECT_EQ(err.str(), "brisel-cli: the scanner did not load system 999\n");
    EXPECT_EQ(out.str(), "");
    EXPECT_GE(clock.nowMs() - start, 30000);
}

// No acknowledgement of the load: the console waits it out on the manual clock and fails.
TEST_F(ConsoleInProcess, LoadNeverAcknowledged)
{
    const qint64 start = clock.nowMs();
    EXPECT_EQ(Run(kTarven, {"drop=1000:B3"}, {"--port", "sim", "load", "101"}), BriselCli::OtherError);
    EXPECT_EQ(err.str(), "brisel-cli: the scanner did not load system 101\n");
    EXPECT_GT(clock.nowMs(), start);
}

TEST_F(ConsoleFiles, ConnectFindsTheScannerOnAnExtraPort)
{
    ASSERT_EQ(Start({"--pty", link, "--profile", profile}), "ready " + link);
    const QByteArray saved = qgetenv("ORVA6_EXTRA_PORTS");
    qputenv("ORVA6_EXTRA_PORTS", link.toLocal8Bit());
    // Remembered somewhere else: that port fails, the search goes on to every port.
    const int code = Run({"connect", "--remembered", dir.filePath("gone"), "--data", dir.filePath("data")});
    const std::string printed = out.str();
    const int again = Run({"connect", "--data", dir.filePath("data")});
    qputenv("ORVA6_EXTRA_PORTS", saved);
    EXPECT_EQ(code, BriselCli::Ok) << err.str();
    EXPECT_EQ(printed, link.toStdString() + ": Brisel V6, firmware 0625, serial 123456\n");
    // The port found is remembered in the data folder and used first the next time.
    EXPECT_EQ(again, BriselCli::Ok) << err.str();
    EXPECT_NE(Read(dir.filePath("data/conf_locais.jsn")).indexOf(link.toUtf8()), -1);
}

} // namespace
