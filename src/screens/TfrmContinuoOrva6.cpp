/*
 * Runs the numeric live-data screen: builds the page arrows, the AI progress panel and the line
 * list painted by a private delegate, then drives the scanner through a single StepTimer whose
 * steps start the reading, refresh values, turn pages and stop. Prepare must come first; until
 * then page, pin and restart requests are ignored or skipped. A page change while reading never
 * switches at once: the step is stored in FStepAfterStop, the reading is stopped, and only then is
 * the new page built and the reading started again. Values are pushed into item data roles and
 * only each line's value side is repainted, while AI verdicts are drawn from expected ranges once
 * the AI manager reports full progress.
 */
#include "TfrmContinuoOrva6.h"
#include "LiveReading.h"

#include "AppError.h"
#include "DialogService.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClassInfoSistema.h"
#include "TClassParamManager.h"
#include "TClassSagenValores.h"
#include "TClassSystemDebug.h"
#include "TClass_Brisel.h"
#include "TdmImages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Item data roles: the shown value text, the parameter ID, the raw hex last shown (used to skip
// unchanged values), the pinned flag, the verdict and a pointer to the parameter itself.
constexpr int kValorRole = Qt::UserRole + 1;
constexpr int kTagRole = Qt::UserRole + 2;
constexpr int kTagStringRole = Qt::UserRole + 3;
constexpr int kFixadoRole = Qt::UserRole + 4;
constexpr int kVereditoRole = Qt::UserRole + 5;
constexpr int kParamRole = Qt::UserRole + 6;

// Verdict pictures are loaded once at this size; the delegate scales them into each line's picture
// square when drawing.
constexpr int kVerditoPx = 450;

// Pinned lines stand out in amber whatever the category.
const QColor kFixadoFundo(0xFFF1CC);
const QColor kFixadoMarca(0xD98E04);

// One live value per line: title on the left, value on the right, the verdict picture
// after it; pinned lines in amber with a bar on the left.
class LinhaContinuo : public QStyledItemDelegate
{
public:
    // Defaults only: LookChanged replaces the look and the three sizes with the screen's own.
    CategoryLook look = CategoryLook::For(TMontadoraCategoria::montOtto);
    int lineHeight = 66;
    int titlePx = 20;
    int valuePx = 24;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {0, lineHeight}; }

    // The right-hand part of a line that a value and its verdict can take: what a refresh
    // repaints. A value is at most two fifths of the line.
    QRect ValueSide(const QRect &_Linha) const
    {
        // Matches paint's layout from the right: pad, picture, pad, value, plus one more pad and
        // two pixels of margin. Example: width 1000, lineHeight 64 gives pad 16, picture 48, width
        // 400 + 48 + 48 + 2 = 498.
        const int pad = lineHeight / 4;
        const int largura = _Linha.width() * 2 / 5 + 3 * pad + (lineHeight - lineHeight / 4) + 2;
        // One pixel wider so the rectangle still reaches the line's right() pixel.
        return QRect(_Linha.right() - largura, _Linha.top(), largura + 1, _Linha.height());
    }

    // The list's area being repainted, so that a refresh of the values lays out no title.
    bool eventFilter(QObject *_Objeto, QEvent *_Evento) override
    {
        // Installed on the viewport, the filter sees each Paint event before the viewport paints,
        // so the region stored here is the one the following paint calls belong to; the event is
        // passed on unchanged.
        if (_Evento->type() == QEvent::Paint)
            exposto = static_cast<QPaintEvent *>(_Evento)->region();
        return QStyledItemDelegate::eventFilter(_Objeto, _Evento);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        p->save();
        const bool selected = opt.state & QStyle::State_Selected;
        const bool fixado = index.data(kFixadoRole).toBool();
        // One pixel left free top and bottom so the separator drawn next stays visible between
        // lines.
        const QRect r = opt.rect.adjusted(0, 1, 0, -1);
        // Selection colour wins over the pinned amber, which wins over the plain category colour.
        p->fillRect(r, selected ? look.accent : (fixado ? kFixadoFundo : look.plainButton));
        // A rectangle, not an antialiased line: far cheaper at every refresh.
        p->fillRect(QRect(opt.rect.left(), opt.rect.bottom(), opt.rect.width(), 1), look.plainButtonBorder);
        const int pad = lineHeight / 4;
        // Pin bar is a tenth of the line height but never under 4 px: 64 gives 6.
        if (fixado)
            p->fillRect(QRect(r.left(), r.top(), qMax(4, lineHeight / 10), r.height()), kFixadoMarca);

        int right = r.right() - pad;
        // Picture square is three quarters of the line height: 64 gives 48.
        const int pic = lineHeight - lineHeight / 4;
        const QPixmap verdict = index.data(Qt::DecorationRole).value<QPixmap>();
        if (!verdict.isNull())
            p->drawPixmap(QRect(right - pic, r.center().y() - pic / 2, pic, pic), verdict);
        // Space for the picture is reserved even when there is no verdict, so values line up on
        // every line.
        right -= pic + pad;

        const QColor fg = selected ? look.accentText : look.text;
        QFont fv = opt.font;
        fv.setPixelSize(valuePx);
        fv.setBold(true);
        const QString valor = index.data(kValorRole).toString();
        // Rounded up with a little room: an exact width makes the painter elide the last letters.
        const int valueWidth =
            qMin(int(std::ceil(QFontMetricsF(fv).horizontalAdvance(valor))) + pad / 2, r.width() * 2 / 5);
        const QRect valueArea(right - valueWidth, r.top(), valueWidth, r.height());
        p->setPen(fg);
        p->setFont(fv);
        p->drawText(valueArea, Qt::AlignRight | Qt::AlignVCenter,
                    QFontMetrics(fv).elidedText(valor, Qt::ElideRight, valueArea.width()));

        QFont ft = opt.font;
        ft.setPixelSize(titlePx);
        // On pinned lines the title starts after the amber bar.
        const int left = r.left() + pad + (fixado ? lineHeight / 10 : 0);
        // Title width depends on this line's value width: it ends one pad before the value.
        const QRect titleArea(left, r.top(), valueArea.left() - pad - left, r.height());
        // An empty region means no paint event has been seen yet, so the title is drawn.
        if (exposto.isEmpty() || exposto.intersects(titleArea)) {
            p->setFont(ft);
            p->drawText(titleArea, Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(ft).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                    titleArea.width()));
        }
        p->restore();
    }

