// The graph screens on the offscreen platform over the simulated vehicles (in process, manual
// clock): the gauges' pages, bar and limits, the wait status after 31 silent seconds, gauge
// updates that outlive their screen; the chart's layouts, pause, join, its sliding window and
// the points it keeps; screenshots in Portuguese and German with moving values.

#include "DebugCapture.h"
#include "DiagnosisSteps.h"
#include "LoopbackLink.h"
#include "LoopbackTransport.h"
#include "ManualClock.h"
#include "QtPrinters.h"
#include "RecordingDialogs.h"
#include "SampleDb.h"
#include "ScannerSimulator.h"
#include "ScreenHost.h"
#include "ScreenMetrics.h"
#include "ScreensTestSupport.h"
#include "TClassConnectionManager.h"
#include "TClassDiagBrisel.h"
#include "TClassParamManager.h"
#include "TClass_BriselConexao.h"
#include "TfrmGraficoOrva6.h"
#include "TfrmVisualGraphOrva6.h"
#include "VehicleSimulation.h"
#include "VisualGraphSlot.h"

#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Both gauge-screen vehicles, kMotor and kAbs, load this file. kDiesel loads the second one.
// VEHICLES_DIR is pasted in front by string-literal concatenation, so the path is fixed when the
// test is built.
const QString kTarven = QStringLiteral(VEHICLES_DIR "/tarven-luma-16-flex.json");
const QString kBrontar = QStringLiteral(VEHICLES_DIR "/brontar-bx-2430.json");

// ---- pure rules -------------------------------------------------------------------------

struct BarCase
{
    // inf and sup are the limits handed to CalculaBarra, valor is the value shown, and unidades is
    // the bar width expected out of 520 units. fora tells whether the value is expected outside
    // the limits.
    double inf, sup, valor, unidades;
    bool fora;
};

TEST(GaugeBar, WidthAndLimitsOfAValue)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In range the width is 74 + 372 × (valor − low) / (high − low). For 50 in 0..100 that is 74 +
    // 186 = 260, and for 87.5 in −40..215 it is 74 + 372 × 127.5 / 255 = 260. Just above the top
    // the width is not clipped: 100.1 gives 446.372 and 101 in 100..0 gives 449.72. Far outside
    // the width stops at 0 or 520, since −50 would be −112 and 200 would be 818.
    const BarCase casos[] = {
        // The limits sit at 74 and 446 of the 520 units.
        {0, 100, 50, 260, false},
        {0, 100, 0, 74, false},
        {0, 100, 100, 446, false},
        {0, 100, -50, 0, true},
        {0, 100, 200, 520, true},
        {0, 100, 100.1, 446.372, true},
        {0, 100, nan, 0, true},
        {-40, 215, 87.5, 260, false},
        // Equal limits: no span to divide by; empty below, half at the limit, full above.
        {50, 50, 50, 260, false},
        {50, 50, 49.9, 0, true},
        {50, 50, 50.1, 520, true},
        {0, 0, nan, 0, true},
        // Limits given the wrong way round make the same scale.
        {100, 0, 0, 74, false},
        {100, 0, 50, 260, false},
        {100, 0, 101, 449.72, true},
    };
    for (const BarCase &c : casos) {
        // CalculaBarra is static, so the rule is checked without a screen or a vehicle.
        const auto r = TfrmVisualGraphOrva6::CalculaBarra(c.valor, c.inf, c.sup);
        EXPECT_NEAR(r.unidades, c.unidades, 0.01) << c.inf << ".." << c.sup << " value " << c.valor;
        EXPECT_EQ(r.fora, c.fora) << c.inf << ".." << c.sup << " value " << c.valor;
        // The NaN and equal-limit cases would divide by zero or spread NaN through a naive
        // formula, so each result must stay a finite number.
        EXPECT_TRUE(std::isfinite(r.unidades));
    }
}

TEST(ChartLegend, LongTitlesAreCutAfterABlankOrSlash)
{
    // A title that fits is kept whole. Otherwise it keeps everything up to and including the last
    // blank or slash among its first 25 characters, then "...". With no such separator it keeps
    // the first 25. For "Pressão absoluta/coletor de admissão" the 25th character is a blank, so
    // "Pressão absoluta/coletor " is kept.
    const std::pair<QString, QString> casos[] = {
        {"Rotação do motor", "Rotação do motor"},
        {"ABCDEFGHIJKLMNOPQRSTUVWX", "ABCDEFGHIJKLMNOPQRSTUVWX"}, // 24: whole
        // 30 characters whose only blank is the 20th.
        {"Temperaturadoliqui arrefecido", "Temperaturadoliqui ..."},
        {"Pressão absoluta/coletor de admissão", "Pressão absoluta/coletor ..."},
        {"Sonda/lambda/banco1/sensor1/tensao", "Sonda/lambda/banco1/..."},
        // No blank or slash among the first 25: cut at 25.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVWXY..."},
        // 25 characters ending with a blank: nothing is cut off.
        {"ABCDEFGHIJKLMNOPQRSTUVWX ", "ABCDEFGHIJKLMNOPQRSTUVWX "},
    };
    // LegendaCurta is static and is also used by the join test to name the joined lines.
    for (const auto &[titulo, legenda] : casos)
        EXPECT_EQ(TfrmGraficoOrva6::LegendaCurta(titulo), legenda) << titulo.toStdString();
}

// ---- over the simulated vehicle ---------------------------------------------------------

