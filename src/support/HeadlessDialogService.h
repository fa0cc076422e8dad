/*
 * Declares the screenless DialogService. Message methods take title and message keys plus a
 * callback, and the private Answer helper routes every reply. The query methods report no open
 * message and read back whatever ShowStatus and ShowProgress last stored, until HideStatus or
 * CloseProgress clear it.
 */
#pragma once

#include "DialogService.h"

// The dialogs without a screen: every message is logged ("Mensagem: " + title key + " - " +
// message key) and questions are answered with Cancel (2) after the current call returns;
// information messages are answered with 1. Status and progress state is kept so that
// the queries answer as the real dialogs would.
class HeadlessDialogService : public DialogService
{
public:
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

    void ShowStatus(const QString &_TextOrKey, bool _ByMessageNumber = false) override;
    void ShowStatusArgs(const QString &_Key, const QStringList &_Args) override;
    void StatusByMessageNumber(int _MsgNumber, const QString &_Extra = {}) override;
    void WaitStatus() override;
    void HideStatus() override;
    void HideMessages() override;
    void HideStatusMessages() override;

    // Replies are queued rather than shown, so a message is never open; its key and tag are always
    // empty and zero.
    bool MessageShowing() const override { return false; }
    QString ShownMessageKey() const override { return {}; }
    int ShownMessageTag() const override { return 0; }
    // These three read back the last ShowStatus call; StatusByMessageNumber and WaitStatus also go
    // through it.
    bool StatusShowing() const override { return FStatusShowing; }
    QString StatusKey() const override { return FStatusKey; }
    bool StatusShownByMessageNumber() const override { return FStatusByNumber; }

    void ShowProgress(const QString &_TitleKey, const QString &_SubtitleKey, bool _Cancel, CancelCallback _OnCancel,
                      qint64 _Max) override;
    void ProgressTitle(const QString &_Text) override;
    void ProgressValue(qint64 _Value) override;
    void ProgressValueAndPercent(qint64 _Value) override;
    void ProgressUpdate(qint64 _Value) override;
    void ProgressCountdown(int _Seconds) override;
    void CloseProgress() override;
    // True from ShowProgress until CloseProgress.
    bool ProgressShowing() const override { return FProgressShowing; }

private:
    // Logs the title and message keys, then queues _Answer, or calls it at once when there is no
    // application object. An empty _Answer is only logged.
    void Answer(const QString &_TitleKey, const QString &_MessageKey, std::function<void()> _Answer);

    // All reset together by HideStatus, which HideMessages and HideStatusMessages also reach.
    bool FStatusShowing = false;
    bool FStatusByNumber = false;
    QString FStatusKey;
    // HideStatus leaves this alone, so hiding messages leaves progress showing.
    bool FProgressShowing = false;
};
