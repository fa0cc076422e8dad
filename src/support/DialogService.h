#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The shared message, status and progress dialogs as the rest of the program sees them.
// Managers below the screen layer (connection, faults, live data, updates, online services)
// talk to the user only through this interface; the screen layer installs the real dialogs
// at start-up. Without them (console tools, unit tests) the headless service below logs what
// would be shown and answers questions with Cancel.
//
// Results: 1 for the right button (OK, Yes), 2 for the left button (Cancel, No).
class DialogService
{
public:
    using Callback = std::function<void(int _Result)>;
    using ValueCallback = std::function<void(int _Result, const QString &_Value)>;
    using CancelCallback = std::function<void()>;

    virtual ~DialogService() = default;

    // Messages. Keys not in the dictionary are shown as given.
    virtual void Information(const QString &_TitleKey, const QString &_MessageKey, Callback _Event = {}) = 0;
    virtual void Confirmation(const QString &_TitleKey, const QString &_MessageKey, Callback _Event = {}) = 0;
    virtual void YesNo(const QString &_TitleKey, const QString &_MessageKey, Callback _Event = {}) = 0;
    virtual void TwoChoice(const QString &_TitleKey, const QString &_MessageKey, const QString &_LeftCaptionKey,
                           const QString &_RightCaptionKey, const QString &_LeftValue, const QString &_RightValue,
                           ValueCallback _Event) = 0;
    // A scanner message by number with up to two scanner-defined buttons.
    virtual void ScannerMessage(int _MsgNumber, int _Button1, int _Button2, bool _CancelAllowed, ValueCallback _Event,
                                const QString &_Extra = {}) = 0;
    virtual void MessageWithFormat(const QString &_TitleKey, const QString &_MessageKey, const QStringList &_Args,
                                   const QString &_LeftCaptionKey, const QString &_RightCaptionKey,
                                   Callback _Event = {}) = 0;

    // Status overlay.
    virtual void ShowStatus(const QString &_TextOrKey, bool _ByMessageNumber = false) = 0;
    virtual void ShowStatusArgs(const QString &_Key, const QStringList &_Args) = 0;
    virtual void StatusByMessageNumber(int _MsgNumber, const QString &_Extra = {}) = 0;
    virtual void WaitStatus() = 0;
    virtual void HideStatus() = 0;
    virtual void HideMessages() = 0;
    virtual void HideStatusMessages() = 0;

    virtual bool MessageShowing() const = 0;
    virtual QString ShownMessageKey() const = 0;
    virtual int ShownMessageTag() const = 0;
    virtual bool StatusShowing() const = 0;
    virtual QString StatusKey() const = 0;
    virtual bool StatusShownByMessageNumber() const = 0;

    // Progress dialog.
    virtual void ShowProgress(const QString &_TitleKey, const QString &_SubtitleKey, bool _Cancel,
                              CancelCallback _OnCancel, qint64 _Max) = 0;
    virtual void ProgressTitle(const QString &_Text) = 0;
    virtual void ProgressValue(qint64 _Value) = 0;
    virtual void ProgressValueAndPercent(qint64 _Value) = 0;
    virtual void ProgressUpdate(qint64 _Value) = 0;
    virtual void ProgressCountdown(int _Seconds) = 0;
    virtual void CloseProgress() = 0;
    virtual bool ProgressShowing() const = 0;
};

// The process-wide service: the installed one, else the headless one.
DialogService &Dialogs();
// Installs _Service (not owned; nullptr goes back to the headless service).
void SetDialogService(DialogService *_Service);
