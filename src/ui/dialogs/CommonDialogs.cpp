#include "CommonDialogs.h"

#include "DeferredCall.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClassSystemDebug.h"
#include "TFrameProgress.h"
#include "TextFormat.h"
#include "TfrmEntradaDadosBriselOrva6.h"
#include "TfrmEntradaDadosOrva6.h"
#include "TfrmMsgOrva6.h"
#include "TfrmProgressOrva6.h"
#include "TfrmStatusOrva6.h"

#include <QPointer>
#include <QPushButton>

#include <exception>

namespace {

// The one instance of each kind.
QPointer<TfrmMsgOrva6> gMsg;
QPointer<TfrmStatusOrva6> gStatus;
QPointer<TfrmProgressOrva6> gProgress;
QPointer<TfrmEntradaDadosOrva6> gEntrada;
QPointer<TfrmEntradaDadosBriselOrva6> gEntradaBrisel;
bool gStatusByNumber = false;

// Progress changes come from work that holds the UI thread (downloads, transfers): draw
// them now, the event loop may not run before the next one.
void RepaintProgress()
{
    if (gProgress && gProgress->isVisible())
        gProgress->repaint();
}

QString IconFor(const QString &_TitleKey)
{
    if (_TitleKey.compare(QStringLiteral("Atencao"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("warning");
    if (_TitleKey.compare(QStringLiteral("Falha"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("error");
    return QStringLiteral("info");
}

void FreeMessage()
{
    if (!gMsg)
        return;
    AddDebug(QStringLiteral("===== MsgClose"));
    try {
        TfrmMsgOrva6 *msg = gMsg;
        gMsg = nullptr;
        msg->Discard();
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("Exceção no MsgClose: ") + QString::fromUtf8(e.what()));
    }
}

void FreeStatus()
{
    gStatusByNumber = false;
    if (!gStatus)
        return;
    AddDebug(QStringLiteral("===== StatusClose"));
    try {
        TfrmStatusOrva6 *status = gStatus;
        gStatus = nullptr;
        status->hide();
        status->deleteLater();
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("Exceção no StatusClose: ") + QString::fromUtf8(e.what()));
    }
}

// A new message dialog in place of the one on screen.
TfrmMsgOrva6 *NewMessage(const QString &_Title, const QString &_Message, const QString &_MessageKey,
                         const QString &_LeftCaption, const QString &_RightCaption, const QString &_Icon)
{
    CommonDialogs::HideMessages();
    gMsg = new TfrmMsgOrva6;
    gMsg->Prepare(_Title, _Message, _MessageKey, _LeftCaption, _RightCaption, _Icon);
    return gMsg;
}

void Show(TfrmMsgOrva6 *_Msg)
{
    _Msg->ShowMsg();
}

void ShowStatusText(const QString &_KeyOrText, const QString &_Shown, bool _ByMessageNumber, bool _LogNew)
{
    try {
        if (!gStatus) {
            if (_LogNew)
                AddDebug(QStringLiteral("Nova Instância de Status"));
            gStatus = new TfrmStatusOrva6;
            if (_LogNew)
                AddDebug(QStringLiteral("Show Status - nova instância"));
        }
        gStatusByNumber = _ByMessageNumber;
        gStatus->SetText(_KeyOrText, _Shown);
        gStatus->ShowOverlay();
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("Exceção de status: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

QString CommonDialogs::CodeAsHex(int _Code)
{
    const quint16 code = quint16(_Code);
    return QStringLiteral("%1 %2")
        .arg(code >> 8, 2, 16, QLatin1Char('0'))
        .arg(code & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

void CommonDialogs::Information(const QString &_TitleKey, const QString &_MessageKey, Callback _Event)
{
    TfrmMsgOrva6 *msg = NewMessage(TraduzUpper(_TitleKey), Traduz(_MessageKey), _MessageKey, QString(),
                                   TraduzUpper(QStringLiteral("title_ok")), IconFor(_TitleKey));
    msg->SetEvent(std::move(_Event));
    Show(msg);
}

void CommonDialogs::Confirmation(const QString &_TitleKey, const QString &_MessageKey, Callback _Event)
{
    TfrmMsgOrva6 *msg = NewMessage(TraduzUpper(_TitleKey), Traduz(_MessageKey), _MessageKey,
                                   TraduzUpper(QStringLiteral("title_cancel")), TraduzUpper(QStringLiteral("title_ok")),
                                   QStringLiteral("question"));
    msg->SetEvent(std::move(_Event));
    Show(msg);
}

void CommonDialogs::YesNo(const QString &_TitleKey, const QString &_MessageKey, Callback _Event)
{
    TfrmMsgOrva6 *msg =
        NewMessage(TraduzUpper(_TitleKey), Traduz(_MessageKey), _MessageKey, TraduzUpper(QStringLiteral("title_no")),
                   TraduzUpper(QStringLiteral("title_yes")), QStringLiteral("question"));
    msg->SetEvent(std::move(_Event));
    Show(msg);
}

void CommonDialogs::TwoChoice(const QString &_TitleKey, const QString &_MessageKey, const QString &_LeftCaptionKey,
                              const QString &_RightCaptionKey, const QString &_LeftValue, const QString &_RightValue,
                              ValueCallback _Event)
{
    TfrmMsgOrva6 *msg =
        NewMessage(TraduzUpper(_TitleKey), Traduz(_MessageKey), _MessageKey,
                   _LeftCaptionKey.isEmpty() ? QString() : TraduzUpper(_LeftCaptionKey),
                   _RightCaptionKey.isEmpty() ? QString() : TraduzUpper(_RightCaptionKey), QStringLiteral("question"));
    msg->SetValues(_LeftValue, _RightValue);
    msg->SetEventString(std::move(_Event));
    msg->SetEscapeRule(TfrmMsgOrva6::EscapeRule::AnswerCancel);
    Show(msg);
}

void CommonDialogs::ScannerMessage(int _MsgNumber, int _Button1, int _Button2, bool _CancelAllowed,
                                   ValueCallback _Event, const QString &_Extra)
{
    HideMessages();
    TClassMenu *menu = MenuModel();
    auto texto = [menu](int _Numero, const QString &_Rotulo) -> std::pair<bool, QString> {
        const TClassMsgUsuario *m = menu ? menu->GetMsgUsuarioByID(quint16(_Numero)) : nullptr;
        if (!m)
            return {false, QString()};
        AddDebug(_Rotulo + m->FTitulo + QLatin1Char('(') + QString::number(_Numero) + QLatin1Char(')'));
        return {true, m->FTitulo};
    };
    const auto [temMsg, mensagem] = texto(_MsgNumber, QStringLiteral("Msg p/ Usuário: "));
    Q_UNUSED(temMsg);
    auto [tem1, caption1] = texto(_Button1, QStringLiteral("Btn1: "));
    auto [tem2, caption2] = texto(_Button2, QStringLiteral("Btn2: "));
    int code1 = _Button1;
    int code2 = _Button2;
    if (!tem1)
        caption1.clear();
    if (!tem2)
        caption2.clear();

    // Message 1 asks to switch the ignition on; the answer that goes on is code 0x4A.
    if (_MsgNumber == 1) {
        if (_CancelAllowed) {
            if (code1 == 0x4A) {
                code2 = 0x4A;
                caption2 = caption1;
                caption1 = Traduz(QStringLiteral("cancelar"));
                code1 = 0;
            } else if (code2 == 0x4A) {
                caption1 = Traduz(QStringLiteral("cancelar"));
            }
        } else {
            caption1.clear();
        }
    }
    QString value1 = CodeAsHex(code1);
    QString value2 = CodeAsHex(code2);
    if (caption1.isEmpty() && !caption2.isEmpty()) {
        caption1 = caption2;
        value1 = CodeAsHex(_Button2);
        caption2.clear();
        value2 = QStringLiteral("00 00");
    }
    const QString texto1 = mensagem + (_Extra.isEmpty() ? QString() : QLatin1Char(' ') + _Extra);
    gMsg = new TfrmMsgOrva6;
    gMsg->Prepare(TraduzUpper(QStringLiteral("Informacao")), texto1, texto1, caption1, caption2,
                  QStringLiteral("info"));
    gMsg->SetValues(value1, value2);
    gMsg->SetTag(_MsgNumber);
    gMsg->SetEventString(std::move(_Event));
    gMsg->SetEscapeRule(_CancelAllowed ? TfrmMsgOrva6::EscapeRule::AnswerCancel : TfrmMsgOrva6::EscapeRule::Ignore);
    Show(gMsg);
}

void CommonDialogs::MessageWithFormat(const QString &_TitleKey, const QString &_MessageKey, const QStringList &_Args,
                                      const QString &_LeftCaptionKey, const QString &_RightCaptionKey, Callback _Event)
{
    const bool question = !_LeftCaptionKey.isEmpty() && !_RightCaptionKey.isEmpty();
    TfrmMsgOrva6 *msg = NewMessage(TraduzUpper(_TitleKey), TextFormat::Apply(Traduz(_MessageKey), _Args), _MessageKey,
                                   _LeftCaptionKey.isEmpty() ? QString() : TraduzUpper(_LeftCaptionKey),
                                   _RightCaptionKey.isEmpty() ? QString() : TraduzUpper(_RightCaptionKey),
                                   question ? QStringLiteral("question") : IconFor(_TitleKey));
    msg->SetEvent(std::move(_Event));
    Show(msg);
}

void CommonDialogs::HideEntries()
{
    if (gEntrada) {
        TfrmEntradaDadosOrva6 *e = gEntrada;
        gEntrada = nullptr;
        e->Discard();
    }
    if (gEntradaBrisel) {
        TfrmEntradaDadosBriselOrva6 *e = gEntradaBrisel;
        gEntradaBrisel = nullptr;
        e->Discard();
    }
}

void CommonDialogs::TextEntry(const QString &_TitleKey, const QString &_Message, TTipoValor _Tipo, int _MaxLength,
                              ValueCallback _Event)
{
    HideMessages();
    HideEntries();
    gEntrada = new TfrmEntradaDadosOrva6;
    gEntrada->Prepare(_Tipo, _MaxLength);
    gEntrada->SetTexts(TraduzUpper(_TitleKey), Traduz(_Message), TraduzUpper(QStringLiteral("title_cancel")),
                       TraduzUpper(QStringLiteral("title_ok")));
    gEntrada->SetEvent(std::move(_Event));
    gEntrada->ShowEntry();
}

bool CommonDialogs::ScannerEntry(const QString &_TitleKey, const QString &_Message, int _Tipo, int _SubTipo,
                                 int _QtdDecimais, int _MaxLength, const QString &_PreValue, ValueCallback _Event)
{
    HideMessages();
    HideEntries();
    auto *entry = new TfrmEntradaDadosBriselOrva6;
    QString erro;
    if (!entry->SolicitaInfo(_Tipo, _SubTipo, _MaxLength, _QtdDecimais, erro)) {
        delete entry;
        AddDebug(QStringLiteral("Entrada de dados do equipamento recusada: ") + erro);
        if (_Event)
            RunDeferred([_Event] { _Event(2, QString()); });
        return false;
    }
    gEntradaBrisel = entry;
    entry->UpdateText(_TitleKey, _Message, _PreValue, QStringLiteral("title_cancel"), QStringLiteral("title_ok"));
    entry->SetEvent(std::move(_Event));
    entry->ShowEntry();
    return true;
}

void CommonDialogs::ShowStatus(const QString &_TextOrKey, bool _ByMessageNumber)
{
    ShowStatusText(_TextOrKey, Traduz(_TextOrKey), _ByMessageNumber, false);
}

void CommonDialogs::ShowStatusArgs(const QString &_Key, const QStringList &_Args)
{
    ShowStatusText(_Key, TextFormat::Apply(Traduz(_Key), _Args), false, true);
}

void CommonDialogs::StatusByMessageNumber(int _MsgNumber, const QString &_Extra)
{
    TClassMenu *menu = MenuModel();
    const TClassMsgUsuario *m = menu ? menu->GetMsgUsuarioByID(quint16(_MsgNumber)) : nullptr;
    QString text = m ? m->FTitulo : QString();
    if (!_Extra.isEmpty())
        text += QLatin1Char(' ') + _Extra;
    ShowStatus(text, true);
}

void CommonDialogs::WaitStatus()
{
    ShowStatus(QStringLiteral("aguarde"));
}

void CommonDialogs::HideStatus()
{
    FreeStatus();
}

void CommonDialogs::HideMessages()
{
    try {
        FreeMessage();
        FreeStatus();
    } catch (const std::exception &e) {
        AddDebug(QString::fromUtf8(e.what()));
        SaveDebugFile(QStringLiteral("HideMensagens"), false);
    }
}

void CommonDialogs::HideStatusMessages()
{
    try {
        if (gMsg && !gMsg->HasButtons())
            FreeMessage();
        FreeStatus();
    } catch (const std::exception &e) {
        AddDebug(QString::fromUtf8(e.what()));
        SaveDebugFile(QStringLiteral("HideStatus"), false);
    }
}

bool CommonDialogs::MessageShowing()
{
    return gMsg && gMsg->HasButtons() && gMsg->Showing();
}

QString CommonDialogs::ShownMessageKey()
{
    return MessageShowing() ? gMsg->MessageKey() : QString();
}

int CommonDialogs::ShownMessageTag()
{
    return gMsg ? gMsg->Tag() : 0;
}

bool CommonDialogs::StatusShowing()
{
    return !gStatus.isNull();
}

QString CommonDialogs::StatusKey()
{
    return gStatus ? gStatus->TranslateKey() : QString();
}

bool CommonDialogs::StatusShownByMessageNumber()
{
    return gStatus && gStatusByNumber;
}

void CommonDialogs::ShowProgress(const QString &_TitleKey, const QString &_SubtitleKey, bool _Cancel,
                                 std::function<void()> _OnCancel, qint64 _Max)
{
    HideMessages();
    HideEntries();
    if (!gProgress)
        gProgress = new TfrmProgressOrva6;
    gProgress->Prepare(Traduz(_TitleKey), Traduz(_SubtitleKey), _Cancel, std::move(_OnCancel), _Max);
    gProgress->CancelButton()->setText(TraduzUpper(QStringLiteral("cancelar")));
    gProgress->SetShowing(true);
    gProgress->ShowOverlay();
}

void CommonDialogs::ProgressTitle(const QString &_Text)
{
    AddDebug(QStringLiteral("UpdateProgressTitleOrva6: ") + _Text);
    if (gProgress)
        gProgress->SetTitle(_Text);
    RepaintProgress();
}

void CommonDialogs::ProgressValue(qint64 _Value)
{
    AddDebug(QStringLiteral("UpdateProgressValueOrva6: ") + QString::number(_Value));
    if (gProgress)
        gProgress->SetBar(_Value);
    RepaintProgress();
}

void CommonDialogs::ProgressValueAndPercent(qint64 _Value)
{
    AddDebug(QStringLiteral("UpdateProgressValueAndPorcOrva6: ") + QString::number(_Value));
    if (!gProgress)
        return;
    gProgress->SetBar(_Value);
    gProgress->SetTitleLine(gProgress->Title() + QLatin1Char('\n')
                            + QString::number(TFrameProgress::PercentOfMax(_Value, gProgress->Bar()->Max()))
                            + QLatin1Char('%'));
    RepaintProgress();
}

void CommonDialogs::ProgressUpdate(qint64 _Value)
{
    if (!gProgress)
        return;
    gProgress->SetSubtitle(Traduz(QStringLiteral("progresso")) + QLatin1Char(' ')
                           + QString::number(TFrameProgress::PercentOfMax(_Value, gProgress->Bar()->Max()))
                           + QStringLiteral("%..."));
    gProgress->SetBar(_Value);
    RepaintProgress();
}

void CommonDialogs::ProgressCountdown(int _Seconds)
{
    if (gProgress)
        gProgress->SetCountdown(_Seconds,
                                TextFormat::Apply(Traduz(QStringLiteral("timeoutIn")), {QString::number(_Seconds)}));
    RepaintProgress();
}

void CommonDialogs::CloseProgress()
{
    AddDebug(QStringLiteral("===== CloseProgressOrva6"));
    try {
        if (gProgress) {
            TfrmProgressOrva6 *progress = gProgress;
            gProgress = nullptr;
            progress->SetShowing(false);
            progress->hide();
            progress->deleteLater();
        }
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("Exceção no CloseProgressOrva6: ") + QString::fromUtf8(e.what()));
    }
}

bool CommonDialogs::ProgressShowing()
{
    return !gProgress.isNull();
}

TfrmMsgOrva6 *CommonDialogs::Message()
{
    return gMsg;
}
TfrmStatusOrva6 *CommonDialogs::Status()
{
    return gStatus;
}
TfrmProgressOrva6 *CommonDialogs::Progress()
{
    return gProgress;
}
TfrmEntradaDadosOrva6 *CommonDialogs::TextEntryDialog()
{
    return gEntrada;
}
TfrmEntradaDadosBriselOrva6 *CommonDialogs::ScannerEntryDialog()
{
    return gEntradaBrisel;
}

void CommonDialogs::CloseAll()
{
    HideMessages();
    HideEntries();
    if (gProgress)
        CloseProgress();
}
