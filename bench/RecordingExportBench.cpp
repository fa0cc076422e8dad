// CSV export of a one-hour recording of 30 parameters (one frame of all 30 every 100 ms,
// 1.08 million values): reading the file, and writing each CSV form. Counters give the sizes
// of the recording and of the CSV, so the time per value and the size ratio can be read off.

#include "RecordingCsvExport.h"
#include "RecordingFormat.h"
#include "RecordingHeader.h"
#include "RecordingReader.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QLocale>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// 3,600,000 / 100 gives 36,000 frames of 30 values, or 1,080,000 values.
constexpr int kParams = 30;
constexpr qint64 kDurationMs = 3600 * 1000;
constexpr qint64 kPeriodMs = 100;

const QByteArray &recording()
{
    // The recording is built once: the preamble, a header record, one value record per parameter
    // per frame, then an End record.
    static const QByteArray bytes = [] {
        RecordingHeader h;
        h.modelo = QStringLiteral("Luma 1.6 Flex");
        h.sistema = QStringLiteral("Injeção Eletrônica");
        // A fixed start makes every wall time inicioWallMs plus the monotonic time, so the bytes
        // never vary between runs.
        h.inicioWallMs = 1797182100000;
        for (int i = 0; i < kParams; ++i)
            h.parametros.push_back({quint16(0x100 + i), QStringLiteral("Parâmetro %1").arg(i), QStringLiteral("kPa"),
                                    0, 100});
        QByteArray out = RecordingFormat::Preambulo() + RecordingFormat::Encode(RecordingFormat::Kind::Header, h.ToJson());
        // The reserve assumes about 48 bytes per value record: 1,080,000 × 48 ≈ 51.8 MB, reserved
        // up front to avoid regrowth.
        out.reserve(qsizetype(kDurationMs / kPeriodMs) * kParams * 48);
        RecordedValue v;
        for (qint64 t = 0; t < kDurationMs; t += kPeriodMs) {
            for (int i = 0; i < kParams; ++i) {
                // The value is 50 ± 40, so every value lies between 10 and 90, inside the declared
                // 0–100 range. Adding i shifts each parameter's phase.
                const float x = float(50 + 40 * std::sin(double(t) / 10000.0 + i));
                quint32 bits;
                // The float's bits are carried as 4 raw bytes in host byte order.
                std::memcpy(&bits, &x, sizeof bits);
                v.monoMs = t;
                v.wallMs = h.inicioWallMs + t;
                v.id = quint16(0x100 + i);
                v.formato = 0x82;
                v.valor = QByteArray(reinterpret_cast<const char *>(&bits), 4);
                // The text is the value with two decimals and the unit, for example "50.00 kPa".
                // QString::number always uses a dot.
                v.texto = QString::number(double(x), 'f', 2) + QStringLiteral(" kPa");
                RecordingFormat::AppendValue(out, v);
            }
        }
        out += RecordingFormat::Encode(RecordingFormat::Kind::End, {});
        return out;
    }();
    return bytes;
}

const RecordingReader &reader()
{
    // The recording is parsed once and shared by the export benchmarks and the values counter. A
    // parse error is printed, but the benchmarks still run.
    static const RecordingReader r = [] {
        RecordingReader rr;
        QString erro;
        if (!rr.Le(recording(), erro))
            std::fprintf(stderr, "recording_export_bench: %s\n", qPrintable(erro));
        return rr;
    }();
    return r;
}

void BM_ReadRecording(benchmark::State &st)
{
    // Each iteration parses the whole recording from scratch.
    for (auto _ : st) {
        RecordingReader r;
        QString erro;
        benchmark::DoNotOptimize(r.Le(recording(), erro));
    }
    st.counters["recording_MB"] = double(recording().size()) / 1e6;
    st.counters["values"] = double(reader().Valores().size());
}

void exportCsv(benchmark::State &st, RecordingCsvExport::Forma forma)
{
    // Every export form gets the same Brazilian Portuguese locale.
    const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    qint64 size = 0;
    for (auto _ : st) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QString erro;
        RecordingCsvExport::Escreve(reader(), out, forma, locale, erro);
        // Every iteration writes the same input, so the size of the last output stands for all of
        // them.
        size = out.size();
    }
    st.counters["csv_MB"] = double(size) / 1e6;
    st.counters["recording_MB"] = double(recording().size()) / 1e6;
    // kIsRate divides the count by the elapsed time, giving values written per second.
    st.counters["values_per_s"] =
        benchmark::Counter(double(reader().Valores().size()) * double(st.iterations()), benchmark::Counter::kIsRate);
}

void BM_ExportData(benchmark::State &st)
{
    exportCsv(st, RecordingCsvExport::Forma::Dados);
}
void BM_ExportSpreadsheet(benchmark::State &st)
{
    exportCsv(st, RecordingCsvExport::Forma::Planilha);
}

} // namespace

// Each benchmark runs a fixed three iterations, since every pass handles a million values.
BENCHMARK(BM_ReadRecording)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportData)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportSpreadsheet)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
