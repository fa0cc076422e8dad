/*
 * Owns the overlay dialogs shown over the screens: one message, one status, one progress and one
 * of each entry dialog, each kept in a member pointer and replaced when asked again. Every dialog
 * passes through Adopt, which puts it on FStack and links its Shown and Hidden signals to Raised
 * and Lowered, so FStack is ordered by the last show. An application-wide event filter uses that
 * order: input reaches only the topmost dialog that accepts input, keys aimed elsewhere are resent
 * to it, and clicks elsewhere are dropped. A status never covers an answerable dialog. The Hide
 * and Free methods clear a member before closing its dialog, so the members only point at live
 * dialogs.
 */
#include "OrvaDialogService.h"

#include "CommonDialogs.h"
#include "DeferredCall.h"
#include "DialogOverlay.h"
#include "ScreenBase.h"
#include "SessionWait.h"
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

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <exception>

namespace {

QString IconFor(const QString &_TitleKey)
{
    if (_TitleKey.compare(QStringLiteral("Atencao"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("warning");
    if (_TitleKey.compare(QStringLiteral("Falha"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("error");
    return QStringLiteral("info");
}

bool IsScreenWindow(QObject *_Object)
{
    return _Object->isWidgetType() && static_cast<QWidget *>(_Object)->isWindow()
           && !qobject_cast<DialogOverlay *>(_Object) && _Object->inherits("ScreenBase");
}

} // namespace

OrvaDialogService::OrvaDialogService()
{
    // Filtering on the application sees every event of every widget, which the input routing and
    // the screen Show/Hide tracking both rely on.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

OrvaDialogService::~OrvaDialogService()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
    // The copy holds every adopted dialog, including those CloseAll detaches from the members;
    // QPointer entries already destroyed yield null, and deleting null does nothing.
    const std::vector<QPointer<DialogOverlay>> dialogs = FStack;
    CloseAll();
    // No event loop may run again to free them.
    for (const QPointer<DialogOverlay> &d : dialogs)
        delete d.data();
    // Unregisters only if this instance is the one installed, so tearing down a second service
    // leaves the active one in place.
    if (&Dialogs() == this)
        SetDialogService(nullptr);
}

OrvaDialogService *OrvaDialogService::Installed()
{
    // Null when the installed service is not of this type.
    return dynamic_cast<OrvaDialogService *>(&Dialogs());
}

template <class T>
T *OrvaDialogService::Adopt(T *_Dialog)
{
    DialogOverlay *d = _Dialog;
    // The connections use this as context, so they end when the service is destroyed; d is the
    // sender, so it is alive whenever the lambda runs.
    connect(d, &DialogOverlay::Shown, this, [this, d] { Raised(d); });
    connect(d, &DialogOverlay::Hidden, this, [this] { Lowered(); });
    FStack.emplace_back(d);
    return _Dialog;
}

void OrvaDialogService::Raised(DialogOverlay *_Dialog)
{
    // Dropping dead entries and any earlier place of this dialog keeps FStack free of duplicates
    // and ordered by the last Shown.
    std::erase_if(FStack, [_Dialog](const QPointer<DialogOverlay> &d) { return !d || d == _Dialog; });
    FStack.emplace_back(_Dialog);
    // A status never hides a question: the dialogs that can be answered stay above it.
    if (qobject_cast<TfrmStatusOrva6 *>(_Dialog))
        for (const QPointer<DialogOverlay> &d : FStack)
            if (d && d != _Dialog && d->isVisible() && d->parentWidget() == _Dialog->parentWidget())
                d->raise();
}

// Runs on every Hidden, so the refocus also follows a dialog that is only hidden and not
// destroyed.
void OrvaDialogService::Lowered()
{
    // The dialog below takes the keyboard again (an entry dialog after its refusal message).
    if (DialogOverlay *top = Topmost()) {
        // Activating the window first matters because setFocus gives keyboard input only inside
        // the active window.
        top->window()->activateWindow();
        QWidget *focus = top->focusWidget();
        (focus ? focus : top)->setFocus();
    }
}

DialogOverlay *OrvaDialogService::Topmost() const
{
    // A status takes no input: the newest dialog that does, else the status (which only
    // blocks the screen below).
    DialogOverlay *status = nullptr;
    // From the newest entry: hidden and destroyed dialogs are skipped, and the first status met is
    // remembered in case no other visible dialog exists. Null when nothing is visible.
    for (auto it = FStack.rbegin(); it != FStack.rend(); ++it) {
        if (!*it || !(*it)->isVisible())
            continue;
        if (!qobject_cast<TfrmStatusOrva6 *>(it->data()))
            return *it;
        if (!status)
            status = *it;
    }
    return status;
}

void OrvaDialogService::FollowTopWindow()
{
    // A copy is iterated so that changes to FStack made during the calls, for example through
    // Raised, cannot invalidate the loop.
    const std::vector<QPointer<DialogOverlay>> dialogs = FStack;
    for (const QPointer<DialogOverlay> &d : dialogs)
        if (d)
            d->FollowTopWindow();
}

bool OrvaDialogService::LeavesUnderStatus(const DialogOverlay *_Top, const QWidget *_Target, const QEvent *_Event)
{
    // The key may reach the screen only under a status, outside any session wait, and only as
    // Escape or Backspace press or release. The screen's window must also be a ScreenBase that
    // allows it.
    if (!qobject_cast<const TfrmStatusOrva6 *>(_Top) || SessionWait::Depth() > 0
        || (_Event->type() != QEvent::KeyPress && _Event->type() != QEvent::KeyRelease))
        return false;
    const int key = static_cast<const QKeyEvent *>(_Event)->key();
    if (key != Qt::Key_Escape && key != Qt::Key_Backspace)
        return false;
    const auto *screen = qobject_cast<const ScreenBase *>(_Target->window());
    return screen && screen->LeavesUnderStatus();
}

bool OrvaDialogService::eventFilter(QObject *_Watched, QEvent *_Event)
{
    switch (_Event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
        // A screen opened or closed: the dialogs stay on the topmost one.
        if (IsScreenWindow(_Watched) && !FStack.empty())
            FollowTopWindow();
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin: {
        // Non-widget receivers such as the application object and windows' backing objects are
        // left alone.
        if (!_Watched->isWidgetType())
            break;
        DialogOverlay *top = Topmost();
        // A session wait lets the event loop run; a click or key on the screen then would
        // start a second conversation with the scanner inside the first. With no dialog up
        // there is nobody to answer: drop it.
        if (!top)
            return SessionWait::Depth() > 0;
        auto *w = static_cast<QWidget *>(_Watched);
        // Input aimed at the topmost dialog or its children goes through untouched; the copies
        // resent below also pass here.
        if (w == top || top->isAncestorOf(w))
            break;
        if (LeavesUnderStatus(top, w, _Event))
            break;
        // Input for anything but the topmost dialog: keys go to it, clicks go nowhere.
        if (_Event->type() == QEvent::KeyPress || _Event->type() == QEvent::KeyRelease) {
            const auto *key = static_cast<QKeyEvent *>(_Event);
            // A fresh event is built because the original is consumed by returning true. The copy
            // goes through this filter again and passes, since its target lies inside the topmost
            // dialog.
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                           ushort(key->count()));
            QWidget *focus = top->focusWidget();
            QCoreApplication::sendEvent(focus ? focus : top, &copy);
        }
        // Mouse, wheel and touch input outside the topmost dialog is swallowed, along with the
        // original key event.
        return true;
    }
    default:
        break;
    }
    // Show and Hide events are never consumed; the screens still receive them.
    return QObject::eventFilter(_Watched, _Event);
}

// Progress changes come from work that holds the UI thread (downloads, transfers): draw
// them now, the event loop may not run before the next one.
void OrvaDialogService::RepaintProgress()
{
    // repaint() paints at once, unlike update(), which waits for the event loop.
    if (FProgress && FProgress->isVisible())
        FProgress->repaint();
}

void OrvaDialogService::FreeMessage()
{
    if (!FMsg)
        return;
    AddDebug(QStringLiteral("===== MsgClose"));
    try {
        TfrmMsgOrva6 *msg = FMsg;
        // The member is cleared before Discard, so it never points at a dialog being discarded,
        // even if Discard throws.
        FMsg = nullptr;
        msg->Discard();
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("Exceção no MsgClose: ") + QString::fromUtf8(e.what()));
    }
}

void OrvaDialogService::FreeStatus()
{
    // The number flag is reset even when no status exists, so StatusShownByMessageNumber never
    // outlives a status.
    FStatusByNumber = false;
    if (!FStatus)
        return;
    AddDebug(QStringLiteral("===== StatusClose"));
    try {
        TfrmStatusOrva6 *status = FStatus;
        FStatus = nullptr;
        // Hiding first emits Hidden, so the dialog below takes the focus at once; deleteLater
        // defers destruction until control returns to the event loop.
        status->hide();
        status->deleteLater();
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("Exceção no StatusClose: ") + QString::fromUtf8(e.what()));
    }
}

// A new message dialog in place of the one on screen.
TfrmMsgOrva6 *OrvaDialogService::NewMessage(const QString &_Title, const QString &_Message, const QString &_MessageKey,
                                            const QString &_LeftCaption, const QString &_RightCaption,
                                            const QString &_Icon)
{
    // This also closes any status, so a new message never shares the screen with a status.
    HideMessages();
    FMsg = Adopt(new TfrmMsgOrva6);
    FMsg->Prepare(_Title, _Message, _MessageKey, _LeftCaption, _RightCaption, _Icon);
    return FMsg;
}

void OrvaDialogService::ShowStatusText(const QString &_KeyOrText, const QString &_Shown, bool _ByMessageNumber,
                                       bool _LogNew)
{
    try {
        // An existing status is reused and only its text changes; _LogNew only controls logging
        // when one is created.
        if (!FStatus) {
            if (_LogNew)
                AddDebug(QStringLiteral("Nova Instância de Status"));
            FStatus = Adopt(new TfrmStatusOrva6);
            if (_LogNew)
                AddDebug(QStringLiteral("Show Status - nova instância"));
        }
        // Set on every call, so showing a status by key clears an earlier by-number flag.
        FStatusByNumber = _ByMessageNumber;
        FStatus->SetText(_KeyOrText, _Shown);
        FStatus->ShowOverlay();
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("Exceção de status: ") + QString::fromUtf8(e.what()));
    }
}

void OrvaDialogService::Information(const QString &_TitleKey, const QString &_MessageKey, Callback _Event)
{
    // An empty left caption with OK on the right; the icon follows the title key, so "Atencao"
    // gives warning and "Falha" gives error, in any case.
    TfrmMsgOrva6 *msg = NewMessage(TraduzUpper(_TitleKey), Traduz(_MessageKey), _MessageKey, QString(),
                                   TraduzUpper(QStringLiteral("title_ok")), IconFor(_TitleKey));
    msg->SetEvent(std::move(_Event));
    msg->ShowMsg();
}

void OrvaDialogService::Confirmation(const QString &_TitleKey, const QString &_MessageKey, Callback _Event)
{
    TfrmMsgOrva6 *msg = NewMessage(TraduzUpper(_TitleKey), Traduz(_MessageKey), _MessageKey,
                                   TraduzUpper(QStringLiteral("title_cancel")), TraduzUpper(QStringLiteral("title_ok")),
                                   QStringLiteral("question"));
    msg->SetEvent(std::move(_Event));
    msg->ShowMsg();
}

void OrvaDialogService::YesNo(const QString &_TitleKey, const QString &_MessageKey, Callback _Event)
{
    TfrmMsgOrva6 *msg =
        NewMessage(TraduzUpper(_TitleKey), Traduz(_MessageKey), _MessageKey, TraduzUpper(QStringLiteral("title_no")),
                   TraduzUpper(QStringLiteral("title_yes")), QStringLiteral("question"));
    msg->SetEvent(std::move(_Event));
    msg->ShowMsg();
}

void OrvaDialogService::TwoChoice(const QString &_TitleKey, const QString &_MessageKey, const QString &_LeftCaptionKey,
                                  const QString &_RightCaptionKey, const QString &_LeftValue,
                                  const QString &_RightValue, ValueCallback _Event)
{
    // Empty caption keys stay empty instead of being translated. The answer is one of the two
    // given values, and Escape answers Cancel.
    TfrmMsgOrva6 *msg =
        NewMessage(TraduzUpper(_TitleKey), Traduz(_MessageKey), _MessageKey,
                   _LeftCaptionKey.isEmpty() ? QString() : TraduzUpper(_LeftCaptionKey),
                   _RightCaptionKey.isEmpty() ? QString() : TraduzUpper(_RightCaptionKey), QStringLiteral("question"));
    msg->SetValues(_LeftValue, _RightValue);
    msg->SetEventString(std::move(_Event));
    msg->SetEscapeRule(TfrmMsgOrva6::EscapeRule::AnswerCancel);
    msg->ShowMsg();
}

void OrvaDialogService::ScannerMessage(int _MsgNumber, int _Button1, int _Button2, bool _CancelAllowed,
                                       ValueCallback _Event, const QString &_Extra)
{
    HideMessages();
    TClassMenu *menu = MenuModel();
    // Looks up a menu message by number and logs it; a missing menu or message gives false and an
    // empty text.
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
    QString value1 = CommonDialogs::CodeAsHex(code1);
    QString value2 = CommonDialogs::CodeAsHex(code2);
    // A lone right button moves to the left. It takes the value of _Button2 as passed, and the
    // empty right side gets "00 00".
    if (caption1.isEmpty() && !caption2.isEmpty()) {
        caption1 = caption2;
        value1 = CommonDialogs::CodeAsHex(_Button2);
        caption2.clear();
        value2 = QStringLiteral("00 00");
    }
    const QString texto1 = mensagem + (_Extra.isEmpty() ? QString() : QLatin1Char(' ') + _Extra);
    // NewMessage is not used because the composed text serves as both shown text and key; the
    // earlier HideMessages call already replaced any open message.
    FMsg = Adopt(new TfrmMsgOrva6);
    FMsg->Prepare(TraduzUpper(QStringLiteral("Informacao")), texto1, texto1, caption1, caption2,
                  QStringLiteral("info"));
    FMsg->SetValues(value1, value2);
    // The message number is kept as the tag that ShownMessageTag reports.
    FMsg->SetTag(_MsgNumber);
    FMsg->SetEventString(std::move(_Event));
    // Without cancel, Escape is ignored, so only a button can answer.
    FMsg->SetEscapeRule(_CancelAllowed ? TfrmMsgOrva6::EscapeRule::AnswerCancel : TfrmMsgOrva6::EscapeRule::Ignore);
    FMsg->ShowMsg();
}

void OrvaDialogService::MessageWithFormat(const QString &_TitleKey, const QString &_MessageKey,
                                          const QStringList &_Args, const QString &_LeftCaptionKey,
                                          const QString &_RightCaptionKey, Callback _Event)
{
    // The question icon is used only when both captions are given; otherwise the icon follows the
    // title key.
    const bool question = !_LeftCaptionKey.isEmpty() && !_RightCaptionKey.isEmpty();
    TfrmMsgOrva6 *msg = NewMessage(TraduzUpper(_TitleKey), TextFormat::Apply(Traduz(_MessageKey), _Args), _MessageKey,
                                   _LeftCaptionKey.isEmpty() ? QString() : TraduzUpper(_LeftCaptionKey),
                                   _RightCaptionKey.isEmpty() ? QString() : TraduzUpper(_RightCaptionKey),
                                   question ? QStringLiteral("question") : IconFor(_TitleKey));
    msg->SetEvent(std::move(_Event));
    msg->ShowMsg();
}

void OrvaDialogService::HideEntries()
{
    // Each member is cleared before Discard, so neither one ever points at a dialog being
    // discarded.
    if (FEntrada) {
        TfrmEntradaDadosOrva6 *e = FEntrada;
        FEntrada = nullptr;
        e->Discard();
    }
    if (FEntradaBrisel) {
        TfrmEntradaDadosBriselOrva6 *e = FEntradaBrisel;
        FEntradaBrisel = nullptr;
        e->Discard();
    }
}

void OrvaDialogService::TextEntry(const QString &_TitleKey, const QString &_Message, TTipoValor _Tipo, int _MaxLength,
                                  ValueCallback _Event)
{
    // Messages, status and any entry dialog go first, so only one entry dialog is ever open.
    HideMessages();
    HideEntries();
    FEntrada = Adopt(new TfrmEntradaDadosOrva6);
    FEntrada->Prepare(_Tipo, _MaxLength);
    FEntrada->SetTexts(TraduzUpper(_TitleKey), Traduz(_Message), TraduzUpper(QStringLiteral("title_cancel")),
                       TraduzUpper(QStringLiteral("title_ok")));
    FEntrada->SetEvent(std::move(_Event));
    FEntrada->ShowEntry();
}

bool OrvaDialogService::ScannerEntry(const QString &_TitleKey, const QString &_Message, int _Tipo, int _SubTipo,
                                     int _QtdDecimais, int _MaxLength, const QString &_PreValue, ValueCallback _Event)
{
    HideMessages();
    HideEntries();
    auto *entry = new TfrmEntradaDadosBriselOrva6;
    QString erro;
    // A refused request is deleted before adoption, so it never enters FStack. The callback still
    // receives 2 with an empty value, deferred so that it runs after this call has returned false.
    if (!entry->SolicitaInfo(_Tipo, _SubTipo, _MaxLength, _QtdDecimais, erro)) {
        delete entry;
        AddDebug(QStringLiteral("Entrada de dados do equipamento recusada: ") + erro);
        if (_Event)
            RunDeferred([_Event] { _Event(2, QString()); });
        return false;
    }
    FEntradaBrisel = Adopt(entry);
    // Keys are passed untranslated, unlike TextEntry, together with the pre-filled value.
    entry->UpdateText(_TitleKey, _Message, _PreValue, QStringLiteral("title_cancel"), QStringLiteral("title_ok"));
    entry->SetEvent(std::move(_Event));
    entry->ShowEntry();
    return true;
}

void OrvaDialogService::ShowStatus(const QString &_TextOrKey, bool _ByMessageNumber)
{
    // The key is stored for StatusKey while its translation is shown; reuse of an existing status
    // is not logged.
    ShowStatusText(_TextOrKey, Traduz(_TextOrKey), _ByMessageNumber, false);
}

void OrvaDialogService::ShowStatusArgs(const QString &_Key, const QStringList &_Args)
{
    ShowStatusText(_Key, TextFormat::Apply(Traduz(_Key), _Args), false, true);
}

void OrvaDialogService::StatusByMessageNumber(int _MsgNumber, const QString &_Extra)
{
    TClassMenu *menu = MenuModel();
    // A missing menu or message leaves only the extra text; the text then serves as the status
    // key, flagged as by number.
    const TClassMsgUsuario *m = menu ? menu->GetMsgUsuarioByID(quint16(_MsgNumber)) : nullptr;
    QString text = m ? m->FTitulo : QString();
    if (!_Extra.isEmpty())
        text += QLatin1Char(' ') + _Extra;
    ShowStatus(text, true);
}

void OrvaDialogService::WaitStatus()
{
    ShowStatus(QStringLiteral("aguarde"));
}

void OrvaDialogService::HideStatus()
{
    FreeStatus();
}

void OrvaDialogService::HideMessages()
{
    try {
        FreeMessage();
        FreeStatus();
    } catch (const std::exception &e) {
        AddDebug(QString::fromUtf8(e.what()));
        SaveDebugFile(QStringLiteral("HideMensagens"), false);
    }
}

void OrvaDialogService::HideStatusMessages()
{
    try {
        // A message with buttons is kept, because it still waits for an answer; a message without
        // buttons goes with the status.
        if (FMsg && !FMsg->HasButtons())
            FreeMessage();
        FreeStatus();
    } catch (const std::exception &e) {
        AddDebug(QString::fromUtf8(e.what()));
        SaveDebugFile(QStringLiteral("HideStatus"), false);
    }
}

bool OrvaDialogService::MessageShowing() const
{
    // Only messages with buttons count, so an information-only message reports false here.
    return FMsg && FMsg->HasButtons() && FMsg->Showing();
}

QString OrvaDialogService::ShownMessageKey() const
{
    return MessageShowing() ? FMsg->MessageKey() : QString();
}

int OrvaDialogService::ShownMessageTag() const
{
    // Reported whenever a message object exists, visible or not.
    return FMsg ? FMsg->Tag() : 0;
}

bool OrvaDialogService::StatusShowing() const
{
    // Reports whether a status object is held, not whether it is visible.
    return !FStatus.isNull();
}

QString OrvaDialogService::StatusKey() const
{
    return FStatus ? FStatus->TranslateKey() : QString();
}

bool OrvaDialogService::StatusShownByMessageNumber() const
{
    return FStatus && FStatusByNumber;
}

void OrvaDialogService::ShowProgress(const QString &_TitleKey, const QString &_SubtitleKey, bool _Cancel,
                                     CancelCallback _OnCancel, qint64 _Max)
{
    HideMessages();
    HideEntries();
    // An existing progress is reused; Prepare resets its texts, cancel option, callback and
    // maximum on every call.
    if (!FProgress)
        FProgress = Adopt(new TfrmProgressOrva6);
    FProgress->Prepare(Traduz(_TitleKey), Traduz(_SubtitleKey), _Cancel, std::move(_OnCancel), _Max);
    FProgress->CancelButton()->setText(TraduzUpper(QStringLiteral("cancelar")));
    FProgress->SetShowing(true);
    FProgress->ShowOverlay();
}

void OrvaDialogService::ProgressTitle(const QString &_Text)
{
    AddDebug(QStringLiteral("UpdateProgressTitleOrva6: ") + _Text);
    if (FProgress)
        FProgress->SetTitle(_Text);
    RepaintProgress();
}

void OrvaDialogService::ProgressValue(qint64 _Value)
{
    AddDebug(QStringLiteral("UpdateProgressValueOrva6: ") + QString::number(_Value));
    if (FProgress)
        FProgress->SetBar(_Value);
    RepaintProgress();
}

void OrvaDialogService::ProgressValueAndPercent(qint64 _Value)
{
    AddDebug(QStringLiteral("UpdateProgressValueAndPorcOrva6: ") + QString::number(_Value));
    if (!FProgress)
        return;
    FProgress->SetBar(_Value);
    // The percentage is added on a second line under the stored title, so repeated calls do not
    // accumulate lines.
    FProgress->SetTitleLine(FProgress->Title() + QLatin1Char('\n')
                            + QString::number(TFrameProgress::PercentOfMax(_Value, FProgress->Bar()->Max()))
                            + QLatin1Char('%'));
    RepaintProgress();
}

void OrvaDialogService::ProgressUpdate(qint64 _Value)
{
    if (!FProgress)
        return;
    // The subtitle is replaced by the translated "progresso" text and the percentage; the title is
    // left as it is.
    FProgress->SetSubtitle(Traduz(QStringLiteral("progresso")) + QLatin1Char(' ')
                           + QString::number(TFrameProgress::PercentOfMax(_Value, FProgress->Bar()->Max()))
                           + QStringLiteral("%..."));
    FProgress->SetBar(_Value);
    RepaintProgress();
}

void OrvaDialogService::ProgressCountdown(int _Seconds)
{
    if (FProgress)
        FProgress->SetCountdown(_Seconds,
                                TextFormat::Apply(Traduz(QStringLiteral("timeoutIn")), {QString::number(_Seconds)}));
    RepaintProgress();
}

void OrvaDialogService::CloseProgress()
{
    AddDebug(QStringLiteral("===== CloseProgressOrva6"));
    try {
        if (FProgress) {
            TfrmProgressOrva6 *progress = FProgress;
            FProgress = nullptr;
            // The showing flag is cleared before hiding, so code reacting to the hide already sees
            // the progress as closed.
            progress->SetShowing(false);
            progress->hide();
            progress->deleteLater();
        }
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("Exceção no CloseProgressOrva6: ") + QString::fromUtf8(e.what()));
    }
}

bool OrvaDialogService::ProgressShowing() const
{
    return !FProgress.isNull();
}

TfrmMsgOrva6 *OrvaDialogService::Message() const
{
    return FMsg;
}

TfrmStatusOrva6 *OrvaDialogService::Status() const
{
    return FStatus;
}

TfrmProgressOrva6 *OrvaDialogService::Progress() const
{
    return FProgress;
}

TfrmEntradaDadosOrva6 *OrvaDialogService::TextEntryDialog() const
{
    return FEntrada;
}

TfrmEntradaDadosBriselOrva6 *OrvaDialogService::ScannerEntryDialog() const
{
    return FEntradaBrisel;
}

void OrvaDialogService::CloseAll()
{
    HideMessages();
    HideEntries();
    // The test skips the close log line when no progress exists, because CloseProgress logs
    // unconditionally.
    if (FProgress)
        CloseProgress();
}
