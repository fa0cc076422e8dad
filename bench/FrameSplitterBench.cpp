// Throughput of the binary FrameSplitter against the literal text-form splitter on the
// same realistic receive stream: live-data frames (0x35) with acknowledgements in
// between, a little noise, delivered in blocks of the sizes serial reads return.

#include "FrameSplitter.h"
#include "HexaString.h"
#include "LiteralTextSplitter.h"
#include "TTypeListaFrame.h"

#include "MedianReporter.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr qsizetype kStreamBytes = 2 * 1024 * 1024;
// The consumer drains the frame list about this often; a list left to grow would
// measure the allocator instead of the splitter.
constexpr int kDrainEvery = 256;

struct Stream
{
    std::vector<QByteArray> blocks;
    qsizetype bytes = 0;
    int frames = 0; // frames put in, corrupted ones excluded
};

void appendFrame(QByteArray &out, quint8 cmd, const QByteArray &data)
{
    QByteArray f;
    f.append(char(quint8(1 + data.size())));
    f.append(char(cmd));
    f.append(data);
    quint32 sum = 0;
    for (char c : f)
        sum += quint8(c);
    const quint16 chk = quint16(65536u - (sum & 0xFFFF));
    f.append(char(chk >> 8));
    f.append(char(chk & 0xFF));
    out.append(f);
}

// Deterministic for a given seed (and standard library): both splitters and every run
// see the same bytes.
Stream makeStream(bool noise, unsigned seed)
{
    std::mt19937 rng(seed);
    auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    static const quint8 kAcks[] = {0x80, 0xDA, 0x35, 0x72};

    Stream s;
    QByteArray all;
    all.reserve(kStreamBytes + 1024);
    while (all.size() < kStreamBytes) {
        if (uniform(0, 99) < 90) {
            QByteArray data;
            const int n = uniform(10, 40);
            data.append(char(0x01));
            data.append(char(0x2C));
            for (int i = 2; i < n; ++i)
                data.append(char(uniform(0, 255)));
            appendFrame(all, 0x35, data);
        } else {
            appendFrame(all, 0x55, QByteArray(1, char(kAcks[uniform(0, 3)])));
        }
        ++s.frames;
        if (!noise)
            continue;
        // About 1% of the bytes: a wrong checksum now and then, stray bytes between frames.
        if (uniform(0, 99) < 2) {
            all[all.size() - 1] = char(quint8(all[all.size() - 1]) ^ 0x5A);
            --s.frames;
        }
        if (uniform(0, 99) < 13) {
            const int stray = uniform(1, 3);
            for (int i = 0; i < stray; ++i)
                all.append(char(uniform(0, 255)));
        }
    }

    // Serial reads: mostly a few bytes, sometimes a backlog of hundreds.
    qsizetype pos = 0;
    while (pos < all.size()) {
        const int size = uniform(0, 1) ? uniform(1, 64) : uniform(1, 600);
        const qsizetype n = qMin<qsizetype>(size, all.size() - pos);
        s.blocks.push_back(all.mid(pos, n));
        pos += n;
    }
    s.bytes = all.size();
    return s;
}

const Stream &stream(bool noise)
{
    static const Stream clean = makeStream(false, 20240611);
    static const Stream noisy = makeStream(true, 20240611);
    return noise ? noisy : clean;
}

QStringList splitWithProject(const Stream &s)
{
    FrameSplitter splitter;
    TTypeListaFrame list;
    QStringList frames;
    for (const QByteArray &b : s.blocks) {
        splitter.Append(b);
        splitter.Split(list, true, false);
        for (int i = 0; i < list.Count(); ++i)
            frames << list.At(i);
        list.Clear();
    }
    return frames;
}

QStringList splitWithLiteral(const Stream &s)
{
    LiteralTextSplitter splitter;
    QStringList frames;
    for (const QByteArray &b : s.blocks) {
        splitter.Append(b);
        splitter.Split(frames);
    }
    return frames;
}