struct Veiculo
{
    // arquivo is the vehicle profile file. modelo and sistema select the system in the sample
    // database and name the program sent to the scanner. modeloFlx is the model number programmed
    // after that program loads.
    QString arquivo;
    qint32 modelo;
    quint16 sistema;
    int modeloFlx;
    // categoria goes to selectSystem with modelo and sistema. The screenshot tests expect an otto
    // or a diesel gauge background for the two categories used here.
    TMontadoraCategoria categoria;
};

// kMotor and kAbs share the vehicle file and the model and differ only in the system. The tests
// expect kMotor to offer three gauge parameters and kAbs four.
const Veiculo kMotor{kTarven, 1102, 101, 2, TMontadoraCategoria::montOtto};
const Veiculo kAbs{kTarven, 1102, 102, 1, TMontadoraCategoria::montOtto};
const Veiculo kDiesel{kBrontar, 4101, 201, 1, TMontadoraCategoria::montPesados};

// Each test calls start itself, since the vehicle and languages differ per test. clock is declared
// before everything that is handed a reference to it, so it is destroyed after all of them.
class GraphScreens : public ::testing::Test
{
protected:
    // The system's program loaded into the simulated scanner, its model programmed and the
    // ECU talking; a live-data manager on the session, as the parameter chooser makes it.
    void start(const Veiculo &_V, TMnuIdioma _Idioma = TMnuIdioma::mnuPT, TTipoIdioma _App = TTipoIdioma::Portugues)
    {
        // The database is made in the menu language (_Idioma), while UseLanguage sets the
        // application's own texts (_App). The screenshot cases vary both together.
        db = std::make_unique<SampleDb>(_Idioma);
        ASSERT_TRUE(db->ok());
        UseLanguage(_App);
        ASSERT_TRUE(db->selectSystem(_V.modelo, _V.sistema, _V.categoria));
        // The transport has to be connected before it is shared. The simulator's LoopbackLink
        // keeps a reference to *t.
        auto t = std::make_unique<LoopbackTransport>(clock);
        t->Conectar(QStringLiteral("sim"));
        sim = std::make_unique<ScannerSimulator>(ScannerProfile(), std::make_unique<LoopbackLink>(*t, clock), clock);
        vehicle = std::make_unique<VehicleSimulation>(VehicleProfile::FromFile(_V.arquivo), *sim, clock);
        // Moving t into the connection moves only the unique_ptr and not the transport, so the
        // reference held by LoopbackLink stays valid.
        diag = std::make_unique<TClassDiagBrisel>(std::make_unique<TClass_Brisel>(
            std::make_unique<TClass_BriselConexao>(TTypeConexao::tcUSB, std::move(t)), clock));
        QString erro;
        // The program name is the system number in two bytes, low byte first, then the number as
        // five zero-padded digits with ".FLX", then a NUL byte. For system 101 that is 0x65, 0x00,
        // "00101.FLX", 0x00.
        const QByteArray nome = QByteArray(1, char(_V.sistema & 0xFF)) + QByteArray(1, char(_V.sistema >> 8))
                                + QStringLiteral("%1.FLX").arg(_V.sistema, 5, 10, QLatin1Char('0')).toLatin1()
                                + QByteArray(1, '\0');
        // The program has to be in the simulated scanner before the model is programmed and
        // communication starts. Each ASSERT returns from start at once, and the test then stops at
        // its own next failed check.
        ASSERT_TRUE(b().EnviaAguarda("B3", HexaFromBytes(nome), "55 B3", 20000, erro)) << erro.toStdString();
        // The command is queued and its id kept, so AguardaComando can wait for that exact answer
        // for up to 30 000 ms.
        const QString guid = b().GetSendAndWaitList().AddAndGet("00", 30000);
        ASSERT_TRUE(b().AguardaComando(guid, erro)) << erro.toStdString();
        ASSERT_NO_THROW(b().ProgramarModeloFLX(_V.modeloFlx));
        ASSERT_NO_THROW(b().InicioComunicacao());
        // The loop reads and handles frames by hand, because no event loop or timer is running
        // yet. It gives the ECU at most 100 steps of 25 ms, which is 2.5 s on the manual clock, to
        // reach the active protocol.
        for (int i = 0; i < 100 && b().GetProtocoloAtivo() != TTypeStatusProtocolo::protAtivo; ++i) {
            QString e;
            b().FazerLeitura(e);
            if (b().GetTemFramePraTratar())
                b().TrataFrameEmLista();
            clock.advance(25);
        }
        ASSERT_EQ(b().GetProtocoloAtivo(), TTypeStatusProtocolo::protAtivo);
        // The manager reads through the Brisel facade owned by diag, so diag must outlive it.
        // TearDown frees the manager first.
        manager = std::make_unique<TClassParamManager>(b());
    }
    void TearDown() override
    {
        // The screens were handed *manager, so they are closed while the manager still exists.
        CloseAllScreens();
        manager.reset();
    }
    TClass_Brisel &b() { return diag->Brisel(); }