private:
    QRegion exposto;
};

// Rounds to one decimal with nearbyint's current rounding: 12.345 becomes 123.45, then 123, then
// 12.3.
double UmaCasa(double _Valor)
{
    return std::nearbyint(_Valor * 10.0) / 10.0;
}

// Strictly between two limits, whichever is the lower: a negative expected value turns the
// factors' order round.
bool Entre(double _Valor, double _A, double _B)
{
    // Example: limits -7 and -40 (a negative minimum times 0.7 and 4) accept -20 but not -7
    // itself, since both ends are excluded.
    return _Valor > std::min(_A, _B) && _Valor < std::max(_A, _B);
}

} // namespace

// The timer calls tmrControlTimer with the step it was armed with; the refresh pace shares the
// same clock.
TfrmContinuoOrva6::TfrmContinuoOrva6(TClassConnectionManager &_Conexao, TClassMenu &_Menu, Clock &_Clock,
                                     QWidget *_Parent)
    : ScreenBase(_Parent), FConexao(_Conexao), FMenu(_Menu),
      FTmrControl([this](int _Step) { tmrControlTimer(_Step); }, _Clock, this), FRitmo(_Clock)
{
    SetTitle(TraduzUpper(QStringLiteral("parametros")));
    UpdateFooter();
    auto *layout = new QVBoxLayout(Content());
    layout->setContentsMargins(U(32), U(10), U(32), U(12));
    layout->setSpacing(U(8));

    auto *topo = new QHBoxLayout;
    topo->setSpacing(U(12));
    // Arrows never take keyboard focus, so the screen's key handling keeps working after a click.
    FSetaAnterior = new QPushButton(QStringLiteral("\u25C0"), Content());
    FSetaProxima = new QPushButton(QStringLiteral("\u25B6"), Content());
    for (QPushButton *seta : {FSetaAnterior, FSetaProxima}) {
        seta->setFocusPolicy(Qt::NoFocus);
        seta->setFixedSize(U(64), U(56));
    }
    // Clicks go through the same guarded calls as keys, which queue a timer step instead of
    // changing page directly.
    connect(FSetaAnterior, &QPushButton::clicked, this, [this] { PaginaAnterior(); });
    connect(FSetaProxima, &QPushButton::clicked, this, [this] { ProximaPagina(); });

    FPainelIA = new QWidget(Content());
    auto *ia = new QHBoxLayout(FPainelIA);
    ia->setContentsMargins(0, 0, 0, 0);
    ia->setSpacing(U(8));
    FLogoIA = new QLabel(FPainelIA);
    FLogoIA->setFixedSize(U(48), U(48));
    FLogoIA->setPixmap(
        TdmImages::Instance().Image(QStringLiteral("continuo"), QStringLiteral("sagen_logo"), FLogoIA->size()));
    FProgressoIA = new QProgressBar(FPainelIA);
    FProgressoIA->setRange(0, 100);
    FProgressoIA->setFixedSize(U(180), U(22));
    FEmExecucao = new QLabel(TraduzUpper(QStringLiteral("emExecucao")), FPainelIA);
    ia->addWidget(FLogoIA);
    auto *iaTextos = new QVBoxLayout;
    iaTextos->setSpacing(U(2));
    iaTextos->addWidget(FEmExecucao);
    iaTextos->addWidget(FProgressoIA);
    ia->addLayout(iaTextos);
    // Hidden until MostraPagina finds at least one AI parameter on the page.
    FPainelIA->hide();

    FSubtitulo = new QLabel(Content());
    topo->addWidget(FSetaAnterior);
    topo->addWidget(FPainelIA);
    topo->addWidget(FSubtitulo, 1);
    topo->addWidget(FSetaProxima);
    layout->addLayout(topo);

    FLista = new QListWidget(Content());
    // The delegate also filters the viewport's events to learn the repainted region; it is
    // parented to the list, so it is deleted with it.
    auto *linha = new LinhaContinuo;
    FLista->setItemDelegate(linha);
    FLista->viewport()->installEventFilter(linha);
    linha->setParent(FLista);
    FLista->setSelectionMode(QAbstractItemView::SingleSelection);
    FLista->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FLista->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FLista->setFrameShape(QFrame::NoFrame);
    // Uniform sizes hold because every line's sizeHint is the same lineHeight.
    FLista->setUniformItemSizes(true);
    FLista->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(FLista, 1);
    // A click both selects the row and toggles its pin in one step.
    connect(FLista, &QListWidget::itemClicked, this, [this](QListWidgetItem *_Item) {
        FCursorPosition = FLista->row(_Item);
        MostraCursor();
        FixaLinha(FCursorPosition);
    });

    const QSize verdict(kVerditoPx, kVerditoPx);
    auto &imagens = TdmImages::Instance();
    FSagenVerde = imagens.Image(QStringLiteral("continuo"), QStringLiteral("cont_diag_verde"), verdict);
    FSagenAmarelo = imagens.Image(QStringLiteral("continuo"), QStringLiteral("cont_diag_amar"), verdict);
    FSagenLaranja = imagens.Image(QStringLiteral("continuo"), QStringLiteral("cont_diag_laranja"), verdict);
    FSagenVerm = imagens.Image(QStringLiteral("continuo"), QStringLiteral("cont_diag_verm"), verdict);
    // Applies colours and sizes now that every widget it touches exists.
    LookChanged();
}

