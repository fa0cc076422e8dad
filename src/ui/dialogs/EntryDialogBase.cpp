/*
 * A one-line entry dialog with a message, an edit field and Cancel/OK buttons, built on
 * DialogOverlay. ShowEntry opens it. Every edit passes through Typed, which applies FCase and
 * Fits. OK runs Check: a refusal opens an Information message and keeps the dialog open, while an
 * accepted value is logged and answered with 1. Answer and Discard hand the stored callback its
 * single answer through RunDeferred. The highlighted button (0 none, 1 Cancel, 2 OK) follows the
 * mouse and the arrow keys and decides what Enter does. Highlight and the presses act only while
 * FShowing is true.
 */
#include "EntryDialogBase.h"

#include "CommonDialogs.h"
#include "DeferredCall.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// The box is 760 design units wide and has a header for the title.
EntryDialogBase::EntryDialogBase() : DialogOverlay(760, true)
{
    FMessage = new QLabel(Box());
    FMessage->setWordWrap(true);
    FMessage->setTextFormat(Qt::PlainText);
    FMessage->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(Look().text.name()).arg(U(22)));
    FEdit = new QLineEdit(Box());
    FEdit->setObjectName(QStringLiteral("edtValor"));
    FEdit->setMinimumHeight(U(60));
    FEdit->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: #FFFFFF; border: 2px solid %2;"
                                        " border-radius: %3px; padding: 0 %4px; font-size: %5px; }"
                                        "QLineEdit:focus { border-color: %6; }")
                             .arg(Look().text.name(), Look().plainButtonBorder.name())
                             .arg(U(8))
                             .arg(U(14))
                             .arg(U(26))
                             .arg(Look().accent.name()));
    Body()->addWidget(FMessage);
    Body()->addWidget(FEdit);

    FButtonRow = new QWidget(Box());
    auto *buttons = new QHBoxLayout(FButtonRow);
    buttons->setContentsMargins(0, U(8), 0, 0);
    FLeft = NewButton(FButtonRow);
    FLeft->setObjectName(QStringLiteral("btnCancelar"));
    FRight = NewButton(FButtonRow);
    FRight->setObjectName(QStringLiteral("btnOk"));
    // The row's layout items are stretch 0, Cancel 1, stretch 2, OK 3 and stretch 4; SetTexts
    // changes these stretch indexes.
    buttons->addStretch(0);
    buttons->addWidget(FLeft);
    buttons->addStretch(1);
    buttons->addWidget(FRight);
    buttons->addStretch(0);
    Body()->addWidget(FButtonRow);

    connect(FLeft, &QPushButton::clicked, this, [this] { PressCancel(); });
    connect(FRight, &QPushButton::clicked, this, [this] { PressOk(); });
    connect(FEdit, &QLineEdit::textEdited, this, [this](const QString &t) { Typed(t); });
    FLeft->installEventFilter(this);
    FRight->installEventFilter(this);
    FEdit->installEventFilter(this);
    // Highlight does nothing unless FShowing is set, so the flag is raised only for the initial
    // highlight.
    FShowing = true;
    Highlight(2); // OK at creation
    FShowing = false;
}

void EntryDialogBase::SetTexts(const QString &_Title, const QString &_Message, const QString &_LeftCaption,
                               const QString &_RightCaption)
{
    SetTitleText(_Title);
    FMessage->setText(_Message);
    FLeft->setText(_LeftCaption);
    FRight->setText(_RightCaption);
    // An empty right caption makes a single-button dialog with only Cancel.
    const bool right = !_RightCaption.isEmpty();
    FRight->setVisible(right);
    auto *buttons = static_cast<QHBoxLayout *>(FButtonRow->layout());
    // With two buttons, the middle stretch pushes them to the edges. With one, the outer stretches
    // centre Cancel.
    buttons->setStretch(0, right ? 0 : 1);
    buttons->setStretch(2, right ? 1 : 0);
    buttons->setStretch(4, right ? 0 : 1);
    // A hidden OK cannot remain the Enter target, so the highlight moves to Cancel.
    if (!right && FHighlighted == 2) {
        FShowing = true;
        Highlight(1);
        FShowing = false;
    }
}

void EntryDialogBase::ShowEntry()
{
    // Set before showing, so the keys and clicks handled during ShowOverlay already count.
    FShowing = true;
    ShowOverlay();
    FEdit->setFocus();
}

