/*
 * Shows up to four live parameters as line charts over a sliding time window, each in its own
 * panel, or all drawn in the first chart when joined. Prepare lays the panels out, gives each a
 * line and arms tmrControl. tmrControlTimer then runs one step per tick: IniciaContinuo starts the
 * manager, and LeituraLoop re-arms itself, either adding points through VerificaEAtualiza and
 * PodaEAjusta or driving the link's reading. FNoPasso, FReiniciaPendente and FFechando let restart
 * and leave requests made during a step run after it, and leaving always passes through the stop
 * step before Finish(1).
 */
#include "TfrmGraficoOrva6.h"
#include "LiveReading.h"

#include "AppError.h"
#include "Clock.h"
#include "DiagnosisSteps.h"
#include "DialogService.h"
#include "ScreenHost.h"
#include "TClassDictionaryManager.h"
#include "TClassParamManager.h"
#include "TClassSystemDebug.h"
#include "TClass_Brisel.h"
#include "TdmImages.h"

#include <QBrush>
#include <QChart>
#include <QChartView>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QPointer>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

// Indexed by parameter index in NovaLinha and by panel index in LookChanged; panel i shows
// parameter i, so a parameter keeps one colour whether the charts are joined or apart.
const QColor TfrmGraficoOrva6::kCores[kMaxGraficos] = {QColor::fromRgba(0xFF00FFFF), QColor::fromRgba(0xFFFF7F50),
                                                        QColor::fromRgba(0xFF00FF7F), QColor::fromRgba(0xFFFFD700)};
// Top and bottom colours of each chart's vertical background gradient.
const QColor TfrmGraficoOrva6::kFundoInicio = QColor::fromRgba(0xFF202020);
const QColor TfrmGraficoOrva6::kFundoFim = QColor::fromRgba(0xFF004BA0);

namespace {

// The grid the panels flow in, in design units.
constexpr int kGradeLargura = 1200;
// Half the grid's height and width: with kMetadeLargura, 1200 / 600 gives two panels per row in
// PosicionaGrade.
constexpr int kGradeAltura = 514;
constexpr int kMetadeAltura = 257;
constexpr int kMetadeLargura = 600;

// Turns a zero-based index into a two-digit one-based suffix, 0 to "01" and 3 to "04", so each
// panel's object names, and the selectors in LookChanged, are unique.
QString Numero2(int _I)
{
    return QStringLiteral("%1").arg(_I + 1, 2, 10, QLatin1Char('0'));
}

} // namespace