    // A gauge parameter with the database's title and unit.
    void add(quint16 _Id, double _Inf, double _Sup)
    {
        // The first entry with this id supplies the database title and unit. The limits are the
        // ones the test chooses.
        for (const TClassParametros_Por_Grupo &p : db->menu().FListaParamPorGrupo)
            if (p.FID_PARAMETRO == _Id) {
                manager->AddParam(TClassParamContinuo::CreateVG(_Id, p.FTitulo, p.FTITULO_UNIDADE, _Inf, _Sup));
                return;
            }
        // A missing id is recorded as a failure but does not stop the test. The screen then opens
        // with one gauge fewer.
        ADD_FAILURE() << "parameter " << _Id << " is not in the system";
    }
    // Every gauge parameter of the system, as the chooser's "select all" makes them.
    void addVisualGraphs()
    {
        // The database's own limits are used here, and the parameter count follows the system: the
        // tests expect three for kMotor, four for kAbs and two for kDiesel.
        for (const TClassVisualGraph &vg : db->menu().FListaVisualgraph)
            manager->AddParam(TClassParamContinuo::FromVisualGraph(vg));
    }

    TfrmVisualGraphOrva6 *openGauges()
    {
        // AssignEvents runs before Abre, as the parameter chooser does. It is called again on each
        // open, which the layout test relies on after it swaps the manager.
        manager->AssignEvents();
        // The close callback only counts. Tests check fechados to prove that a screen reported its
        // closing exactly once.
        gauges = TfrmVisualGraphOrva6::Abre(*manager, clock, nullptr, [this] { ++fechados; });
        // The screen's timer is driven by pump and not by a real timer. Its owner is kept in a
        // QPointer, so a freed screen clears it and pump stops using the raw timer pointer.
        timer = &gauges->TmrControl();
        timerOwner = gauges.data();
        return gauges;
    }
    TfrmGraficoOrva6 *openChart()
    {
        manager->AssignEvents();
        chart = TfrmGraficoOrva6::Abre(*manager, clock, nullptr, [this] { ++fechados; });
        timer = &chart->TmrControl();
        timerOwner = chart.data();
        return chart;
    }
    // The screen's 25 ms steps on the manual clock, with the window's queued work.
    void pump(qint64 _ms, const std::function<bool()> &_done = {})
    {
        // The loop stops once the clock reaches fim, so a length that is not a multiple of 25 runs
        // one more step. pump(10) still advances 25 ms.
        const qint64 fim = clock.nowMs() + _ms;
        // _done is tested before each step, so a condition that is already true advances nothing.
        // Tests use it to wait only until a screen is gone or a log line appears.
        while (clock.nowMs() < fim && !(_done && _done())) {
            clock.advance(25);
            // The timer belongs to the screen: gone with it once the screen is freed.
            if (timer && timerOwner)
                timer->RunDue();
            // Screens queue part of their work to the event loop. Without this, the updates a tick
            // queued would never reach the widgets.
            QCoreApplication::processEvents();
        }
    }
    // keyClick sends both press and release to the widget. The int is cast because the tests pass
    // Qt::Key values and letters alike.
    void key(QWidget *_W, int _Key) { QTest::keyClick(_W, Qt::Key(_Key)); }
    void shot(QWidget *_W, const QString &_Name) { SaveScreenshot(_W, QStringLiteral(ORVA6_SCREENSHOT_DIR), _Name); }

    RecordingDialogs dialogs;
    DebugCapture log;
    ManualClock clock;
    std::unique_ptr<SampleDb> db;
    std::unique_ptr<ScannerSimulator> sim;
    std::unique_ptr<VehicleSimulation> vehicle;
    std::unique_ptr<TClassDiagBrisel> diag;
    std::unique_ptr<TClassParamManager> manager;
    QPointer<TfrmVisualGraphOrva6> gauges;
    QPointer<TfrmGraficoOrva6> chart;
    // The timer is not owned here. It is valid only while timerOwner is non-null.
    StepTimer *timer = nullptr;
    QPointer<QObject> timerOwner; // the screen that holds timer
    // fechados counts the close callbacks of every screen opened in the test. It is never reset,
    // so a test that opens several screens sees their sum.
    int fechados = 0;
};

// The result lists the Tag of each visible slot on the current page, in slot order. Hidden slots
// are the unused places on a short last page.
std::vector<quint16> tags(TfrmVisualGraphOrva6 *_G)
{
    std::vector<quint16> r;
    for (int i = 0; i < TfrmVisualGraphOrva6::kQtdItensPorPagina; ++i)
        if (!_G->Slot(i)->isHidden())
            r.push_back(_G->Slot(i)->Tag());
    return r;
}