TfrmContinuoOrva6::~TfrmContinuoOrva6() = default;

TClass_Brisel *TfrmContinuoOrva6::Brisel() const
{
    // Once Prepare has set a manager, its scanner is used; before that, the connection's.
    return FParamManager ? FParamManager->GetBrisel() : FConexao.GetBrisel();
}

bool TfrmContinuoOrva6::IAPermitida() const
{
    // With FComIA off or no scanner, verdicts are never computed.
    TClass_Brisel *b = FComIA ? Brisel() : nullptr;
    if (!b)
        return false;
    try {
        // AI only outside the V3 and V4 families; a failure asking the family is logged and counts
        // as no AI.
        return !b->GetIsV3Family() && !b->GetIsV4Family();
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("Continuo - família do equipamento: ") + AppError::Texto(e));
        return false;
    }
}

// Pages are counted before the first page is built, the cursor is reset after MostraPagina (which
// only clamps it), and only then is the reading started.
void TfrmContinuoOrva6::Prepare(TClassParamManager &_Manager)
{
    FParamManager = &_Manager;
    RecalculaPaginas();
    MostraPagina(0);
    FCursorPosition = -1;
    MostraCursor();
    FTmrControl.Arm(csIniciaContinuo);
}

// FReiniciado makes the start and the first values drive the reconnection progress through 5, 6
// and 7 and then close it.
void TfrmContinuoOrva6::ReiniciaContinuo()
{
    if (!FParamManager || FFechando || Finished())
        return;
    AddDebug(QStringLiteral("Continuo - reiniciando após reconexão"));
    FReiniciado = true;
    FTmrControl.Arm(csIniciaContinuo);
}

