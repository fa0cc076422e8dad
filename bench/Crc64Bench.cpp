// Throughput of the three CRC-64/WE paths on 256 MiB held in memory. The paths are first
// checked against each other on the same buffer; a disagreement stops the run.

#include "Crc64We.h"
#include "MedianReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr std::size_t kSize = std::size_t(256) << 20;

const std::vector<unsigned char> &Buffer()
{
    static const std::vector<unsigned char> data = [] {
        std::vector<unsigned char> v(kSize);
        std::mt19937_64 gen(11);
        for (std::size_t i = 0; i + 8 <= v.size(); i += 8) {
            const std::uint64_t x = gen();
            for (int k = 0; k < 8; ++k)
                v[i + k] = static_cast<unsigned char>(x >> (8 * k));
        }
        return v;
    }();
    return data;
}

void Run(benchmark::State &state, Crc64We::Method method)
{
    const auto &data = Buffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(Crc64We::Compute(data.data(), data.size(), method));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kSize));
}

void BM_Bytewise(benchmark::State &state)
{
    Run(state, Crc64We::Method::Bytewise);
}
void BM_Slicing16(benchmark::State &state)
{
    Run(state, Crc64We::Method::Slicing16);
}
void BM_Pclmul(benchmark::State &state)
{
    if (!Crc64We::PclmulAvailable()) {
        state.SkipWithError("no carry-less multiplication on this processor");
        return;
    }
    Run(state, Crc64We::Method::Pclmul);
}

BENCHMARK(BM_Bytewise)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Slicing16)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Pclmul)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const auto &data = Buffer();
    const std::uint64_t reference = Crc64We::Compute(data.data(), data.size(), Crc64We::Method::Bytewise);
    if (Crc64We::Compute(data.data(), data.size(), Crc64We::Method::Slicing16) != reference
        || Crc64We::Compute(data.data(), data.size(), Crc64We::Method::Pclmul) != reference) {
        std::fprintf(stderr, "crc64_bench: the paths disagree; not measuring.\n");
        return 1;
    }
    // Closing line: GB/s (10^9 bytes per CPU second) of each path and the ratios to the byte-wise one.
    MedianReporter reporter(
        [](const MedianReporter::Run &r) {
            // CPU time per pass is in milliseconds (the benchmarks' unit): bytes per second.
            const double ms = r.GetAdjustedCPUTime();
            return ms > 0 ? std::optional<double>(double(kSize) / (ms / 1000.0)) : std::optional<double>();
        },
        [](const MedianReporter::Values &bps) {
            // Run names carry their options ("BM_Pclmul/min_time:2.000").
            const auto get = [&](const std::string &name) {
                for (const auto &[run, value] : bps)
                    if (run == name || run.rfind(name + "/", 0) == 0)
                        return value / 1e9;
                return 0.0;
            };
            const double b = get("BM_Bytewise"), s = get("BM_Slicing16"), p = get("BM_Pclmul");
            if (b <= 0)
                return;
            std::printf(
                "256 MiB in memory: byte-wise %.2f GB/s, slicing-16 %.2f GB/s (%.1fx), PCLMUL %.2f GB/s (%.1fx)\n", b,
                s, s / b, p, p / b);
        });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
