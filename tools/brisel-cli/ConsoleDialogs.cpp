/*
 * Records the message key of each dialog before passing it to the headless service, which gives
 * the answer, and turns the newest recorded key into readable text on request. The constructor
 * installs the object as the dialog service and the destructor removes it, so only dialogs raised
 * while it lives reach these overrides and are recorded.
 */
#include "ConsoleDialogs.h"

#include "TClassDictionaryManager.h"

ConsoleDialogs::ConsoleDialogs()
{
    SetDialogService(this);
}

ConsoleDialogs::~ConsoleDialogs()
{
    SetDialogService(nullptr);
}

void ConsoleDialogs::Information(const QString &_TitleKey, const QString &_MessageKey, Callback _Event)
{
    // The key is recorded before the base answers, so a dialog raised from inside the callback is
    // listed after this one.
    m_messages << _MessageKey;
    HeadlessDialogService::Information(_TitleKey, _MessageKey, std::move(_Event));
}

void ConsoleDialogs::Confirmation(const QString &_TitleKey, const QString &_MessageKey, Callback _Event)
{
    m_messages << _MessageKey;
    HeadlessDialogService::Confirmation(_TitleKey, _MessageKey, std::move(_Event));
}

void ConsoleDialogs::YesNo(const QString &_TitleKey, const QString &_MessageKey, Callback _Event)
{
    m_messages << _MessageKey;
    HeadlessDialogService::YesNo(_TitleKey, _MessageKey, std::move(_Event));
}

void ConsoleDialogs::TwoChoice(const QString &_TitleKey, const QString &_MessageKey, const QString &_LeftCaptionKey,
                               const QString &_RightCaptionKey, const QString &_LeftValue, const QString &_RightValue,
                               ValueCallback _Event)
{
    m_messages << _MessageKey;
    HeadlessDialogService::TwoChoice(_TitleKey, _MessageKey, _LeftCaptionKey, _RightCaptionKey, _LeftValue, _RightValue,
                                     std::move(_Event));
}

QString ConsoleDialogs::LastMessageText(const QStringList &ignored) const
{
    // Walks from the newest key back and skips ignored keys; the first remaining key decides the
    // result.
    for (auto it = m_messages.crbegin(); it != m_messages.crend(); ++it) {
        if (ignored.contains(*it))
            continue;
        const QString text = Traduz(*it);
        // When the translated text equals the key, the key is returned alone; otherwise the text
        // comes first, as in "Text (KEY)".
        return text == *it ? *it : text + QStringLiteral(" (") + *it + QLatin1Char(')');
    }
    return {};
}