void TfrmContinuoOrva6::RecalculaPaginas()
{
    // Example: 20 parameters, 2 pinned: 6 lines per page, 18 free, (18 + 5) / 6 = 3 pages.
    // FixaLinha's limit keeps at least one free line, so the divisor is not zero for pins made
    // here.
    const int fixados = FParamManager->GetFixedCount();
    FQtdItensPorPagina = FQtdLinhas - fixados;
    const int livres = FParamManager->GetParamCount() - fixados;
    // Every parameter pinned still leaves one page: the pinned ones.
    FPageCount = std::max(1, (livres + FQtdItensPorPagina - 1) / FQtdItensPorPagina);
    // Arrows appear only when there are two or more pages.
    FSetaAnterior->setVisible(FPageCount >= 2);
    FSetaProxima->setVisible(FPageCount >= 2);
}

void TfrmContinuoOrva6::MostraSubtitulo()
{
    // Pinning can shrink the page count below the current page; the number shown is then clamped
    // to the last page, e.g. page index 2 with 2 pages shows 2/2.
    const int pagina = std::min(FPage, FPageCount - 1) + 1;
    FSubtitulo->setText(TraduzUpper(QStringLiteral("continuoNumerico")) + QStringLiteral(" (")
                        + QString::number(pagina) + QLatin1Char('/') + QString::number(FPageCount)
                        + QLatin1Char(')'));
}