// tmrControl calls tmrControlTimer with the step it was armed with. All four panels are built here
// and left hidden; Prepare shows the ones in use.
TfrmGraficoOrva6::TfrmGraficoOrva6(Clock &_Clock, QWidget *_Parent)
    : ScreenBase(_Parent), FClock(_Clock), tmrControl([this](int _Passo) { tmrControlTimer(_Passo); }, _Clock), FRitmo(_Clock)
{
    setObjectName(QStringLiteral("frmGraficoOrva6"));
    SetTitle(TraduzUpper(QStringLiteral("aplicationName")));
    UpdateFooter();

    auto *lay = new QVBoxLayout(Content());
    lay->setContentsMargins(U(40), U(10), U(40), U(12));
    lay->setSpacing(U(10));

    auto *topo = new QHBoxLayout;
    topo->setSpacing(U(14));
    lblSubTitle = new QLabel(Content());
    lblSubTitle->setObjectName(QStringLiteral("lblSubTitle"));
    lblSubTitle->setText(TraduzUpper(QStringLiteral("continuoGrafico")));
    topo->addWidget(lblSubTitle, 1);
    // Buttons take no focus, so Space reaches keyPressEvent rather than pressing whichever button
    // holds focus.
    const auto botao = [this](const QString &_Nome, const QString &_Dica) {
        auto *b = new QPushButton(Content());
        b->setObjectName(_Nome);
        b->setFlat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
        b->setFixedSize(U(64), U(64));
        b->setIconSize(QSize(U(56), U(56)));
        b->setToolTip(_Dica);
        b->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
        return b;
    };
    imgPause = botao(QStringLiteral("imgPause"), Traduz(QStringLiteral("pausarGrafico")));
    imgPlay = botao(QStringLiteral("imgPlay"), Traduz(QStringLiteral("retomarGrafico")));
    imgJoin = botao(QStringLiteral("imgJoin"), Traduz(QStringLiteral("juntarGraficos")));
    // Clicks go through the same guarded methods as the keys, so both obey the same enable and
    // closing checks.
    connect(imgPause, &QPushButton::clicked, this, [this] { Pausa(); });
    connect(imgPlay, &QPushButton::clicked, this, [this] { Play(); });
    connect(imgJoin, &QPushButton::clicked, this, [this] { JoinApart(); });
    topo->addWidget(imgPause);
    topo->addWidget(imgPlay);
    topo->addWidget(imgJoin);
    lay->addLayout(topo);

    gridGraficos = new QWidget(Content());
    gridGraficos->setObjectName(QStringLiteral("gridGraficos"));
    // No layout inside the grid: PosicionaGrade places each panel by hand in these fixed design
    // units.
    gridGraficos->setFixedSize(U(kGradeLargura), U(kGradeAltura));
    lay->addWidget(gridGraficos, 0, Qt::AlignHCenter | Qt::AlignTop);
    lay->addStretch(1);

    for (int i = 0; i < kMaxGraficos; ++i) {
        TGrafico &g = FGraficos[i];
        const QString n = Numero2(i);
        g.retFundoParam = new QFrame(gridGraficos);
        g.retFundoParam->setObjectName(QStringLiteral("retFundoParam") + n);
        auto *painel = new QVBoxLayout(g.retFundoParam);
        painel->setContentsMargins(U(4), U(4), U(4), U(4));
        painel->setSpacing(0);

        g.retDetailGraf = new QFrame(g.retFundoParam);
        g.retDetailGraf->setObjectName(QStringLiteral("retDetailGraf") + n);
        auto *detalhe = new QHBoxLayout(g.retDetailGraf);
        detalhe->setContentsMargins(U(12), 0, U(12), 0);
        g.lblDetailGraf = new QLabel(g.retDetailGraf);
        g.lblDetailGraf->setObjectName(QStringLiteral("lblDetailGraf") + n);
        detalhe->addWidget(g.lblDetailGraf, 1);
        g.retDetailGraf->setFixedHeight(U(34));
        painel->addWidget(g.retDetailGraf);

        auto *corpo = new QHBoxLayout;
        corpo->setSpacing(0);
        // Created without a parent; the QChartView built below takes ownership of it.
        g.cht = new QChart;
        g.cht->setObjectName(QStringLiteral("chtGraf") + n);
        // Hidden for now; NovaLinha decides whether the legend shows.
        g.cht->legend()->hide();
        g.cht->setMargins(QMargins(U(4), U(4), U(8), U(2)));
        g.cht->setBackgroundRoundness(0);
        // In ObjectBoundingMode, (0,0) to (0,1) spans the chart's full height at any size.
        QLinearGradient fundo(0, 0, 0, 1);
        fundo.setCoordinateMode(QGradient::ObjectBoundingMode);
        fundo.setColorAt(0, kFundoInicio);
        fundo.setColorAt(1, kFundoFim);
        g.cht->setBackgroundBrush(fundo);
        g.cht->legend()->setLabelColor(QColor(0xF0F0F0));
        QFont legenda = g.cht->legend()->font();
        legenda.setPixelSize(U(15));
        g.cht->legend()->setFont(legenda);
        g.cht->legend()->setAlignment(Qt::AlignTop);
        g.eixoX = new QValueAxis;
        g.eixoY = new QValueAxis;
        for (QValueAxis *e : {g.eixoX, g.eixoY}) {
            e->setLabelsColor(QColor(0xD8DEE6));
            // Cosmetic pens: the painter draws them as hairlines instead of outlining each
            // line as a shape, at every refresh.
            QPen grade(QColor(255, 255, 255, 40));
            grade.setCosmetic(true);
            e->setGridLinePen(grade);
            QPen linha(QColor(0x8090A0));
            linha.setCosmetic(true);
            e->setLinePen(linha);
            QFont f = e->labelsFont();
            f.setPixelSize(U(13));
            e->setLabelsFont(f);
        }
        // The X axis is in seconds since FCounterGraf and starts on the 0 to kJanelaS window. The
        // Y range 0..1 stays until PodaEAjusta has points to fit.
        g.eixoX->setLabelFormat(QStringLiteral("%.0f"));
        g.eixoX->setTickCount(5);
        g.eixoX->setRange(0, kJanelaS);
        g.eixoY->setTickCount(5);
        g.eixoY->setRange(0, 1);
        g.cht->addAxis(g.eixoX, Qt::AlignBottom);
        g.cht->addAxis(g.eixoY, Qt::AlignLeft);
        g.view = new QChartView(g.cht, g.retFundoParam);
        g.view->setRenderHint(QPainter::Antialiasing);
        g.view->setFocusPolicy(Qt::NoFocus);
        g.view->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
        corpo->addWidget(g.view, 1);

        g.layValuesGraf = new QWidget(g.retFundoParam);
        g.layValuesGraf->setObjectName(QStringLiteral("layValuesGraf") + n);
        g.layValuesGraf->setFixedWidth(U(150));
        auto *valores = new QVBoxLayout(g.layValuesGraf);
        valores->setContentsMargins(U(8), U(4), U(8), U(4));
        valores->setSpacing(0);
        // Captures g by reference, which holds only inside this loop iteration.
        const auto rotulo = [&g](const QString &_Nome, const QString &_N) {
            auto *l = new QLabel(g.layValuesGraf);
            l->setObjectName(_Nome + _N);
            l->setAlignment(Qt::AlignCenter);
            return l;
        };
        g.lblMax = rotulo(QStringLiteral("lblMax"), n);
        g.lblMaxValue = rotulo(QStringLiteral("lblMaxValue"), n);
        g.lblMin = rotulo(QStringLiteral("lblMin"), n);
        g.lblMinValue = rotulo(QStringLiteral("lblMinValue"), n);
        g.lblAtual = rotulo(QStringLiteral("lblAtual"), n);
        g.lblAtualValue = rotulo(QStringLiteral("lblAtualValue"), n);
        g.lblMax->setText(Traduz(QStringLiteral("abrevMax")));
        g.lblMin->setText(Traduz(QStringLiteral("abrevMin")));
        g.lblAtual->setText(Traduz(QStringLiteral("abrevAtual")));
        valores->addStretch(1);
        for (QLabel *l : {g.lblMax, g.lblMaxValue, g.lblMin, g.lblMinValue, g.lblAtual, g.lblAtualValue}) {
            valores->addWidget(l);
            // Spacing follows each max and min value, so the label pairs read as groups.
            if (l == g.lblMaxValue || l == g.lblMinValue)
                valores->addSpacing(U(6));
        }
        valores->addStretch(1);
        corpo->addWidget(g.layValuesGraf);
        painel->addLayout(corpo, 1);
        g.retFundoParam->hide();
    }
    // Start state: the running pictures, with play and join disabled until SetBotoes runs once the
    // reading starts.
    SetIcone(imgPause, QStringLiteral("pause"), FIconePause);
    SetIcone(imgPlay, QStringLiteral("play_on"), FIconePlay);
    SetIcone(imgJoin, QStringLiteral("join"), FIconeJoin);
    imgPlay->setEnabled(false);
    imgJoin->setEnabled(false);
    // Called here because the guard at the top of LookChanged ignores the base class's earlier
    // call.
    LookChanged();
}