TEST_F(GraphScreens, SevenGaugesMakeTwoPagesAndOnlyThePageOnScreenIsRead)
{
    // With seven gauges, the expected first page shows four and the second shows the remaining
    // three. That makes two pages, with the page number in the subtitle.
    start(kMotor);
    for (quint16 id : {261, 271, 273, 276, 1001, 1005, 1002})
        add(id, 0, 100);
    openGauges();
    EXPECT_EQ(gauges->PageCount(), 2);
    EXPECT_EQ(gauges->Title(), "ORVA 6");
    EXPECT_TRUE(gauges->SubTitle().endsWith("(1/2)")) << gauges->SubTitle().toStdString();
    EXPECT_EQ(tags(gauges), (std::vector<quint16>{261, 271, 273, 276}));
    EXPECT_TRUE(gauges->BackPageButton()->isHidden());
    EXPECT_FALSE(gauges->NextPageButton()->isHidden());
    EXPECT_TRUE(log.contains("Chamando timer - inicia contínuo"));

    // Three seconds on the manual clock are enough for the first values, and those values close
    // the wait status that the start opened.
    pump(3000);
    EXPECT_FALSE(dialogs.StatusShowing()) << "the first values close the wait status";
    for (int i = 0; i < 4; ++i) {
        VisualGraphSlot *s = gauges->Slot(i);
        EXPECT_FALSE(s->lblAtual->text().isEmpty()) << i;
        EXPECT_FALSE(s->lblLimInf->text().isEmpty()) << i;
        EXPECT_FALSE(s->TagString().isEmpty()) << i;
        EXPECT_GT(s->BarUnits(), 1.0) << i;
    }
    // The second page's parameters are not read.
    for (quint16 id : {1001, 1005, 1002})
        EXPECT_TRUE(manager->GetParamByID(id)->ValueHex().isEmpty()) << id;
    EXPECT_TRUE(log.anyStartsWith("Param atualizado: 273 "));

    // The page change stops the reading and starts it again with the new page's parameters, which
    // is why the log line that waits for the stop is expected.
    key(gauges, Qt::Key_Right);
    pump(3000);
    EXPECT_EQ(gauges->Page(), 1);
    EXPECT_TRUE(gauges->SubTitle().endsWith("(2/2)")) << gauges->SubTitle().toStdString();
    EXPECT_EQ(tags(gauges), (std::vector<quint16>{1001, 1005, 1002}));
    EXPECT_FALSE(gauges->BackPageButton()->isHidden());
    EXPECT_TRUE(gauges->NextPageButton()->isHidden());
    // FVisible marks which parameters are read. After the change it is false for the first page's
    // parameters and true for the second's.
    EXPECT_FALSE(manager->GetParamByID(261)->FVisible);
    EXPECT_TRUE(manager->GetParamByID(1005)->FVisible);
    // Slot 1 on page two is 1005. A non-empty label proves that the new page's parameters are now
    // being read.
    EXPECT_FALSE(gauges->Slot(1)->lblAtual->text().isEmpty());
    EXPECT_TRUE(log.contains("Aguardar Continuo Parar"));

    // Right on the last page, and later Left on the first, must leave the page as it is.
    key(gauges, Qt::Key_Right); // no page after the last
    pump(500);
    EXPECT_EQ(gauges->Page(), 1);
    key(gauges, Qt::Key_Left);
    pump(3000);
    EXPECT_EQ(gauges->Page(), 0);
    EXPECT_TRUE(gauges->SubTitle().endsWith("(1/2)"));

    // Escape stops the reading before the screen goes. That is why the vehicle is no longer
    // streaming, the callback has run once and the QPointer is null.
    key(gauges, Qt::Key_Escape);
    pump(3000);
    EXPECT_FALSE(gauges);
    EXPECT_EQ(fechados, 1);
    EXPECT_FALSE(vehicle->Streaming());
    EXPECT_FALSE(dialogs.StatusShowing());
}

TEST_F(GraphScreens, GaugeColoursFollowTheLimits)
{
    start(kMotor);
    // The battery moves between 13.7 and 14.3 V, inside 10..16; the injection time between
    // 2.1 and 4.2 ms, below 5..10.
    add(1005, 10, 16);
    // 1005 sits inside its limits and 1001 sits below them, so slot 0 and slot 1 show the two
    // colour sets.
    add(1001, 5, 10);
    openGauges();
    pump(2000);
    VisualGraphSlot *dentro = gauges->Slot(0);
    ASSERT_FALSE(dentro->lblAtual->text().isEmpty());
    EXPECT_EQ(dentro->BarColor(), TfrmVisualGraphOrva6::kCorBarraDentro);
    EXPECT_EQ(dentro->CorAtual(), TfrmVisualGraphOrva6::kCorTextoDentro);
    // The limit labels use the mask "0.00" in the default locale, so the expected text is built
    // with the same formatter rather than written out.
    EXPECT_EQ(dentro->lblLimInf->text(), TClassParamBase::FormataComMascara(10, "0.00", QLocale()));
    EXPECT_EQ(dentro->lblLimSup->text(), TClassParamBase::FormataComMascara(16, "0.00", QLocale()));
    // The battery's range maps to 74 + 372 × 3.7 / 6 ≈ 303.4 up to 74 + 372 × 4.3 / 6 ≈ 340.6
    // units, and each bound gets one unit of tolerance.
    EXPECT_GT(dentro->BarUnits(), 74 + 372 * (13.7 - 10) / 6 - 1);
    EXPECT_LT(dentro->BarUnits(), 74 + 372 * (14.3 - 10) / 6 + 1);

    VisualGraphSlot *fora = gauges->Slot(1);
    ASSERT_FALSE(fora->lblAtual->text().isEmpty());
    EXPECT_EQ(fora->BarColor(), TfrmVisualGraphOrva6::kCorBarraFora);
    EXPECT_EQ(fora->CorAtual(), TfrmVisualGraphOrva6::kCorTextoFora);
    // A value under the lower limit draws a bar shorter than the 74 units where that limit sits.
    EXPECT_LT(fora->BarUnits(), 74);
}

TEST_F(GraphScreens, GaugeUpdatesQueuedBeforeTheCloseNeverReachTheScreen)
{
    start(kMotor);
    for (quint16 id : {261, 1005})
        add(id, 0, 100);
    QPointer<TfrmVisualGraphOrva6> tela = openGauges();
    pump(2000);
    ASSERT_FALSE(tela->Slot(0)->lblAtual->text().isEmpty());
    // A refresh queues the gauges' updates; the screen closes and its reading goes before
    // the window gets to them.
    manager->FValorAlterado = true;
    clock.advance(25);
    ASSERT_TRUE(timer->RunDue());
    // The count is taken after the tick and before the queued work runs. Any later "Param
    // atualizado" line could come only from updates that outlived the screen and the manager.
    const int antes = log.lines().filter("Param atualizado: ").size();
    // The label is overwritten so that a late update would be visible. Finish closes the screen
    // and the manager is freed before Settle gives the queued work its chance.
    tela->Slot(0)->lblAtual->setText("marca");
    tela->Finish(0);
    manager.reset();
    Settle();
    EXPECT_FALSE(tela);
    EXPECT_EQ(log.lines().filter("Param atualizado: ").size(), antes);
    EXPECT_EQ(fechados, 1);
}

