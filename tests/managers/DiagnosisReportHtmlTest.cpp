// The report's HTML from a journal: whatever the database and the technician typed, it stays
// text (no markup gets through), sections without entries say so, an erase takes the faults
// of the reading before it, and the search comparison appears only with an earlier search.

#include "DiagnosisJournal.h"
#include "DiagnosisReport.h"
#include "TListaFalhasDTB.h"

#include <gtest/gtest.h>

namespace {

TListaFalhasDTB Falhas(const QStringList &_Codigos, const QString &_Descricao = QStringLiteral("Sensor"))
{
    TListaFalhasDTB l;
    for (const QString &c : _Codigos) {
        TClassFalhaDTB f;
        f.FFalhaPC = c;
        f.FDescricao = _Descricao;
        f.FStatusDesc = QStringLiteral("Presente");
        l.Add(f);
    }
    return l;
}

TEST(DiagnosisReportHtml, MarkupFromTheDataStaysText)
{
    DiagnosisJournal j;
    j.SetReportData(QStringLiteral("<b>ABC</b>"), {}, {}, QStringLiteral("VIN&<script>"));
    j.FaultsRead(Falhas({QStringLiteral("P0300")}, QStringLiteral("<img src=x onerror=alert(1)> & \"quoted\"")));
    j.TestRan(QStringLiteral("</td></tr></table><h1>x"), false, DiagnosisJournal::Outcome::Refused);
    const QString html = DiagnosisReport::Html(j, {});
    for (const char *bruto : {"<b>ABC", "<script>", "<img", "</table><h1>x"})
        EXPECT_FALSE(html.contains(QLatin1String(bruto))) << bruto;
    // Shown as typed.
    for (const char *visivel : {"&lt;b&gt;ABC&lt;/b&gt;", "VIN&amp;&lt;script&gt;",
                                "&lt;img src=x onerror=alert(1)&gt; &amp; &quot;quoted&quot;",
                                "&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;&lt;h1&gt;x", "relRecusado"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(visivel))) << visivel;
}

TEST(DiagnosisReportHtml, EmptySectionsSaySoAndAnEraseTakesTheReadingBeforeIt)
{
    DiagnosisJournal vazio;
    const QString nada = DiagnosisReport::Html(vazio, {});
    // ECU, readings, erases, live values and tests: nothing recorded in each.
    EXPECT_EQ(nada.count(QStringLiteral("relNadaRegistrado")), 5);
    EXPECT_FALSE(nada.contains(QStringLiteral("relBuscas")));

    DiagnosisJournal j;
    j.FaultsRead(Falhas({QStringLiteral("P0101"), QStringLiteral("P0202")}));
    j.FaultsErased(true);
    j.FaultsErased(false); // a second erase with no reading between: nothing more was there
    const DiagnosisJournal::Erase &primeiro = j.Erases().at(0);
    ASSERT_EQ(primeiro.faults.size(), 2u);
    EXPECT_EQ(primeiro.faults[1].code, "P0202");
    EXPECT_TRUE(j.Erases().at(1).faults.empty());
    const QString html = DiagnosisReport::Html(j, {});
    EXPECT_EQ(html.count(QStringLiteral("<td>P0202</td>")), 2);
    EXPECT_TRUE(html.contains(QStringLiteral("relApagadoConfirmado")));
    EXPECT_TRUE(html.contains(QStringLiteral("relApagadoSemResposta")));
}

TEST(DiagnosisReportHtml, SearchesSideBySideOnlyWithAnEarlierOne)
{
    DiagnosisJournal j;
    ScanHistory::Scan a;
    a.scannerDate = QStringLiteral("01/12/2026");
    a.systems = {{101, QStringLiteral("MOTOR"), {}, 3}};
    ScanHistory::Scan b = a;
    b.scannerDate = QStringLiteral("13/12/2026");
    b.systems[0].faults = 5;
    const QString uma = DiagnosisReport::Html(j, {b});
    EXPECT_TRUE(uma.contains(QStringLiteral("relBuscas")));
    EXPECT_FALSE(uma.contains(QStringLiteral("relAnterior")));
    EXPECT_FALSE(uma.contains(QStringLiteral("class=\"changed\"")));
    const QString duas = DiagnosisReport::Html(j, {a, b});
    EXPECT_TRUE(duas.contains(QStringLiteral("relAnterior (01/12/2026)")));
    EXPECT_TRUE(duas.contains(QStringLiteral("relUltima (13/12/2026)")));
    EXPECT_EQ(duas.count(QStringLiteral("class=\"changed\"")), 1);
    EXPECT_TRUE(duas.contains(QStringLiteral("relFalhasNovas")));
}

} // namespace