TfrmGraficoOrva6::~TfrmGraficoOrva6()
{
    tmrControl.Stop();
}

void TfrmGraficoOrva6::LookChanged()
{
    // Returns early when called before the widgets exist.
    if (!lblSubTitle)
        return; // the base class asks before this screen's widgets exist
    lblSubTitle->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px; font-weight: bold;").arg(Look().text.name()).arg(U(26)));
    for (int i = 0; i < kMaxGraficos; ++i) {
        TGrafico &g = FGraficos[i];
        const QString n = Numero2(i);
        // The chained arg calls fill in order: %1 the suffix (every occurrence), %2 the radius, %3
        // and %4 the accent pair, %5 to %7 the font sizes, %8 the parameter's colour and %9 the
        // current value's size.
        g.retFundoParam->setStyleSheet(
            QStringLiteral("#retFundoParam%1 { background: #17202B; border-radius: %2px; }"
                           "#retDetailGraf%1 { background: %3; border-top-left-radius: %2px;"
                           " border-top-right-radius: %2px; }"
                           "#lblDetailGraf%1 { color: %4; font-size: %5px; font-weight: bold; }"
                           "#layValuesGraf%1 QLabel { color: #AEB9C6; font-size: %6px; }"
                           "#layValuesGraf%1 #lblMaxValue%1, #layValuesGraf%1 #lblMinValue%1 { color: #FFFFFF;"
                           " font-size: %7px; font-weight: bold; }"
                           "#layValuesGraf%1 #lblAtualValue%1 { color: %8; font-size: %9px; font-weight: bold; }")
                .arg(n)
                .arg(U(8))
                .arg(Look().accent.name(), Look().accentText.name())
                .arg(U(18))
                .arg(U(15))
                .arg(U(20))
                .arg(kCores[i].name())
                .arg(U(24)));
    }
}

QString TfrmGraficoOrva6::SubTitle() const
{
    return lblSubTitle->text();
}

