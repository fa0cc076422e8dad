// The scanner's AI results on screen: the fault-tips pages (none, one, several) turned by the
// keys, and the parameter report with the worst first; screenshots in Portuguese and German.

#include "QtPrinters.h"
#include "ScreenHost.h"
#include "ScreenList.h"
#include "ScreensTestSupport.h"
#include "TClassDictionaryManager.h"
#include "TfrmDiagDtcOrva6.h"
#include "TfrmSagenPidsOrva6.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds one fault with its repair tips; each tip gets the fault's index, its own 1-based position
// and the total, so three tips become positions 1, 2, 3, each with FTotal 3.
V1_Dtc_SagenClass Falha(int _Indice, double _Ocorrencia, const char *_Codigo, const char *_Detalhe,
                        std::vector<const char *> _Dicas)
{
    V1_Dtc_SagenClass f;
    f.FCurrentIndex = _Indice;
    f.FOcurrence = _Ocorrencia;
    f.FCodeDtc = QString::fromUtf8(_Codigo);
    f.FDetail = QString::fromUtf8(_Detalhe);
    int i = 0;
    for (const char *d : _Dicas) {
        V1_SolutionDtc_SagenClass s;
        s.FCurrentDtcIndex = _Indice;
        s.FCurrentIndex = ++i;
        s.FTotal = int(_Dicas.size());
        s.FDetail = QString::fromUtf8(d);
        f.FSolutionList.push_back(s);
    }
    return f;
}

V1_ReportSagenClass Parametro(int _Id, int _Classe, double _Min, double _Max, const char *_Titulo, const char *_Unidade)
{
    V1_ReportSagenClass r;
    r.FParamId = _Id;
    // The classification is narrowed to quint8 here.
    r.FClassification = quint8(_Classe);
    r.FMinValue = _Min;
    r.FMaxValue = _Max;
    r.FTitulo = QString::fromUtf8(_Titulo);
    r.FUnidade = QString::fromUtf8(_Unidade);
    return r;
}

// The first fault has three tips and the second has one, which gives the "Dicas de reparo: 3" and
// "Dicas de reparo: 1" pages below.
std::vector<V1_Dtc_SagenClass> DuasFalhas()
{
    return {Falha(1, 37.5, "P0300", "Falha de ignição aleatória",
                  {"Verifique as velas de ignição", "Meça a resistência das bobinas", "Verifique os bicos injetores"}),
            Falha(2, 12.0, "P0171", "Mistura pobre - banco 1", {"Procure entradas falsas de ar"})};
}

// Classes are 0, 3, 1, 3 in id order 11 to 14; the report test expects 12, 14, 13, 11, which is
// highest class first with the tied 12 and 14 kept in input order.
std::vector<V1_ReportSagenClass> QuatroParametros()
{
    return {Parametro(11, 0, 600, 900, "Rotação do motor", "rpm"), Parametro(12, 3, 0.8, 1.2, "Tensão da sonda", "V"),
            Parametro(13, 1, 80, 105, "Temperatura do motor", "°C"),
            Parametro(14, 3, 2.5, 3.5, "Pressão do coletor", "bar")};
}

// Each test starts in Portuguese and closes every screen it opened, so no screen is left on the
// host for the next test.
class AiReportScreens : public ::testing::Test
{
protected:
    void SetUp() override { UseLanguage(TTipoIdioma::Portugues); }
    void TearDown() override { CloseAllScreens(); }
};

TEST_F(AiReportScreens, FaultTipsTurnPagesWithTheKeysAndHideTheArrowAtEachEnd)
{
    auto owned = std::make_unique<TfrmDiagDtcOrva6>();
    // The raw pointer is taken before ownership moves to the host, so the test can still reach the
    // screen once it is open.
    TfrmDiagDtcOrva6 *tela = owned.get();
    tela->Prepare(DuasFalhas());
    ScreenHost::Instance().Open(std::move(owned));
    ASSERT_EQ(tela->PageCount(), 2);
    struct Pagina
    {
        QString subtitulo, codigo, ocorrencia, dicas;
        int linhas;
        bool anterior, proxima;
    };
    // The subtitle shows position over total; the back arrow is hidden on the first page and the
    // forward arrow on the last.
    const Pagina paginas[] = {
        {"FALHAS ANALISADAS (1 / 2)", "CÓD.: P0300", "Ocorrência em veículos semelhantes: 37.5%", "Dicas de reparo: 3", 3,
         false, true},
        {"FALHAS ANALISADAS (2 / 2)", "CÓD.: P0171", "Ocorrência em veículos semelhantes: 12.0%", "Dicas de reparo: 1", 1,
         true, false},
    };
    for (const Pagina &p : paginas) {
        SCOPED_TRACE(p.codigo.toStdString());
        EXPECT_EQ(tela->Subtitulo(), p.subtitulo);
        EXPECT_EQ(tela->Codigo(), p.codigo);
        EXPECT_EQ(tela->Ocorrencia(), p.ocorrencia);
        EXPECT_EQ(tela->TituloDicas(), p.dicas);
        EXPECT_EQ(tela->Dicas()->count(), p.linhas);
        EXPECT_EQ(tela->BotaoAnterior()->isVisibleTo(tela), p.anterior);
        EXPECT_EQ(tela->BotaoProxima()->isVisibleTo(tela), p.proxima);
        // On this screen Page Up moves to the next page; on the last pass it presses past the end.
        QTest::keyClick(tela, Qt::Key_PageUp);
    }
    // Past the last page nothing moves; Page Down goes back.
    EXPECT_EQ(tela->Page(), 1);
    // From page 1 the first Page Down returns to page 0 and the second is ignored at the first
    // page.
    QTest::keyClick(tela, Qt::Key_PageDown);
    QTest::keyClick(tela, Qt::Key_PageDown);
    EXPECT_EQ(tela->Page(), 0);
    // The third tip row of the first fault is expected to carry 3, the 1-based position Falha gave
    // that tip.
    EXPECT_EQ(tela->Dicas()->Tag(2), 3);
    QTest::keyClick(tela, Qt::Key_Escape);
    EXPECT_TRUE(tela->Finished());
}

