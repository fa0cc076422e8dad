#include "OrvaDialogService.h"

#include "CommonDialogs.h"

using D = CommonDialogs;

void OrvaDialogService::Information(const QString &_TitleKey, const QString &_MessageKey, Callback _Event)
{
    D::Information(_TitleKey, _MessageKey, std::move(_Event));
}

void OrvaDialogService::Confirmation(const QString &_TitleKey, const QString &_MessageKey, Callback _Event)
{
    D::Confirmation(_TitleKey, _MessageKey, std::move(_Event));
}

void OrvaDialogService::YesNo(const QString &_TitleKey, const QString &_MessageKey, Callback _Event)
{
    D::YesNo(_TitleKey, _MessageKey, std::move(_Event));
}

void OrvaDialogService::TwoChoice(const QString &_TitleKey, const QString &_MessageKey, const QString &_LeftCaptionKey,
                                  const QString &_RightCaptionKey, const QString &_LeftValue,
                                  const QString &_RightValue, ValueCallback _Event)
{
    D::TwoChoice(_TitleKey, _MessageKey, _LeftCaptionKey, _RightCaptionKey, _LeftValue, _RightValue, std::move(_Event));
}

void OrvaDialogService::ScannerMessage(int _MsgNumber, int _Button1, int _Button2, bool _CancelAllowed,
                                       ValueCallback _Event, const QString &_Extra)
{
    D::ScannerMessage(_MsgNumber, _Button1, _Button2, _CancelAllowed, std::move(_Event), _Extra);
}

void OrvaDialogService::MessageWithFormat(const QString &_TitleKey, const QString &_MessageKey,
                                          const QStringList &_Args, const QString &_LeftCaptionKey,
                                          const QString &_RightCaptionKey, Callback _Event)
{
    D::MessageWithFormat(_TitleKey, _MessageKey, _Args, _LeftCaptionKey, _RightCaptionKey, std::move(_Event));
}

void OrvaDialogService::ShowStatus(const QString &_TextOrKey, bool _ByMessageNumber)
{
    D::ShowStatus(_TextOrKey, _ByMessageNumber);
}

void OrvaDialogService::ShowStatusArgs(const QString &_Key, const QStringList &_Args)
{
    D::ShowStatusArgs(_Key, _Args);
}

void OrvaDialogService::StatusByMessageNumber(int _MsgNumber, const QString &_Extra)
{
    D::StatusByMessageNumber(_MsgNumber, _Extra);
}

void OrvaDialogService::WaitStatus()
{
    D::WaitStatus();
}
void OrvaDialogService::HideStatus()
{
    D::HideStatus();
}
void OrvaDialogService::HideMessages()
{
    D::HideMessages();
}
void OrvaDialogService::HideStatusMessages()
{
    D::HideStatusMessages();
}
bool OrvaDialogService::MessageShowing() const
{
    return D::MessageShowing();
}
QString OrvaDialogService::ShownMessageKey() const
{
    return D::ShownMessageKey();
}
int OrvaDialogService::ShownMessageTag() const
{
    return D::ShownMessageTag();
}
bool OrvaDialogService::StatusShowing() const
{
    return D::StatusShowing();
}
QString OrvaDialogService::StatusKey() const
{
    return D::StatusKey();
}
bool OrvaDialogService::StatusShownByMessageNumber() const
{
    return D::StatusShownByMessageNumber();
}

void OrvaDialogService::ShowProgress(const QString &_TitleKey, const QString &_SubtitleKey, bool _Cancel,
                                     CancelCallback _OnCancel, qint64 _Max)
{
    D::ShowProgress(_TitleKey, _SubtitleKey, _Cancel, std::move(_OnCancel), _Max);
}

void OrvaDialogService::ProgressTitle(const QString &_Text)
{
    D::ProgressTitle(_Text);
}
void OrvaDialogService::ProgressValue(qint64 _Value)
{
    D::ProgressValue(_Value);
}
void OrvaDialogService::ProgressValueAndPercent(qint64 _Value)
{
    D::ProgressValueAndPercent(_Value);
}
void OrvaDialogService::ProgressUpdate(qint64 _Value)
{
    D::ProgressUpdate(_Value);
}
void OrvaDialogService::ProgressCountdown(int _Seconds)
{
    D::ProgressCountdown(_Seconds);
}
void OrvaDialogService::CloseProgress()
{
    D::CloseProgress();
}
bool OrvaDialogService::ProgressShowing() const
{
    return D::ProgressShowing();
}
