#pragma once

#include "DialogService.h"
#include "TTipoValor.h"

#include <QObject>
#include <QPointer>

#include <vector>

class DialogOverlay;
class QEvent;
class QWidget;
class TfrmEntradaDadosBriselOrva6;
class TfrmEntradaDadosOrva6;
class TfrmMsgOrva6;
class TfrmProgressOrva6;
class TfrmStatusOrva6;

// The real dialogs behind the process-wide dialog service. main() creates one and installs
// it (SetDialogService) so that managers below the screens reach the user; it owns the one
// instance of each dialog kind (message, status, progress and the two entry dialogs).
//
// Each dialog is an overlay over the topmost screen window (DialogOverlay). While any is
// shown, user input reaches only the topmost one: keys typed elsewhere go to it, clicks
// elsewhere are dropped. When a screen opens or closes under a dialog, the dialog follows
// the new topmost screen.
//
// CommonDialogs describes the rules every operation keeps.
class OrvaDialogService : public QObject, public DialogService
{
    Q_OBJECT
public:
    OrvaDialogService();
    ~OrvaDialogService() override;

    // The installed service when it is this kind, else null.
    static OrvaDialogService *Installed();

    void Information(const QString &_TitleKey, const QString &_MessageKey, Callback _Event = {}) override;
    void Confirmation(const QString &_TitleKey, const QString &_MessageKey, Callback _Event = {}) override;
    void YesNo(const QString &_TitleKey, const QString &_MessageKey, Callback _Event = {}) override;
    void TwoChoice(const QString &_TitleKey, const QString &_MessageKey, const QString &_LeftCaptionKey,
                   const QString &_RightCaptionKey, const QString &_LeftValue, const QString &_RightValue,
                   ValueCallback _Event) override;
    void ScannerMessage(int _MsgNumber, int _Button1, int _Button2, bool _CancelAllowed, ValueCallback _Event,
                        const QString &_Extra = {}) override;
    void MessageWithFormat(const QString &_TitleKey, const QString &_MessageKey, const QStringList &_Args,
                           const QString &_LeftCaptionKey, const QString &_RightCaptionKey,
                           Callback _Event = {}) override;

    void TextEntry(const QString &_TitleKey, const QString &_Message, TTipoValor _Tipo, int _MaxLength,
                   ValueCallback _Event);
    bool ScannerEntry(const QString &_TitleKey, const QString &_Message, int _Tipo, int _SubTipo, int _QtdDecimais,
                      int _MaxLength, const QString &_PreValue, ValueCallback _Event);
    void HideEntries();

    void ShowStatus(const QString &_TextOrKey, bool _ByMessageNumber = false) override;
    void ShowStatusArgs(const QString &_Key, const QStringList &_Args) override;
    void StatusByMessageNumber(int _MsgNumber, const QString &_Extra = {}) override;
    void WaitStatus() override;
    void HideStatus() override;
    void HideMessages() override;
    void HideStatusMessages() override;

    bool MessageShowing() const override;
    QString ShownMessageKey() const override;
    int ShownMessageTag() const override;
    bool StatusShowing() const override;
    QString StatusKey() const override;
    bool StatusShownByMessageNumber() const override;

    void ShowProgress(const QString &_TitleKey, const QString &_SubtitleKey, bool _Cancel, CancelCallback _OnCancel,
                      qint64 _Max) override;
    void ProgressTitle(const QString &_Text) override;
    void ProgressValue(qint64 _Value) override;
    void ProgressValueAndPercent(qint64 _Value) override;
    void ProgressUpdate(qint64 _Value) override;
    void ProgressCountdown(int _Seconds) override;
    void CloseProgress() override;
    bool ProgressShowing() const override;

    TfrmMsgOrva6 *Message() const;
    TfrmStatusOrva6 *Status() const;
    TfrmProgressOrva6 *Progress() const;
    TfrmEntradaDadosOrva6 *TextEntryDialog() const;
    TfrmEntradaDadosBriselOrva6 *ScannerEntryDialog() const;
    // The dialog that takes the user's input now (a status only when nothing that can be
    // answered is shown), or null.
    DialogOverlay *Topmost() const;

    void CloseAll();

protected:
    bool eventFilter(QObject *_Watched, QEvent *_Event) override;

private:
    // Escape or Backspace for a screen that may be left while only a status covers it.
    static bool LeavesUnderStatus(const DialogOverlay *_Top, const QWidget *_Target, const QEvent *_Event);
    // Tracks _Dialog's stacking; the newest shown is on top.
    template <class T>
    T *Adopt(T *_Dialog);
    void Raised(DialogOverlay *_Dialog);
    void Lowered();
    void FollowTopWindow();
    TfrmMsgOrva6 *NewMessage(const QString &_Title, const QString &_Message, const QString &_MessageKey,
                             const QString &_LeftCaption, const QString &_RightCaption, const QString &_Icon);
    void FreeMessage();
    void FreeStatus();
    void ShowStatusText(const QString &_KeyOrText, const QString &_Shown, bool _ByMessageNumber, bool _LogNew);
    void RepaintProgress();

    QPointer<TfrmMsgOrva6> FMsg;
    QPointer<TfrmStatusOrva6> FStatus;
    QPointer<TfrmProgressOrva6> FProgress;
    QPointer<TfrmEntradaDadosOrva6> FEntrada;
    QPointer<TfrmEntradaDadosBriselOrva6> FEntradaBrisel;
    bool FStatusByNumber = false;
    std::vector<QPointer<DialogOverlay>> FStack;
};
