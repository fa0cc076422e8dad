#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

// The console output, plus one value per benchmark (the median when repetitions run, else
// the single run) handed to a summary printed at the end.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    using Values = std::map<std::string, double>;
    using Pick = std::function<std::optional<double>(const Run &)>;
    using Summary = std::function<void(const Values &)>;

    // Colour only on a terminal: logs and pipes get plain text.
    MedianReporter(Pick pick, Summary summary)
        : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular), m_pick(std::move(pick)),
          m_summary(std::move(summary))
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.error_occurred || (r.run_type != Run::RT_Iteration && !median))
                continue;
            const std::optional<double> v = m_pick(r);
            if (v && (median || !m_values.count(r.run_name.str())))
                m_values[r.run_name.str()] = *v;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        m_summary(m_values);
    }

private:
    Pick m_pick;
    Summary m_summary;
    Values m_values;
};