struct SilenceCase
{
    const char *name;
    // true makes the screen's keep-alive check report the keep-alive as paused, and false as
    // running.
    bool keepAliveParado;
};

class GaugesSilence : public GraphScreens, public ::testing::WithParamInterface<SilenceCase>
{};

TEST_P(GaugesSilence, ThirtyOneSilentSecondsShowTheWaitUnlessTheKeepAliveIsPaused)
{
    start(kMotor);
    add(1005, 0, 20);
    openGauges();
    // GetParam is a static member of the gtest parameter interface, so the captureless lambda can
    // call it.
    gauges->FKeepAliveParado = [] { return GetParam().keepAliveParado; };
    pump(2000);
    ASSERT_FALSE(dialogs.StatusShowing());
    // Earlier closes are counted, so the checks below see only the closes caused by the silence.
    const int statusFechados = log.count("Fechando Status");
    // The vehicle falls silent for 40 seconds.
    vehicle->SetLivePeriodMs(40000);
    // With frames 40 s apart, 32 s passes the 31 s limit without a single value arriving.
    pump(32000);
    if (GetParam().keepAliveParado) {
        EXPECT_FALSE(dialogs.StatusShowing());
        EXPECT_EQ(log.count("Continuo - tmrTimeout - Show Aguarde"), 0);
        // With the keep-alive paused, the value from GetTempoUltComando stays under 31, so no wait
        // status is raised.
        EXPECT_LT(b().GetTempoUltComando(), 31);
    } else {
        EXPECT_EQ(dialogs.status, "aguarde");
        EXPECT_EQ(log.count("Continuo - tmrTimeout - Show Aguarde"), 1);
    }
    // Values flow again: the status goes at the next refresh.
    vehicle->SetLivePeriodMs(250);
    // Frames every 250 ms again. The first loop waits up to 10 s for the status to close, and the
    // extra second shows that it stays closed.
    pump(10000, [&] { return log.count("Fechando Status") > statusFechados; });
    pump(1000);
    EXPECT_FALSE(dialogs.StatusShowing());
    // A close is expected only where a wait status was shown, so the paused case adds none.
    EXPECT_EQ(log.count("Fechando Status"), statusFechados + (GetParam().keepAliveParado ? 0 : 1));
}

