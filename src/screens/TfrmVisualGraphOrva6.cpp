/*
 * Shows the live-data parameters as bar gauges, four to a page, and drives the reading through
 * tmrControl, a step machine whose tag is a Passo value. Prepare fills the first page and arms
 * psIniciaContinuo. The reading loop (psLeitura) re-arms itself on each tick. A page change or a
 * close first runs psParaContinuo and then the step saved in FStepAfterStop. Each refresh
 * snapshots the visible gauges into TAtualizacao values that are applied through the event queue.
 * FGeracao is bumped on page change and close, and any snapshot carrying an older generation is
 * dropped.
 */
#include "TfrmVisualGraphOrva6.h"
#include "LiveReading.h"

#include "AppError.h"
#include "DiagnosisSteps.h"
#include "DialogService.h"
#include "ScreenHost.h"
#include "TClassDictionaryManager.h"
#include "TClassParamManager.h"
#include "TClassSystemDebug.h"
#include "TClass_Brisel.h"
#include "VisualGraphSlot.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The two bar colours and the two text colours; AplicaAtualizacao picks each pair by TBarra::fora,
// and ShowPage resets a gauge to the inside pair.
const QColor TfrmVisualGraphOrva6::kCorBarraDentro = QColor::fromRgba(0xFF32CD32);
const QColor TfrmVisualGraphOrva6::kCorBarraFora = QColor::fromRgba(0xFFC03732);
const QColor TfrmVisualGraphOrva6::kCorTextoDentro = QColor::fromRgba(0xFF228B22);
const QColor TfrmVisualGraphOrva6::kCorTextoFora = QColor::fromRgba(0xFF91070A);

namespace {

// The gauge limits lie 372 of the bar's 520 units apart.
constexpr double kUnidadesBarra = VisualGraphSlot::kUnidadesBarra;
constexpr double kUnidadesEntreLimites = 372.0;

// Picture name for the vehicle category: montPesados and montGenerico have their own, and montOtto
// or any other value falls through to the Otto picture.
QString PictureFor(TMontadoraCategoria _Categoria)
{
    switch (_Categoria) {
    case TMontadoraCategoria::montPesados:
        return QStringLiteral("vg_diesel");
    case TMontadoraCategoria::montGenerico:
        return QStringLiteral("vg_generico");
    case TMontadoraCategoria::montOtto:
        break;
    }
    return QStringLiteral("vg_otto");
}

} // namespace