QString TfrmGraficoOrva6::LegendaCurta(const QString &_Titulo)
{
    // Example: "Engine coolant temperature sensor" (33 characters) is cut to its first 25, the
    // last blank there is at index 14, so the result is "Engine coolant ...". A title of exactly
    // 25 characters that has a blank is cut too.
    if (_Titulo.size() < kMaxLegenda)
        return _Titulo;
    const QString inicio = _Titulo.left(kMaxLegenda);
    // Takes whichever separator comes later; -1 when there is neither.
    const qsizetype corte = std::max(inicio.lastIndexOf(QLatin1Char(' ')), inicio.lastIndexOf(QLatin1Char('/')));
    const qsizetype fica = corte < 0 ? kMaxLegenda : corte + 1;
    QString r = _Titulo.left(fica);
    if (fica < _Titulo.size())
        r += QStringLiteral("...");
    return r;
}

QChart *TfrmGraficoOrva6::Chart(int _Index) const
{
    return FGraficos[_Index].cht;
}

QValueAxis *TfrmGraficoOrva6::TimeAxis(int _Index) const
{
    return FGraficos[_Index].eixoX;
}

QList<QLineSeries *> TfrmGraficoOrva6::Lines(int _Index) const
{
    QList<QLineSeries *> r;
    // Keeps only line series, in the chart's series order.
    for (QAbstractSeries *s : FGraficos[_Index].cht->series())
        if (auto *l = qobject_cast<QLineSeries *>(s))
            r << l;
    return r;
}

QFrame *TfrmGraficoOrva6::Panel(int _Index) const
{
    return FGraficos[_Index].retFundoParam;
}

QWidget *TfrmGraficoOrva6::ValuesPanel(int _Index) const
{
    return FGraficos[_Index].layValuesGraf;
}

QFrame *TfrmGraficoOrva6::DetailBar(int _Index) const
{
    return FGraficos[_Index].retDetailGraf;
}

QLabel *TfrmGraficoOrva6::DetailLabel(int _Index) const
{
    return FGraficos[_Index].lblDetailGraf;
}

QLabel *TfrmGraficoOrva6::MaxLabel(int _Index) const
{
    return FGraficos[_Index].lblMaxValue;
}

QLabel *TfrmGraficoOrva6::MinLabel(int _Index) const
{
    return FGraficos[_Index].lblMinValue;
}

QLabel *TfrmGraficoOrva6::CurrentLabel(int _Index) const
{
    return FGraficos[_Index].lblAtualValue;
}

QLineSeries *TfrmGraficoOrva6::Linha(int _Grafico, int _Linha) const
{
    const QList<QAbstractSeries *> series = FGraficos[_Grafico].cht->series();
    // Returns nullptr when the chart has fewer series than _Linha. In joined mode, chart 0's
    // series i is parameter i's line.
    return _Linha < series.size() ? qobject_cast<QLineSeries *>(series[_Linha]) : nullptr;
}

void TfrmGraficoOrva6::SetIcone(QPushButton *_Botao, const QString &_Nome, QString &_Guardado)
{
    // The picture's name is kept so tests can read it back through the icon getters.
    _Guardado = _Nome;
    const QPixmap figura = TdmImages::Instance().Image(QStringLiteral("graficos"), _Nome, _Botao->iconSize());
    QIcon icone(figura);
    // Pause and play show which of them is on by their own picture, not by a greyed one: the
    // button that is on is the one that cannot be pressed.
    if (_Botao != imgJoin)
        icone.addPixmap(figura, QIcon::Disabled);
    _Botao->setIcon(icone);
}

void TfrmGraficoOrva6::SetGridItem(int _Altura, int _Largura)
{
    // Takes height first, then width, and lays the grid out again at once.
    FItemAltura = _Altura;
    FItemLargura = _Largura;
    PosicionaGrade();
}

void TfrmGraficoOrva6::PosicionaGrade()
{
    // Panels flow left to right and wrap at the grid's width, like a grid layout's items.
    const int porLinha = std::max(1, kGradeLargura / FItemLargura);
    int k = 0;
    for (TGrafico &g : FGraficos) {
        if (g.retFundoParam->isHidden())
            continue;
        const int linha = k / porLinha;
        const int coluna = k % porLinha;
        // A 3-unit inset on each side leaves a gap between neighbouring panels.
        g.retFundoParam->setGeometry(U(coluna * FItemLargura) + U(3), U(linha * FItemAltura) + U(3),
                                     U(FItemLargura) - U(6), U(FItemAltura) - U(6));
        ++k;
    }
}

void TfrmGraficoOrva6::resizeEvent(QResizeEvent *_Event)
{
    ScreenBase::resizeEvent(_Event);
    PosicionaGrade();
}

