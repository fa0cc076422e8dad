#pragma once

#include "DialogOverlay.h"

#include <functional>

class QLabel;
class QPushButton;

// The highlighted button of a message: none, the left (Cancel, No) or the right (OK, Yes).
enum class TTypeOpcaoBtnMsg { obNone = 0, obCancelar = 1, obOk = 2 };

// The message dialog: title, message, up to two buttons. Clicking a button (or Enter on the
// highlighted one) hides the dialog and answers: FEvent with 2 for the left button and 1
// for the right, or, with only FEventString set, 1 and the value of the clicked button. The
// answer runs after the click handler has returned, so it may open the next message.
class TfrmMsgOrva6 : public DialogOverlay
{
    Q_OBJECT
public:
    using TEvent = std::function<void(int _Result)>;
    using TEventString = std::function<void(int _Result, const QString &_Value)>;

    // What Escape and Backspace do: press the left (cancel) button, or the only button there
    // is. Where the left button carries a real choice (two-choice and scanner messages) they
    // answer Cancel instead of pressing it; a scanner message that may not be cancelled
    // ignores them.
    enum class EscapeRule { PressLeft, AnswerCancel, Ignore };

    TfrmMsgOrva6();
    ~TfrmMsgOrva6() override;

    // Texts as shown (already translated); empty captions hide their buttons.
    void Prepare(const QString &_Title, const QString &_Message, const QString &_MessageKey,
                 const QString &_LeftCaption, const QString &_RightCaption, const QString &_Icon);
    void SetValues(const QString &_LeftValue, const QString &_RightValue);
    void SetTag(int _Tag) { FTag = _Tag; }
    void SetEvent(TEvent _Event) { FEvent = std::move(_Event); }
    void SetEventString(TEventString _Event) { FEventString = std::move(_Event); }
    void SetEscapeRule(EscapeRule _Rule) { FEscapeRule = _Rule; }
    void ShowMsg();

    void PressLeft();
    void PressRight();
    // Answers Cancel (2, empty value) and hides.
    void AnswerCancel();
    // Removes the dialog for good: hides it, answers a pending callback with Cancel after
    // the caller has returned, and frees it once control is back in the event loop.
    void Discard();

    bool Showing() const { return FShowing; }
    bool HasButtons() const;
    bool AnswerPending() const { return FEvent || FEventString; }
    QString MessageKey() const { return FMessageKey; }
    QString MessageText() const;
    int Tag() const { return FTag; }
    TTypeOpcaoBtnMsg OpcaoEscolhida() const { return FOpcaoEscolhida; }
    QPushButton *LeftButton() const { return FLeft; }
    QPushButton *RightButton() const { return FRight; }
    QLabel *MessageLabel() const { return FMessage; }
    QString LeftValue() const { return FLeftValue; }
    QString RightValue() const { return FRightValue; }

protected:
    void keyPressEvent(QKeyEvent *_Event) override;
    bool eventFilter(QObject *_Watched, QEvent *_Event) override;

private:
    void Highlight(TTypeOpcaoBtnMsg _Opcao);
    void Answer(int _Result, const QString &_Value, bool _ButtonPressed);

    QLabel *FIcon = nullptr;
    QLabel *FMessage = nullptr;
    QWidget *FButtonRow = nullptr;
    QPushButton *FLeft = nullptr;
    QPushButton *FRight = nullptr;
    TEvent FEvent;
    TEventString FEventString;
    bool FShowing = false;
    TTypeOpcaoBtnMsg FOpcaoEscolhida = TTypeOpcaoBtnMsg::obNone;
    // The button chosen by keys (or the default), highlighted whenever the pointer is not on
    // a button.
    TTypeOpcaoBtnMsg FKeyboardChoice = TTypeOpcaoBtnMsg::obNone;
    QString FMessageKey;
    int FTag = 0;
    QString FLeftValue;
    QString FRightValue;
    EscapeRule FEscapeRule = EscapeRule::PressLeft;
};