// Each case is named after its name field, so the instances appear as running and paused.
INSTANTIATE_TEST_SUITE_P(KeepAlive, GaugesSilence,
                         ::testing::Values(SilenceCase{"running", false}, SilenceCase{"paused", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GraphScreens, AFailedStartSaysSoAndLeaves)
{
    start(kMotor);
    add(1005, 0, 20);
    // Disconnecting before the screen opens makes its start fail. The recorded answer 1 dismisses
    // the resulting message, and the screen then closes itself.
    b().Desconectar();
    dialogs.resultAnswers = {1};
    openGauges();
    pump(2000);
    EXPECT_TRUE(dialogs.called("Information Atencao/falhaIniciarContinuo"));
    EXPECT_TRUE(log.contains("Falha ao iniciar contínuo"));
    EXPECT_FALSE(gauges);
    EXPECT_EQ(fechados, 1);
}

// ---- chart ------------------------------------------------------------------------------

TEST_F(GraphScreens, ChartLayoutFollowsTheNumberOfParameters)
{
    // With one parameter a single chart fills 1200 × 514, and with two they are stacked at 1200 ×
    // 257 each. Three or four share 600 × 257 cells, two to a row, so three leave one cell empty.
    const std::pair<std::vector<quint16>, QSize> casos[] = {
        {{261}, QSize(1200, 514)},
        {{261, 1005}, QSize(1200, 257)},
        {{261, 1005, 276}, QSize(600, 257)},
        {{261, 1005, 276, 1001}, QSize(600, 257)},
    };
    start(kMotor);
    for (const auto &[ids, item] : casos) {
        // A fresh manager for each case leaves only that case's parameters. The previous chart was
        // already closed by Escape.
        manager = std::make_unique<TClassParamManager>(b());
        for (quint16 id : ids)
            add(id, 0, 100);
        openChart();
        EXPECT_EQ(chart->GridItem(), item) << ids.size();
        for (int i = 0; i < TfrmGraficoOrva6::kMaxGraficos; ++i) {
            // Panels past the parameter count must be hidden, so a stale panel from an earlier
            // case would fail here.
            EXPECT_EQ(!chart->Panel(i)->isHidden(), i < int(ids.size())) << ids.size() << " panel " << i;
            if (i < int(ids.size())) {
                ASSERT_EQ(chart->Lines(i).size(), 1);
                EXPECT_EQ(chart->Lines(i)[0]->color(), TfrmGraficoOrva6::kCores[i]);
                EXPECT_FALSE(chart->Chart(i)->legend()->isVisible());
            }
        }
        pump(1000);
        // Joining needs more than one line. Play stays disabled while the chart is running, since
        // it only resumes from a pause.
        EXPECT_EQ(chart->JoinButton()->isEnabled(), ids.size() > 1) << ids.size();
        EXPECT_FALSE(chart->PlayButton()->isEnabled());
        key(chart, Qt::Key_Escape);
        pump(3000);
        EXPECT_FALSE(chart);
    }
}

TEST_F(GraphScreens, ASingleParameterCannotJoinAndPauseHoldsThePoints)
{
    start(kMotor);
    add(1005, 10, 16);
    openChart();
    EXPECT_TRUE(chart->SubTitle().startsWith("GRÁFICO"));
    pump(3000);
    // value(0) gives null for an empty list, so ASSERT_TRUE guards the dereferences below.
    QLineSeries *linha = chart->Lines(0).value(0);
    ASSERT_TRUE(linha);
    // Frames come about every 250 ms, so three seconds give well over eight points.
    EXPECT_GT(linha->count(), 8);
    EXPECT_FALSE(chart->JoinButton()->isEnabled());
    key(chart, Qt::Key_J);
    EXPECT_FALSE(chart->United());

    // A pause disables Pause and Join and enables Play. The icons swap to show which of pause and
    // play is active.
    key(chart, Qt::Key_Space);
    EXPECT_TRUE(chart->Pausado());
    EXPECT_FALSE(chart->PauseButton()->isEnabled());
    EXPECT_TRUE(chart->PlayButton()->isEnabled());
    EXPECT_FALSE(chart->JoinButton()->isEnabled());
    EXPECT_EQ(chart->PauseIcon(), "pause_on");
    EXPECT_EQ(chart->PlayIcon(), "play");
    const int pausados = linha->count();
    pump(3000);
    // The screen stops adding points while paused, but the reading keeps running so that resuming
    // needs no restart.
    EXPECT_EQ(linha->count(), pausados) << "no points while paused";
    EXPECT_TRUE(b().GetEmContinuo()) << "the reading goes on";

    key(chart, Qt::Key_Space);
    EXPECT_FALSE(chart->Pausado());
    EXPECT_EQ(chart->PauseIcon(), "pause");
    EXPECT_EQ(chart->PlayIcon(), "play_on");
    EXPECT_FALSE(chart->JoinButton()->isEnabled());
    // Resuming clears the points and puts the time axis back at 0..20 instead of leaving a gap for
    // the paused time.
    EXPECT_EQ(linha->count(), 0) << "resuming starts the chart afresh";
    EXPECT_EQ(chart->TimeAxis(0)->min(), 0);
    EXPECT_EQ(chart->TimeAxis(0)->max(), 20);
    pump(1000);
    EXPECT_GT(linha->count(), 2);
}

TEST_F(GraphScreens, TheTimeAxisSlidesWithATwentySecondWindowAndOldPointsGo)
{
    start(kMotor);
    add(1005, 10, 16);
    add(276, 0, 1);
    openChart();
    // The start (step 2) runs at the first tick: the time axis counts from there.
    pump(25);
    pump(19000);
    EXPECT_EQ(chart->TimeAxis(0)->min(), 0);
    EXPECT_EQ(chart->TimeAxis(0)->max(), 20);
    pump(6000);
    const double max = chart->TimeAxis(0)->max();
    // 25 s after the start the window has slid by about 5 s. The lower bound stays exactly 20
    // below the upper, and the second chart's axis matches the first.
    EXPECT_NEAR(max, 25, 0.3);
    EXPECT_DOUBLE_EQ(chart->TimeAxis(0)->min(), max - 20);
    EXPECT_DOUBLE_EQ(chart->TimeAxis(1)->max(), max);

    // Five minutes later each line holds the window's points, not the reading's: one frame
    // every 250 ms, 20 seconds, and one point just before the window.
    pump(300000);
    for (int i = 0; i < 2; ++i) {
        QLineSeries *l = chart->Lines(i).value(0);
        ASSERT_TRUE(l);
        EXPECT_GE(l->count(), 70) << i;
        EXPECT_LE(l->count(), 90) << i;
        // Only the first point lies left of the axis minimum. Any older points have been dropped.
        EXPECT_LT(l->at(0).x(), chart->TimeAxis(i)->min()) << i;
        EXPECT_GE(l->at(1).x(), chart->TimeAxis(i)->min()) << i;
    }
    // 25 s plus 300 s ends the window at about 325 s.
    EXPECT_NEAR(chart->TimeAxis(0)->max(), 325, 0.5);
}

TEST_F(GraphScreens, ValueLabelsAreRewrittenOnlyWhenTheRawValueChanged)
{
    start(kMotor);
    // 338 always reads 27, while 1005 keeps changing, so each label change is a real write.
    add(338, 0, 100); // constant 27
    add(1005, 10, 16); // moving
    openChart();
    pump(2000);
    EXPECT_EQ(chart->CurrentLabel(0)->text(), "27");
    EXPECT_EQ(chart->MaxLabel(0)->text(), "27");
    // The markers show whether a label is rewritten. The constant value leaves its marker in
    // place, while the moving one replaces it.
    chart->CurrentLabel(0)->setText("marca");
    chart->CurrentLabel(1)->setText("marca");
    const int pontos = chart->Lines(0)[0]->count();
    pump(3000);
    EXPECT_EQ(chart->CurrentLabel(0)->text(), "marca") << "the same raw value is not written again";
    EXPECT_GT(chart->Lines(0)[0]->count(), pontos) << "points are added all the same";
    EXPECT_NE(chart->CurrentLabel(1)->text(), "marca");
}

TEST_F(GraphScreens, JoinDrawsEveryLineInTheFirstChartAndApartGivesThemBack)
{
    start(kMotor);
    // kMotor offers three gauge parameters, so joining puts all three lines in the first chart.
    addVisualGraphs();
    ASSERT_EQ(manager->GetParamCount(), 3);
    openChart();
    pump(2000);
    key(chart, Qt::Key_J);
    EXPECT_TRUE(chart->United());
    EXPECT_EQ(chart->JoinIcon(), "apart");
    // The list is kept to check after the join. The same series are expected to keep gaining
    // points.
    const QList<QLineSeries *> linhas = chart->Lines(0);
    ASSERT_EQ(linhas.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Joined lines take their legend names from the shortened titles and keep the colours they
        // had apart.
        EXPECT_EQ(linhas[i]->name(), TfrmGraficoOrva6::LegendaCurta(manager->GetParamByIndex(i)->FTitulo));
        EXPECT_EQ(linhas[i]->color(), TfrmGraficoOrva6::kCores[i]);
    }
    EXPECT_TRUE(chart->Chart(0)->legend()->isVisible());
    // Apart from the first chart, only its line and legend remain visible, and it takes the whole
    // 1200 × 514 area.
    EXPECT_TRUE(chart->ValuesPanel(0)->isHidden());
    EXPECT_TRUE(chart->DetailBar(0)->isHidden());
    EXPECT_TRUE(chart->Panel(1)->isHidden());
    EXPECT_TRUE(chart->Panel(2)->isHidden());
    EXPECT_EQ(chart->GridItem(), QSize(1200, 514));
    pump(3000);
    for (QLineSeries *l : linhas)
        EXPECT_GT(l->count(), 8) << l->name().toStdString();

    key(chart, Qt::Key_J);
    EXPECT_FALSE(chart->United());
    EXPECT_EQ(chart->JoinIcon(), "join");
    // Apart again, each line goes back to its own chart, and the three charts return to 600 × 257
    // cells.
    EXPECT_EQ(chart->Lines(0).size(), 1);
    EXPECT_FALSE(chart->Chart(0)->legend()->isVisible());
    EXPECT_FALSE(chart->ValuesPanel(0)->isHidden());
    EXPECT_FALSE(chart->Panel(2)->isHidden());
    EXPECT_EQ(chart->GridItem(), QSize(600, 257));
}

TEST_F(GraphScreens, TheDiagnosisMenusReconnectionRestartsTheOpenChartOnly)
{
    start(kMotor);
    add(1005, 10, 16);
    // The connection manager gets a throwaway folder. DiagnosisSteps is what the diagnosis menu
    // would use to restart an open reading.
    QTemporaryDir pasta;
    TClassConnectionManager conexao(pasta.path(), clock);
    DiagnosisSteps steps(conexao, db->menu(), clock, [] {});
    manager->AssignEvents();
    // Passing &steps lets the chart register its restart in steps.FReiniciaContinuo, unlike
    // openChart, which passes none.
    chart = TfrmGraficoOrva6::Abre(*manager, clock, &steps, [this] { ++fechados; });
    timer = &chart->TmrControl();
    timerOwner = chart.data();
    // 22 s moves the axis past 20, so a reset to 0..20 can only come from the restart.
    pump(22000);
    ASSERT_GT(chart->TimeAxis(0)->max(), 20);
    ASSERT_TRUE(steps.FReiniciaContinuo);
    const int inicios = log.count("***** Iniciando Continuo");
    // The call reports true at once, while the new start runs at the next tick, which is why the
    // count of start log lines is checked after pump(25).
    EXPECT_TRUE(steps.FReiniciaContinuo());
    pump(25);
    EXPECT_EQ(log.count("***** Iniciando Continuo"), inicios + 1);
    EXPECT_EQ(chart->TimeAxis(0)->max(), 20) << "the chart starts afresh";
    pump(2000);
    EXPECT_GT(chart->Lines(0)[0]->count(), 4);
    EXPECT_TRUE(b().GetEmContinuo());

    key(chart, Qt::Key_Escape);
    pump(3000);
    EXPECT_FALSE(chart);
    EXPECT_EQ(fechados, 1);
    // Closing the chart clears the restart it registered, so the menu no longer reaches a freed
    // screen.
    EXPECT_FALSE(steps.FReiniciaContinuo) << "a closed screen is not restarted";
}

TEST_F(GraphScreens, GaugesRestartedDuringAPageChangeKeepTheirPage)
{
    start(kMotor);
    // Five gauges put only 1001 on the second page.
    for (quint16 id : {261, 271, 273, 276, 1001})
        add(id, 0, 100);
    openGauges();
    pump(2000);
    key(gauges, Qt::Key_PageDown);
    // The restart comes while the page change is still stopping the reading. The change must
    // finish before the reading starts again, and the page must not fall back to the first.
    gauges->ReiniciaContinuo(); // while the change is under way: it goes on, then reads again
    pump(3000);
    EXPECT_EQ(gauges->Page(), 1);
    EXPECT_EQ(tags(gauges), (std::vector<quint16>{1001}));
    EXPECT_TRUE(b().GetEmContinuo());
    EXPECT_FALSE(gauges->Slot(0)->lblAtual->text().isEmpty());
}

// On every common screen size the four gauges and the four charts lie whole inside the
// window, above the footer, which fits too.
TEST_F(GraphScreens, GaugesAndChartsFitEveryScreenSize)
{
    // kAbs offers four gauge parameters, which fills one gauge page and all four chart places.
    start(kAbs);
    addVisualGraphs();
    ASSERT_EQ(manager->GetParamCount(), 4);
    const QString pasta = QStringLiteral(ORVA6_SCREENSHOT_DIR "/fit");
    ASSERT_TRUE(QDir().mkpath(pasta));
    // A QRect's right edge is left + width − 1, so the widest fit is right = width − 1. The bottom
    // is compared with the top of the footer, in screen coordinates.
    const auto dentro = [](ScreenBase *_Tela, QWidget *_W, const QSize &_Size) {
        const auto *footer = _Tela->findChild<QFrame *>(QStringLiteral("footerBar"));
        const QRect r(_W->mapTo(_Tela, QPoint(0, 0)), _W->size());
        EXPECT_TRUE(_W->isVisible()) << _W->objectName().toStdString();
        EXPECT_GE(r.left(), 0);
        EXPECT_LE(r.right(), _Size.width() - 1) << _Size.width() << "x" << _Size.height();
        EXPECT_LE(r.bottom(), footer->mapTo(_Tela, QPoint(0, 0)).y()) << _Size.width() << "x" << _Size.height();
    };
    for (const QSize &size : kScreenSizes) {
        const QString nome = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(nome.toStdString());
        // Screens take their scale from the screen they open on.
        ScreenMetrics::SetGeometry(QRect(QPoint(0, 0), size));
        openGauges();
        pump(3000);
        ExpectFits(gauges, size, pasta + QStringLiteral("/gauges-") + nome + QStringLiteral(".png"));
        for (int i = 0; i < TfrmVisualGraphOrva6::kQtdItensPorPagina; ++i)
            dentro(gauges, gauges->Slot(i), size);
        key(gauges, Qt::Key_Escape);
        // Each screen must be gone before the next one opens, otherwise the new one would take its
        // place on the stack.
        pump(3000, [this] { return !gauges; });
        openChart();
        pump(3000);
        ExpectFits(chart, size, pasta + QStringLiteral("/chart-") + nome + QStringLiteral(".png"));
        const QList<QChartView *> views = chart->findChildren<QChartView *>();
        EXPECT_EQ(views.size(), 4);
        for (QChartView *v : views)
            dentro(chart, v, size);
        key(chart, Qt::Key_Escape);
        pump(3000, [this] { return !chart; });
    }
    // An empty rectangle puts the geometry back for later tests.
    ScreenMetrics::SetGeometry({});
}

// ---- screenshots ------------------------------------------------------------------------

struct ShotCase
{
    const char *sufixo;
    TMnuIdioma db;
    TTipoIdioma app;
};

class GraphScreenshots : public GraphScreens, public ::testing::WithParamInterface<ShotCase>
{};

TEST_P(GraphScreenshots, GaugesOfBothCategoriesWithMovingValues)
{
    const ShotCase &c = GetParam();
    start(kAbs, c.db, c.app);
    addVisualGraphs();
    ASSERT_EQ(manager->GetParamCount(), 4);
    openGauges();
    pump(12000);
    // kAbs is an otto vehicle, so the gauges show the otto background. The heavy-vehicle test
    // expects the diesel one.
    EXPECT_EQ(gauges->Slot(0)->Background(), "vg_otto");
    shot(gauges, QStringLiteral("gauges-otto-") + c.sufixo);
    // The minimum's title follows the application language and not the database language.
    EXPECT_EQ(gauges->Slot(0)->lblTitMin->text(), c.app == TTipoIdioma::Alemao ? "Minimum" : "Mínimo");
}

TEST_P(GraphScreenshots, HeavyVehicleGauges)
{
    const ShotCase &c = GetParam();
    start(kDiesel, c.db, c.app);
    addVisualGraphs();
    // The heavy vehicle offers two gauge parameters, so slot 1 is the last one shown.
    ASSERT_EQ(manager->GetParamCount(), 2);
    openGauges();
    pump(9000);
    EXPECT_EQ(gauges->Slot(0)->Background(), "vg_diesel");
    EXPECT_FALSE(gauges->Slot(1)->lblAtual->text().isEmpty());
    shot(gauges, QStringLiteral("gauges-diesel-") + c.sufixo);
}

TEST_P(GraphScreenshots, ChartSeparateAndJoined)
{
    const ShotCase &c = GetParam();
    start(kAbs, c.db, c.app);
    addVisualGraphs();
    openChart();
    // Thirty seconds fill the 20 s window, so the first shot shows a sliding chart and not a
    // partly drawn one.
    pump(30000);
    shot(chart, QStringLiteral("chart-") + c.sufixo);
    key(chart, Qt::Key_J);
    pump(15000);
    shot(chart, QStringLiteral("chart-joined-") + c.sufixo);
    // No pump runs between the pause and the shot, so the shot shows the buttons and icons as they
    // change at the key press.
    key(chart, Qt::Key_Space);
    shot(chart, QStringLiteral("chart-paused-") + c.sufixo);
}

// The menu and application languages go together in each case, and the suffix names both the
// instance and the screenshot files.
INSTANTIATE_TEST_SUITE_P(Languages, GraphScreenshots,
                         ::testing::Values(ShotCase{"ptBr", TMnuIdioma::mnuPT, TTipoIdioma::Portugues},
                                           ShotCase{"de", TMnuIdioma::mnuGR, TTipoIdioma::Alemao}),
                         [](const auto &info) { return std::string(info.param.sufixo); });

} // namespace