// tmrControl calls tmrControlTimer with the armed step number, and FRitmo paces gauge refreshes on
// the same clock. Nothing is read until Prepare.
TfrmVisualGraphOrva6::TfrmVisualGraphOrva6(Clock &_Clock, QWidget *_Parent)
    : ScreenBase(_Parent), tmrControl([this](int _Passo) { tmrControlTimer(_Passo); }, _Clock), FRitmo(_Clock)
{
    setObjectName(QStringLiteral("frmVisualGraphOrva6"));
    SetTitle(TraduzUpper(QStringLiteral("aplicationName")));
    UpdateFooter();

    auto *lay = new QVBoxLayout(Content());
    lay->setContentsMargins(U(24), U(12), U(24), U(16));
    lay->setSpacing(U(12));

    auto *topo = new QHBoxLayout;
    topo->setSpacing(U(16));
    const auto botao = [this](const QString &_Nome, const QString &_Texto) {
        auto *b = new QPushButton(_Texto, Content());
        b->setObjectName(_Nome);
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
        b->setFixedSize(U(72), U(52));
        return b;
    };
    // Both page buttons route to MudaPagina, which ignores clicks unless the reading loop is the
    // armed step.
    imgBackPage = botao(QStringLiteral("imgBackPage"), QStringLiteral("\u25C0"));
    imgNextPage = botao(QStringLiteral("imgNextPage"), QStringLiteral("\u25B6"));
    connect(imgBackPage, &QPushButton::clicked, this, [this] { MudaPagina(-1); });
    connect(imgNextPage, &QPushButton::clicked, this, [this] { MudaPagina(1); });
    lblSubTitle = new QLabel(Content());
    lblSubTitle->setObjectName(QStringLiteral("lblSubTitle"));
    lblSubTitle->setAlignment(Qt::AlignCenter);
    // The buttons keep their place when hidden, so the subtitle stays centred.
    for (QPushButton *b : {imgBackPage, imgNextPage}) {
        QSizePolicy sp = b->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        b->setSizePolicy(sp);
    }
    topo->addWidget(imgBackPage);
    topo->addWidget(lblSubTitle, 1);
    topo->addWidget(imgNextPage);
    lay->addLayout(topo);

    auto *grade = new QGridLayout;
    grade->setSpacing(U(16));
    // Slots go row by row in two columns: index 3 lands at row 3 / 2 = 1, column 3 % 2 = 1. Each
    // stays hidden until ShowPage assigns it a parameter.
    for (int i = 0; i < kQtdItensPorPagina; ++i) {
        auto *slot = new VisualGraphSlot(i + 1, Content());
        slot->lblTitMin->setText(Traduz(QStringLiteral("valorMinimo")));
        slot->lblTitMax->setText(Traduz(QStringLiteral("valorMaximo")));
        slot->lblTitAtual->setText(Traduz(QStringLiteral("valorAtual")));
        QSizePolicy sp = slot->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        sp.setHorizontalPolicy(QSizePolicy::Expanding);
        sp.setVerticalPolicy(QSizePolicy::Expanding);
        slot->setSizePolicy(sp);
        slot->hide();
        FSlots[i] = slot;
        grade->addWidget(slot, i / kQtdColunas, i % kQtdColunas);
    }
    lay->addLayout(grade, 1);
    // Called last, because the override returns early while lblSubTitle is still null.
    LookChanged();
}

// The generation bump drops any gauge update still queued, and stopping the timer keeps a step
// from firing during destruction.
TfrmVisualGraphOrva6::~TfrmVisualGraphOrva6()
{
    ++FGeracao;
    tmrControl.Stop();
}

void TfrmVisualGraphOrva6::LookChanged()
{
    if (!lblSubTitle)
        return; // the base class asks before this screen's widgets exist
    lblSubTitle->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px; font-weight: bold;").arg(Look().text.name()).arg(U(26)));
    for (QPushButton *b : {imgBackPage, imgNextPage})
        b->setStyleSheet(Look().ButtonStyle(true, U(12), U(26)));
    // The background picture follows the current category look and is pushed to every slot, hidden
    // ones included, so a later page shows it too.
    FBmpBackgroundVG = PictureFor(Look().categoria);
    for (VisualGraphSlot *s : FSlots)
        s->SetBackground(FBmpBackgroundVG);
}

QString TfrmVisualGraphOrva6::SubTitle() const
{
    return lblSubTitle->text();
}