QLineSeries *TfrmGraficoOrva6::NovaLinha(int _Grafico, int _Param, bool _Legenda)
{
    // Returns nullptr, adding nothing, when the manager has no parameter at that index.
    const TClassParamContinuo *p = FParamManager->GetParamByIndex(_Param);
    if (!p)
        return nullptr;
    TGrafico &g = FGraficos[_Grafico];
    auto *s = new QLineSeries;
    QPen pen(kCores[_Param]);
    pen.setWidth(1);
    pen.setCosmetic(true);
    s->setPen(pen);
    s->setPointsVisible(false);
    // "tag" holds the ID VerificaEAtualiza uses to find the parameter again. "tagString" holds the
    // value text last shown, so the labels change only when it differs. "titulo" keeps the full
    // title, which the legend shortens.
    s->setProperty("tag", int(p->FID));
    s->setProperty("tagString", p->ValueHex());
    s->setProperty("titulo", p->FTitulo);
    s->setName(LegendaCurta(p->FTitulo));
    // The series is added to the chart before its axes are attached.
    g.cht->addSeries(s);
    s->attachAxis(g.eixoX);
    s->attachAxis(g.eixoY);
    for (QLegendMarker *m : g.cht->legend()->markers(s))
        m->setVisible(_Legenda);
    // A chart's legend shows when this line asks for one, or for chart 0 while joined.
    g.cht->legend()->setVisible(_Legenda || (_Grafico == 0 && FUnited));
    return s;
}

void TfrmGraficoOrva6::LimpaGrafico(int _Index, bool _RemoveLinhas)
{
    TGrafico &g = FGraficos[_Index];
    try {
        if (_RemoveLinhas) {
            // removeAllSeries deletes the series, so earlier pointers to them are no longer
            // usable. The other branch keeps the lines and their properties and only empties their
            // points.
            g.cht->removeAllSeries();
        } else {
            for (QLineSeries *l : Lines(_Index))
                l->clear();
        }
    } catch (const std::exception &e) {
        // A failure is logged with the chart's name, and the caller continues.
        AddDebug(QStringLiteral("LimpaGraficosErro - ") + g.cht->objectName() + QStringLiteral(" ")
                 + AppError::Texto(e));
    }
}

void TfrmGraficoOrva6::ResetGraficos()
{
    // Time restarts at zero. zoomReset undoes rubber-band zooms made while paused. The Y axis
    // keeps its range until the next fit.
    FCounterGraf = FClock.nowMs();
    FPausaGrafico = false;
    for (int i = 0; i < kMaxGraficos; ++i) {
        TGrafico &g = FGraficos[i];
        g.cht->zoomReset();
        g.eixoX->setRange(0, kJanelaS);
        LimpaGrafico(i, false);
        g.view->setRubberBand(QChartView::NoRubberBand);
    }
}

void TfrmGraficoOrva6::Prepare(TClassParamManager &_ParamManager)
{
    FParamManager = &_ParamManager;
    // Capped at four. With no parameters the default case runs and no panel shows.
    FQtd = std::min(FParamManager->GetParamCount(), int(kMaxGraficos));
    for (int i = 0; i < kMaxGraficos; ++i)
        FGraficos[i].retFundoParam->setVisible(i < FQtd);
    // One parameter fills the grid, two stack full-width halves, and three or four make a 2x2
    // grid.
    switch (FQtd) {
    case 1:
        SetGridItem(kGradeAltura, kGradeLargura);
        break;
    case 2:
        SetGridItem(kMetadeAltura, kGradeLargura);
        break;
    default:
        SetGridItem(kMetadeAltura, kMetadeLargura);
        break;
    }
    for (int i = 0; i < FQtd; ++i) {
        TClassParamContinuo *p = FParamManager->GetParamByIndex(i);
        LimpaGrafico(i, true);
        p->FVisible = true;
        QString detalhe = p->FTitulo;
        if (!p->FTituloUnidade.isEmpty())
            detalhe += QStringLiteral(" [") + p->FTituloUnidade + QLatin1Char(']');
        FGraficos[i].lblDetailGraf->setText(detalhe);
        // Panel i gets parameter i's line, with its legend hidden; the detail bar already names
        // it.
        NovaLinha(i, i, false);
    }
    lblSubTitle->setText(TraduzUpper(QStringLiteral("continuoGrafico")));
    // The reading starts on the next tick, not inside this call.
    tmrControl.Arm(psIniciaContinuo);
}

void TfrmGraficoOrva6::ReiniciaContinuo()
{
    if (!FParamManager || FFechando || Finished())
        return;
    // During a step the restart waits; tmrControlTimer handles FReiniciaPendente once the step
    // ends.
    if (FNoPasso) {
        FReiniciaPendente = true;
        return;
    }
    tmrControl.Arm(psIniciaContinuo);
}

