/*
 * A static entry point to the program's shared dialogs. Message, status and progress calls are
 * passed to Dialogs(). The entry dialogs, the on-screen instance accessors, HideEntries and
 * CloseAll go through Real() instead and act only when an OrvaDialogService is installed. When
 * none is, the entry dialogs still answer Cancel through RunDeferred and the accessors return
 * null, so a caller waiting on an answer always gets one. CodeAsHex is a plain formatting helper
 * that needs no service.
 */
#include "CommonDialogs.h"

#include "DeferredCall.h"
#include "OrvaDialogService.h"

namespace {

// The dialogs belong to the installed service; without the real one (console tools, manager
// tests) the questions go to whichever service is installed.
OrvaDialogService *Real()
{
    // May return null; every caller in this file checks for that before use.
    return OrvaDialogService::Installed();
}

} // namespace

QString CommonDialogs::CodeAsHex(int _Code)
{
    // The code is cut to 16 bits and split into a high and a low byte. For example, 0x4A gives
    // "00" and "4a", which toUpper turns into "00 4A". A value of -1 becomes 0xFFFF and gives "FF
    // FF".
    const quint16 code = quint16(_Code);
    return QStringLiteral("%1 %2")
        .arg(code >> 8, 2, 16, QLatin1Char('0'))
        .arg(code & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

void CommonDialogs::Information(const QString &_TitleKey, const QString &_MessageKey, Callback _Event)
{
    // This and the other message, status and progress calls pass their arguments to Dialogs()
    // unchanged, moving the callback so it is not copied.
    Dialogs().Information(_TitleKey, _MessageKey, std::move(_Event));
}

void CommonDialogs::Confirmation(const QString &_TitleKey, const QString &_MessageKey, Callback _Event)
{
    Dialogs().Confirmation(_TitleKey, _MessageKey, std::move(_Event));
}

void CommonDialogs::YesNo(const QString &_TitleKey, const QString &_MessageKey, Callback _Event)
{
    Dialogs().YesNo(_TitleKey, _MessageKey, std::move(_Event));
}

void CommonDialogs::TwoChoice(const QString &_TitleKey, const QString &_MessageKey, const QString &_LeftCaptionKey,
                              const QString &_RightCaptionKey, const QString &_LeftValue, const QString &_RightValue,
                              ValueCallback _Event)
{
    Dialogs().TwoChoice(_TitleKey, _MessageKey, _LeftCaptionKey, _RightCaptionKey, _LeftValue, _RightValue,
                        std::move(_Event));
}

void CommonDialogs::ScannerMessage(int _MsgNumber, int _Button1, int _Button2, bool _CancelAllowed,
                                   ValueCallback _Event, const QString &_Extra)
{
    Dialogs().ScannerMessage(_MsgNumber, _Button1, _Button2, _CancelAllowed, std::move(_Event), _Extra);
}

void CommonDialogs::MessageWithFormat(const QString &_TitleKey, const QString &_MessageKey, const QStringList &_Args,
                                      const QString &_LeftCaptionKey, const QString &_RightCaptionKey, Callback _Event)
{
    Dialogs().MessageWithFormat(_TitleKey, _MessageKey, _Args, _LeftCaptionKey, _RightCaptionKey, std::move(_Event));
}

void CommonDialogs::TextEntry(const QString &_TitleKey, const QString &_Message, TTipoValor _Tipo, int _MaxLength,
                              ValueCallback _Event)
{
    // Without a service, the callback still receives Cancel (2 with an empty value). It runs after
    // this call returns, just as a real dialog's answer would.
    if (OrvaDialogService *real = Real())
        real->TextEntry(_TitleKey, _Message, _Tipo, _MaxLength, std::move(_Event));
    else if (_Event)
        RunDeferred([_Event] { _Event(2, QString()); });
}

bool CommonDialogs::ScannerEntry(const QString &_TitleKey, const QString &_Message, int _Tipo, int _SubTipo,
                                 int _QtdDecimais, int _MaxLength, const QString &_PreValue, ValueCallback _Event)
{
    // With a service, its result is returned as is; false means the scanner's request was refused.
    if (OrvaDialogService *real = Real())
        return real->ScannerEntry(_TitleKey, _Message, _Tipo, _SubTipo, _QtdDecimais, _MaxLength, _PreValue,
                                  std::move(_Event));
    // No service: the callback gets the same deferred Cancel as TextEntry, and the call reports
    // false.
    if (_Event)
        RunDeferred([_Event] { _Event(2, QString()); });
    return false;
}

void CommonDialogs::HideEntries()
{
    // Without a service, there are no entry dialogs to hide, so nothing is done.
    if (OrvaDialogService *real = Real())
        real->HideEntries();
}

void CommonDialogs::ShowStatus(const QString &_TextOrKey, bool _ByMessageNumber)
{
    Dialogs().ShowStatus(_TextOrKey, _ByMessageNumber);
}

void CommonDialogs::ShowStatusArgs(const QString &_Key, const QStringList &_Args)
{
    Dialogs().ShowStatusArgs(_Key, _Args);
}

void CommonDialogs::StatusByMessageNumber(int _MsgNumber, const QString &_Extra)
{
    Dialogs().StatusByMessageNumber(_MsgNumber, _Extra);
}

void CommonDialogs::WaitStatus()
{
    Dialogs().WaitStatus();
}

void CommonDialogs::HideStatus()
{
    Dialogs().HideStatus();
}

void CommonDialogs::HideMessages()
{
    Dialogs().HideMessages();
}

void CommonDialogs::HideStatusMessages()
{
    Dialogs().HideStatusMessages();
}

bool CommonDialogs::MessageShowing()
{
    return Dialogs().MessageShowing();
}

QString CommonDialogs::ShownMessageKey()
{
    return Dialogs().ShownMessageKey();
}

int CommonDialogs::ShownMessageTag()
{
    return Dialogs().ShownMessageTag();
}

bool CommonDialogs::StatusShowing()
{
    return Dialogs().StatusShowing();
}

QString CommonDialogs::StatusKey()
{
    return Dialogs().StatusKey();
}

bool CommonDialogs::StatusShownByMessageNumber()
{
    return Dialogs().StatusShownByMessageNumber();
}

void CommonDialogs::ShowProgress(const QString &_TitleKey, const QString &_SubtitleKey, bool _Cancel,
                                 std::function<void()> _OnCancel, qint64 _Max)
{
    Dialogs().ShowProgress(_TitleKey, _SubtitleKey, _Cancel, std::move(_OnCancel), _Max);
}

void CommonDialogs::ProgressTitle(const QString &_Text)
{
    Dialogs().ProgressTitle(_Text);
}

void CommonDialogs::ProgressValue(qint64 _Value)
{
    Dialogs().ProgressValue(_Value);
}

void CommonDialogs::ProgressValueAndPercent(qint64 _Value)
{
    Dialogs().ProgressValueAndPercent(_Value);
}

void CommonDialogs::ProgressUpdate(qint64 _Value)
{
    Dialogs().ProgressUpdate(_Value);
}

void CommonDialogs::ProgressCountdown(int _Seconds)
{
    Dialogs().ProgressCountdown(_Seconds);
}

void CommonDialogs::CloseProgress()
{
    Dialogs().CloseProgress();
}

bool CommonDialogs::ProgressShowing()
{
    return Dialogs().ProgressShowing();
}

TfrmMsgOrva6 *CommonDialogs::Message()
{
    OrvaDialogService *real = Real();
    // Each accessor returns null when no service is installed, and otherwise whatever instance the
    // service currently holds.
    return real ? real->Message() : nullptr;
}

TfrmStatusOrva6 *CommonDialogs::Status()
{
    OrvaDialogService *real = Real();
    return real ? real->Status() : nullptr;
}

TfrmProgressOrva6 *CommonDialogs::Progress()
{
    OrvaDialogService *real = Real();
    return real ? real->Progress() : nullptr;
}

TfrmEntradaDadosOrva6 *CommonDialogs::TextEntryDialog()
{
    OrvaDialogService *real = Real();
    return real ? real->TextEntryDialog() : nullptr;
}

TfrmEntradaDadosBriselOrva6 *CommonDialogs::ScannerEntryDialog()
{
    OrvaDialogService *real = Real();
    return real ? real->ScannerEntryDialog() : nullptr;
}

void CommonDialogs::CloseAll()
{
    // Without a service, there is nothing open to close.
    if (OrvaDialogService *real = Real())
        real->CloseAll();
}
