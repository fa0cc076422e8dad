#pragma once

// The brisel-sim executable as a user starts it, for tests that talk to it through a
// pseudo-terminal.

#include "QtPrinters.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

constexpr int kProcessWaitMs = 15000; // generous: a loaded machine must not fail the test

class SimProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Unique per process: the serial port's lock file is named after the port.
        link = dir.filePath(QStringLiteral("scanner%1").arg(::getpid()));
        profile = dir.filePath(QStringLiteral("profile.json"));
        QFile f(profile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"model": 14, "firmware": "0625", "servicePack": 3, "language": 0,
                    "identifier": "8877-6655-4433-2211", "serial": 123456, "databaseDate": "14/05/25",
                    "clock": "01/06/25 09:30:45"})");
    }

    void TearDown() override
    {
        if (proc.state() != QProcess::NotRunning) {
            proc.kill();
            proc.waitForFinished(kProcessWaitMs);
        }
    }

    // Starts the simulator and returns its first line on standard output.
    QString Start(const QStringList &args)
    {
        proc.setProgram(QStringLiteral(BRISEL_SIM_EXE));
        proc.setArguments(args);
        proc.start();
        if (!proc.waitForStarted(kProcessWaitMs))
            return QStringLiteral("(not started)");
        while (!proc.canReadLine() && proc.state() == QProcess::Running && proc.waitForReadyRead(kProcessWaitMs)) {
        }
        return QString::fromLocal8Bit(proc.readLine()).trimmed();
    }

    // Waits for the end; true once the process has ended (waitForFinished alone is false
    // for a process that had already ended).
    bool Finished() { return proc.state() == QProcess::NotRunning || proc.waitForFinished(kProcessWaitMs); }

    QString Stderr() { return QString::fromLocal8Bit(proc.readAllStandardError()); }

    QTemporaryDir dir;
    QString link;
    QString profile;
    QProcess proc;
};