TEST_F(AiReportScreens, WithoutAnyAnalysedFaultThePageSaysSoAndTurnsNowhere)
{
    auto owned = std::make_unique<TfrmDiagDtcOrva6>();
    TfrmDiagDtcOrva6 *tela = owned.get();
    // With no faults there are no pages; the code line shows the translated no-records text and
    // both arrows stay hidden.
    tela->Prepare({});
    ScreenHost::Instance().Open(std::move(owned));
    EXPECT_EQ(tela->PageCount(), 0);
    EXPECT_EQ(tela->Codigo(), Traduz(QStringLiteral("diagDtcOrva6_semRegistros")));
    QTest::keyClick(tela, Qt::Key_PageUp);
    QTest::keyClick(tela, Qt::Key_PageDown);
    EXPECT_EQ(tela->Page(), 0);
    EXPECT_FALSE(tela->BotaoAnterior()->isVisibleTo(tela));
    EXPECT_FALSE(tela->BotaoProxima()->isVisibleTo(tela));
    EXPECT_EQ(tela->Dicas()->count(), 0);
}

TEST_F(AiReportScreens, TheParameterReportShowsTheWorstFirstWithTheirRanges)
{
    // The report screen is built on the stack and never opened on the host, so only its list
    // contents are checked.
    TfrmSagenPidsOrva6 tela;
    tela.LoadRelatorio(QuatroParametros(), nullptr);
    struct Linha
    {
        QString texto, faixa;
        qint64 tag;
    };
    const Linha esperado[] = {{"Tensão da sonda", "0.8 a 1.2 V", 12},
                              {"Pressão do coletor", "2.5 a 3.5 bar", 14},
                              {"Temperatura do motor", "80 a 105 °C", 13},
                              {"Rotação do motor", "600 a 900 rpm", 11}};
    ASSERT_EQ(tela.Lista()->count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tela.Lista()->item(i)->text(), esperado[i].texto);
        EXPECT_EQ(tela.Lista()->Detail(i), esperado[i].faixa);
        EXPECT_EQ(tela.Lista()->Tag(i), esperado[i].tag);
    }
    // Class 3 maps to an opaque red, and a class outside the table gives an invalid colour.
    EXPECT_EQ(TfrmSagenPidsOrva6::CorClassificacao(3).rgba(), 0xFFED1C24u);
    EXPECT_FALSE(TfrmSagenPidsOrva6::CorClassificacao(-1).isValid());
}

struct ShotCase
{
    const char *sufixo;
    TTipoIdioma app;
};

class AiReportShots : public AiReportScreens, public ::testing::WithParamInterface<ShotCase>
{};

TEST_P(AiReportShots, FaultTipsAndParameterReport)
{
    // The language is switched after the fixture's SetUp, so these screens are built in the case's
    // language.
    UseLanguage(GetParam().app);
    const QString pasta = QStringLiteral(ORVA6_SCREENSHOT_DIR "/../ai-report");
    auto dtc = std::make_unique<TfrmDiagDtcOrva6>();
    dtc->Prepare(DuasFalhas());
    ScreenBase *aberta = ScreenHost::Instance().Open(std::move(dtc));
    SaveScreenshot(aberta, pasta, QStringLiteral("fault-tips-") + GetParam().sufixo);
    // The tips screen is finished before the report screen opens on the host.
    aberta->Finish(0);
    auto pids = std::make_unique<TfrmSagenPidsOrva6>();
    pids->LoadRelatorio(QuatroParametros(), nullptr);
    aberta = ScreenHost::Instance().Open(std::move(pids));
    SaveScreenshot(aberta, pasta, QStringLiteral("parameter-report-") + GetParam().sufixo);
    EXPECT_EQ(aberta->Title(), TraduzUpper(QStringLiteral("frmRelatorioSagenParam")));
}

// The suffix names each instance and ends each screenshot file name, e.g. fault-tips-de.
INSTANTIATE_TEST_SUITE_P(Languages, AiReportShots,
                         ::testing::Values(ShotCase{"ptBr", TTipoIdioma::Portugues}, ShotCase{"de", TTipoIdioma::Alemao}),
                         [](const auto &info) { return std::string(info.param.sufixo); });

} // namespace
