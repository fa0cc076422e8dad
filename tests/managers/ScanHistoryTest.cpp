// The automatic searches kept per vehicle (newest last, bounded, a search read again kept once,
// the vehicle's key and its fall-backs), the comparison of the earlier and the latest search,
// and the report's file names, whatever the vehicle's name holds.

#include "DiagnosisReport.h"
#include "SafeFileName.h"
#include "ScanHistory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Change = ScanHistory::Change;

// A scan result for a fixed vehicle with model id 1102 unless given. Each (id, fault count) pair
// becomes a system named "S<id>".
TClassResultadoBuscaAutomatica Busca(const QString &_Data, const std::vector<std::pair<int, int>> &_Sistemas,
                                     int _Modelo = 1102)
{
    TClassResultadoBuscaAutomatica r;
    r.FSTR_MONTADORA = QStringLiteral("TARVEN");
    r.FSTR_MODELO = QStringLiteral("LUMA 1.6 FLEX");
    r.FMODELO_ID = _Modelo;
    r.FSTR_DATA = _Data;
    for (const auto &[id, falhas] : _Sistemas) {
        TClassResultadoBA_Item i;
        i.FSISTEMA_ID = id;
        i.FSTR_SISTEMA = QStringLiteral("S%1").arg(id);
        i.FQTD_DTC = falhas;
        r.FSISTEMAS_COMUNI.push_back(i);
    }
    return r;
}

// The same systems in the history's own form, for comparing without storing.
ScanHistory::Scan Scan(const std::vector<std::pair<int, int>> &_Sistemas)
{
    ScanHistory::Scan s;
    for (const auto &[id, falhas] : _Sistemas)
        s.systems.push_back({id, QStringLiteral("S%1").arg(id), {}, falhas});
    return s;
}

