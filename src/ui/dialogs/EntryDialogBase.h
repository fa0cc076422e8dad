#pragma once

#include "DialogOverlay.h"
#include "EntryValidation.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// Common part of the two entry dialogs: title, message, one text entry and the buttons
// Cancel (left) and OK (right). OK checks the text and answers 1 with the value, or shows
// why it is refused and stays open; Cancel and Escape answer 2 with an empty value. Answers
// run after the key or click handler has returned.
class EntryDialogBase : public DialogOverlay
{
    Q_OBJECT
public:
    using TEvent = std::function<void(int _Result, const QString &_Value)>;
    enum class CaseRule { Keep, Upper, Lower };

    EntryDialogBase();

    void SetEvent(TEvent _Event) { FEvent = std::move(_Event); }
    // Texts as shown; an empty right caption hides OK and centres the left button.
    void SetTexts(const QString &_Title, const QString &_Message, const QString &_LeftCaption,
                  const QString &_RightCaption);
    void ShowEntry();

    void PressOk();
    void PressCancel();
    // Removes the dialog for good; a pending callback is answered with Cancel.
    void Discard();

    bool Showing() const { return FShowing; }
    bool AnswerPending() const { return bool(FEvent); }
    // 0 none, 1 Cancel, 2 OK.
    int Highlighted() const { return FHighlighted; }
    QLineEdit *Edit() const { return FEdit; }
    QLabel *MessageLabel() const { return FMessage; }
    QPushButton *LeftButton() const { return FLeft; }
    QPushButton *RightButton() const { return FRight; }

protected:
    // Whether a typed character is kept.
    virtual bool Fits(QChar _Char) const = 0;
    // The check run by OK.
    virtual EntryValidation::Outcome Check(const QString &_Text) = 0;
    // Writes the accepted value to the debug log.
    virtual void LogAccepted(const QString &_Value) = 0;
    // Tells the user why the text was refused.
    virtual void ShowRefusal(const EntryValidation::Outcome &_Outcome);

    void SetCaseRule(CaseRule _Rule) { FCase = _Rule; }
    void Highlight(int _Which);

    void keyPressEvent(QKeyEvent *_Event) override;
    bool eventFilter(QObject *_Watched, QEvent *_Event) override;

private:
    void Typed(const QString &_Text);
    void Answer(int _Result, const QString &_Value);
    bool HandleKey(int _Key);

    QLabel *FMessage = nullptr;
    QLineEdit *FEdit = nullptr;
    QWidget *FButtonRow = nullptr;
    QPushButton *FLeft = nullptr;
    QPushButton *FRight = nullptr;
    TEvent FEvent;
    CaseRule FCase = CaseRule::Keep;
    int FHighlighted = 2;
    bool FShowing = false;
};