TfrmGraficoOrva6 *TfrmGraficoOrva6::Abre(TClassParamManager &_ParamManager, Clock &_Clock, DiagnosisSteps *_Steps,
                                         std::function<void()> _AoFechar)
{
    // ScreenHost owns the screen after Open. The returned pointer stays valid only while the
    // screen exists.
    auto tela = std::make_unique<TfrmGraficoOrva6>(_Clock);
    TfrmGraficoOrva6 *t = tela.get();
    if (_Steps) {
        t->FKeepAliveParado = [_Steps] { return _Steps->GetKeepAlivePausado(); };
        // The steps object can call back after the screen is gone. The QPointer makes the callback
        // return false then, or once the screen has finished.
        QPointer<TfrmGraficoOrva6> guarda(t);
        _Steps->FReiniciaContinuo = [guarda] {
            if (!guarda || guarda->Finished())
                return false;
            guarda->ReiniciaContinuo();
            return true;
        };
    }
    t->Prepare(_ParamManager);
    // On close the callback is cleared first, so the steps stop calling into the screen, and then
    // _AoFechar runs.
    ScreenHost::Instance().Open(std::move(tela), [_Steps, _AoFechar](int) {
        if (_Steps)
            _Steps->FReiniciaContinuo = nullptr;
        if (_AoFechar)
            _AoFechar();
    });
    return t;
}

void TfrmGraficoOrva6::SetBotoes(bool _Pausado)
{
    // Paused: play enabled, pause disabled, showing "pause_on". Join needs a running chart and at
    // least two parameters.
    imgPlay->setEnabled(_Pausado);
    imgPause->setEnabled(!_Pausado);
    imgJoin->setEnabled(!_Pausado && FQtd > 1);
    SetIcone(imgPause, _Pausado ? QStringLiteral("pause_on") : QStringLiteral("pause"), FIconePause);
    SetIcone(imgPlay, _Pausado ? QStringLiteral("play") : QStringLiteral("play_on"), FIconePlay);
}

void TfrmGraficoOrva6::Pausa()
{
    // The enabled check keeps Space from pausing before the reading has started.
    if (!FParamManager || FPausaGrafico || FFechando || !imgPause->isEnabled())
        return;
    // Only new points stop; LeituraLoop keeps re-arming and the link keeps being read. The rubber
    // band lets the user zoom into the frozen lines.
    FPausaGrafico = true;
    SetBotoes(true);
    for (TGrafico &g : FGraficos)
        g.view->setRubberBand(QChartView::RectangleRubberBand);
}

void TfrmGraficoOrva6::Play()
{
    if (!FParamManager || !FPausaGrafico || FFechando)
        return;
    SetBotoes(false);
    // ResetGraficos empties the lines and restarts time, so the points from before the pause are
    // dropped.
    ResetGraficos();
    // Arms the read only when no tick is pending and no step is running; otherwise the loop is
    // already alive.
    if (!tmrControl.Enabled() && !FNoPasso)
        tmrControl.Arm(psLeitura);
}

void TfrmGraficoOrva6::JoinApart()
{
    if (!FParamManager || FQtd < 2 || FFechando || !imgJoin->isEnabled())
        return;
    TGrafico &g1 = FGraficos[0];
    if (!FUnited) {
        FUnited = true;
        SetIcone(imgJoin, QStringLiteral("apart"), FIconeJoin);
        g1.layValuesGraf->hide();
        g1.retDetailGraf->hide();
        LimpaGrafico(0, true);
        NovaLinha(0, 0, true);
        SetGridItem(kGradeAltura, kGradeLargura);
        for (int i = 1; i < FQtd; ++i) {
            LimpaGrafico(i, false);
            NovaLinha(0, i, true);
            FGraficos[i].retFundoParam->hide();
        }
    } else {
        FUnited = false;
        SetIcone(imgJoin, QStringLiteral("join"), FIconeJoin);
        g1.layValuesGraf->show();
        g1.retDetailGraf->show();
        LimpaGrafico(0, true);
        NovaLinha(0, 0, false);
        // Apart: chart 0 is rebuilt with its own line only, and the other panels return with their
        // lines untouched.
        for (int i = 1; i < FQtd; ++i) {
            LimpaGrafico(i, false);
            FGraficos[i].retFundoParam->show();
        }
        SetGridItem(kMetadeAltura, FQtd > 2 ? kMetadeLargura : kGradeLargura);
    }
    // In the join branch SetGridItem ran before panels 1 and up were hidden; laying out again
    // gives chart 0 the whole grid.
    PosicionaGrade();
    ResetGraficos();
}

