// Dictionary lookups: the indexed TClassDictionaryManager against the literal walk, 10,000
// lookups per pass against a generated dictionary of 3,000 keys (screen-like keys, a few
// repeated in another case, one lookup in ten for a key that is not there).

#include "LiteralDictionary.h"
#include "TClassDictionaryManager.h"
#include "TClass_JsonIni.h"
#include "TJsonLib.h"

#include "MedianReporter.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <random>
#include <string>

namespace {

// Sizes of the generated dictionary and of one pass; the closing line prints both, and the items
// processed are iterations times kBuscas.
constexpr int kChaves = 3000;
constexpr int kBuscas = 10000;
// The literal walk takes this language on each call, while the indexed manager reads it from the
// IDIOMA_APP entry that dados() writes into store, so the two must agree for the texts to match.
const TTipoIdioma kIdioma = TTipoIdioma::Espanhol;

// Members are destroyed in reverse order: store is declared before indexado, which is given a
// pointer to it, so store is destroyed after indexado.
struct Dados
{
    QTemporaryDir pasta;
    TClass_JsonIni store;
    TClassDictionaryManager indexado;
    LiteralDictionary literal;
    QStringList buscas;
};

// Flips the case of each character with a chance of one in four and draws one number per
// character, so later draws depend on the key's length; for example "lblFalha12" may become
// "lBlFaLha12", with the digits unchanged.
QString MudaCaixa(const QString &_Texto, std::mt19937 &_Rng)
{
    QString texto = _Texto;
    for (QChar &c : texto) {
        if (_Rng() % 4 == 0)
            c = c.isUpper() ? c.toLower() : c.toUpper();
    }
    return texto;
}

// Deterministic: both implementations and every run see the same dictionary and keys.
Dados &dados()
{
    // Built on the first call and kept for the whole run; main reaches it through mesmosTextos
    // before any benchmark runs, so generating and loading the dictionary are never timed.
    static Dados *d = [] {
        auto *novo = new Dados;
        std::mt19937 rng(20240615);
        static const char *const kPrefixos[] = {"lbl", "msg", "btn", "titulo", "confirma", "erro"};
        static const char *const kNomes[] = {"Falha",  "Parametro", "Sistema", "Conexao",
                                             "Ajuste", "Atuador",   "Leitura"};
        nlohmann::ordered_json lista = nlohmann::ordered_json::array();
        QStringList chaves;
        for (int i = 0; i < kChaves; ++i) {
            // The index suffix makes each generated key distinct, as in "msgSistema42".
            const QString chave =
                QString::fromLatin1(kPrefixos[rng() % 6]) + QString::fromLatin1(kNomes[rng() % 7]) + QString::number(i);
            chaves << chave;
            TClassDictionaryItem item;
            // About one key in a hundred repeats an earlier one in another case: the first wins.
            item.FKey = (i > 0 && rng() % 100 == 0) ? chaves[rng() % i].toUpper() : chave;
            item.FPtBr = QStringLiteral("Texto em português nº %1 com acentuação").arg(i);
            item.FEs = QStringLiteral("Texto en español nº %1").arg(i);
            item.FEn = QStringLiteral("English text no. %1").arg(i);
            item.FIt = QStringLiteral("Testo italiano n. %1").arg(i);
            item.FPt = QStringLiteral("Texto em português europeu n.º %1").arg(i);
            item.FDe = QStringLiteral("Deutscher Text Nr. %1").arg(i);
            item.FFr = QStringLiteral("Texte français nº %1").arg(i);
            item.FPl = QStringLiteral("Polski tekst nr %1").arg(i);
            lista.push_back(item.ToJson());
        }
        // Both sides read this one file: the literal walk opens it directly, and the indexed
        // manager finds it in the folder given to LoadDictionary.
        const QString arquivo = QDir(novo->pasta.path()).filePath(QStringLiteral("dictionary.json"));
        TJsonLib::SaveJsonToFile(lista, arquivo);
        novo->store.AddString(QStringLiteral("APP_CONFIG"), QStringLiteral("IDIOMA"), QStringLiteral("ES"));
        novo->store.AddInteger(QStringLiteral("APP_CONFIG"), QStringLiteral("IDIOMA_APP"), static_cast<int>(kIdioma));
        novo->indexado.SetConfLocal(&novo->store, QString());
        novo->indexado.LoadDictionary(novo->pasta.path());
        novo->literal.Carrega(arquivo);
        // Nine lookups in ten name a generated key with its case changed. A key whose item was
        // given an upper-case repeat instead is absent from the dictionary as well.
        for (int i = 0; i < kBuscas; ++i) {
            if (rng() % 10 == 0)
                novo->buscas << QStringLiteral("chaveInexistente%1").arg(i);
            else
                novo->buscas << MudaCaixa(chaves[rng() % kChaves], rng);
        }
        return novo;
    }();
    return *d;
}

// Runs once before measuring, and each lookup must give the same text on both sides, missing keys
// included, where the literal walk returns the key as given; the first difference is printed and
// stops the run.
bool mesmosTextos()
{
    const Dados &d = dados();
    for (const QString &chave : d.buscas) {
        if (d.indexado.Traduz(chave) != d.literal.Traduz(chave, kIdioma)) {
            std::fprintf(stderr, "different text for %s\n", qPrintable(chave));
            return false;
        }
    }
    return true;
}

// One benchmark iteration is a full pass over all kBuscas lookups, so its time is per pass, not
// per lookup.
void BM_TraduzIndexado(benchmark::State &state)
{
    const Dados &d = dados();
    for (auto _ : state) {
        for (const QString &chave : d.buscas)
            benchmark::DoNotOptimize(d.indexado.Traduz(chave));
    }
    state.SetItemsProcessed(state.iterations() * kBuscas);
}

void BM_TraduzLiteral(benchmark::State &state)
{
    const Dados &d = dados();
    for (auto _ : state) {
        for (const QString &chave : d.buscas)
            benchmark::DoNotOptimize(d.literal.Traduz(chave, kIdioma));
    }
    state.SetItemsProcessed(state.iterations() * kBuscas);
}

BENCHMARK(BM_TraduzIndexado)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraduzLiteral)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!mesmosTextos()) {
        std::fprintf(stderr, "dictionary_bench: the two lookups disagree; not measuring.\n");
        return 1;
    }
    // Closing line: CPU time of one pass of lookups for each, and their ratio.
    MedianReporter reporter(
        [](const MedianReporter::Run &r) { return std::optional<double>(r.GetAdjustedCPUTime()); },
        [](const MedianReporter::Values &ms) {
            // Run names match exactly because these benchmarks set no options that would be added
            // to them. The ratio is literal over indexed, so 240 ms against 0.8 ms prints 300x. A
            // missing or non-positive indexed time skips the line instead of dividing by it.
            const auto i = ms.find("BM_TraduzIndexado");
            const auto l = ms.find("BM_TraduzLiteral");
            if (i == ms.end() || l == ms.end() || i->second <= 0)
                return;
            std::printf("%d lookups, %d keys: indexed %.3f ms, literal walk %.1f ms, ratio %.0fx (CPU time)\n", kBuscas,
                        kChaves, i->second, l->second, l->second / i->second);
        });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
