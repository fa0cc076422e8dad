// The live-data screens over the simulated TARVEN engine (in process, manual clock): the
// parameter chooser opened from the diagnosis menu, the numeric list with its pages and pins,
// the silence rule, the AI verdicts, keyboard use, closes, and screenshots in Portuguese and
// German.

#include "DebugCapture.h"
#include "LiveRecordButton.h"
#include "ManualClock.h"
#include "QtPrinters.h"
#include "RecordingDialogs.h"
#include "RecordingFileName.h"
#include "RecordingReader.h"
#include "RefreshPace.h"
#include "ReplayControls.h"
#include "ReplayScanner.h"
#include "ReplayScreen.h"
#include "SampleDb.h"
#include "ScreenHost.h"
#include "ScreenList.h"
#include "ScreensTestSupport.h"
#include "SimulatedDiagnosisTest.h"
#include "SimulatedVehicleConnection.h"
#include "TClassAssocSistema.h"
#include "TClassDictionaryManager.h"
#include "TClassMontadora.h"
#include "TClassParamManager.h"
#include "TfrmContinuoOrva6.h"
#include "TfrmGraficoOrva6.h"
#include "TfrmVisualGraphOrva6.h"
#include "TfrmEscolhaParametroOrva6.h"
#include "TfrmMenuDiagnosticoOrva6.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPaintEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>

namespace {

const QString kTarven = QStringLiteral(VEHICLES_DIR "/tarven-luma-16-flex.json");
const QString kGeneric = QStringLiteral(VEHICLES_DIR "/generic-obd.json");

// The recorded dialogs, with a message on screen when told.
class Dialogos : public RecordingDialogs
{
public:
    bool mensagem = false;
    bool MessageShowing() const override { return mensagem; }
};

class LiveData : public SimulatedDiagnosisTest
{
protected:
    void open(const QString &_Vehicle, const std::function<bool(SampleDb &)> &_Select,
              TMnuIdioma _Idioma = TMnuIdioma::mnuPT, TTipoIdioma _App = TTipoIdioma::Portugues)
    {
        ConnectVehicle(_Vehicle, _Select, _Idioma, _App);
        if (HasFatalFailure())
            return;
        TClassMenu &m = db->menu();
        auto tela = std::make_unique<TfrmMenuDiagnosticoOrva6>(*manager, m, clock, [] {}, false);
        menu = tela.get();
        TfrmEscolhaParametroOrva6::Instala(*menu, *manager, m, clock);
        tela->DownloadDoSistema();
        ScreenHost::Instance().Open(std::move(tela), [this](int r) { resultado = r; });
        pump(60000, [this] { return menu->Tab(TMenuOptionTCUI::optionT)->isEnabled(); });
        ASSERT_TRUE(menu->Tab(TMenuOptionTCUI::optionT)->isEnabled()) << dialogs.calls.join('\n').toStdString();
    }
    // The engine of the TARVEN LUMA 1.6 FLEX: eighteen parameters, three of them with AI
    // reference values, on a V6 scanner.
    void openEngine(TMnuIdioma _Idioma = TMnuIdioma::mnuPT, TTipoIdioma _App = TTipoIdioma::Portugues)
    {
        dialogs.valueAnswers = {QStringLiteral("02")}; // the fuel question: ethanol
        open(
            kTarven, [](SampleDb &d) { return d.selectSystem(1102, 101); }, _Idioma, _App);
    }
    void TearDown() override
    {
        CloseAllScreens();
        manager.reset();
    }
    bool menuAberto() const { return ScreenHost::Instance().IsOpen(menu); }
    TfrmContinuoOrva6 *lista() const { return qobject_cast<TfrmContinuoOrva6 *>(ScreenHost::Instance().Top()); }
    // The menu's steps and the list's timer, 25 ms at a time.
    void pump(qint64 _ms, const std::function<bool()> &_done = {})
    {
        if (!menuAberto()) {
            Settle();
            return;
        }
        PumpSteps(
            clock, _ms,
            [this] {
                menu->Steps().RunDue();
                if (TfrmContinuoOrva6 *l = lista())
                    l->TmrControl().RunDue();
                if (auto *vg = qobject_cast<TfrmVisualGraphOrva6 *>(ScreenHost::Instance().Top()))
                    vg->TmrControl().RunDue();
                if (auto *g = qobject_cast<TfrmGraficoOrva6 *>(ScreenHost::Instance().Top()))
                    g->TmrControl().RunDue();
            },
            [this, &_done] { return !menuAberto() || (_done && _done()); });
    }
    void openChooser(TTestOption _Opcao)
    {
        menu->MostraTab(TMenuOptionTCUI::optionC);
        menu->EscolheOpcao(_Opcao);
        escolha = qobject_cast<TfrmEscolhaParametroOrva6 *>(ScreenHost::Instance().Top());
        ASSERT_TRUE(escolha);
    }
    // Ticks the first _Quantos parameters and starts the list; values on screen.
    void startList(int _Quantos)
    {
        openChooser(toContinuous);
        if (HasFatalFailure())
            return;
        for (int i = 0; i < _Quantos; ++i)
            escolha->MarcaLinha(i);
        escolha->IniciaTeste();
        ASSERT_TRUE(lista());
        pump(3000, [this] { return !lista()->ValorDaLinha(0).isEmpty(); });
        ASSERT_FALSE(lista()->ValorDaLinha(0).isEmpty()) << dialogs.calls.join('\n').toStdString();
    }
    // Turns the page and waits until the reading runs again on it.
    void turn(bool _Proxima)
    {
        log.clear();
        if (_Proxima)
            lista()->ProximaPagina();
        else
            lista()->PaginaAnterior();
        pump(3000, [this] { return log.contains("***** Iniciando Continuo") && !dialogs.StatusShowing(); });
    }
    quint16 id(int _Indice) const { return db->menu().FListaParamPorGrupo[size_t(_Indice)].FID_PARAMETRO; }
    std::vector<quint16> ids(const std::vector<int> &_Indices) const
    {
        std::vector<quint16> r;
        for (int i : _Indices)
            r.push_back(id(i));
        return r;
    }
    // The row showing parameter _Id on the list's page, or -1.
    int rowOf(quint16 _Id) const
    {
        const std::vector<quint16> pagina = lista()->IdsDaPagina();
        const auto it = std::find(pagina.begin(), pagina.end(), _Id);
        return it == pagina.end() ? -1 : int(it - pagina.begin());
    }
    // Records the list's reading for _ms with F9 and stops it; the recording's path.
    QString record(qint64 _ms)
    {
        auto *botao = lista() ? lista()->findChild<LiveRecordButton *>() : nullptr;
        if (!botao) {
            ADD_FAILURE() << "no record button";
            return {};
        }
        key(lista(), Qt::Key_F9);
        EXPECT_TRUE(botao->Gravando()) << dialogs.calls.join('\n').toStdString();
        pump(_ms);
        key(lista(), Qt::Key_F9);
        EXPECT_FALSE(botao->Gravando());
        return botao->Caminho();
    }
    // What the list shows, by parameter.
    std::map<quint16, QString> shown() const
    {
        std::map<quint16, QString> r;
        const std::vector<quint16> pagina = lista()->IdsDaPagina();
        for (size_t i = 0; i < pagina.size(); ++i)
            r[pagina[i]] = lista()->ValorDaLinha(int(i));
        return r;
    }
    // The last text recorded for each parameter.
    static std::map<quint16, QString> lastRecorded(const RecordingReader &_R)
    {
        std::map<quint16, QString> r;
        for (const RecordedValue &v : _R.Valores())
            r[v.id] = v.texto;
        return r;
    }
    // Opens the replay screen of _R over the menu.
    ReplayScreen *openReplay(const RecordingReader &_R)
    {
        auto tela = std::make_unique<ReplayScreen>(std::make_unique<RecordingReader>(_R), *manager, clock);
        ReplayScreen *r = tela.get();
        ScreenHost::Instance().Open(std::move(tela));
        return r;
    }

