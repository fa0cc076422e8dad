// Live-data frames handled per second: frames of 30 entries against a reading of 200
// parameters, with the manager's handler (indexed lookup, fields read in place) and with the
// literal one (byte-text helpers, list walk). Both must leave the parameters in the same
// state before anything is measured.

#include "LiteralParamHandler.h"
#include "MedianReporter.h"
#include "TClassParamManager.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <cstdio>
#include <random>
#include <vector>

namespace {

// There are 200 parameters with IDs 0x100 to 0x1C7 and 30 entries per frame, and the benchmarks
// cycle through the 2000 frames.
constexpr int kParams = 200;
constexpr int kEntradas = 30;
constexpr int kFrames = 2000;
constexpr quint16 kPrimeiroId = 0x100;

// A recording's worth of frames: each carries 30 of the 200 parameters, most values moving a
// little, some unchanged for a few frames, a few text parameters in pieces.
const QStringList &frames()
{
    // The frames are built once from a fixed seed, so both handlers and every run see identical
    // frames.
    static const QStringList f = [] {
        std::mt19937 rng(7);
        auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        std::vector<quint32> valor(kParams);
        for (auto &v : valor)
            v = quint32(uniform(0, 0x7FFFFF)) | 0x41000000u;
        QStringList r;
        for (int n = 0; n < kFrames; ++n) {
            // These two header bytes are skipped by TrataDadosPids.
            QString d = QStringLiteral("00 01");
            for (int e = 0; e < kEntradas; ++e) {
                // For e below 30, 13·e mod 200 gives values at least 5 apart (0, 8, 13, …, 195).
                // With the 0–3 offset, no parameter appears twice in one frame.
                const int i = (n * 7 + e * 13 + uniform(0, 3)) % kParams;
                // Indices 0, 50, 100 and 150 carry format 0x6F and one of two fixed words. The
                // second word is used on every third frame, so their value changes only now and
                // then.
                const bool texto = i % 50 == 0;
                // About a third of the draws move the value by 1 to 255; the rest repeat it and so
                // exercise FCountEqual.
                if (uniform(0, 2) == 0)
                    valor[i] += quint32(uniform(1, 255));
                quint32 v = valor[i];
                if (texto)
                    v = (n % 3 == 2) ? 0x41424300u : 0x414243FFu;
                // Each entry holds 4 hex digits of ID, 2 of format and 8 of value, which are the 7
                // bytes TrataDadosPids reads.
                d += QLatin1Char(' ') + HexaFromIntBE(kPrimeiroId + i, 4) + QLatin1Char(' ')
                     + HexaFromIntBE(texto ? 0x6F : 0x82, 2) + QLatin1Char(' ') + HexaFromIntBE(v, 8);
            }
            r << d;
        }
        return r;
    }();
    return f;
}

template <typename Handler>
void fill(Handler &h)
{
    // Parameters are added in ID order, so index i is ID 0x100 + i in both handlers. Three IDs
    // also go to FParamIAManager, so the AddValue path runs.
    for (int i = 0; i < kParams; ++i)
        h.AddParam(TClassParamContinuo(quint16(kPrimeiroId + i), QStringLiteral("p"), QStringLiteral("u")));
    for (quint16 id : {quint16(kPrimeiroId), quint16(kPrimeiroId + 5), quint16(kPrimeiroId + 9)})
        h.FParamIAManager.Add(id);
}

QStringList state(const std::vector<const TClassParamContinuo *> &params)
{
    QStringList r;
    // One line per parameter holds its ID, format, value and FCountEqual, so the two handlers
    // compare as plain string lists.
    for (const TClassParamContinuo *p : params)
        r << QStringLiteral("%1 %2 %3 %4").arg(p->FID).arg(p->FFormato).arg(p->ValueHex()).arg(p->FCountEqual);
    return r;
}

bool sameResults()
{
    TClassParamManager m{TClassParamManager::TBuscaBrisel{}};
    LiteralParamHandler l;
    fill(m);
    fill(l);
    // Each handler sees all 2000 frames once, in the same order.
    for (const QString &f : frames()) {
        m.TrataDadosPids(f);
        l.TrataDadosPids(f);
    }
    std::vector<const TClassParamContinuo *> a, b;
    for (int i = 0; i < kParams; ++i) {
        a.push_back(m.GetParamByIndex(i));
        b.push_back(l.FParamList[size_t(i)].get());
    }
    // Only the values collected for the first tracked parameter are compared.
    return state(a) == state(b)
           && m.FParamIAManager.FPARAMS.front().FVALUES == l.FParamIAManager.FPARAMS.front().FVALUES;
}

template <typename Handler>
void run(benchmark::State &st)
{
    // State carries over between iterations, so each frame meets the values the previous frame
    // left.
    Handler h{};
    fill(h);
    const QStringList &f = frames();
    qsizetype i = 0;
    for (auto _ : st) {
        h.TrataDadosPids(f[i]);
        if (++i == f.size())
            i = 0;
    }
    // There is one item per frame, so items_per_second reads as frames per second.
    st.SetItemsProcessed(st.iterations());
}

// This gives run a default-constructible manager for Handler h{}.
struct Manager : TClassParamManager
{
    Manager() : TClassParamManager(TBuscaBrisel{}) {}
};

void BM_ParamManager(benchmark::State &st)
{
    run<Manager>(st);
}
void BM_LiteralHandler(benchmark::State &st)
{
    run<LiteralParamHandler>(st);
}

} // namespace

BENCHMARK(BM_ParamManager);
BENCHMARK(BM_LiteralHandler);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // A mismatch ends the program before any timing starts.
    if (!sameResults()) {
        std::fprintf(stderr, "live_data_bench: the handlers disagree; not measuring.\n");
        return 1;
    }
    MedianReporter reporter(
        [](const MedianReporter::Run &r) -> std::optional<double> {
            // Runs without an items_per_second counter are left out of the summary.
            const auto it = r.counters.find("items_per_second");
            if (it == r.counters.end())
                return std::nullopt;
            return it->second.value;
        },
        [](const MedianReporter::Values &rates) {
            const auto m = rates.find("BM_ParamManager");
            const auto l = rates.find("BM_LiteralHandler");
            // The line is skipped when either rate is missing or the literal rate is not positive,
            // which also avoids a division by zero.
            if (m == rates.end() || l == rates.end() || l->second <= 0)
                return;
            std::printf(
                "frames of %d entries, %d parameters: manager %.0f frames/s, literal %.0f frames/s, ratio %.1fx "
                "(CPU time)\n",
                kEntradas, kParams, m->second, l->second, m->second / l->second);
        });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