void TfrmGraficoOrva6::Back()
{
    if (Finished() || FFechando)
        return;
    // Nothing was started without a manager, so the screen closes at once.
    if (!FParamManager) {
        Finish(0);
        return;
    }
    FFechando = true;
    Dialogs().WaitStatus();
    FStepAfterStop = psFecha;
    // During a step, the check at the end of tmrControlTimer arms the stop instead.
    if (!FNoPasso)
        tmrControl.Arm(psParaContinuo);
}

void TfrmGraficoOrva6::keyPressEvent(QKeyEvent *_Event)
{
    switch (_Event->key()) {
    case Qt::Key_Space:
        if (FPausaGrafico)
            Play();
        else
            Pausa();
        _Event->accept();
        return;
    case Qt::Key_J:
        JoinApart();
        _Event->accept();
        return;
    default:
        ScreenBase::keyPressEvent(_Event);
    }
}

void TfrmGraficoOrva6::tmrControlTimer(int _Passo)
{
    if (Finished() || !FParamManager)
        return;
    // While leaving, any armed step becomes the stop step.
    if (FFechando && _Passo != psParaContinuo)
        _Passo = psParaContinuo;
    FNoPasso = true;
    // Sai clears FNoPasso on every way out, including the early returns below.
    struct Sai
    {
        bool &f;
        ~Sai() { f = false; }
    } sai{FNoPasso};

    switch (_Passo) {
    case psNada:
        // An idle step that only keeps the timer ticking.
        tmrControl.Arm(psNada);
        break;
    case psParaContinuo:
        FParamManager->PararContinuo();
        // Checked again in case the screen finished while PararContinuo ran.
        if (Finished())
            return;
        if (FFechando || FStepAfterStop == psFecha) {
            Dialogs().HideStatus();
            Finish(1);
            return;
        }
        break;
    case psIniciaContinuo:
        IniciaContinuo();
        break;
    case psLeitura:
        LeituraLoop();
        break;
    // psFecha is never armed; it only marks FStepAfterStop.
    default:
        break;
    }
    if (FReiniciaPendente && !FFechando && !Finished()) {
        FReiniciaPendente = false;
        tmrControl.Arm(psIniciaContinuo);
    }
    // Leaving was asked while this step ran (a message answered at once, a key during a wait).
    if (FFechando && !Finished() && !tmrControl.Enabled())
        tmrControl.Arm(psParaContinuo);
}

void TfrmGraficoOrva6::IniciaContinuo()
{
    ResetGraficos();
    // The buttons go to the running state even when the start fails.
    const bool ok = FParamManager->IniciaContinuo();
    SetBotoes(false);
    if (ok) {
        tmrControl.Arm(psLeitura);
        return;
    }
    if (Finished())
        return;
    // After a failed start no read is armed; the callback given for the warning leaves through
    // Back.
    LiveReading::AvisaFalhaInicio(*this, [this] { Back(); });
}

void TfrmGraficoOrva6::LeituraLoop()
{
    try {
        if (TClass_Brisel *b = FParamManager->GetBrisel())
            LiveReading::VerificaSilencio(*b, FKeepAliveParado);
        // The link is read on every tick, silent or not: the wait status closes once values
        // flow again.
        VerificaEAtualiza();
    } catch (const std::exception &e) {
        // A failed tick is logged and the loop still re-arms below.
        AddDebug(QStringLiteral("Exceção ao atualizar valores contínuo: ") + AppError::Texto(e));
    }
    // While leaving, the loop stops here; the end of tmrControlTimer arms the stop step.
    if (!Finished() && !FFechando)
        tmrControl.Arm(psLeitura);
}

