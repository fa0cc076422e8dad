#pragma once

#include "BriselCli.h"
#include "Clock.h"
#include "InProcessVehicle.h"
#include "ManualClock.h"
#include "SimProcess.h"
#include "TClass_BriselConexao.h"

#include <sstream>

// The console run in process against a simulator process, its output kept per run.
class ConsoleRun : public SimProcess
{
protected:
    int Run(const QStringList &args)
    {
        out.str({});
        err.str({});
        BriselCli cli(out, err, Clock::system());
        return cli.run(args);
    }
    std::ostringstream out, err;
};

// The console run in process on a manual clock against the in-process simulator: refusals
// and time-outs cost no real time. Each run gets a fresh scanner (with a vehicle behind it)
// on the port "sim".
class ConsoleInProcess : public ::testing::Test
{
protected:
    int Run(const QString &vehicleFile, const QStringList &faultRules, const QStringList &args)
    {
        out.str({});
        err.str({});
        InProcessVehicle car(vehicleFile, clock, faultRules);
        BriselCli cli(out, err, clock, [&car] { return car.TakeConnection(); });
        return cli.run(args);
    }
    ManualClock clock;
    std::ostringstream out, err;
};