// Builds the lines fresh: all pinned parameters, then this page's slice of the unpinned ones (page
// 1 at 6 per page takes unpinned 6 to 11), stopping at the first missing one on a short last page.
void TfrmContinuoOrva6::MostraPagina(int _Page)
{
    FPage = _Page;
    FLista->clear();
    FParamManager->ClearParamIA();
    std::vector<TClassParamContinuo *> linhas;
    for (int i = 0; i < FParamManager->GetFixedCount(); ++i)
        if (TClassParamContinuo *p = FParamManager->GetParamFixedByIndex(i))
            linhas.push_back(p);
    for (int i = 0; i < FQtdItensPorPagina; ++i) {
        TClassParamContinuo *p = FParamManager->GetParamNotFixedByIndex(_Page * FQtdItensPorPagina + i);
        if (!p)
            break;
        linhas.push_back(p);
    }
    // The AI set is cleared above and refilled here with only this page's parameters that the menu
    // marks for AI.
    const bool ia = IAPermitida();
    for (TClassParamContinuo *p : linhas) {
        p->FVisible = true;
        auto *item = new QListWidgetItem(p->FTitulo, FLista);
        item->setData(kValorRole, QString());
        item->setData(kTagRole, int(p->FID));
        item->setData(kTagStringRole, QString());
        item->setData(kFixadoRole, p->FFixado);
        item->setData(kVereditoRole, int(viNenhum));
        item->setData(kParamRole, QVariant::fromValue(static_cast<void *>(p)));
        if (ia && FMenu.GetIsParamIA(p->FID))
            FParamManager->AddParamIA(p->FID);
    }
    MostraSubtitulo();
    // Panel shown only when this page has at least one AI parameter; the subtitle then moves left
    // beside it.
    const bool painelIA = !FParamManager->FParamIAManager.IsEmpty();
    FPainelIA->setVisible(painelIA);
    FSubtitulo->setAlignment((painelIA ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
    // -1 forces the next AtualizaIA to write the bar whatever the first percentage is.
    FProgressoMostrado = -1;
    FProgressoIA->setValue(0);
    // Keeps the cursor within the new line count; an empty page leaves -1, no selection.
    FCursorPosition = std::min(FCursorPosition, FLista->count() - 1);
    MostraCursor();
}

TClassParamContinuo *TfrmContinuoOrva6::ParamDaLinha(int _Row) const
{
    const QListWidgetItem *item = FLista->item(_Row);
    // The pointer is kept as void* in the item; it stays valid only while the manager that owns
    // the parameter does.
    return item ? static_cast<TClassParamContinuo *>(item->data(kParamRole).value<void *>()) : nullptr;
}

void TfrmContinuoOrva6::tmrControlTimer(int _Step)
{
    // Every step stops the timer first and arms the next step itself; a step that arms nothing
    // leaves the loop idle.
    FTmrControl.Stop();
    // A screen that has finished no longer touches the reading: its manager may be gone.
    if (Finished() || !FParamManager)
        return;
    // The stop waits with the window alive: a tick coming due meanwhile runs afterwards.
    if (FEmPasso) {
        FTmrControl.Arm(_Step);
        return;
    }
    FEmPasso = true;
    // The guard clears FEmPasso on every exit from the switch, including an exception.
    const auto fim = qScopeGuard([this] { FEmPasso = false; });
    switch (_Step) {
    case csNone:
        FTmrControl.Arm(csNone);
        break;
    // FContinuoAtivo is set even when IniciaContinuo fails, so a later page change or close still
    // stops first.
    case csIniciaContinuo:
        if (FReiniciado)
            Dialogs().ProgressValue(5);
        FContinuoAtivo = true;
        if (!FParamManager->IniciaContinuo())
            AddDebug(QStringLiteral("Continuo - não iniciou"));
        if (FReiniciado)
            Dialogs().ProgressValue(6);
        FTmrControl.Arm(csAtualizaValores);
        break;
    case csAtualizaValores:
        // With no scanner yet, the same step is retried.
        if (TClass_Brisel *b = Brisel()) {
            AtualizaPasso(*b);
        } else {
            FTmrControl.Arm(csAtualizaValores);
        }
        break;
    case csNextPage:
    case csBackPage:
        // Reading in progress: the direction is remembered and the stop runs first; the stop then
        // re-arms this step, which finds FContinuoAtivo false and turns the page.
        if (FContinuoAtivo) {
            FStepAfterStop = TControlStatusContinuo(_Step);
            FTmrControl.Arm(csFinalizaContinuo);
            break;
        }
        if (_Step == csNextPage)
            MostraPagina(FPage + 1 >= FPageCount ? 0 : FPage + 1);
        else
            MostraPagina(FPage - 1 < 0 ? FPageCount - 1 : std::min(FPage - 1, FPageCount - 1));
        FTmrControl.Arm(csIniciaContinuo);
        break;
    case csFinalizaContinuo: {
        FParamManager->PararContinuo();
        FContinuoAtivo = false;
        // The pending step is read and cleared before acting, so a later stop with nothing pending
        // arms nothing.
        const TControlStatusContinuo depois = FStepAfterStop;
        FStepAfterStop = csNone;
        if (depois == csNextPage || depois == csBackPage) {
            FTmrControl.Arm(depois);
        } else if (depois == csCloseForm) {
            Dialogs().HideStatus();
            Finish(1);
        }
        break;
    }
    default:
        break;
    }
}

// Each step either handles a queued frame or makes one read; errors are logged, never thrown out
// of the step.
void TfrmContinuoOrva6::AtualizaPasso(TClass_Brisel &_Brisel)
{
    // The diagnosis menu's supervision rests while this screen is open: the scanner's bytes
    // are read here.
    try {
        if (_Brisel.GetTemFramePraTratar()) {
            _Brisel.TrataFrameEmLista();
        } else {
            QString erro;
            _Brisel.FazerLeitura(erro);
            if (!erro.isEmpty())
                AddDebug(QStringLiteral("Continuo - leitura: ") + erro);
        }
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("Continuo - leitura: ") + AppError::Texto(e));
    }
    // Rechecked after the read: a finished screen neither updates nor re-arms.
    if (Finished())
        return;
    // VerificaSilencio runs on every step; values are redrawn only when it returns false, the
    // manager has flagged a change and the refresh pace allows it.
    if (!LiveReading::VerificaSilencio(_Brisel, FKeepAlivePausado) && FParamManager->FValorAlterado && FRitmo.Vez())
        AtualizaValores();
    // Returning without arming leaves the loop stopped; ReiniciaContinuo arms it again.
    if (_Brisel.GetReconectando()) {
        // The diagnosis menu starts the reading again once the scanner is back.
        AddDebug(QStringLiteral("Brisel reconectando - saindo tmrControl Contínuo"));
        return;
    }
    FTmrControl.Arm(csAtualizaValores);
}

void TfrmContinuoOrva6::AtualizaValores()
{
    try {
        // The first values close the wait status if it is the one keyed "aguarde".
        if (Dialogs().StatusShowing() && Dialogs().StatusKey() == QStringLiteral("aguarde")) {
            AddDebug(QStringLiteral("Fechando Status"));
            Dialogs().HideStatus();
        }
        if (FReiniciado) {
            FReiniciado = false;
            Dialogs().ProgressValue(7);
            Dialogs().CloseProgress();
        }
        for (int row = 0; row < FLista->count(); ++row) {
            QListWidgetItem *item = FLista->item(row);
            const TClassParamContinuo *p = ParamDaLinha(row);
            // A line whose raw hex matches the last one shown is skipped, so unchanged values cost
            // no repaint.
            if (!p || p->ValueHex() == item->data(kTagStringRole).toString())
                continue;
            {
                // The raw value is bookkeeping: a list told of it lays out every line again.
                const QSignalBlocker semAviso(FLista->model());
                item->setData(kTagStringRole, QString(p->ValueHex()));
            }
            // A pin changed elsewhere changes the line's colour and bar, so the whole line is
            // updated; otherwise only its value side.
            if (item->data(kFixadoRole).toBool() != p->FFixado) {
                item->setData(kFixadoRole, p->FFixado);
                item->setData(kValorRole, FParamManager->TextoExibido(*p));
            } else {
                MudaLadoDoValor(item, {{kValorRole, FParamManager->TextoExibido(*p)}});
            }
            if (DebugLigado())
                AddDebug(QStringLiteral("Param (") + QStringLiteral("%1").arg(p->FID, 4, 16, QLatin1Char('0')).toUpper()
                         + QStringLiteral("): ") + p->FTitulo + QStringLiteral(" - Valor: ") + p->GetValorFormatado()
                         + QStringLiteral(" - Hex: ") + p->ValueHex());
        }
        // Cleared after all lines, so only a later change triggers the next refresh.
        FParamManager->FValorAlterado = false;
        // Checks the panel against this screen, not whether the screen itself is on display.
        if (FPainelIA->isVisibleTo(this))
            AtualizaIA();
        TClass_Brisel *b = Brisel();
        // A frame queued during the update is handled now instead of on the next step.
        if (b && b->GetTemFramePraTratar()) {
            AddDebug(QStringLiteral("Nada para atualizar - tinha frame na lista"));
            b->TrataFrameEmLista();
        }
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("Exceção ao atualizar valores contínuo: ") + AppError::Texto(e));
    }
}

