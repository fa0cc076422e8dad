/*
 * Builds the message dialog and runs one question at a time through it. Prepare fills the texts,
 * icon and buttons and picks the default highlight; the caller then attaches values and a callback
 * and shows the dialog. Clicks, keys and Discard all end in Answer, which clears the callbacks
 * before calling one, so each showing answers at most once, and the call is deferred. Pointer
 * hover and arrow keys share one highlight, and FKeyboardChoice remembers the keys' choice.
 */
#include "TfrmMsgOrva6.h"

#include "DeferredCall.h"
#include "TdmImages.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmMsgOrva6::TfrmMsgOrva6() : DialogOverlay(760, true)
{
    auto *content = new QWidget(Box());
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(U(24));
    FIcon = new QLabel(content);
    FIcon->setFixedSize(U(64), U(64));
    FMessage = new QLabel(content);
    FMessage->setWordWrap(true);
    // Plain text, so message texts are never read as markup.
    FMessage->setTextFormat(Qt::PlainText);
    FMessage->setMinimumHeight(U(64));
    FMessage->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(Look().text.name()).arg(U(22)));
    row->addWidget(FIcon, 0, Qt::AlignTop);
    row->addWidget(FMessage, 1);
    Body()->addWidget(content);

    FButtonRow = new QWidget(Box());
    auto *buttons = new QHBoxLayout(FButtonRow);
    buttons->setContentsMargins(0, U(8), 0, 0);
    FLeft = NewButton(FButtonRow);
    FLeft->setObjectName(QStringLiteral("btnLeft"));
    FRight = NewButton(FButtonRow);
    FRight->setObjectName(QStringLiteral("btnRight"));
    // Layout items run stretch, left, stretch, right, stretch; Prepare changes the stretches at
    // indexes 0, 2 and 4 by this order.
    buttons->addStretch(1);
    buttons->addWidget(FLeft);
    buttons->addStretch(1);
    buttons->addWidget(FRight);
    buttons->addStretch(1);
    Body()->addWidget(FButtonRow);

    connect(FLeft, &QPushButton::clicked, this, [this] { PressLeft(); });
    connect(FRight, &QPushButton::clicked, this, [this] { PressRight(); });
    FLeft->installEventFilter(this);
    FRight->installEventFilter(this);
}

TfrmMsgOrva6::~TfrmMsgOrva6() = default;

void TfrmMsgOrva6::Prepare(const QString &_Title, const QString &_Message, const QString &_MessageKey,
                           const QString &_LeftCaption, const QString &_RightCaption, const QString &_Icon)
{
    SetTitleText(_Title);
    FMessage->setText(_Message);
    FMessageKey = _MessageKey;
    FIcon->setPixmap(TdmImages::Instance().Image(QStringLiteral("icones"), _Icon, FIcon->size()));
    // An empty icon name hides the label, so the message takes its place.
    FIcon->setVisible(!_Icon.isEmpty());
    FLeft->setText(_LeftCaption);
    FRight->setText(_RightCaption);
    const bool left = !_LeftCaption.isEmpty();
    const bool right = !_RightCaption.isEmpty();
    FLeft->setVisible(left);
    FRight->setVisible(right);
    FButtonRow->setVisible(left || right);
    // Two buttons sit at the sides; a single one is centred by the stretches around it.
    auto *buttons = static_cast<QHBoxLayout *>(FButtonRow->layout());
    // With both buttons shown, stretches 0,1,0 push the buttons apart. With one shown, stretches
    // 1,0,1 centre it, and the hidden button takes no room.
    buttons->setStretch(0, left && right ? 0 : 1);
    buttons->setStretch(2, left && right ? 1 : 0);
    buttons->setStretch(4, left && right ? 0 : 1);
    FMessage->setAlignment((left || right) ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter);
    // The right button is highlighted when there is one, else the left.
    FShowing = true; // highlight changes below are the dialog's own
    FKeyboardChoice = right ? TTypeOpcaoBtnMsg::obOk : (left ? TTypeOpcaoBtnMsg::obCancelar : TTypeOpcaoBtnMsg::obNone);
    Highlight(FKeyboardChoice);
    FShowing = false;
}

void TfrmMsgOrva6::SetValues(const QString &_LeftValue, const QString &_RightValue)
{
    FLeftValue = _LeftValue;
    FRightValue = _RightValue;
}

void TfrmMsgOrva6::ShowMsg()
{
    FShowing = true;
    ShowOverlay();
}

bool TfrmMsgOrva6::HasButtons() const
{
    return !FLeft->isHidden() || !FRight->isHidden();
}

