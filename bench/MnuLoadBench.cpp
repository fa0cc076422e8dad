// The database at start-up and in the search screen, on generated databases of 10,000,
// 100,000 and 250,000 system associations per category:
// - the bulk load plus the search index of both categories (time, repeated in one process;
//   and once per size in a child process that has loaded nothing before, as at start-up,
//   with its memory: the rise of the resident set at its peak and the heap still in use
//   afterwards, each also as bytes of memory per byte of the files the load reads);
// - the same bulk tables decoded by the literal hex-text decoder, for the ratio;
// - one pass of the search-as-you-type filter over the 250,000 rows of one category.

#include "LargeDbGenerator.h"
#include "LiteralMnuDecoder.h"
#include "MnuWriter.h"
#include "TClassMenu.h"
#include "TClassMnuManager.h"

#include "MedianReporter.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr TMnuIdioma kIdioma = TMnuIdioma::mnuEN;
constexpr qint64 kTamanhos[] = {10000, 100000, 250000};
constexpr qint64 kLinhasFiltro = 250000;

struct Memoria
{
    qint64 picoRss = -1; // rise of the resident set at its highest point during the load
    qint64 heapEmUso = -1; // heap bytes still in use after it (the model and the index)
    double primeiraCargaMs = -1; // the same load timed once, as at start-up: a fresh heap
};

// A generated database in a temporary folder, with the list of files the bulk load reads.
struct Base
{
    QTemporaryDir pasta{QDir::tempPath() + QStringLiteral("/mnu_load_bench-XXXXXX")};
    std::vector<LiteralMnuDecoder::Arquivo> arquivos;
    qint64 bytesArquivos = 0;
    std::unique_ptr<Memoria> memoria;
};

std::map<qint64, std::unique_ptr<Base>> &bases()
{
    static std::map<qint64, std::unique_ptr<Base>> b;
    return b;
}

// The files of the bulk load of one language, in the order the loader reads them.
std::vector<LiteralMnuDecoder::Arquivo> arquivosDaCargaInicial(const QString &_dir)
{
    TClassMnuManager m(_dir);
    m.PrepareMnuList();
    m.LoadFileM000();
    std::vector<LiteralMnuDecoder::Arquivo> r;
    auto junta = [&](const QString &nome, TMnuTipo tipo) {
        r.push_back({m.Path() + nome, tipo, MnuRecordSize(tipo, m.SP_M000())});
    };
    for (const auto *lista : {&m.ListOtto(), &m.ListDiesel()})
        for (const auto &d : *lista)
            if (d.FIdioma == kIdioma)
                junta(d.FFileName, d.FTipo);
    for (const auto &d : m.List())
        if (d.FIdioma == kIdioma && d.FTipo == TMnuTipo::mnuSiglaSis)
            junta(d.FFileName, d.FTipo);
    for (const auto &d : m.ListGeneric())
        switch (d.FTipo) {
        case TMnuTipo::mnuAdaptador:
        case TMnuTipo::mnuGrupoAdaptador:
        case TMnuTipo::mnuArquivoAdaptador:
        case TMnuTipo::mnuSistemaRegGrupos:
        case TMnuTipo::mnuInfoSistema:
        case TMnuTipo::mnuValoresIA:
        case TMnuTipo::mnuPidsVariaveis:
            junta(d.FFileName, d.FTipo);
            break;
        default:
            break;
        }
    for (const auto &d : m.ListGenericWithLanguage())
        if (d.FIdioma == kIdioma && d.FTipo != TMnuTipo::mnuParametros && d.FTipo != TMnuTipo::mnuTitulosFalhas)
            junta(d.FFileName, d.FTipo);
    return r;
}

Base &base(qint64 _n)
{
    auto &b = bases()[_n];
    if (!b) {
        b = std::make_unique<Base>();
        {
            mnutool::LargeDbGenerator gerador(_n, 1);
            const mnutool::MnuSource fonte = gerador.generate();
            mnutool::MnuWriter escritor(fonte);
            const auto resultado = escritor.write(b->pasta.path());
            if (!resultado.errors.empty()) {
                std::fprintf(stderr, "mnu_load_bench: generating %lld failed: %s\n", static_cast<long long>(_n),
                             resultado.errors.front().c_str());
                std::exit(1);
            }
        }
        malloc_trim(0);
        b->arquivos = arquivosDaCargaInicial(b->pasta.path());
        for (const auto &a : b->arquivos)
            b->bytesArquivos += QFileInfo(a.caminho).size();
    }
    return *b;
}

// What the application does at start: the bulk load, then the search index of both categories.
void cargaInicial(const QString &_dir)
{
    TClassMnuManager m(_dir);
    m.PrepareMnuList();
    m.LoadFileM000();
    if (!m.LoadMnuObjects(kIdioma)) {
        std::fprintf(stderr, "mnu_load_bench: the bulk load of %s failed\n", qPrintable(_dir));
        std::exit(1);
    }
    MenuModel()->LoadSearcValues(TMontadoraCategoria::montOtto);
    MenuModel()->LoadSearcValues(TMontadoraCategoria::montPesados);
}