// With the model's signals blocked, the list neither lays out nor repaints by itself; the repaint
// is asked for below, limited to the delegate's ValueSide rectangle.
void TfrmContinuoOrva6::MudaLadoDoValor(QListWidgetItem *_Item, std::initializer_list<std::pair<int, QVariant>> _Dados)
{
    // Told of a change, the list lays out and repaints every line; only this line's value
    // side changes.
    bool mudou = false;
    {
        const QSignalBlocker semAviso(FLista->model());
        for (const auto &[papel, valor] : _Dados) {
            const QVariant antes = _Item->data(papel);
            // Equal values of the same type are skipped; a pixmap is always written and counts as
            // a change.
            if (antes.typeId() == valor.typeId() && valor.typeId() != QMetaType::QPixmap && antes == valor)
                continue;
            _Item->setData(papel, valor);
            mudou = true;
        }
    }
    if (mudou)
        FLista->viewport()->update(
            static_cast<LinhaContinuo *>(FLista->itemDelegate())->ValueSide(FLista->visualItemRect(_Item)));
}

void TfrmContinuoOrva6::AtualizaIA()
{
    TClassParamSagenManager &ia = FParamManager->FParamIAManager;
    // The bar is written only when the percentage changes, clamped to 0..100.
    const int progresso = ia.GetProgresso();
    if (progresso != FProgressoMostrado) {
        FProgressoMostrado = progresso;
        // QProgressBar paints at once on a new percentage, outside the window's coalesced
        // repaint: at the line's rate that doubled the painting.
        FProgressoIA->setUpdatesEnabled(false);
        FProgressoIA->setValue(std::clamp(progresso, 0, 100));
        FProgressoIA->setUpdatesEnabled(true);
    }
    // Verdicts wait until progress passes 99.
    if (progresso <= 99)
        return;
    const TClassInfoSistema *info = FMenu.SistemaSelecionadoInfo();
    for (int row = 0; row < FLista->count(); ++row) {
        QListWidgetItem *item = FLista->item(row);
        const quint16 id = quint16(item->data(kTagRole).toInt());
        // Expected values come from the selected system's AI group; with no selected system, or no
        // expected or observed values for the ID, the line's verdict and picture are cleared.
        const TClassSagenValores *esperado = info ? FMenu.GetSagenValor(info->FID_GrupoSagen, id) : nullptr;
        const TClassParamSagen *lido = ia.GetParamByID(id);
        if (!esperado || !lido) {
            MudaLadoDoValor(item, {{kVereditoRole, int(viNenhum)}, {Qt::DecorationRole, QPixmap()}});
            continue;
        }
        const TVereditoIA v = VereditoIA(esperado->FVALOR_MIN, esperado->FVALOR_MAX, lido->GetMIN_VALUE(),
                                         lido->GetMAX_VALUE(), FMenu.IsPidVariavel(id));
        // VereditoIA returns only 0 to 3, so the verdict indexes this array directly: green,
        // yellow, orange, red.
        const QPixmap *figuras[] = {&FSagenVerde, &FSagenAmarelo, &FSagenLaranja, &FSagenVerm};
        MudaLadoDoValor(item, {{kVereditoRole, int(v)}, {Qt::DecorationRole, *figuras[v]}});
    }
    // Collected values are cleared once verdicts are drawn.
    ia.ClearValues();
}

