/*
 * Test double for the dialog service that keeps the last status and progress state alongside the
 * recorded lines, so a test can assert both on what a manager showed and on what is still showing.
 * Callbacks run synchronously inside the dialog call, before it returns, and only while the
 * matching answer queue has an entry; with an empty queue the callback is simply dropped.
 * ShowStatusArgs, StatusByMessageNumber and WaitStatus all route through ShowStatus, so they share
 * one status field and one line format.
 */
#pragma once

#include "DialogService.h"

#include <QStringList>

#include <deque>

// The dialogs as a manager test sees them: every call is recorded as one line
// ("Information Informacao/nenhumDispositivo", "ShowStatus localizandoUsb", ...) and
// questions are answered from a script (the answers queue; empty: nobody answers).
// Installed for the lifetime of the object.
class RecordingDialogs : public DialogService
{
public:
    // Registration happens in the constructor, so the object must exist before the code under test
    // asks for the dialog service; the destructor sets the service to null rather than restoring
    // any earlier one.
    RecordingDialogs() { SetDialogService(this); }
    ~RecordingDialogs() override { SetDialogService(nullptr); }

    QStringList calls;
    // Values given to the next two-choice or scanner-message callbacks, in order.
    std::deque<QString> valueAnswers;
    // Results given to the next information/confirmation/yes-no callbacks, in order.
    std::deque<int> resultAnswers;

    // Exact whole-line match against the recorded entries, e.g. called("HideStatus").
    bool called(const QString &line) const { return calls.contains(line); }

    void Information(const QString &t, const QString &m, Callback e = {}) override { ask("Information", t, m, e); }
    void Confirmation(const QString &t, const QString &m, Callback e = {}) override { ask("Confirmation", t, m, e); }
    void YesNo(const QString &t, const QString &m, Callback e = {}) override { ask("YesNo", t, m, e); }
    // The two trailing strings are ignored and left out of the line; only the title, the message
    // and the left and right labels are recorded.
    void TwoChoice(const QString &t, const QString &m, const QString &l, const QString &r, const QString &,
                   const QString &, ValueCallback e) override
    {
        calls << QStringLiteral("TwoChoice %1/%2 %3|%4").arg(t, m, l, r);
        answerValue(e);
    }
    // The boolean is ignored, and x is appended even when empty, so ScannerMessage(5, 1, 2, ...)
    // with no text records "ScannerMessage 5 1 2 " with a trailing space.
    void ScannerMessage(int n, int b1, int b2, bool, ValueCallback e, const QString &x = {}) override
    {
        calls << QStringLiteral("ScannerMessage %1 %2 %3 %4").arg(n).arg(b1).arg(b2).arg(x);
        answerValue(e);
    }
    void MessageWithFormat(const QString &t, const QString &m, const QStringList &a, const QString &, const QString &,
                           Callback e = {}) override
    {
        // The arguments are joined by commas after a space, so message "erro" with {"3","4"}
        // records "MessageWithFormat t/erro 3,4".
        ask("MessageWithFormat", t, m + QLatin1Char(' ') + a.join(QLatin1Char(',')), e);
    }
    void ShowStatus(const QString &k, bool byNumber = false) override
    {
        calls << QStringLiteral("ShowStatus ") + k;
        status = k;
        statusByNumber = byNumber;
    }
    void ShowStatusArgs(const QString &k, const QStringList &a) override
    {
        // The key and its arguments become one status key, so "lendo" with {"1","2"} records
        // "ShowStatus lendo 1,2" and StatusKey() returns "lendo 1,2".
        ShowStatus(k + QLatin1Char(' ') + a.join(QLatin1Char(',')));
    }
    void StatusByMessageNumber(int n, const QString &x = {}) override
    {
        // Number 7 with empty text gives the key "7 " (trailing space), with statusByNumber set.
        ShowStatus(QString::number(n) + QLatin1Char(' ') + x, true);
    }
    void WaitStatus() override { ShowStatus(QStringLiteral("aguarde")); }
    void HideStatus() override
    {
        // HideStatus and HideMessages both clear the status, so StatusShowing() turns false after
        // either of them.
        calls << QStringLiteral("HideStatus");
        status.clear();
    }
    void HideMessages() override
    {
        calls << QStringLiteral("HideMessages");
        status.clear();
    }
    void HideStatusMessages() override { HideMessages(); }
    // No message is ever reported as showing, whatever was asked before.
    bool MessageShowing() const override { return false; }
    QString ShownMessageKey() const override { return {}; }
    int ShownMessageTag() const override { return 0; }
    bool StatusShowing() const override { return !status.isEmpty(); }
    QString StatusKey() const override { return status; }
    bool StatusShownByMessageNumber() const override { return statusByNumber; }
    void ShowProgress(const QString &t, const QString &s, bool, CancelCallback c, qint64 max) override
    {
        calls << QStringLiteral("ShowProgress %1/%2 %3").arg(t, s).arg(max);
        progress = true;
        // The cancel callback is kept rather than called, so a test can invoke onCancel itself to
        // simulate the user cancelling.
        onCancel = std::move(c);
    }
    void ProgressTitle(const QString &t) override { calls << QStringLiteral("ProgressTitle ") + t; }
    // The three value setters only overwrite progressValue and add no line, so calls holds no
    // record of individual progress steps.
    void ProgressValue(qint64 v) override { progressValue = v; }
    void ProgressValueAndPercent(qint64 v) override { progressValue = v; }
    void ProgressUpdate(qint64 v) override { progressValue = v; }
    void ProgressCountdown(int s) override { calls << QStringLiteral("ProgressCountdown %1").arg(s); }
    void CloseProgress() override
    {
        calls << QStringLiteral("CloseProgress");
        progress = false;
    }
    bool ProgressShowing() const override { return progress; }

    QString status;
    bool statusByNumber = false;
    bool progress = false;
    qint64 progressValue = 0;
    CancelCallback onCancel;

private:
    void ask(const char *kind, const QString &t, const QString &m, const Callback &e)
    {
        calls << QStringLiteral("%1 %2/%3").arg(QLatin1String(kind), t, m);
        if (e && !resultAnswers.empty()) {
            // The answer is popped before the callback runs, so a callback that opens another
            // dialog gets the next queued answer.
            const int r = resultAnswers.front();
            resultAnswers.pop_front();
            e(r);
        }
    }
    void answerValue(const ValueCallback &e)
    {
        if (e && !valueAnswers.empty()) {
            const QString v = valueAnswers.front();
            valueAnswers.pop_front();
            // Value callbacks always receive 1 as their first argument, with the queued string as
            // the value.
            e(1, v);
        }
    }
};
