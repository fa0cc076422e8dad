#pragma once

#include "TTipoValor.h"

#include <QString>
#include <QStringList>

#include <functional>

class TfrmEntradaDadosBriselOrva6;
class TfrmEntradaDadosOrva6;
class TfrmMsgOrva6;
class TfrmProgressOrva6;
class TfrmStatusOrva6;

// The shared dialogs of the whole program, one instance per kind, each a non-blocking
// overlay answering through a callback on the UI thread. The dialogs belong to the
// OrvaDialogService that main() installs; these calls reach the installed service (without
// the real one, the entry dialogs answer Cancel and the accessors give null).
//
// Rules kept by every operation:
// - Opening a message, an entry dialog or the progress dialog first removes the message and
//   the status on screen (entry dialogs and progress also remove an open entry dialog).
// - A dialog removed while its question is unanswered answers it with Cancel (2, empty
//   value) after the current call returns, so whoever waits on it always goes on.
// - Answers run after the handler of the click or key has returned; an answer may open the
//   next dialog. Removed dialogs are freed once control is back in the event loop.
// Results: 1 for the right button (OK, Yes), 2 for the left (Cancel, No) and for Cancel.
class CommonDialogs
{
public:
    using Callback = std::function<void(int _Result)>;
    using ValueCallback = std::function<void(int _Result, const QString &_Value)>;

    // Messages. Titles are shown with TraduzUpper, messages with Traduz.
    static void Information(const QString &_TitleKey, const QString &_MessageKey, Callback _Event = {});
    static void Confirmation(const QString &_TitleKey, const QString &_MessageKey, Callback _Event = {});
    static void YesNo(const QString &_TitleKey, const QString &_MessageKey, Callback _Event = {});
    // The callback gets 1 and the value of the pressed button; Escape answers 2 and "".
    static void TwoChoice(const QString &_TitleKey, const QString &_MessageKey, const QString &_LeftCaptionKey,
                          const QString &_RightCaptionKey, const QString &_LeftValue, const QString &_RightValue,
                          ValueCallback _Event);
    // A scanner message with the scanner's buttons; values are the buttons' codes as two hex
    // bytes ("00 4A"). Escape answers 2 and "" when cancelling is allowed, else nothing.
    static void ScannerMessage(int _MsgNumber, int _Button1, int _Button2, bool _CancelAllowed, ValueCallback _Event,
                               const QString &_Extra = {});
    static void MessageWithFormat(const QString &_TitleKey, const QString &_MessageKey, const QStringList &_Args,
                                  const QString &_LeftCaptionKey, const QString &_RightCaptionKey,
                                  Callback _Event = {});

    // Entry dialogs: answer 1 with the value, or 2 with an empty value.
    static void TextEntry(const QString &_TitleKey, const QString &_Message, TTipoValor _Tipo, int _MaxLength,
                          ValueCallback _Event);
    // False (and a Cancel answer, with the reason in the debug log) when the scanner's
    // request does not fit the kind table.
    static bool ScannerEntry(const QString &_TitleKey, const QString &_Message, int _Tipo, int _SubTipo,
                             int _QtdDecimais, int _MaxLength, const QString &_PreValue, ValueCallback _Event);
    static void HideEntries();

    // Status overlay.
    static void ShowStatus(const QString &_TextOrKey, bool _ByMessageNumber = false);
    static void ShowStatusArgs(const QString &_Key, const QStringList &_Args);
    static void StatusByMessageNumber(int _MsgNumber, const QString &_Extra = {});
    static void WaitStatus();
    static void HideStatus();
    static void HideMessages();
    static void HideStatusMessages();

    static bool MessageShowing();
    static QString ShownMessageKey();
    static int ShownMessageTag();
    static bool StatusShowing();
    static QString StatusKey();
    static bool StatusShownByMessageNumber();

    // Progress dialog.
    static void ShowProgress(const QString &_TitleKey, const QString &_SubtitleKey, bool _Cancel,
                             std::function<void()> _OnCancel, qint64 _Max);
    static void ProgressTitle(const QString &_Text);
    static void ProgressValue(qint64 _Value);
    static void ProgressValueAndPercent(qint64 _Value);
    static void ProgressUpdate(qint64 _Value);
    static void ProgressCountdown(int _Seconds);
    static void CloseProgress();
    static bool ProgressShowing();

    // The instances on screen (null when none); for the screens' tests.
    static TfrmMsgOrva6 *Message();
    static TfrmStatusOrva6 *Status();
    static TfrmProgressOrva6 *Progress();
    static TfrmEntradaDadosOrva6 *TextEntryDialog();
    static TfrmEntradaDadosBriselOrva6 *ScannerEntryDialog();

    // Removes every dialog (answering pending questions with Cancel); tests and shutdown.
    static void CloseAll();

    // A scanner code as two hex bytes: 0x4A gives "00 4A".
    static QString CodeAsHex(int _Code);
};
