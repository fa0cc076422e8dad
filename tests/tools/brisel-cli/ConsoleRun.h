#pragma once

#include "BriselCli.h"
#include "Clock.h"
#include "SimProcess.h"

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