TfrmContinuoOrva6::TVereditoIA TfrmContinuoOrva6::VereditoIA(double _EsperadoMin, double _EsperadoMax,
                                                             double _ObservadoMin, double _ObservadoMax,
                                                             bool _Variavel)
{
    // Example: expected 10..20, observed 9.5..21: at 1 % the range is 9.9..20.2 (fails), at 10 %
    // it is 9..22 (passes), so yellow. A negative minimum is multiplied by 1.01 to move it lower.
    if (_Variavel) {
        // Widening moves the lower limit down and the upper limit up, whatever their signs.
        const double abaixo[] = {0.99, 0.9, 0.7};
        const double acima[] = {1.01, 1.1, 1.3};
        for (int k = 0; k < 3; ++k) {
            const double inf = UmaCasa(_EsperadoMin * (_EsperadoMin >= 0 ? abaixo[k] : acima[k]));
            const double sup = UmaCasa(_EsperadoMax * (_EsperadoMax >= 0 ? acima[k] : abaixo[k]));
            if (_ObservadoMin >= inf && _ObservadoMax <= sup)
                return TVereditoIA(k);
        }
        return viVermelho;
    }
    double minimo = _EsperadoMin;
    // An expected minimum within 0.01 of zero is raised by 50 so its multiples are not all zero: 0
    // becomes 50, giving 35..200 for green.
    if (minimo >= -0.01 && minimo <= 0.01)
        minimo += 50;
    struct Fatores
    {
        double minBaixo, minAlto, maxBaixo, maxAlto;
    };
    // Example: expected 100..200, observed 80..190: minimum between 70 and 400, maximum between
    // 160 and 210, so green. Both bounds are exclusive.
    const Fatores fatores[] = {{0.7, 4.0, 0.8, 1.05}, {0.55, 5.0, 0.75, 1.08}, {0.4, 6.0, 0.7, 1.11}};
    for (int k = 0; k < 3; ++k) {
        const Fatores &f = fatores[k];
        if (Entre(_ObservadoMin, minimo * f.minBaixo, minimo * f.minAlto)
            && Entre(_ObservadoMax, _EsperadoMax * f.maxBaixo, _EsperadoMax * f.maxAlto))
            return TVereditoIA(k);
    }
    return viVermelho;
}

void TfrmContinuoOrva6::ProximaPagina()
{
    // Ignored while closing, before Prepare or after finishing; the page change is only queued as
    // a timer step.
    if (FFechando || !FParamManager || Finished())
        return;
    FTmrControl.Arm(csNextPage);
}

void TfrmContinuoOrva6::PaginaAnterior()
{
    if (FFechando || !FParamManager || Finished())
        return;
    FTmrControl.Arm(csBackPage);
}

void TfrmContinuoOrva6::FixaLinha(int _Row)
{
    TClassParamContinuo *p = ParamDaLinha(_Row);
    if (!p || FFechando)
        return;
    // An eighth pin is refused; unpinning is always allowed.
    if (!p->FFixado && FParamManager->GetFixedCount() >= kMaxFixados)
        return;
    p->FFixado = !p->FFixado;
    // The page is not rebuilt here: the current lines stay until the next page change, and only
    // the count and subtitle follow.
    FLista->item(_Row)->setData(kFixadoRole, p->FFixado);
    RecalculaPaginas();
    MostraSubtitulo();
}

