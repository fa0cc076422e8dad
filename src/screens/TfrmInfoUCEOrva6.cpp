/*
 * Shows a diagnosis's ECU information. It appears as title/value lines, as one captioned text
 * panel when the only item has ID 0, or as a centred notice when there is nothing.
 * Prepare(DiagnosisSteps&) copies the steps' list. If that list is empty while the connection is
 * active, it arms a three-step timer: psPede asks the ECU again under the wait status, psColeta
 * keeps reading frames for kColetaMs, and psMostra hides the status and prepares again from the
 * refreshed list. Mostra rebuilds the widgets from FList and decides which of list, panel or
 * notice is visible. MoveRow and TurnPage act on whichever of them is shown.
 */
#include "TfrmInfoUCEOrva6.h"

#include "AppError.h"
#include "Clock.h"
#include "DiagnosisSteps.h"
#include "DialogService.h"
#include "ScreenHost.h"
#include "ScreenList.h"
#include "TClassDictionaryManager.h"
#include "TClassSystemDebug.h"
#include "TClass_Brisel.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

TfrmInfoUCEOrva6::TfrmInfoUCEOrva6(Clock &_Clock, QWidget *_Parent)
    : ScreenBase(_Parent), FClock(_Clock), FTmrControl([this](int _Passo) { tmrControlTimer(_Passo); }, _Clock)
{
    UpdateFooter();
    SetTitle(TraduzUpper(QStringLiteral("aplicationName")));
    setWindowTitle(Title());

    auto *layout = new QVBoxLayout(Content());
    layout->setContentsMargins(U(32), U(14), U(32), U(16));
    layout->setSpacing(U(10));

    FSubtitulo = new QLabel(TraduzUpper(QStringLiteral("informacoesUCE")), Content());
    FSubtitulo->setObjectName(QStringLiteral("lblSubtitulo"));
    layout->addWidget(FSubtitulo);

    FLista = new ScreenList(Content());
    FLista->setObjectName(QStringLiteral("lstInfoUCE"));
    FLista->SetMetrics(U(76), U(18), U(24), 0);
    // Neither the list nor the panel takes focus. Keys reach them only through MoveRow and
    // TurnPage.
    FLista->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(FLista, 1);

    FPainel = new QWidget(Content());
    FPainel->setObjectName(QStringLiteral("pnlUnico"));
    auto *painel = new QVBoxLayout(FPainel);
    painel->setContentsMargins(0, U(20), 0, 0);
    painel->setSpacing(U(12));
    FRotuloPainel = new QLabel(FPainel);
    FRotuloPainel->setObjectName(QStringLiteral("lblUce"));
    FTextoPainel = new QPlainTextEdit(FPainel);
    FTextoPainel->setObjectName(QStringLiteral("memoUce"));
    FTextoPainel->setReadOnly(true);
    FTextoPainel->setFocusPolicy(Qt::NoFocus);
    painel->addWidget(FRotuloPainel);
    painel->addWidget(FTextoPainel, 1);
    layout->addWidget(FPainel, 1);

    FAvisoVazia = new QLabel(Traduz(QStringLiteral("uceSemIdentificacao")), Content());
    FAvisoVazia->setObjectName(QStringLiteral("lblSemIdentificacao"));
    FAvisoVazia->setAlignment(Qt::AlignCenter);
    FAvisoVazia->setWordWrap(true);
    layout->addWidget(FAvisoVazia, 1);

    // With FList still empty, this shows only the notice, since no request is pending yet.
    Mostra();
    LookChanged();
}

std::function<void(std::function<void()>)> TfrmInfoUCEOrva6::Abridor(DiagnosisSteps &_Steps, Clock &_Clock)
{
    // The steps and the clock are captured by reference, so both must outlive every call of the
    // returned opener. _Fechou may be empty.
    return [&_Steps, &_Clock](std::function<void()> _Fechou) {
        auto tela = std::make_unique<TfrmInfoUCEOrva6>(_Clock);
        tela->Prepare(_Steps);
        ScreenHost::Instance().Open(std::move(tela), [_Fechou](int) {
            if (_Fechou)
                _Fechou();
        });
    };
}

