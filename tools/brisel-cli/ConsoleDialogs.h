#pragma once

#include "HeadlessDialogService.h"

#include <QStringList>

#include <functional>

// The headless dialogs of a console command, installed as the process-wide dialog service
// while it lives: they answer as the headless service does (information with OK, questions
// with Cancel or the left choice) and keep the key of every message the managers showed,
// so the command can say why a load or a reading stopped.
class ConsoleDialogs : public HeadlessDialogService
{
public:
    ConsoleDialogs();
    ~ConsoleDialogs() override;
    ConsoleDialogs(const ConsoleDialogs &) = delete;
    ConsoleDialogs &operator=(const ConsoleDialogs &) = delete;

    void Information(const QString &_TitleKey, const QString &_MessageKey, Callback _Event = {}) override;
    void Confirmation(const QString &_TitleKey, const QString &_MessageKey, Callback _Event = {}) override;
    void YesNo(const QString &_TitleKey, const QString &_MessageKey, Callback _Event = {}) override;
    void TwoChoice(const QString &_TitleKey, const QString &_MessageKey, const QString &_LeftCaptionKey,
                   const QString &_RightCaptionKey, const QString &_LeftValue, const QString &_RightValue,
                   ValueCallback _Event) override;

    // The message keys shown so far, oldest first.
    const QStringList &Messages() const { return m_messages; }
    bool Shown(const QString &key) const { return m_messages.contains(key); }
    // The last message not in `ignored` as a person reads it: its text in the program's
    // language and its key. Empty when there is none.
    QString LastMessageText(const QStringList &ignored = {}) const;

private:
    QStringList m_messages;
};