void TfrmContinuoOrva6::Back()
{
    if (FFechando || Finished())
        return;
    // Before Prepare there is no reading to stop, so the screen finishes at once with 0.
    if (!FParamManager) {
        Finish(0);
        return;
    }
    // FFechando blocks page turns, pins and restarts while the stop and close run through the
    // timer.
    FFechando = true;
    Dialogs().WaitStatus();
    FStepAfterStop = csCloseForm;
    FTmrControl.Arm(csFinalizaContinuo);
}

void TfrmContinuoOrva6::Choose()
{
    // With no line selected, Enter does nothing.
    if (FCursorPosition >= 0)
        FixaLinha(FCursorPosition);
}

void TfrmContinuoOrva6::MoveHighlight(int _Delta)
{
    // Only the sign matters; zero counts as backward.
    if (_Delta > 0)
        ProximaPagina();
    else
        PaginaAnterior();
}

void TfrmContinuoOrva6::TurnPage(int _Delta)
{
    MoveHighlight(_Delta);
}

void TfrmContinuoOrva6::MoveRow(int _Delta)
{
    // -1 is allowed so Up from the first line selects none; on an empty list the range collapses
    // to -1.
    FCursorPosition = std::clamp(FCursorPosition + _Delta, -1, FLista->count() - 1);
    MostraCursor();
}

void TfrmContinuoOrva6::MostraCursor()
{
    if (FCursorPosition < 0) {
        FLista->clearSelection();
        FLista->setCurrentRow(-1);
    } else {
        FLista->setCurrentRow(FCursorPosition);
    }
}

std::vector<quint16> TfrmContinuoOrva6::IdsDaPagina() const
{
    std::vector<quint16> ids;
    for (int row = 0; row < FLista->count(); ++row)
        ids.push_back(quint16(FLista->item(row)->data(kTagRole).toInt()));
    return ids;
}

QString TfrmContinuoOrva6::ValorDaLinha(int _Row) const
{
    const QListWidgetItem *item = FLista->item(_Row);
    return item ? item->data(kValorRole).toString() : QString();
}

TfrmContinuoOrva6::TVereditoIA TfrmContinuoOrva6::VereditoDaLinha(int _Row) const
{
    const QListWidgetItem *item = FLista->item(_Row);
    return item ? TVereditoIA(item->data(kVereditoRole).toInt()) : viNenhum;
}

bool TfrmContinuoOrva6::LinhaFixada(int _Row) const
{
    const QListWidgetItem *item = FLista->item(_Row);
    return item && item->data(kFixadoRole).toBool();
}

void TfrmContinuoOrva6::LookChanged()
{
    // Does nothing until the constructor has built the list.
    if (!FLista)
        return;
    const CategoryLook &look = Look();
    auto *linha = static_cast<LinhaContinuo *>(FLista->itemDelegate());
    linha->look = look;
    // An opaque list in the screen's colour: a value's repaint then stops at the list instead
    // of painting the whole window behind it first.
    QPalette cores = FLista->palette();
    cores.setColor(QPalette::Base, look.background);
    FLista->setPalette(cores);
    FLista->viewport()->setAutoFillBackground(true);
    linha->lineHeight = U(64);
    linha->titlePx = U(20);
    linha->valuePx = U(24);
    // Lays the lines out again so the new lineHeight takes effect under uniform item sizes.
    FLista->doItemsLayout();
    QFont fonte = FSubtitulo->font();
    fonte.setPixelSize(U(24));
    fonte.setBold(true);
    FSubtitulo->setFont(fonte);
    FSubtitulo->setStyleSheet(QStringLiteral("color: %1;").arg(look.text.name()));
    fonte.setPixelSize(U(15));
    FEmExecucao->setFont(fonte);
    FEmExecucao->setStyleSheet(QStringLiteral("color: %1;").arg(look.detailText.name()));
    // The first arg fills %1 and %2 with border and accent colours, the next two fill %3 (radius)
    // and %4 (font size).
    FProgressoIA->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid %1; border-radius: %3px;"
                                               " background: white; text-align: center; font-size: %4px; }"
                                               " QProgressBar::chunk { background: %2; border-radius: %3px; }")
                                    .arg(look.plainButtonBorder.name(), look.accent.name())
                                    .arg(U(4))
                                    .arg(U(13)));
    for (QPushButton *seta : {FSetaAnterior, FSetaProxima})
        seta->setStyleSheet(look.ButtonStyle(false, U(8), U(24)));
}