void TfrmInfoUCEOrva6::Prepare(const std::vector<TClassInfoUCE> &_Lista)
{
    FList = _Lista;
    Mostra();
}

void TfrmInfoUCEOrva6::Prepare(DiagnosisSteps &_Steps)
{
    FSteps = &_Steps;
    FList = _Steps.GetInfoUCEList();
    TClass_Brisel *b = _Steps.Brisel();
    // The ECU is asked again only when the list is empty, the steps have a Brisel and its
    // connection is active. Otherwise an empty list goes straight to the notice.
    if (FList.empty() && b && b->ConexaoAtiva())
        FTmrControl.Arm(psPede);
    Mostra();
}

QString TfrmInfoUCEOrva6::TituloItem(const TClassInfoUCE &_Item)
{
    // Example: a title wins as it is. An untitled item with ID 0 gets the "uce" text, and an
    // untitled item with ID 7 gets the "infoUCEItem" text with 7 in place of %1.
    if (!_Item.FTitulo.isEmpty())
        return _Item.FTitulo;
    if (_Item.FID == 0)
        return Traduz(QStringLiteral("uce"));
    return Traduz(QStringLiteral("infoUCEItem")).arg(_Item.FID);
}

bool TfrmInfoUCEOrva6::PainelUnico() const
{
    // Exactly one item with ID 0. Two items, even if one has ID 0, go to the list.
    return FList.size() == 1 && FList.front().FID == 0;
}

bool TfrmInfoUCEOrva6::Vazia() const
{
    return FList.empty();
}

void TfrmInfoUCEOrva6::Mostra()
{
    FLista->clear();
    FTextoPainel->clear();
    if (PainelUnico()) {
        const TClassInfoUCE &item = FList.front();
        FRotuloPainel->setText(item.FTitulo.isEmpty() ? TraduzUpper(QStringLiteral("uce")) : item.FTitulo);
        FTextoPainel->setPlainText(item.FValue);
    } else {
        for (size_t i = 0; i < FList.size(); ++i)
            FLista->AddLine(TituloItem(FList[i]), FList[i].FValue, QPixmap(), qint64(i));
        if (FLista->count() > 0)
            FLista->setCurrentRow(0);
    }
    // Panel when PainelUnico(). List when there is more than that and the list is not empty.
    // Notice when the list is empty and no request is pending.
    FPainel->setVisible(PainelUnico());
    FLista->setVisible(!PainelUnico() && !Vazia());
    // Asking again shows the wait status over the screen; the notice waits for the answer.
    FAvisoVazia->setVisible(Vazia() && !FTmrControl.Enabled());
}

void TfrmInfoUCEOrva6::tmrControlTimer(int _Passo)
{
    // Ticks that arrive after the screen finished, or without a DiagnosisSteps, do nothing.
    if (Finished() || !FSteps)
        return;
    switch (_Passo) {
    case psPede: {
        TClass_Brisel *b = FSteps->Brisel();
        if (!b)
            return;
        Dialogs().WaitStatus();
        AddDebug(QStringLiteral("TfrmInfoUCEOrva6: UCE sem identificação, pedindo de novo"));
        // The guard pointer becomes null if the screen is deleted during GetUCE.
        QPointer<TfrmInfoUCEOrva6> eu(this);
        try {
            // A failed request is only logged. The collection still runs and shows whatever
            // arrives.
            b->GetUCE();
        } catch (const std::exception &e) {
            AddDebug(QStringLiteral("TfrmInfoUCEOrva6 GetUCE: ") + AppError::Texto(e));
        }
        // The wait may have ended the diagnosis, and the screen with it.
        if (!eu || Finished())
            return;
        FInicioColeta = FClock.nowMs();
        FTmrControl.Arm(psColeta);
        break;
    }
    case psColeta: {
        TClass_Brisel *b = FSteps->Brisel();
        if (b && b->ConexaoAtiva()) {
            QString erro;
            // Each tick either handles one waiting frame or makes one read.
            if (b->GetTemFramePraTratar())
                b->TrataFrameEmLista();
            else
                b->FazerLeitura(erro);
            if (!erro.isEmpty())
                AddDebug(QStringLiteral("TfrmInfoUCEOrva6 FazerLeitura: ") + erro);
        }
        if (Finished())
            return;
        // Example: collection began at 10000 ms. At 10600 the 600 ms elapsed are under 1000, so
        // collection goes on; from 11000 the psMostra step follows.
        FTmrControl.Arm(FClock.nowMs() - FInicioColeta >= kColetaMs ? psMostra : psColeta);
        break;
    }
    case psMostra:
        Dialogs().HideStatus();
        // The list overload copies the refreshed list and calls Mostra without arming the timer
        // again, so an ECU that is still silent gets the notice.
        Prepare(FSteps->GetInfoUCEList());
        if (Vazia()) {
            AddDebug(QStringLiteral("TfrmInfoUCEOrva6: UCE não respondeu à identificação"));
            Dialogs().Information(QStringLiteral("Atencao"), QStringLiteral("uceSemIdentificacao"));
        }
        break;
    default:
        break;
    }
}