TfrmVisualGraphOrva6::TBarra TfrmVisualGraphOrva6::CalculaBarra(double _Valor, double _LimInferior,
                                                                double _LimSuperior)
{
    TBarra r;
    // With a non-finite limit the bar stays at 0 units, and only a NaN value counts as outside.
    if (!std::isfinite(_LimInferior) || !std::isfinite(_LimSuperior)) {
        // No usable scale: nothing to fill, and nothing counts as outside but a missing value.
        r.fora = std::isnan(_Valor);
        return r;
    }
    // Limits given the wrong way round still make the same scale.
    const double inf = std::min(_LimInferior, _LimSuperior);
    const double sup = std::max(_LimInferior, _LimSuperior);
    r.fora = std::isnan(_Valor) || _Valor < inf || _Valor > sup;
    const double span = sup - inf;
    // Example with limits 5 and 5: a value of 4 gives 0 units, 5 gives 260 and is inside, and 6
    // gives 520 and is outside.
    if (!(span > 0.0)) {
        // Equal limits: a scale without span, where both limit marks meet in the middle.
        if (std::isnan(_Valor) || _Valor < inf)
            r.unidades = 0.0;
        else if (_Valor > sup)
            r.unidades = kUnidadesBarra;
        else
            r.unidades = kUnidadesBarra / 2.0;
        return r;
    }
    // The window [baixo, alto] stretches the limits so they land at units 74 and 446. With limits
    // 0 and 372, meio = 186 and metade = 260, so baixo = -74 and alto = 446. A value of 0 then
    // gives 74/520 of the bar, 74 units; 372 gives 446 units; 186 gives 260. Values below -74 or
    // NaN give 0, and values above 446 give the full 520.
    const double meio = inf + span / 2.0;
    const double metade = (span * kUnidadesBarra / kUnidadesEntreLimites) / 2.0;
    const double baixo = meio - metade;
    const double alto = meio + metade;
    double fracao = 1.0;
    if (std::isnan(_Valor) || _Valor < baixo)
        fracao = 0.0;
    else if (_Valor <= alto)
        fracao = (_Valor - baixo) / (alto - baixo);
    r.unidades = fracao * kUnidadesBarra;
    return r;
}

// The manager is kept as a pointer and must outlive the screen. Page count rounds up: 9 parameters
// give (9 + 3) / 4 = 3 pages, and 0 parameters give 0 pages with no gauge shown.
void TfrmVisualGraphOrva6::Prepare(TClassParamManager &_ParamManager)
{
    FParamManager = &_ParamManager;
    const int n = FParamManager->GetParamCount();
    FPageCount = (n + kQtdItensPorPagina - 1) / kQtdItensPorPagina;
    ShowPage(0);
    AddDebug(QStringLiteral("Chamando timer - inicia contínuo"));
    tmrControl.Arm(psIniciaContinuo);
}

void TfrmVisualGraphOrva6::ReiniciaContinuo()
{
    // No restart once leaving has begun or the screen has finished.
    if (!FParamManager || FFechando || Finished())
        return;
    if (FNoPasso) {
        // A step is running (it let the window process events): the start follows it, unless
        // it is a page change's stop, which starts the reading of its page itself.
        if (FStepAfterStop == psNada)
            FStepAfterStop = psIniciaContinuo;
        return;
    }
    // A page change under way starts the reading of its page itself.
    if (tmrControl.Enabled() && tmrControl.Tag() != psLeitura && tmrControl.Tag() != psNada)
        return;
    tmrControl.Arm(psIniciaContinuo);
}

TfrmVisualGraphOrva6 *TfrmVisualGraphOrva6::Abre(TClassParamManager &_ParamManager, Clock &_Clock,
                                                 DiagnosisSteps *_Steps, std::function<void()> _AoFechar)
{
    // The screen is built here, but ScreenHost takes ownership. The raw pointer returned stays
    // valid only while the screen is open.
    auto tela = std::make_unique<TfrmVisualGraphOrva6>(_Clock);
    TfrmVisualGraphOrva6 *t = tela.get();
    if (_Steps) {
        t->FKeepAliveParado = [_Steps] { return _Steps->GetKeepAlivePausado(); };
        // The diagnosis menu may outlive the screen. The QPointer makes the restart hook return
        // false once the screen is gone or finished.
        QPointer<TfrmVisualGraphOrva6> guarda(t);
        _Steps->FReiniciaContinuo = [guarda] {
            if (!guarda || guarda->Finished())
                return false;
            guarda->ReiniciaContinuo();
            return true;
        };
    }
    t->Prepare(_ParamManager);
    // On close the hook is cleared before _AoFechar runs, so freeing the manager there cannot race
    // a restart.
    ScreenHost::Instance().Open(std::move(tela), [_Steps, _AoFechar](int) {
        if (_Steps)
            _Steps->FReiniciaContinuo = nullptr;
        if (_AoFechar)
            _AoFechar();
    });
    return t;
}