qint64 statusKb(const char *_campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &linha : f.readAll().split('\n'))
        if (linha.startsWith(_campo))
            return linha.mid(qsizetype(std::strlen(_campo))).trimmed().split(' ').front().toLongLong();
    return -1;
}

qint64 heapEmUso()
{
    const struct mallinfo2 mi = mallinfo2();
    return qint64(mi.uordblks + mi.hblkhd);
}

// Measured in a child process: a fresh high-water mark, and no model of an earlier run.
Memoria medeMemoria(const QString &_dir)
{
    Memoria m;
    int canal[2];
    if (pipe(canal) != 0)
        return m;
    const pid_t pid = fork();
    if (pid == 0) {
        close(canal[0]);
        SetMenuModel(nullptr);
        malloc_trim(0);
        QFile zera(QStringLiteral("/proc/self/clear_refs"));
        if (zera.open(QIODevice::WriteOnly))
            zera.write("5"); // the high-water mark starts again from the current resident set
        zera.close();
        const qint64 rssAntes = statusKb("VmRSS:");
        const qint64 heapAntes = heapEmUso();
        QElapsedTimer relogio;
        relogio.start();
        cargaInicial(_dir);
        Memoria r;
        r.primeiraCargaMs = double(relogio.nsecsElapsed()) / 1e6;
        r.picoRss = (statusKb("VmHWM:") - rssAntes) * 1024;
        r.heapEmUso = heapEmUso() - heapAntes;
        (void)!write(canal[1], &r, sizeof r);
        _exit(0);
    }
    close(canal[1]);
    if (pid > 0) {
        if (read(canal[0], &m, sizeof m) != sizeof m)
            m = Memoria();
        waitpid(pid, nullptr, 0);
    }
    close(canal[0]);
    return m;
}

const Memoria &memoria(qint64 _n)
{
    Base &b = base(_n);
    if (!b.memoria)
        b.memoria = std::make_unique<Memoria>(medeMemoria(b.pasta.path()));
    return *b.memoria;
}

// The menu model loaded from the database of _n associations, kept for the filters.
TClassMenu &modelo(qint64 _n)
{
    static qint64 carregado = -1;
    if (carregado != _n || !MenuModel()) {
        cargaInicial(base(_n).pasta.path());
        carregado = _n;
    }
    return *MenuModel();
}

// The loader and the literal decoder give the same systems in file order.
bool mesmosRegistros()
{
    const Base &b = base(kTamanhos[0]);
    LiteralMnuDecoder literal;
    literal.Decodifica(b.arquivos);
    TClassMenu &menu = modelo(kTamanhos[0]);
    size_t k = 0;
    for (const auto *lista : {&menu.FListaOtto, &menu.FListaDiesel})
        for (const auto &m : *lista)
            for (const auto &g : m->FLista)
                for (const auto &mo : g->FLista)
                    for (const auto &s : mo->FLista) {
                        if (k >= literal.FSistemas.size())
                            return false;
                        const auto &l = literal.FSistemas[k++];
                        if (s->FID != l.id || s->FNome != l.nome || s->FSigla != l.sigla || s->FFaixaAno != l.faixaAno
                            || s->FAdaptadorID != l.adaptadorID || s->FModeloFLX != l.modeloFLX || s->FCRC != l.crc
                            || s->FRegAnterior != l.regAnterior) {
                            std::fprintf(stderr, "system %zu differs: %s / %s\n", k - 1, qPrintable(s->FNome),
                                         qPrintable(l.nome));
                            return false;
                        }
                    }
    return k == literal.FSistemas.size() && k > 0;
}

void contadoresDeMemoria(benchmark::State &_state, qint64 _n)
{
    const Base &b = base(_n);
    const Memoria &m = memoria(_n);
    const double arquivos = double(b.bytesArquivos);
    _state.counters["files_MB"] = arquivos / 1e6;
    _state.counters["peak_MB"] = double(m.picoRss) / 1e6;
    _state.counters["heap_MB"] = double(m.heapEmUso) / 1e6;
    _state.counters["peak_per_file_B"] = double(m.picoRss) / arquivos;
    _state.counters["heap_per_file_B"] = double(m.heapEmUso) / arquivos;
    _state.counters["first_load_ms"] = m.primeiraCargaMs;
}

void BM_BulkLoad(benchmark::State &state)
{
    const qint64 n = state.range(0);
    const QString dir = base(n).pasta.path();
    contadoresDeMemoria(state, n);
    SetMenuModel(nullptr);
    for (auto _ : state) {
        cargaInicial(dir);
        state.PauseTiming();
        SetMenuModel(nullptr);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * base(n).bytesArquivos);
}