void TfrmInfoUCEOrva6::Back()
{
    if (Finished())
        return;
    // Stopping the timer first keeps any pending step from running after the screen finishes.
    FTmrControl.Stop();
    Finish(1);
}

int TfrmInfoUCEOrva6::LinhasPorPagina() const
{
    const int linha = FLista->sizeHintForRow(0);
    // Example: a 456 px viewport with 76 px rows gives 6 lines a page. Without a positive row
    // height, a page is one line.
    return linha > 0 ? qMax(1, FLista->viewport()->height() / linha) : 1;
}

void TfrmInfoUCEOrva6::MoveRow(int _Delta)
{
    if (PainelUnico()) {
        QScrollBar *barra = FTextoPainel->verticalScrollBar();
        // The panel's text scrolls by scroll-bar single steps, one per unit of _Delta.
        barra->setValue(barra->value() + _Delta * barra->singleStep());
        return;
    }
    if (FLista->count() == 0)
        return;
    // The row is clamped, not wrapped. Example: 5 lines, row 3 and _Delta 6 give row 4.
    FLista->setCurrentRow(qBound(0, FLista->currentRow() + _Delta, FLista->count() - 1));
}

void TfrmInfoUCEOrva6::TurnPage(int _Delta)
{
    if (PainelUnico()) {
        QScrollBar *barra = FTextoPainel->verticalScrollBar();
        barra->setValue(barra->value() + _Delta * barra->pageStep());
        return;
    }
    // A page is LinhasPorPagina rows, clamped in the same way by MoveRow.
    MoveRow(_Delta * LinhasPorPagina());
}

void TfrmInfoUCEOrva6::LookChanged()
{
    const CategoryLook &l = Look();
    FLista->SetLook(l);
    FSubtitulo->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px; font-weight: bold;").arg(l.text.name()).arg(U(26)));
    // The panel's caption takes the category's colour, as the title bar does.
    FRotuloPainel->setStyleSheet(QStringLiteral("background: %1; color: %2; font-size: %3px; font-weight: bold;"
                                                " padding: %4px %5px; border-radius: %6px;")
                                     .arg(l.titleBar.name(), l.titleText.name())
                                     .arg(U(24))
                                     .arg(U(10))
                                     .arg(U(16))
                                     .arg(U(8)));
    // The text area keeps a white background whatever the category look.
    FTextoPainel->setStyleSheet(QStringLiteral("QPlainTextEdit { color: %1; background: #FFFFFF; border: 2px solid %2;"
                                               " border-radius: %3px; padding: %4px; font-size: %5px; }")
                                    .arg(l.text.name(), l.plainButtonBorder.name())
                                    .arg(U(8))
                                    .arg(U(12))
                                    .arg(U(30)));
    FAvisoVazia->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(l.detailText.name()).arg(U(24)));
}