void TfrmGraficoOrva6::VerificaEAtualiza()
{
    TClass_Brisel *b = FParamManager->GetBrisel();
    // Between refreshes the link is read as when nothing changed.
    if (FParamManager->FValorAlterado && !FPausaGrafico && FRitmo.Vez()) {
        if (Dialogs().StatusShowing()) {
            AddDebug(QStringLiteral("Fechando Status"));
            Dialogs().HideStatus();
        }
        // Example: FCounterGraf 1000 ms and now 24500 ms give t = 23.5. That passes the axis's max
        // of 20, so the window becomes 3.5..23.5.
        const double t = double(FClock.nowMs() - FCounterGraf) / 1000.0;
        QHash<QLineSeries *, QPointF> novos;
        for (int i = 0; i < FQtd; ++i) {
            // Series 0 of chart i is always parameter i's own line, joined or not.
            QLineSeries *linha = Linha(i, 0);
            if (!linha)
                continue;
            const TClassParamContinuo *p = FParamManager->GetParamByID(quint16(linha->property("tag").toInt()));
            if (!p)
                continue;
            // No value yet, or one that is not a number: no point (a made-up zero would draw a
            // line that never was).
            const double v = p->GetValorDouble();
            if (!p->ValueHex().isEmpty() && std::isfinite(v)) {
                novos.insert(linha, QPointF(t, v));
                // In joined mode parameter i also gets its point on chart 0's series i. Hidden
                // charts still get theirs, so they are current when the panels return.
                if (FUnited && i != 0) {
                    if (QLineSeries *junta = Linha(0, i))
                        novos.insert(junta, QPointF(t, v));
                }
            }
            TGrafico &g = FGraficos[i];
            if (t > g.eixoX->max())
                g.eixoX->setRange(t - kJanelaS, t);
            // Labels change only when the value text differs from the one last shown.
            if (p->ValueHex() != linha->property("tagString").toString()) {
                AtualizaRotulos(i, *p);
                linha->setProperty("tagString", p->ValueHex());
            }
        }
        // Pruning runs after every point is collected, so each line changes once per refresh.
        for (int i = 0; i < FQtd; ++i)
            PodaEAjusta(i, novos);
        // Until the manager stores a value again, the following ticks read the link.
        FParamManager->FValorAlterado = false;
    } else if (b && b->GetTemFramePraTratar()) {
        AddDebug(QStringLiteral("Nada para atualizar - tinha frame na lista"));
        b->TrataFrameEmLista();
    } else if (b) {
        QString erro;
        b->FazerLeitura(erro);
    }
}

void TfrmGraficoOrva6::AtualizaRotulos(int _Grafico, const TClassParamContinuo &_P)
{
    TGrafico &g = FGraficos[_Grafico];
    g.lblMaxValue->setText(_P.GetValorMaxFormatado());
    g.lblMinValue->setText(_P.GetValorMinFormatado());
    g.lblAtualValue->setText(FParamManager->TextoValor(_P));
}

void TfrmGraficoOrva6::PodaEAjusta(int _Grafico, const QHash<QLineSeries *, QPointF> &_Novos)
{
    TGrafico &g = FGraficos[_Grafico];
    const double inicio = g.eixoX->min();
    double menor = std::numeric_limits<double>::infinity();
    double maior = -std::numeric_limits<double>::infinity();
    for (QLineSeries *l : Lines(_Grafico)) {
        // One change per line and refresh: the chart lays the whole line out again (and
        // outlines it) on every append, removal or replacement.
        QList<QPointF> pontos = l->points();
        const auto novo = _Novos.constFind(l);
        if (novo != _Novos.constEnd())
            pontos.append(*novo);
        // Keep the last point before the window: the line enters from the left edge.
        qsizetype antes = 0;
        // Example: x = 1, 2, 4, 5 with the window starting at 3. pontos[1] (x 2) is before it, so
        // antes becomes 1; pontos[2] (x 4) is not, so it stops. Removing one point leaves 2, 4, 5.
        while (antes + 1 < pontos.size() && pontos[antes + 1].x() < inicio)
            ++antes;
        pontos.remove(0, antes);
        // A line with no new point and nothing pruned is left untouched.
        if (novo != _Novos.constEnd() || antes > 0)
            l->replace(pontos);
        for (const QPointF &ponto : pontos) {
            menor = std::min(menor, ponto.y());
            maior = std::max(maior, ponto.y());
        }
    }
    // No points in any line: the axis keeps its range.
    if (!std::isfinite(menor) || !std::isfinite(maior))
        return;
    // A little room above and below; a flat line gets a band around it.
    const double folga = maior > menor ? (maior - menor) * 0.1 : std::max(1.0, std::abs(maior) * 0.05);
    const double de = menor - folga, ate = maior + folga;
    // The axis moves when the line leaves it or takes less than a third of it: fitting it at
    // every refresh laid out its labels and the whole line twice each time.
    const double atual = g.eixoY->max() - g.eixoY->min();
    // Example: the axis spans 0..100 and the new fit is 40..75. It lies inside, and 35 × 3 = 105 ≥
    // 100, so the axis is kept. A fit of 20..50 gives 90 < 100, so the axis refits.
    if (de >= g.eixoY->min() && ate <= g.eixoY->max() && (ate - de) * 3 >= atual)
        return;
    g.eixoY->setRange(de, ate);
    // applyNiceNumbers may widen the range to round ticks; later checks compare against that wider
    // range.
    g.eixoY->applyNiceNumbers();
}