void EntryDialogBase::Typed(const QString &_Text)
{
    // Case first, so that a lower-case hex digit is kept as its capital.
    const QString cased = FCase == CaseRule::Upper   ? _Text.toUpper()
                          : FCase == CaseRule::Lower ? _Text.toLower()
                                                     : _Text;
    QString kept;
    kept.reserve(cased.size());
    // Characters that Fits refuses are dropped after the case change.
    for (QChar c : cased)
        if (Fits(c))
            kept += c;
    if (kept != _Text) {
        // The cursor moves back by the number of dropped characters. For example, typing a refused
        // character at the end of "A1" gives "A1x" with the cursor at 3, which becomes "A1" with
        // the cursor at 2. When only the case changed, the cursor stays where it was.
        const int cursor = FEdit->cursorPosition() - int(_Text.size() - kept.size());
        FEdit->setText(kept);
        FEdit->setCursorPosition(qBound(0, cursor, int(kept.size())));
    }
}

void EntryDialogBase::Highlight(int _Which)
{
    // Ignored while the dialog is closed, so hover events after an answer change nothing.
    if (!FShowing)
        return;
    FHighlighted = _Which;
    SetButtonHighlight(FLeft, _Which == 1);
    SetButtonHighlight(FRight, _Which == 2);
}

void EntryDialogBase::PressOk()
{
    // A hidden OK button cannot be pressed, even through Enter.
    if (!FShowing || FRight->isHidden())
        return;
    const EntryValidation::Outcome outcome = Check(FEdit->text());
    // On refusal, the dialog stays open, and its callback stays pending until a valid value or a
    // Cancel.
    if (!outcome.ok) {
        ShowRefusal(outcome);
        return;
    }
    LogAccepted(outcome.value);
    Answer(1, outcome.value);
}

void EntryDialogBase::PressCancel()
{
    if (!FShowing)
        return;
    Answer(2, QString());
}

void EntryDialogBase::Answer(int _Result, const QString &_Value)
{
    // The callback is taken out before anything else, so a second press or Discard finds no
    // callback and cannot answer twice.
    TEvent event = std::move(FEvent);
    FEvent = nullptr;
    FShowing = false;
    // Hiding triggers DialogOverlay::hideEvent, which hands the focus back before the deferred
    // answer runs.
    hide();
    if (event)
        RunDeferred([event, _Result, _Value] { event(_Result, _Value); });
}

void EntryDialogBase::Discard()
{
    // Only a question still waiting for its answer gets the Cancel.
    if (FEvent) {
        FShowing = true;
        Answer(2, QString());
    }
    FShowing = false;
    hide();
    // The object is freed from the event loop, not here, because its own handler may still be on
    // the stack.
    deleteLater();
}

void EntryDialogBase::ShowRefusal(const EntryValidation::Outcome &_Outcome)
{
    // The QPointer guards against the dialog being freed before the message is answered; focus
    // returns only if it is still open.
    QPointer<EntryDialogBase> self(this);
    CommonDialogs::Information(QStringLiteral("Atencao"), _Outcome.erro, [self](int) {
        if (self && self->FShowing) {
            self->activateWindow();
            self->FEdit->setFocus();
        }
    });
}

bool EntryDialogBase::HandleKey(int _Key)
{
    switch (_Key) {
    case Qt::Key_Escape:
        PressCancel();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter acts on the highlighted button. With none highlighted (the mouse left both), it
        // asks the user to choose an option instead.
        if (FHighlighted == 2)
            PressOk();
        else if (FHighlighted == 1)
            PressCancel();
        else
            CommonDialogs::Information(QStringLiteral("Informacao"), QStringLiteral("escolhaOpcao"));
        return true;
    default:
        return false;
    }
}

void EntryDialogBase::keyPressEvent(QKeyEvent *_Event)
{
    if (HandleKey(_Event->key())) {
        _Event->accept();
        return;
    }
    switch (_Event->key()) {
    // A Backspace that reaches the dialog itself, rather than being used by the edit field,
    // cancels.
    case Qt::Key_Backspace:
        PressCancel();
        break;
    case Qt::Key_Right:
        // Right cannot highlight a hidden OK button; Left can always reach Cancel.
        if (!FRight->isHidden())
            Highlight(2);
        break;
    case Qt::Key_Left:
        Highlight(1);
        break;
    default:
        DialogOverlay::keyPressEvent(_Event);
        return;
    }
    _Event->accept();
}

bool EntryDialogBase::eventFilter(QObject *_Watched, QEvent *_Event)
{
    if (_Watched == FEdit) {
        // Escape and Enter act on the dialog even while typing; other keys edit the text.
        if (_Event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent *>(_Event)->key()))
            return true;
    } else if (_Event->type() == QEvent::Enter) {
        // Only the two buttons are watched besides the edit field, so hover highlights whichever
        // button the mouse enters.
        Highlight(_Watched == FLeft ? 1 : 2);
    } else if (_Event->type() == QEvent::Leave) {
        // Leaving a button clears the highlight to 0, so Enter then asks for a choice.
        Highlight(0);
    }
    return DialogOverlay::eventFilter(_Watched, _Event);
}