bool TfrmVisualGraphOrva6::EmContinuo() const
{
    // False when there is no manager or no link.
    TClass_Brisel *b = FParamManager ? FParamManager->GetBrisel() : nullptr;
    return b && b->GetEmContinuo();
}

void TfrmVisualGraphOrva6::Back()
{
    if (Finished() || FFechando)
        return;
    // Before Prepare there is no reading to stop, so the screen finishes at once with 0.
    if (!FParamManager) {
        Finish(0);
        return;
    }
    // Leaving always goes through a stop. The psFecha step after it hides the wait status and
    // finishes with 1. If a step is running, the end of tmrControlTimer arms the stop instead.
    FFechando = true;
    Dialogs().WaitStatus();
    FStepAfterStop = psFecha;
    if (!FNoPasso)
        tmrControl.Arm(psParaContinuo);
}

// Highlight moves and page turns both change the page; the screen has no highlight of its own.
void TfrmVisualGraphOrva6::MoveHighlight(int _Delta)
{
    MudaPagina(_Delta);
}

void TfrmVisualGraphOrva6::TurnPage(int _Delta)
{
    MudaPagina(_Delta);
}

void TfrmVisualGraphOrva6::MudaPagina(int _Delta)
{
    // Only from the reading loop: a stop or start under way finishes first.
    if (!FParamManager || FFechando || FNoPasso || !tmrControl.Enabled() || tmrControl.Tag() != psLeitura)
        return;
    // Only the sign of _Delta counts, so any positive value moves one page forward. Out-of-range
    // targets, such as going back from page 0, are ignored.
    const int alvo = FPage + (_Delta > 0 ? 1 : -1);
    if (alvo < 0 || alvo >= FPageCount)
        return;
    tmrControl.Arm(_Delta > 0 ? psProximaPagina : psPaginaAnterior);
}

void TfrmVisualGraphOrva6::tmrControlTimer(int _Passo)
{
    if (Finished() || !FParamManager)
        return;
    // While closing, any step that fires is turned into the stop, and psFecha is queued after it.
    if (FFechando && _Passo != psParaContinuo) {
        FStepAfterStop = psFecha;
        _Passo = psParaContinuo;
    }
    FNoPasso = true;
    // Sai clears FNoPasso on every exit from this method, including the early return after
    // PararContinuo.
    struct Sai
    {
        bool &f;
        ~Sai() { f = false; }
    } sai{FNoPasso};

    switch (_Passo) {
    // The idle step re-arms itself, which keeps the timer enabled with tag psNada.
    case psNada:
        tmrControl.Arm(psNada);
        break;
    case psParaContinuo:
        // Stopping may process window events, and the screen can finish during it, so it is
        // checked again before any state is touched.
        FParamManager->PararContinuo();
        if (Finished())
            return;
        FParou = true;
        // While closing the close wins over any saved step. A saved page change or start is armed
        // next, and the saved step is cleared whatever it was.
        switch (FFechando ? int(psFecha) : FStepAfterStop) {
        case psProximaPagina:
        case psPaginaAnterior:
        case psIniciaContinuo:
            tmrControl.Arm(FStepAfterStop);
            break;
        case psFecha:
            // Bumped before Finish so that refreshes queued for the gauges are dropped.
            ++FGeracao;
            Dialogs().HideStatus();
            Finish(1);
            break;
        default:
            break;
        }
        FStepAfterStop = psNada;
        break;
    case psIniciaContinuo:
        IniciaContinuo();
        break;
    case psProximaPagina:
    case psPaginaAnterior:
        // A page change while the scanner still streams is deferred: the stop runs first and sets
        // FParou, and the second pass of this step shows the page. The pass after the stop goes
        // ahead even if the scanner never reported stopping.
        if (EmContinuo() && !FParou) {
            FStepAfterStop = _Passo;
            tmrControl.Arm(psParaContinuo);
        } else {
            // The clamp keeps the page in range: on page 2 of 3, a further next gives clamp(3, 0,
            // 2) = 2.
            const int alvo = std::clamp(FPage + (_Passo == psProximaPagina ? 1 : -1), 0, std::max(0, FPageCount - 1));
            ShowPage(alvo);
            tmrControl.Arm(psIniciaContinuo);
        }
        break;
    case psLeitura:
        LeituraLoop();
        break;
    default:
        break;
    }
    // A restart asked while this step let the window process its events.
    if (FStepAfterStop == psIniciaContinuo && !FFechando && !Finished() && _Passo != psParaContinuo) {
        FStepAfterStop = psNada;
        tmrControl.Arm(psIniciaContinuo);
    }
    // Leaving was asked while this step ran (a message answered at once, a key during a wait).
    if (FFechando && !Finished() && !tmrControl.Enabled())
        tmrControl.Arm(psParaContinuo);
}