    void key(QWidget *_W, int _Key) { QTest::keyClick(_W, Qt::Key(_Key)); }
    void shot(QWidget *_W, const QString &_Name)
    {
        SaveScreenshot(_W, QStringLiteral(ORVA6_SCREENSHOT_DIR "/../live"), _Name);
    }

    Dialogos dialogs;
    TfrmMenuDiagnosticoOrva6 *menu = nullptr;
    QPointer<TfrmEscolhaParametroOrva6> escolha;
    int resultado = -1;
};

struct PagingCase
{
    const char *name;
    int params;
    std::vector<int> pins; // rows of the first page, pinned in this order
    int fixed; // pinned once done (an eighth pin is refused)
    int perPage;
    int pages;
    std::vector<int> next; // the next page's parameters (indices in the system's list)
    std::vector<int> back; // then the page after that
};

class Paging : public LiveData, public ::testing::WithParamInterface<PagingCase>
{};

TEST_P(Paging, PinnedParametersLeadEveryPage)
{
    const PagingCase &c = GetParam();
    openEngine();
    startList(c.params);
    TfrmContinuoOrva6 *l = lista();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->PageCount(), (c.params + 7) / 8);
    for (int row : c.pins)
        l->FixaLinha(row);
    int fixados = 0;
    for (int row = 0; row < l->Lista()->count(); ++row)
        fixados += l->LinhaFixada(row) ? 1 : 0;
    EXPECT_EQ(fixados, c.fixed);
    EXPECT_EQ(l->QtdItensPorPagina(), c.perPage);
    EXPECT_EQ(l->PageCount(), c.pages);
    turn(true);
    EXPECT_EQ(l->Pagina(), c.pages > 1 ? 1 : 0);
    EXPECT_EQ(l->IdsDaPagina(), ids(c.next));
    for (int row = 0; row < c.fixed; ++row)
        EXPECT_TRUE(l->LinhaFixada(row)) << row;
    turn(true);
    EXPECT_EQ(l->Pagina(), 0);
    EXPECT_EQ(l->IdsDaPagina(), ids(c.back));
    EXPECT_FALSE(l->Subtitulo()->text().isEmpty());
    EXPECT_TRUE(l->Subtitulo()->text().endsWith(QStringLiteral("(1/%1)").arg(c.pages)))
        << l->Subtitulo()->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Tables, Paging,
    ::testing::Values(PagingCase{"nineMakeEightAndOne", 9, {}, 0, 8, 2, {8}, {0, 1, 2, 3, 4, 5, 6, 7}},
                      PagingCase{"twoPinnedLeaveSixFree", 9, {0, 3}, 2, 6, 2, {0, 3, 8}, {0, 3, 1, 2, 4, 5, 6, 7}},
                      PagingCase{"allPinnedKeepOnePage",
                                 7,
                                 {0, 1, 2, 3, 4, 5, 6},
                                 7,
                                 1,
                                 1,
                                 {0, 1, 2, 3, 4, 5, 6},
                                 {0, 1, 2, 3, 4, 5, 6}},
                      PagingCase{"eighthPinRefused",
                                 9,
                                 {0, 1, 2, 3, 4, 5, 6, 7},
                                 7,
                                 1,
                                 2,
                                 {0, 1, 2, 3, 4, 5, 6, 8},
                                 {0, 1, 2, 3, 4, 5, 6, 7}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LiveData, PagesWrapBothWaysAndTheScannerReadsOnlyThePageOnScreen)
{
    openEngine();
    startList(18);
    TfrmContinuoOrva6 *l = lista();
    EXPECT_EQ(l->PageCount(), 3);
    EXPECT_TRUE(l->SetaProxima()->isVisibleTo(l));
    key(l, Qt::Key_Left);
    pump(3000, [&] { return l->Pagina() == 2 && !dialogs.StatusShowing(); });
    EXPECT_EQ(l->Pagina(), 2);
    EXPECT_EQ(l->IdsDaPagina(), ids({16, 17}));
    // The second page's lines are read: their values arrive after the page change.
    pump(2000, [&] { return !l->ValorDaLinha(1).isEmpty(); });
    EXPECT_FALSE(l->ValorDaLinha(1).isEmpty());
    key(l, Qt::Key_Right);
    pump(3000, [&] { return l->Pagina() == 0 && !dialogs.StatusShowing(); });
    EXPECT_EQ(l->Pagina(), 0);
    EXPECT_EQ(l->IdsDaPagina(), ids({0, 1, 2, 3, 4, 5, 6, 7}));
    // Only the eight on screen were configured for the reading.
    const TClassParamManager &m = *escolha->ManagerVisualizador();
    int visiveis = 0;
    for (int i = 0; i < m.GetParamCount(); ++i)
        visiveis += m.GetParamByIndex(i)->FVisible ? 1 : 0;
    EXPECT_EQ(visiveis, 8);
}

TEST_F(LiveData, ValuesMoveAndAStateWithoutTextSaysSo)
{
    openEngine();
    startList(9);
    TfrmContinuoOrva6 *l = lista();
    QStringList antes;
    for (int row = 0; row < l->Lista()->count(); ++row)
        antes << l->ValorDaLinha(row);
    pump(4000);
    QStringList depois;
    for (int row = 0; row < l->Lista()->count(); ++row)
        depois << l->ValorDaLinha(row);
    EXPECT_NE(antes, depois);
    // Units follow the values; the fuel system state (format 8F) shows its text.
    const int carga = rowOf(260), agua = rowOf(261), estado = rowOf(259);
    ASSERT_GE(carga, 0);
    ASSERT_GE(agua, 0);
    ASSERT_GE(estado, 0);
    EXPECT_TRUE(depois[carga].endsWith(QStringLiteral(" %"))) << depois[carga].toStdString();
    EXPECT_TRUE(depois[agua].endsWith(QStringLiteral(" °C"))) << depois[agua].toStdString();
    EXPECT_TRUE(depois[estado] == QStringLiteral("Malha aberta, motor frio")
                || depois[estado] == QStringLiteral("Malha fechada"))
        << depois[estado].toStdString();

    // A state the table does not know.
    vehicle->SetLivePeriodMs(60000);
    pump(1000);
    escolha->ManagerVisualizador()->TrataDadosPids(QStringLiteral("00 01 01 03 8F 42 C6 00 00"));
    pump(100);
    EXPECT_EQ(l->ValorDaLinha(estado), QStringLiteral("Status não localizado: 99"));
}

// At the line's full rate a refresh repainted (and laid out) every whole line, the window
// behind the list included; only the values' side of the list may change.
TEST_F(LiveData, ARefreshRepaintsOnlyTheValuesSide)
{
    openEngine();
    startList(9);
    vehicle->SetLivePeriodMs(10);
    pump(1000);
    QWidget *area = lista()->Lista()->viewport();
    struct Pinturas : QObject
    {
        QWidget *area = nullptr;
        QRegion lista, janela;
        int vezes = 0;
        bool eventFilter(QObject *_O, QEvent *_E) override
        {
            if (_E->type() == QEvent::Paint) {
                const QRegion r = static_cast<QPaintEvent *>(_E)->region();
                if (_O == area) {
                    lista += r;
                    ++vezes;
                } else if (auto *w = qobject_cast<QWidget *>(_O); w && w->isAncestorOf(area)) {
                    janela += r.translated(area->mapFrom(w, QPoint()));
                }
            }
            return false;
        }
    } pinturas;
    pinturas.area = area;
    qApp->installEventFilter(&pinturas);
    pump(2000);
    qApp->removeEventFilter(&pinturas);
    EXPECT_GE(pinturas.vezes, 10) << "the values are repainted as they move";
    EXPECT_GT(pinturas.lista.boundingRect().left(), area->width() / 3)
        << "a line's title is repainted: " << pinturas.lista.boundingRect().left();
    EXPECT_FALSE(pinturas.janela.intersects(area->rect())) << "the window behind the list is repainted";
}

struct SilenceCase
{
    const char *name;
    bool message;
    bool keepAlivePaused;
    bool shown;
};

class Silence : public LiveData, public ::testing::WithParamInterface<SilenceCase>
{};

TEST_P(Silence, ThirtyOneSecondsWithoutDataShowTheWaitStatus)
{
    const SilenceCase &c = GetParam();
    openEngine();
    startList(3);
    TfrmContinuoOrva6 *l = lista();
    l->FKeepAlivePausado = [&c] { return c.keepAlivePaused; };
    ASSERT_FALSE(dialogs.StatusShowing());
    // The scanner falls silent after its next reading.
    vehicle->SetLivePeriodMs(40000);
    pump(300);
    dialogs.mensagem = c.message;
    log.clear();
    pump(30000);
    EXPECT_FALSE(log.contains("Continuo - tmrTimeout - Show Aguarde"));
    EXPECT_FALSE(dialogs.StatusShowing());
    pump(2000);
    EXPECT_EQ(log.contains("Continuo - tmrTimeout - Show Aguarde"), c.shown);
    EXPECT_EQ(dialogs.StatusShowing(), c.shown);
    EXPECT_EQ(log.count("Continuo - tmrTimeout - Show Aguarde"), c.shown ? 1 : 0);
    if (c.keepAlivePaused) {
        EXPECT_LT(manager->GetBrisel()->GetTempoUltComando(), 2);
    }
    // The scanner speaks again: the status goes.
    dialogs.mensagem = false;
    l->FKeepAlivePausado = {};
    vehicle->SetLivePeriodMs(250);
    pump(12000, [&] { return !dialogs.StatusShowing() && log.contains("Fechando Status"); });
    if (c.shown) {
        EXPECT_TRUE(log.contains("Fechando Status"));
    }
    EXPECT_FALSE(dialogs.StatusShowing());
}

INSTANTIATE_TEST_SUITE_P(Cases, Silence,
                         ::testing::Values(SilenceCase{"nobodyWaiting", false, false, true},
                                           SilenceCase{"messageOpen", true, false, false},
                                           SilenceCase{"keepAlivePaused", false, true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

struct VerdictCase
{
    const char *name;
    double expMin, expMax, obsMin, obsMax;
    bool variable;
    TfrmContinuoOrva6::TVereditoIA verdict;
};

class Verdicts : public ::testing::TestWithParam<VerdictCase>
{};

TEST_P(Verdicts, ObservedRangeAgainstTheReference)
{
    const VerdictCase &c = GetParam();
    EXPECT_EQ(TfrmContinuoOrva6::VereditoIA(c.expMin, c.expMax, c.obsMin, c.obsMax, c.variable), c.verdict);
}

using V = TfrmContinuoOrva6;
INSTANTIATE_TEST_SUITE_P(
    Table, Verdicts,
    ::testing::Values(
        // Others: the observed maximum against 0.8/1.05, 0.75/1.08, 0.7/1.11 times the expected.
        VerdictCase{"green", 13.2, 14.8, 13.7, 14.3, false, V::viVerde},
        VerdictCase{"yellow", 13.2, 14.8, 13.7, 15.7, false, V::viAmarelo},
        VerdictCase{"orange", 13.2, 14.8, 13.7, 16.2, false, V::viLaranja},
        VerdictCase{"red", 13.2, 14.8, 13.7, 17.0, false, V::viVermelho},
        VerdictCase{"minimumTooLow", 13.2, 14.8, 5.0, 14.3, false, V::viVermelho},
        // A negative expected minimum: the limits -7 and -40 taken in order.
        VerdictCase{"negativeMinimum", -10, 10, -8, 9, false, V::viVerde},
        VerdictCase{"negativeMaximum", -30, -5, -25, -4.5, false, V::viVerde},
        // An expected minimum of 0 is judged against 50.
        VerdictCase{"zeroMinimumAgainstFifty", 0, 100, 40, 95, false, V::viVerde},
        VerdictCase{"zeroMinimumYellow", 0, 100, 30, 95, false, V::viAmarelo},
        VerdictCase{"zeroMinimumRed", 0, 100, 10, 95, false, V::viVermelho},
        // Variable: within the expected range widened by 1, 10 or 30 %.
        VerdictCase{"variableGreen", 100, 200, 99.0, 202.0, true, V::viVerde},
        VerdictCase{"variableJustOutsideOnePercent", 100, 200, 98.9, 200.0, true, V::viAmarelo},
        VerdictCase{"variableYellow", 2, 4, 1.85, 4.0, true, V::viAmarelo},
        VerdictCase{"variableOrange", 2, 4, 1.5, 4.0, true, V::viLaranja},
        VerdictCase{"variableRed", 2, 4, 1.0, 4.0, true, V::viVermelho},
        VerdictCase{"variableNegativeGreen", -10, -2, -10.1, -2.0, true, V::viVerde},
        VerdictCase{"variableNegativeYellow", -10, -2, -10.5, -1.9, true, V::viAmarelo}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LiveData, TheAIPanelJudgesItsParametersOnceFiftyReadingsAreIn)
{
    openEngine();
    startList(21);
    TfrmContinuoOrva6 *l = lista();
    // Engine speed (first page) has reference values.
    EXPECT_TRUE(l->PainelIA()->isVisibleTo(l));
    EXPECT_TRUE(l->Subtitulo()->alignment().testFlag(Qt::AlignLeft));
    const int rpm = rowOf(268);
    ASSERT_GE(rpm, 0);
    pump(8000);
    EXPECT_GT(l->ProgressoIA()->value(), 20);
    EXPECT_LT(l->ProgressoIA()->value(), 100);
    EXPECT_EQ(l->VereditoDaLinha(rpm), TfrmContinuoOrva6::viNenhum);
    log.clear();
    pump(15000, [&] { return l->VereditoDaLinha(rpm) != TfrmContinuoOrva6::viNenhum; });
    EXPECT_NE(l->VereditoDaLinha(rpm), TfrmContinuoOrva6::viNenhum);
    EXPECT_TRUE(log.contains("Param IA - ClearValues"));
    // Lines without reference values get no picture.
    EXPECT_EQ(l->VereditoDaLinha(rowOf(269)), TfrmContinuoOrva6::viNenhum);
    // The second page has none: no panel, the subtitle centred.
    turn(true);
    EXPECT_FALSE(l->PainelIA()->isVisibleTo(l));
    EXPECT_TRUE(l->Subtitulo()->alignment().testFlag(Qt::AlignHCenter));
    // The third holds the battery: 13.7 to 14.3 V against 13.2 to 14.8 V.
    turn(true);
    EXPECT_TRUE(l->PainelIA()->isVisibleTo(l));
    EXPECT_LT(l->ProgressoIA()->value(), 10); // collected afresh for this page
    const int bateria = rowOf(1005);
    ASSERT_GE(bateria, 0);
    pump(20000, [&] { return l->VereditoDaLinha(bateria) != TfrmContinuoOrva6::viNenhum; });
    EXPECT_EQ(l->VereditoDaLinha(bateria), TfrmContinuoOrva6::viVerde);
}

TEST_F(LiveData, ChooserRefusesNothingTickedAndChartsOfMoreThanFour)
{
    open(kGeneric, [](SampleDb &d) { return d.selectGeneric(); });
    openChooser(toGraph);
    ASSERT_GE(escolha->Lista()->count(), 5);
    EXPECT_FALSE(escolha->BotaoTodos()->isVisibleTo(escolha));
    std::vector<std::pair<int, double>> abertos; // parameter count, first upper limit
    std::function<void()> fechar;
    escolha->FAbreGrafico = [&](TClassParamManager &_M, std::function<void()> _Fechou) -> std::function<bool()> {
        abertos.emplace_back(_M.GetParamCount(), _M.GetParamByIndex(0)->FLimSuperior);
        EXPECT_FALSE(_M.GetParamByIndex(0)->FFixado);
        fechar = _Fechou;
        return {};
    };
    escolha->IniciaTeste();
    EXPECT_TRUE(dialogs.called(QStringLiteral("Information Atencao/nenhumParamSelec")));
    for (int i = 0; i < 5; ++i)
        escolha->MarcaLinha(i);
    escolha->IniciaTeste();
    EXPECT_TRUE(dialogs.called(QStringLiteral("Information Atencao/maximoGraficos")));
    EXPECT_TRUE(abertos.empty());
    EXPECT_EQ(escolha->ManagerVisualizador(), nullptr);
    escolha->MarcaLinha(4);
    escolha->IniciaTeste();
    ASSERT_EQ(abertos.size(), 1u);
    EXPECT_EQ(abertos[0].first, 4);
    EXPECT_DOUBLE_EQ(abertos[0].second, db->menu().FListaVisualgraph[0].FLIMITE_SUPERIOR);
    ASSERT_TRUE(escolha->ManagerVisualizador());
    fechar();
    EXPECT_EQ(escolha->ManagerVisualizador(), nullptr);
    // The ticks stay for the next start.
    EXPECT_EQ(escolha->Marcados(), 4);
}

TEST_F(LiveData, SelectAllTicksEveryOneThenNone)
{
    openEngine();
    openChooser(toContinuous);
    EXPECT_TRUE(escolha->BotaoTodos()->isVisibleTo(escolha));
    const int n = escolha->Lista()->count();
    EXPECT_EQ(n, int(db->menu().FListaParamPorGrupo.size()));
    escolha->MarcaLinha(3);
    escolha->BotaoTodos()->click();
    EXPECT_EQ(escolha->Marcados(), n);
    EXPECT_TRUE(escolha->TodosMarcados());
    escolha->MarcaTodos();
    EXPECT_EQ(escolha->Marcados(), 0);
}

TEST_F(LiveData, KeyboardAloneFromTheMenuToTheListAndBack)
{
    openEngine();
    key(menu, Qt::Key_Right); // C tab
    key(menu, Qt::Key_Return); // numeric list
    escolha = qobject_cast<TfrmEscolhaParametroOrva6 *>(ScreenHost::Instance().Top());
    ASSERT_TRUE(escolha);
    EXPECT_TRUE(menu->Steps().GetStopTimers());
    key(escolha, Qt::Key_Space); // first line
    key(escolha, Qt::Key_Down);
    key(escolha, Qt::Key_Down);
    key(escolha, Qt::Key_Return); // third line
    key(escolha, Qt::Key_Down);
    key(escolha, Qt::Key_Space);
    key(escolha, Qt::Key_Space); // and untick again
    EXPECT_EQ(escolha->Marcados(), 2);
    key(escolha, Qt::Key_Right); // "all"
    key(escolha, Qt::Key_Right); // start
    key(escolha, Qt::Key_Right); // nothing further
    key(escolha, Qt::Key_Return);
    TfrmContinuoOrva6 *l = lista();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->IdsDaPagina(), ids({0, 2}));
    EXPECT_TRUE(menu->Steps().FReiniciaContinuo);
    pump(2000, [&] { return !l->ValorDaLinha(1).isEmpty(); });
    // Down selects, Up from the first line selects none, Enter pins.
    key(l, Qt::Key_Down);
    key(l, Qt::Key_Down);
    EXPECT_EQ(l->CursorPosition(), 1);
    key(l, Qt::Key_Up);
    key(l, Qt::Key_Up);
    EXPECT_EQ(l->CursorPosition(), -1);
    key(l, Qt::Key_Down);
    key(l, Qt::Key_Return);
    EXPECT_TRUE(l->LinhaFixada(0));
    // A reconnection restarts the reading of the open list.
    log.clear();
    EXPECT_TRUE(menu->Steps().FReiniciaContinuo());
    pump(1000);
    EXPECT_TRUE(log.contains("***** Iniciando Continuo"));
    const int ouvintes = manager->GetBrisel()->Event_DadosPidsRecebidos.Listeners();
    QPointer<TfrmContinuoOrva6> fechada(l);
    key(l, Qt::Key_Escape);
    pump(2000, [&] { return !fechada; });
    EXPECT_FALSE(fechada);
    EXPECT_EQ(ScreenHost::Instance().Top(), escolha.data());
    // The manager is gone with its subscriptions, and so is the restart.
    EXPECT_EQ(escolha->ManagerVisualizador(), nullptr);
    EXPECT_EQ(manager->GetBrisel()->Event_DadosPidsRecebidos.Listeners(), ouvintes - 1);
    EXPECT_FALSE(menu->Steps().FReiniciaContinuo);
    EXPECT_FALSE(manager->GetBrisel()->GetEmContinuo());
    // The ticks stay; Escape goes back to the menu with its supervision again.
    EXPECT_EQ(escolha->Marcados(), 2);
    key(escolha, Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(escolha);
    EXPECT_EQ(ScreenHost::Instance().Top(), menu);
    EXPECT_FALSE(menu->OpcaoAberta());
    EXPECT_FALSE(menu->Steps().GetStopTimers());
}

TEST_F(LiveData, ALostDiagnosisClosesTheListAndTheChooser)
{
    openEngine();
    startList(4);
    QPointer<TfrmContinuoOrva6> l(lista());
    manager->GetBrisel()->Event_PerdaComunicacao();
    pump(5000);
    EXPECT_FALSE(l);
    EXPECT_FALSE(escolha);
    EXPECT_FALSE(menuAberto());
    EXPECT_EQ(resultado, 2);
}

// From the menu's C tab the chooser opens the gauges and the chart on the ticked parameters;
// while one is open the menu's reconnection restart reaches it, and closing it returns to the
// chooser with its reading freed.
TEST_F(LiveData, GaugesAndChartOpenFromTheChooser)
{
    openEngine();
    for (TTestOption opcao : {toVisualgraph, toGraph}) {
        SCOPED_TRACE(int(opcao));
        openChooser(opcao);
        ASSERT_FALSE(HasFatalFailure());
        escolha->MarcaLinha(0);
        escolha->MarcaLinha(1);
        key(escolha, Qt::Key_F5);
        QPointer<ScreenBase> visor = ScreenHost::Instance().Top();
        if (opcao == toVisualgraph) {
            ASSERT_NE(qobject_cast<TfrmVisualGraphOrva6 *>(visor), nullptr);
        } else {
            ASSERT_NE(qobject_cast<TfrmGraficoOrva6 *>(visor), nullptr);
        }
        ASSERT_NE(escolha->ManagerVisualizador(), nullptr);
        EXPECT_EQ(escolha->ManagerVisualizador()->GetParamCount(), 2);
        pump(2000);
        ASSERT_TRUE(menu->Steps().FReiniciaContinuo);
        EXPECT_TRUE(menu->Steps().FReiniciaContinuo());
        key(visor, Qt::Key_Escape);
        pump(3000, [this] { return ScreenHost::Instance().Top() == escolha.data(); });
        EXPECT_TRUE(visor.isNull() || visor->Finished());
        EXPECT_EQ(ScreenHost::Instance().Top(), escolha.data());
        EXPECT_EQ(escolha->ManagerVisualizador(), nullptr);
        EXPECT_FALSE(menu->Steps().FReiniciaContinuo);
        key(escolha, Qt::Key_Escape);
        pump(500);
    }
}

// F9 on the list records what the reading receives; the recording names the vehicle, the
// system and the parameters, holds the texts the screen showed, and played back through the
// same list shows the same values again, without the scanner.
TEST_F(LiveData, ARecordingOfTheListPlaysBackThroughTheSameList)
{
    openEngine();
    startList(3);
    const std::vector<quint16> ids = lista()->IdsDaPagina();
    const QString caminho = record(4000);
    const std::map<quint16, QString> naTela = shown();
    ASSERT_TRUE(QFile::exists(caminho));
    EXPECT_EQ(QFileInfo(caminho).absolutePath(), QFileInfo(RecordingFileName::Pasta(dir.path())).absoluteFilePath());

    RecordingReader r;
    QString erro;
    ASSERT_TRUE(r.Abre(caminho, erro)) << erro.toStdString();
    EXPECT_TRUE(r.Completa());
    EXPECT_EQ(r.Header().fabricante, db->menu().MontadoraSelecionada()->FNome);
    EXPECT_EQ(r.Header().sistema, db->menu().SistemaSelecionado()->FNome);
    EXPECT_EQ(r.Header().sistemaId, 101u);
    EXPECT_EQ(r.Header().scannerSerie, QString::number(manager->GetBrisel()->GetNrSerie()));
    EXPECT_FALSE(r.Header().scannerFirmware.isEmpty());
    std::vector<quint16> gravados;
    for (const auto &p : r.Parametros())
        gravados.push_back(p.id);
    EXPECT_EQ(gravados, ids);
    ASSERT_GT(r.Valores().size(), 30u);
    // The screen shows values at most ten times a second: what it shows was recorded.
    std::map<quint16, QStringList> gravadosPorId;
    for (const RecordedValue &v : r.Valores())
        gravadosPorId[v.id] << v.texto;
    for (const auto &[id, texto] : naTela)
        EXPECT_TRUE(gravadosPorId[id].contains(texto)) << id << " " << texto.toStdString();

    // Played back: the recording's values arrive at their times and end as they ended.
    key(lista(), Qt::Key_Escape);
    pump(2000, [this] { return ScreenHost::Instance().Top() == escolha.data(); });
    ReplayScreen *replay = openReplay(r);
    key(replay, Qt::Key_Return);
    ASSERT_TRUE(lista());
    EXPECT_EQ(lista()->IdsDaPagina(), ids);
    EXPECT_TRUE(lista()->findChild<ReplayControls *>());
    EXPECT_FALSE(lista()->findChild<LiveRecordButton *>());
    pump(r.Valores().back().monoMs - r.Header().inicioMonoMs + 1000);
    EXPECT_TRUE(replay->Player().Terminou());
    EXPECT_EQ(shown(), lastRecorded(r));
    // Back on the replay screen the list's reading is gone; playing again starts over.
    key(lista(), Qt::Key_Escape);
    pump(2000, [replay] { return ScreenHost::Instance().Top() == replay; });
    EXPECT_EQ(replay->Manager(), nullptr);
    key(replay, Qt::Key_Home);
    EXPECT_EQ(replay->Player().PosicaoMs(), 0);
}

// The playback keys on the replay screen and its viewers: pause, the speeds in steps (held
// at both ends) and the viewers chosen with the arrows.
TEST_F(LiveData, ReplayKeysPauseChangeSpeedAndChooseTheViewer)
{
    openEngine();
    startList(2);
    RecordingReader r;
    QString erro;
    ASSERT_TRUE(r.Abre(record(2000), erro)) << erro.toStdString();
    key(lista(), Qt::Key_Escape);
    pump(2000, [this] { return ScreenHost::Instance().Top() == escolha.data(); });
    ReplayScreen *replay = openReplay(r);
    ReplayScanner &p = replay->Player();

    struct Passo
    {
        int tecla;
        double velocidade;
        bool pausado;
    };
    const Passo passos[] = {{Qt::Key_Plus, 2, false},  {Qt::Key_Plus, 4, false},   {Qt::Key_Space, 4, true},
                            {Qt::Key_Minus, 2, true},   {Qt::Key_Space, 2, false},  {Qt::Key_Minus, 1, false},
                            {Qt::Key_Minus, 0.5, false}, {Qt::Key_Minus, 0.25, false}, {Qt::Key_Minus, 0.25, false}};
    for (const Passo &k : passos) {
        key(replay, k.tecla);
        EXPECT_DOUBLE_EQ(p.Velocidade(), k.velocidade) << k.tecla;
        EXPECT_EQ(p.Pausado(), k.pausado) << k.tecla;
    }
    for (int i = 0; i < 8; ++i)
        key(replay, Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(p.Velocidade(), ReplayScreen::kVelocidades.back());

    // Paused, the position holds however long the clock runs.
    key(replay, Qt::Key_Home);
    key(replay, Qt::Key_Space);
    ASSERT_TRUE(p.Pausado());
    clock.advance(5000);
    EXPECT_EQ(p.PosicaoMs(), 0);

    key(replay, Qt::Key_Right);
    key(replay, Qt::Key_Right);
    EXPECT_EQ(replay->Cursor(), ReplayScreen::vsGrafico);
    key(replay, Qt::Key_Right);
    EXPECT_EQ(replay->Cursor(), ReplayScreen::vsLista);
    key(replay, Qt::Key_Left);
    key(replay, Qt::Key_Left);
    key(replay, Qt::Key_Return);
    auto *vg = qobject_cast<TfrmVisualGraphOrva6 *>(ScreenHost::Instance().Top());
    ASSERT_TRUE(vg);
    // The viewer's own keys still reach it; the playback keys act on the player.
    key(vg, Qt::Key_Space);
    EXPECT_FALSE(p.Pausado());
    pump(1000);
    EXPECT_GT(p.PosicaoMs(), 0);
    key(vg, Qt::Key_Escape);
    pump(2000, [replay] { return ScreenHost::Instance().Top() == replay; });
    EXPECT_EQ(ScreenHost::Instance().Top(), replay);
}

// A replay's list shows every recorded parameter; its gauges and chart only the numeric ones
// (a state or a text draws no bar or line), the chart four at most.
TEST_F(LiveData, ReplayGaugesAndChartTakeOnlyNumbers)
{
    openEngine();
    startList(8);
    RecordingReader r;
    QString erro;
    ASSERT_TRUE(r.Abre(record(2000), erro)) << erro.toStdString();
    std::map<quint16, quint8> formatos;
    for (const RecordedValue &v : r.Valores())
        formatos.try_emplace(v.id, v.formato);
    ASSERT_EQ(formatos.size(), 8u);
    const auto numericos = std::count_if(formatos.begin(), formatos.end(),
                                         [](const auto &f) { return TClassParamBase::IsNumeric(f.second); });
    ASSERT_LT(numericos, 8) << "the page should hold a state";
    key(lista(), Qt::Key_Escape);
    pump(2000, [this] { return ScreenHost::Instance().Top() == escolha.data(); });
    ReplayScreen *replay = openReplay(r);

    struct Caso
    {
        ReplayScreen::TVisor visor;
        long esperados;
    };
    for (const Caso c : {Caso{ReplayScreen::vsLista, 8}, Caso{ReplayScreen::vsMostradores, numericos},
                         Caso{ReplayScreen::vsGrafico, std::min<long>(numericos, TfrmGraficoOrva6::kMaxGraficos)}}) {
        replay->AbreVisor(c.visor);
        ASSERT_TRUE(replay->Manager()) << c.visor;
        EXPECT_EQ(replay->Manager()->GetParamCount(), c.esperados) << c.visor;
        for (int i = 0; i < replay->Manager()->GetParamCount(); ++i)
            if (c.visor != ReplayScreen::vsLista) {
                EXPECT_TRUE(TClassParamBase::IsNumeric(formatos[replay->Manager()->GetParamByIndex(i)->FID]));
            }
        key(replay->Visor(), Qt::Key_Escape);
        pump(2000, [replay] { return ScreenHost::Instance().Top() == replay; });
        ASSERT_EQ(ScreenHost::Instance().Top(), replay);
    }
}

// A recording that cannot be read says why and opens nothing; a good one opens its replay
// screen once read off the window's thread.
TEST_F(LiveData, ReplayOpensOnlyARecordingThatReads)
{
    openEngine();
    startList(1);
    const QString boa = record(1000);
    key(lista(), Qt::Key_Escape);
    pump(2000, [this] { return ScreenHost::Instance().Top() == escolha.data(); });
    const QString ruim = dir.filePath(QStringLiteral("ruim.o6rec"));
    {
        QFile f(ruim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a recording at all");
    }
    for (const QString &caminho : {ruim, boa}) {
        dialogs.calls.clear();
        bool fechou = false;
        ReplayScreen::Abre(caminho, *manager, clock, [&fechou] { fechou = true; });
        // The file is read on a thread of its own: real time passes.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return fechou || qobject_cast<ReplayScreen *>(ScreenHost::Instance().Top()); }, 10000));
        Settle();
        auto *tela = qobject_cast<ReplayScreen *>(ScreenHost::Instance().Top());
        if (caminho == ruim) {
            EXPECT_TRUE(fechou);
            EXPECT_FALSE(tela);
            ASSERT_FALSE(dialogs.calls.filter(QStringLiteral("Não foi possível abrir a gravação:")).isEmpty())
                << dialogs.calls.join('\n').toStdString();
        } else {
            ASSERT_TRUE(tela);
            EXPECT_TRUE(tela->Info()->text().contains(db->menu().SistemaSelecionado()->FNome));
            key(tela, Qt::Key_Escape);
            pump(1000);
            EXPECT_TRUE(fechou);
        }
    }
}

// A recording that cannot start (its folder cannot be made) says why; the reading goes on.
TEST_F(LiveData, ARecordingThatCannotStartSaysWhy)
{
    openEngine();
    {
        QFile bloqueio(RecordingFileName::Pasta(dir.path()));
        ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    }
    startList(1);
    auto *botao = lista()->findChild<LiveRecordButton *>();
    ASSERT_TRUE(botao);
    key(lista(), Qt::Key_F9);
    EXPECT_FALSE(botao->Gravando());
    EXPECT_FALSE(dialogs.calls.filter(QStringLiteral("Não foi possível iniciar a gravação:")).isEmpty())
        << dialogs.calls.join('\n').toStdString();
    pump(2000);
    EXPECT_TRUE(manager->GetBrisel()->GetEmContinuo());
    EXPECT_EQ(lista(), ScreenHost::Instance().Top());
}

// A screen ticking every 25 ms refreshes at once, then at most ten times a second.
TEST(RefreshPace, AtMostTenRefreshesASecond)
{
    ManualClock relogio;
    RefreshPace ritmo(relogio);
    std::vector<qint64> vezes;
    for (int i = 0; i < 40; ++i, relogio.advance(25))
        if (ritmo.Vez())
            vezes.push_back(relogio.nowMs());
    ASSERT_EQ(vezes.size(), 10u);
    for (size_t i = 1; i < vezes.size(); ++i)
        EXPECT_EQ(vezes[i] - vezes[i - 1], RefreshPace::kIntervaloMs);
}

struct ShotCase
{
    const char *sufixo;
    TMnuIdioma db;
    TTipoIdioma app;
};

class Screenshots : public LiveData, public ::testing::WithParamInterface<ShotCase>
{};

TEST_P(Screenshots, ChooserListAndPinnedLines)
{
    const ShotCase &c = GetParam();
    openEngine(c.db, c.app);
    openChooser(toContinuous);
    for (int i : {0, 1, 2, 5, 6})
        escolha->MarcaLinha(i);
    key(escolha, Qt::Key_Down);
    shot(escolha, QStringLiteral("chooser-") + c.sufixo);
    escolha->MarcaTodos();
    escolha->IniciaTeste();
    TfrmContinuoOrva6 *l = lista();
    ASSERT_TRUE(l);
    pump(3000);
    shot(l, QStringLiteral("list-") + c.sufixo);
    l->FixaLinha(2);
    l->FixaLinha(5);
    // The third page holds the injection time, which has reference values.
    turn(true);
    turn(true);
    pump(14000);
    key(l, Qt::Key_Down);
    shot(l, QStringLiteral("list-pinned-ai-") + c.sufixo);
    EXPECT_TRUE(l->LinhaFixada(0));
    EXPECT_TRUE(l->LinhaFixada(1));
    EXPECT_TRUE(l->PainelIA()->isVisibleTo(l));
    EXPECT_EQ(l->Subtitulo()->text().startsWith(QStringLiteral("CONTÍNUO NUMÉRICO")), c.app == TTipoIdioma::Portugues);

    // Recording, then the recording played back.
    auto *botao = l->findChild<LiveRecordButton *>();
    ASSERT_TRUE(botao);
    key(l, Qt::Key_F9);
    pump(3000);
    shot(l, QStringLiteral("list-recording-") + c.sufixo);
    key(l, Qt::Key_F9);
    RecordingReader r;
    QString erro;
    ASSERT_TRUE(r.Abre(botao->Caminho(), erro)) << erro.toStdString();
    key(l, Qt::Key_Escape);
    pump(2000, [this] { return ScreenHost::Instance().Top() == escolha.data(); });
    ReplayScreen *replay = openReplay(r);
    shot(replay, QStringLiteral("replay-") + c.sufixo);
    EXPECT_EQ(replay->BotaoVisor(ReplayScreen::vsLista)->text(),
              c.app == TTipoIdioma::Portugues ? "CONTÍNUO NUMÉRICO" : TraduzUpper(QStringLiteral("continuoNumerico")));
    key(replay, Qt::Key_Return);
    ASSERT_TRUE(lista());
    pump(2000);
    shot(lista(), QStringLiteral("list-replay-") + c.sufixo);
}

INSTANTIATE_TEST_SUITE_P(Languages, Screenshots,
                         ::testing::Values(ShotCase{"ptBr", TMnuIdioma::mnuPT, TTipoIdioma::Portugues},
                                           ShotCase{"de", TMnuIdioma::mnuGR, TTipoIdioma::Alemao}),
                         [](const auto &info) { return std::string(info.param.sufixo); });

} // namespace