// Both must cut the same frames from a clean stream, or the comparison means nothing.
bool sameFrames()
{
    const Stream &s = stream(false);
    const QStringList project = splitWithProject(s);
    const QStringList literal = splitWithLiteral(s);
    if (project.size() != s.frames || literal.size() != s.frames) {
        std::fprintf(stderr, "frame count differs: stream %d, FrameSplitter %lld, literal %lld\n", s.frames,
                     qlonglong(project.size()), qlonglong(literal.size()));
        return false;
    }
    for (qsizetype i = 0; i < project.size(); ++i) {
        if (project[i] != literal[i]) {
            std::fprintf(stderr, "frame %lld differs:\n  FrameSplitter: %s\n  literal:       %s\n", qlonglong(i),
                         qPrintable(project[i]), qPrintable(literal[i]));
            return false;
        }
    }
    return true;
}

// The figures both splitters report: raw bytes per second, frames and blocks.
void report(benchmark::State &state, const Stream &s, qint64 frames)
{
    state.SetBytesProcessed(qint64(state.iterations()) * s.bytes);
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["blocks"] =
        benchmark::Counter(double(s.blocks.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["frames_per_pass"] = double(frames) / double(state.iterations());
}

void BM_FrameSplitter(benchmark::State &state)
{
    const Stream &s = stream(state.range(0) != 0);
    FrameSplitter splitter;
    TTypeListaFrame list;
    qint64 frames = 0;
    for (auto _ : state) {
        for (const QByteArray &b : s.blocks) {
            splitter.Append(b);
            frames += splitter.Split(list, true, false).frames;
            if (list.Count() >= kDrainEvery)
                list.Clear();
        }
        benchmark::DoNotOptimize(list.Count());
    }
    report(state, s, frames);
}

void BM_LiteralTextSplitter(benchmark::State &state)
{
    const Stream &s = stream(state.range(0) != 0);
    LiteralTextSplitter splitter;
    QStringList list;
    qint64 frames = 0;
    for (auto _ : state) {
        for (const QByteArray &b : s.blocks) {
            splitter.Append(b);
            frames += splitter.Split(list);
            if (list.size() >= kDrainEvery)
                list.clear();
        }
        benchmark::DoNotOptimize(list.size());
    }
    report(state, s, frames);
}

// Arg: 1 = realistic stream with noise, 0 = clean stream.
BENCHMARK(BM_FrameSplitter)->ArgName("noise")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiteralTextSplitter)->ArgName("noise")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!sameFrames()) {
        std::fprintf(stderr, "frame_splitter_bench: the splitters disagree on the clean stream; not measuring.\n");
        return 1;
    }
    // With noise the two may differ by design (the literal one also cuts at 02 55 31 FF 78);
    // shown, not required.
    const Stream &n = stream(true);
    const QStringList project = splitWithProject(n);
    const QStringList literal = splitWithLiteral(n);
    std::printf(
        "noisy stream: %lld bytes in %zu blocks, %d intact frames; cut: FrameSplitter %lld, literal %lld (%s)\n",
        qlonglong(n.bytes), n.blocks.size(), n.frames, qlonglong(project.size()), qlonglong(literal.size()),
        project == literal ? "same frames" : "different frames");
    // Closing line per stream: decimal MB/s of each and the ratio.
    MedianReporter reporter(
        [](const MedianReporter::Run &r) -> std::optional<double> {
            const auto it = r.counters.find("bytes_per_second");
            if (it == r.counters.end())
                return std::nullopt;
            return it->second.value;
        },
        [](const MedianReporter::Values &rates) {
            for (const char *arg : {"noise:1", "noise:0"}) {
                const auto p = rates.find(std::string("BM_FrameSplitter/") + arg);
                const auto l = rates.find(std::string("BM_LiteralTextSplitter/") + arg);
                if (p == rates.end() || l == rates.end() || l->second <= 0)
                    continue;
                std::printf(
                    "%s: FrameSplitter %.1f MB/s, literal %.2f MB/s, ratio %.1fx (CPU time, 1 MB = 10^6 bytes)\n", arg,
                    p->second / 1e6, l->second / 1e6, p->second / l->second);
            }
        });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