TEST(ScanHistory, TheLatestSearchBesideTheEarlierMarksWhatChanged)
{
    struct Caso
    {
        const char *nome;
        std::vector<std::pair<int, int>> anterior, ultima;
        // id, before (-1 none), after (-1 none), change
        std::vector<std::tuple<int, int, int, Change>> linhas;
    };
    // Rows follow the latest search's order, with systems that stopped answering added after.
    // Fewer faults down to zero counts as cleared, more as new.
    const Caso casos[] = {
        {"unchanged", {{101, 3}}, {{101, 3}}, {{101, 3, 3, Change::None}}},
        {"cleared", {{101, 5}, {105, 2}}, {{101, 0}, {105, 2}},
         {{101, 5, 0, Change::ClearedFaults}, {105, 2, 2, Change::None}}},
        {"new", {{101, 1}}, {{101, 4}}, {{101, 1, 4, Change::NewFaults}}},
        {"stopped", {{101, 1}, {102, 0}}, {{101, 1}}, {{101, 1, 1, Change::None}, {102, 0, -1, Change::StoppedAnswering}}},
        {"started", {{101, 1}}, {{105, 0}, {101, 1}},
         {{105, -1, 0, Change::StartedAnswering}, {101, 1, 1, Change::None}}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const std::vector<ScanHistory::Row> r = ScanHistory::Compara(Scan(c.anterior), Scan(c.ultima));
        ASSERT_EQ(r.size(), c.linhas.size());
        for (size_t i = 0; i < r.size(); ++i) {
            const auto &[id, antes, depois, mudanca] = c.linhas[i];
            EXPECT_EQ(r[i].id, id);
            EXPECT_EQ(r[i].before.value_or(-1), antes);
            EXPECT_EQ(r[i].after.value_or(-1), depois);
            EXPECT_EQ(r[i].change, mudanca);
            EXPECT_EQ(r[i].name, QStringLiteral("S%1").arg(id));
        }
    }
}

// A VIN wins over a plate, which wins over the model id. With model id 0 the maker and model names
// are used. Values are trimmed and upper-cased, and blank ones count as absent.
TEST(ScanHistory, AVehicleIsKnownByVinElsePlateElseModel)
{
    const struct
    {
        const char *vin, *placa, *montadora, *modelo;
        int modeloId;
        const char *chave;
    } casos[] = {
        {" 9bwzzz377vt004251 ", "ABC1D23", "TARVEN", "LUMA", 1102, "VIN:9BWZZZ377VT004251"},
        {"", " abc1d23", "TARVEN", "LUMA", 1102, "PLACA:ABC1D23"},
        {"  ", "", "TARVEN", "LUMA", 1102, "MODELO:1102"},
        {"", "", "Tarven", "Luma 1.6", 0, "MODELO:TARVEN/LUMA 1.6"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ScanHistory::Chave(c.vin, c.placa, c.montadora, c.modelo, c.modeloId), c.chave);
}

TEST(ScanHistory, SearchesAreKeptNewestLastBoundedAndNeverTwice)
{
    QTemporaryDir dir;
    const QDateTime quando(QDate(2026, 12, 13), QTime(10, 0));
    QString erro;
    // Five more searches than are kept for one vehicle.
    const int total = ScanHistory::kMaxPorVeiculo + 5;
    for (int i = 0; i < total; ++i) {
        // The same search saved twice must be stored once.
        ASSERT_TRUE(ScanHistory::Guarda(dir.path(), Busca(QString::number(i), {{101, i % 3}}), quando.addSecs(i), erro))
            << erro.toStdString();
        // The scanner's last search read again is the same search.
        ASSERT_TRUE(ScanHistory::Guarda(dir.path(), Busca(QString::number(i), {{101, i % 3}}), quando.addSecs(i), erro));
    }
    // Another vehicle's searches stay apart.
    ASSERT_TRUE(ScanHistory::Guarda(dir.path(), Busca(QStringLiteral("x"), {{201, 1}}, 2001), quando, erro));

    // Only the newest kMaxPorVeiculo remain, oldest first. With total = kMax + 5, the first kept
    // is search 5.
    const std::vector<ScanHistory::Scan> b = ScanHistory::Buscas(dir.path(), QStringLiteral("MODELO:1102"));
    ASSERT_EQ(int(b.size()), ScanHistory::kMaxPorVeiculo);
    EXPECT_EQ(b.front().scannerDate, QString::number(total - ScanHistory::kMaxPorVeiculo));
    EXPECT_EQ(b.back().scannerDate, QString::number(total - 1));
    EXPECT_EQ(b.back().saved, quando.addSecs(total - 1));
    EXPECT_EQ(b.back().systems.at(0).faults, (total - 1) % 3);
    EXPECT_EQ(ScanHistory::Buscas(dir.path(), QStringLiteral("MODELO:2001")).size(), 1u);

    // A vehicle known by its VIN without searches under it falls back to its model's.
    EXPECT_EQ(ScanHistory::BuscasDoVeiculo(dir.path(), QStringLiteral("VIN1"), {}, {}, {}, 1102).size(),
              size_t(ScanHistory::kMaxPorVeiculo));
    ASSERT_TRUE(ScanHistory::Guarda(dir.path(), Busca(QStringLiteral("v"), {{101, 0}}), quando, erro,
                                    QStringLiteral("vin1")));
    EXPECT_EQ(ScanHistory::BuscasDoVeiculo(dir.path(), QStringLiteral("VIN1"), {}, {}, {}, 1102).size(), 1u);
    // An unknown model with no VIN or plate has nothing to fall back to.
    EXPECT_TRUE(ScanHistory::BuscasDoVeiculo(dir.path(), {}, {}, {}, {}, 9999).empty());
}

// Text that is not JSON reads as no searches, and the next Guarda writes a fresh file over it.
TEST(ScanHistory, AnUnreadableFileStartsAfresh)
{
    QTemporaryDir dir;
    QFile f(ScanHistory::Caminho(dir.path()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{not json");
    f.close();
    EXPECT_TRUE(ScanHistory::Buscas(dir.path(), QStringLiteral("MODELO:1102")).empty());
    QString erro;
    ASSERT_TRUE(ScanHistory::Guarda(dir.path(), Busca(QStringLiteral("1"), {{101, 2}}), QDateTime::currentDateTime(),
                                    erro));
    EXPECT_EQ(ScanHistory::Buscas(dir.path(), QStringLiteral("MODELO:1102")).size(), 1u);
}

// Whatever the vehicle name holds, the base name plus ".pdf" must pass IsSafe and fit within
// kMaxLength. Path parts, accents and forbidden characters are removed, and a blank name becomes
// "veiculo".
TEST(DiagnosisReportNames, AnyVehicleNameGivesASafeFileName)
{
    const QDateTime quando(QDate(2026, 12, 13), QTime(9, 5, 7));
    const struct
    {
        QString veiculo;
        const char *nome;
    } casos[] = {
        {QStringLiteral("TARVEN LUMA 1.6 FLEX"), "TARVEN-LUMA-1-6-FLEX 2026-12-13 09-05-07"},
        {QStringLiteral("../../etc/passwd"), "etc-passwd 2026-12-13 09-05-07"},
        {QStringLiteral("C:\\Windows\\con"), "C-Windows-con 2026-12-13 09-05-07"},
        {QStringLiteral("Škoda Fábia <>|?*\"\n"), "Skoda-Fabia 2026-12-13 09-05-07"},
        {QStringLiteral("  ...  "), "veiculo 2026-12-13 09-05-07"},
        {QString(), "veiculo 2026-12-13 09-05-07"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.veiculo.toStdString());
        const QString nome = DiagnosisReport::NomeBase(c.veiculo, quando);
        EXPECT_EQ(nome, c.nome);
        EXPECT_TRUE(SafeFileName::IsSafe(nome + QStringLiteral(".pdf")));
        EXPECT_LE(nome.size() + 5, SafeFileName::kMaxLength);
    }
}

} // namespace
