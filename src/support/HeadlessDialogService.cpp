/*
 * Dialogs() returns the installed DialogService, or else a HeadlessDialogService built on first
 * use. Each message method logs through AddDebug and, via Answer, hands a fixed reply to its
 * callback later from the event loop. Status methods only record the last status in fields that
 * the header's queries read back. Progress methods keep one flag and write debug lines.
 */
#include "HeadlessDialogService.h"

#include "TClassSystemDebug.h"

#include <QCoreApplication>
#include <QTimer>

namespace {
HeadlessDialogService &Headless()
{
    // A function-local static, built on first use, so Dialogs() works before any service is
    // installed.
    static HeadlessDialogService service;
    return service;
}
// Null until SetDialogService is called; SetDialogService(nullptr) sends Dialogs() back to the
// headless service. Nothing here deletes the pointer.
DialogService *gInstalled = nullptr;
} // namespace

DialogService &Dialogs()
{
    return gInstalled ? *gInstalled : Headless();
}

void SetDialogService(DialogService *_Service)
{
    gInstalled = _Service;
}

void HeadlessDialogService::Answer(const QString &_TitleKey, const QString &_MessageKey, std::function<void()> _Answer)
{
    AddDebug(QStringLiteral("Mensagem: ") + _TitleKey + QStringLiteral(" - ") + _MessageKey);
    // With no callback, the message is only logged.
    if (!_Answer)
        return;
    // Answer after the caller returns, as a dialog closed by the user would.
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), std::move(_Answer));
    else
        _Answer();
}

void HeadlessDialogService::Information(const QString &_TitleKey, const QString &_MessageKey, Callback _Event)
{
    // The callback is wrapped only when it exists, so Answer's null test sees an empty function
    // for an empty callback.
    Answer(_TitleKey, _MessageKey, _Event ? std::function<void()>([_Event] { _Event(1); }) : nullptr);
}

void HeadlessDialogService::Confirmation(const QString &_TitleKey, const QString &_MessageKey, Callback _Event)
{
    Answer(_TitleKey, _MessageKey, _Event ? std::function<void()>([_Event] { _Event(2); }) : nullptr);
}

void HeadlessDialogService::YesNo(const QString &_TitleKey, const QString &_MessageKey, Callback _Event)
{
    Answer(_TitleKey, _MessageKey, _Event ? std::function<void()>([_Event] { _Event(2); }) : nullptr);
}

void HeadlessDialogService::TwoChoice(const QString &_TitleKey, const QString &_MessageKey, const QString &,
                                      const QString &, const QString &_LeftValue, const QString &, ValueCallback _Event)
{
    // The left choice's value is passed back together with the code 2.
    Answer(_TitleKey, _MessageKey,
           _Event ? std::function<void()>([_Event, _LeftValue] { _Event(2, _LeftValue); }) : nullptr);
}

void HeadlessDialogService::ScannerMessage(int _MsgNumber, int, int, bool, ValueCallback _Event, const QString &_Extra)
{
    // The message text is the number, a space, then the extra text: 12 and "x" give "12 x".
    Answer(QStringLiteral("Informacao"), QString::number(_MsgNumber) + QLatin1Char(' ') + _Extra,
           _Event ? std::function<void()>([_Event] { _Event(2, QStringLiteral("00 00")); }) : nullptr);
}

void HeadlessDialogService::MessageWithFormat(const QString &_TitleKey, const QString &_MessageKey,
                                              const QStringList &_Args, const QString &, const QString &,
                                              Callback _Event)
{
    Answer(_TitleKey, _MessageKey + QLatin1Char(' ') + _Args.join(QLatin1Char(' ')),
           _Event ? std::function<void()>([_Event] { _Event(2); }) : nullptr);
}

void HeadlessDialogService::ShowStatus(const QString &_TextOrKey, bool _ByMessageNumber)
{
    FStatusShowing = true;
    FStatusKey = _TextOrKey;
    FStatusByNumber = _ByMessageNumber;
}

void HeadlessDialogService::ShowStatusArgs(const QString &_Key, const QStringList &)
{
    ShowStatus(_Key);
}

void HeadlessDialogService::StatusByMessageNumber(int _MsgNumber, const QString &_Extra)
{
    // An empty extra adds no trailing space: 7 gives "7", and 7 with "a" gives "7 a". The status
    // is also marked as shown by message number.
    ShowStatus(QString::number(_MsgNumber) + (_Extra.isEmpty() ? QString() : QLatin1Char(' ') + _Extra), true);
}

void HeadlessDialogService::WaitStatus()
{
    ShowStatus(QStringLiteral("aguarde"));
}

void HeadlessDialogService::HideStatus()
{
    FStatusShowing = false;
    FStatusByNumber = false;
    FStatusKey.clear();
}

void HeadlessDialogService::HideMessages()
{
    HideStatus();
}

void HeadlessDialogService::HideStatusMessages()
{
    HideStatus();
}

void HeadlessDialogService::ShowProgress(const QString &, const QString &, bool, CancelCallback, qint64)
{
    // Opening progress clears any status, as HideMessages does.
    HideMessages();
    FProgressShowing = true;
}

void HeadlessDialogService::ProgressTitle(const QString &_Text)
{
    AddDebug(QStringLiteral("UpdateProgressTitleOrva6: ") + _Text);
}

void HeadlessDialogService::ProgressValue(qint64 _Value)
{
    AddDebug(QStringLiteral("UpdateProgressValueOrva6: ") + QString::number(_Value));
}

void HeadlessDialogService::ProgressValueAndPercent(qint64 _Value)
{
    AddDebug(QStringLiteral("UpdateProgressValueAndPorcOrva6: ") + QString::number(_Value));
}

void HeadlessDialogService::ProgressUpdate(qint64)
{
}

void HeadlessDialogService::ProgressCountdown(int)
{
}

void HeadlessDialogService::CloseProgress()
{
    AddDebug(QStringLiteral("===== CloseProgressOrva6"));
    FProgressShowing = false;
}