QString TfrmMsgOrva6::MessageText() const
{
    return FMessage->text();
}

void TfrmMsgOrva6::Highlight(TTypeOpcaoBtnMsg _Opcao)
{
    // Ignored while hidden, so hover events on a closed dialog leave the choice unchanged; Prepare
    // sets FShowing briefly for this reason.
    if (!FShowing)
        return;
    FOpcaoEscolhida = _Opcao;
    SetButtonHighlight(FLeft, _Opcao == TTypeOpcaoBtnMsg::obCancelar);
    SetButtonHighlight(FRight, _Opcao == TTypeOpcaoBtnMsg::obOk);
}

void TfrmMsgOrva6::PressLeft()
{
    // Refuses a second press after the answer has hidden the dialog, and a press on a hidden
    // button.
    if (!FShowing || FLeft->isHidden())
        return;
    Answer(2, FLeftValue, true);
}

void TfrmMsgOrva6::PressRight()
{
    if (!FShowing || FRight->isHidden())
        return;
    Answer(1, FRightValue, true);
}

void TfrmMsgOrva6::AnswerCancel()
{
    if (!FShowing)
        return;
    Answer(2, QString(), false);
}

void TfrmMsgOrva6::Answer(int _Result, const QString &_Value, bool _ButtonPressed)
{
    // Take the callbacks and close first: the answer may open the next message, which
    // replaces this one.
    TEvent event = std::move(FEvent);
    TEventString eventString = std::move(FEventString);
    // Cleared explicitly because a moved-from std::function is only left valid, not surely empty.
    // This makes AnswerPending false, so no later press calls back again.
    FEvent = nullptr;
    FEventString = nullptr;
    FShowing = false;
    hide();
    if (event) {
        RunDeferred([event, _Result] { event(_Result); });
    } else if (eventString) {
        // The string callback hears 1 for either button, and the value tells the buttons apart. A
        // cancel gives 2 with an empty value. Example: the left button with value "N" gives (1,
        // "N").
        const int result = _ButtonPressed ? 1 : _Result;
        RunDeferred([eventString, result, _Value] { eventString(result, _Value); });
    }
}

void TfrmMsgOrva6::Discard()
{
    // A caller still waiting hears Cancel (2) before the dialog goes away.
    if (AnswerPending()) {
        FShowing = true;
        Answer(2, QString(), false);
    }
    FShowing = false;
    hide();
    // Freed once control is back in the event loop, so code still on the stack inside this object
    // can finish.
    deleteLater();
}

void TfrmMsgOrva6::keyPressEvent(QKeyEvent *_Event)
{
    switch (_Event->key()) {
    // With EscapeRule::Ignore none of the branches below runs, and the key is only accepted.
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
        // The cancel button, or the only one: every answerable dialog can be left this way.
        if (FEscapeRule == EscapeRule::AnswerCancel)
            AnswerCancel();
        else if (FEscapeRule == EscapeRule::PressLeft && !FLeft->isHidden())
            PressLeft();
        else if (FEscapeRule == EscapeRule::PressLeft && !FRight->isHidden())
            PressRight();
        break;
    case Qt::Key_Right:
        if (!FRight->isHidden() && FShowing)
            Highlight(FKeyboardChoice = TTypeOpcaoBtnMsg::obOk);
        break;
    case Qt::Key_Left:
        if (!FLeft->isHidden() && FShowing)
            Highlight(FKeyboardChoice = TTypeOpcaoBtnMsg::obCancelar);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // FOpcaoEscolhida follows the pointer too, so Enter presses the button drawn highlighted.
        // With no right button it falls back to the left.
        if (FOpcaoEscolhida == TTypeOpcaoBtnMsg::obCancelar && !FLeft->isHidden())
            PressLeft();
        else if (!FRight->isHidden())
            PressRight();
        else
            PressLeft();
        break;
    default:
        DialogOverlay::keyPressEvent(_Event);
        return;
    }
    _Event->accept();
}

bool TfrmMsgOrva6::eventFilter(QObject *_Watched, QEvent *_Event)
{
    // The pointer over a button highlights it; leaving gives the highlight back to the
    // keyboard's choice, so Enter always presses the button drawn highlighted.
    if (_Event->type() == QEvent::Enter)
        Highlight(_Watched == FLeft ? TTypeOpcaoBtnMsg::obCancelar : TTypeOpcaoBtnMsg::obOk);
    else if (_Event->type() == QEvent::Leave)
        Highlight(FKeyboardChoice);
    // Hands the event on to the base class's filter, whose result decides whether the button still
    // receives it.
    return DialogOverlay::eventFilter(_Watched, _Event);
}