void BM_LiteralDecode(benchmark::State &state)
{
    const Base &b = base(state.range(0));
    SetMenuModel(nullptr);
    for (auto _ : state) {
        LiteralMnuDecoder literal;
        literal.Decodifica(b.arquivos);
        benchmark::DoNotOptimize(literal.FSistemas.data());
        state.PauseTiming();
        literal = LiteralMnuDecoder();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * b.bytesArquivos);
}

// One pass of MatchSelection over every row of category 0 with one letter in one filter:
// range(0) is the filter (0 manufacturer, 1 group, 2 model, 3 system), range(1) the letter.
void BM_MatchSelection(benchmark::State &state)
{
    auto &linhas = modelo(kLinhasFiltro).FListaMontGrModSisOtto;
    QString filtros[4];
    filtros[state.range(0)] = QString(QChar(char16_t(state.range(1))));
    qint64 achados = 0;
    for (auto _ : state) {
        achados = 0;
        for (auto &l : linhas)
            achados += l.MatchSelection(filtros[0], filtros[1], filtros[2], filtros[3]);
        benchmark::DoNotOptimize(achados);
    }
    state.counters["rows"] = double(linhas.size());
    state.counters["found"] = double(achados);
}

// One pass of MatchSelectionBySystem over every row of category 0: the systems of one model
// filtered by one letter (the search screen once a model is chosen).
void BM_MatchSelectionBySystem(benchmark::State &state)
{
    auto &linhas = modelo(kLinhasFiltro).FListaMontGrModSisOtto;
    const TClassMontGrupoModSis &meio = linhas[linhas.size() / 2];
    const int montID = meio.FMontadora->FID, grupoID = meio.FGrupo->FID, modeloID = meio.FModelo->FID;
    const QString filtro(QChar(char16_t(state.range(0))));
    qint64 achados = 0;
    for (auto _ : state) {
        achados = 0;
        for (auto &l : linhas)
            achados += l.MatchSelectionBySystem(montID, grupoID, modeloID, filtro);
        benchmark::DoNotOptimize(achados);
    }
    state.counters["rows"] = double(linhas.size());
    state.counters["found"] = double(achados);
}

BENCHMARK(BM_BulkLoad)->Arg(10000)->Arg(100000)->Arg(250000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LiteralDecode)->Arg(10000)->Arg(100000)->Arg(250000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MatchSelection)
    ->ArgNames({"filter", "letter"})
    ->Args({0, 'E'})
    ->Args({1, 'E'})
    ->Args({2, 'E'})
    ->Args({3, 'E'})
    ->Args({3, 'Z'})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchSelectionBySystem)->ArgName("letter")->Arg('E')->Arg('Z')->Unit(benchmark::kMillisecond);

// Closing table: per size the load, its memory and the literal decoder's time with the
// ratio; then the filters. Every benchmark is in ms of real time.
void printSummary(const MedianReporter::Values &ms)
{
    std::printf("\n%-8s %9s %9s %9s %9s %9s %8s %8s %11s %8s\n", "assoc", "load ms", "first ms", "files MB", "peak MB",
                "heap MB", "peak B/B", "heap B/B", "literal ms", "speed-up");
    for (qint64 n : kTamanhos) {
        const auto c = ms.find("BM_BulkLoad/" + std::to_string(n) + "/real_time");
        const auto l = ms.find("BM_LiteralDecode/" + std::to_string(n) + "/real_time");
        const auto b = bases().find(n);
        if (c == ms.end() || b == bases().end() || !b->second->memoria)
            continue;
        const double arquivos = double(b->second->bytesArquivos);
        const Memoria &m = *b->second->memoria;
        const double literal = l == ms.end() ? 0 : l->second;
        std::printf("%-8lld %9.1f %9.1f %9.2f %9.1f %9.1f %8.2f %8.2f %11.1f %7.1fx\n", static_cast<long long>(n),
                    c->second, m.primeiraCargaMs, arquivos / 1e6, double(m.picoRss) / 1e6, double(m.heapEmUso) / 1e6,
                    double(m.picoRss) / arquivos, double(m.heapEmUso) / arquivos, literal,
                    c->second > 0 ? literal / c->second : 0);
    }
    for (const auto &[nome, ms] : ms)
        if (nome.rfind("BM_MatchSelection", 0) == 0)
            std::printf("%-48s %8.3f ms over %lld rows\n", nome.c_str(), ms, static_cast<long long>(kLinhasFiltro));
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Memory first, in children of a process that has loaded nothing yet: a fresh heap, as
    // at start-up (the texts the load shares go with the model, see MnuTextPool).
    for (qint64 n : kTamanhos)
        memoria(n);
    if (!mesmosRegistros()) {
        std::fprintf(stderr, "mnu_load_bench: the loader and the literal decoder disagree; not measuring.\n");
        return 1;
    }
    SetMenuModel(nullptr);
    {
        MedianReporter reporter(
            [](const MedianReporter::Run &r) { return std::optional<double>(r.GetAdjustedRealTime()); }, printSummary);
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    SetMenuModel(nullptr);
    bases().clear(); // the generated folders go with their QTemporaryDir
    benchmark::Shutdown();
    return 0;
}