void TfrmVisualGraphOrva6::IniciaContinuo()
{
    // Cleared so that a later page change stops the new reading first.
    FParou = false;
    // On success the reading loop starts. On failure the technician gets a notice whose
    // acknowledgment leaves through Back.
    if (FParamManager->IniciaContinuo()) {
        tmrControl.Arm(psLeitura);
        return;
    }
    if (Finished())
        return;
    // Nothing will come: say so rather than leave the technician under the wait status.
    LiveReading::AvisaFalhaInicio(*this, [this] { Back(); });
}

void TfrmVisualGraphOrva6::LeituraLoop()
{
    // An exception from the link is logged and the loop still re-arms, so one bad frame does not
    // end the reading.
    try {
        if (TClass_Brisel *b = FParamManager->GetBrisel())
            LiveReading::VerificaSilencio(*b, FKeepAliveParado);
        // The link is read on every tick, silent or not: the wait status closes once values
        // flow again.
        VerificaEAtualiza();
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("Exceção ao atualizar valores contínuo: ") + AppError::Texto(e));
    }
    // The loop ends only when the screen finishes or leaving begins; the stop step takes over from
    // there.
    if (!Finished() && !FFechando)
        tmrControl.Arm(psLeitura);
}

void TfrmVisualGraphOrva6::VerificaEAtualiza()
{
    TClass_Brisel *b = FParamManager->GetBrisel();
    // Between refreshes the link is read as when nothing changed.
    if (FParamManager->FValorAlterado && FRitmo.Vez()) {
        if (Dialogs().StatusShowing()) {
            AddDebug(QStringLiteral("Fechando Status"));
            Dialogs().HideStatus();
        }
        // Only visible slots are refreshed. A slot whose parameter ID is no longer found is logged
        // and skipped.
        for (int i = 0; i < kQtdItensPorPagina; ++i) {
            VisualGraphSlot *s = FSlots[i];
            if (s->isHidden())
                continue;
            const TClassParamContinuo *p = FParamManager->GetParamByID(s->Tag());
            if (!p) {
                AddDebug(QStringLiteral("VerificaEAtualiza: Param não localizado: ") + QString::number(s->Tag()));
                continue;
            }
            // Everything the gauge needs is taken now, by value: the update runs after this
            // refresh, when the reading (and its manager) may be gone.
            TAtualizacao a;
            a.slot = i;
            a.id = p->FID;
            a.geracao = FGeracao;
            a.minimo = p->GetValorMinFormatado();
            a.maximo = p->GetValorMaxFormatado();
            a.atual = FParamManager->TextoValor(*p);
            a.limInf = p->GetLimInfFormatado();
            a.limSup = p->GetLimSupFormatado();
            a.raw = p->ValueHex();
            a.titulo = p->FTitulo;
            a.barra = CalculaBarra(p->GetValorDouble(), p->FLimInferior, p->FLimSuperior);
            // Queued, so the gauges change after this step returns. AplicaAtualizacao uses the
            // generation and slot tag to skip snapshots from a page that has since changed.
            QMetaObject::invokeMethod(this, [this, a] { AplicaAtualizacao(a); }, Qt::QueuedConnection);
        }
        // Cleared after every visible slot has been queued. Values stored later set it again for
        // the next paced turn.
        FParamManager->FValorAlterado = false;
    } else if (b && b->GetTemFramePraTratar()) {
        AddDebug(QStringLiteral("Nada para atualizar - tinha frame na lista"));
        b->TrataFrameEmLista();
    } else {
        AddDebug(QStringLiteral("Nada para atualizar - ler brisel"));
        if (b) {
            QString erro;
            b->FazerLeitura(erro);
        }
    }
}

void TfrmVisualGraphOrva6::AplicaAtualizacao(const TAtualizacao &_A)
{
    // A stale generation means the page changed or the screen closed after the snapshot.
    if (Finished() || _A.geracao != FGeracao)
        return;
    VisualGraphSlot *s = FSlots[_A.slot];
    // The slot may now show another parameter or be hidden, so the ID must still match.
    if (s->isHidden() || s->Tag() != _A.id)
        return;
    s->lblMin->setText(_A.minimo);
    s->lblMax->setText(_A.maximo);
    s->lblAtual->setText(_A.atual);
    s->SetCorAtual(_A.barra.fora ? kCorTextoFora : kCorTextoDentro);
    s->SetBar(_A.barra.unidades, _A.barra.fora ? kCorBarraFora : kCorBarraDentro);
    // The limit labels are filled once, by the first update with a current value after ShowPage
    // cleared them.
    if (s->lblLimInf->text().isEmpty() && !_A.atual.isEmpty()) {
        s->lblLimInf->setText(_A.limInf);
        s->lblLimSup->setText(_A.limSup);
    }
    s->SetTagString(_A.raw);
    AddDebug(QStringLiteral("Param atualizado: ") + QString::number(_A.id) + QLatin1Char(' ') + _A.titulo
             + QStringLiteral(": ") + _A.atual);
}

void TfrmVisualGraphOrva6::ShowPage(int _Page)
{
    // Bumping the generation first drops updates queued for the previous page.
    ++FGeracao;
    for (VisualGraphSlot *s : FSlots) {
        s->hide();
        // Each slot is reset to a hidden state with a 1-unit bar in the inside colour. Slots past
        // the last parameter stay that way.
        s->SetBar(1.0, kCorBarraDentro);
    }
    FPage = _Page;
    const int inicio = _Page * kQtdItensPorPagina;
    const int fim = std::min(FParamManager->GetParamCount(), inicio + kQtdItensPorPagina);
    // i indexes the manager's parameters and k the slots. Page 1 with 6 parameters maps parameters
    // 4 and 5 to slots 0 and 1.
    for (int i = inicio, k = 0; i < fim; ++i, ++k) {
        TClassParamContinuo *p = FParamManager->GetParamByIndex(i);
        if (!p)
            continue;
        // Marks the parameter as shown on screen.
        p->FVisible = true;
        VisualGraphSlot *s = FSlots[k];
        QString titulo = p->FTitulo.toUpper();
        if (!p->FTituloUnidade.isEmpty())
            titulo += QStringLiteral(" [") + p->FTituloUnidade + QLatin1Char(']');
        s->SetTitulo(titulo);
        for (QLabel *l : {s->lblLimInf, s->lblLimSup, s->lblMin, s->lblMax, s->lblAtual})
            l->clear();
        s->SetCorAtual(kCorTextoDentro);
        s->SetTag(p->FID);
        s->SetTagString(QString());
        s->show();
    }
    lblSubTitle->setText(TraduzUpper(QStringLiteral("continuoVG")) + QStringLiteral(" (") + QString::number(_Page + 1)
                         + QLatin1Char('/') + QString::number(FPageCount) + QLatin1Char(')'));
    // The buttons keep their space when hidden, so the subtitle stays centred on the first and
    // last page.
    imgBackPage->setVisible(_Page > 0);
    imgNextPage->setVisible(_Page < FPageCount - 1);
}
