#pragma once

#include "DialogOverlay.h"

#include <functional>

class QLabel;
class QPushButton;
class TFrameProgress;

// The progress dialog: title, subtitle line, bar and an optional cancel button. It does not
// close by itself: the caller closes it, also after a cancel.
class TfrmProgressOrva6 : public DialogOverlay
{
    Q_OBJECT
public:
    TfrmProgressOrva6();

    void Prepare(const QString &_Title, const QString &_Subtitle, bool _Cancel, std::function<void()> _OnCancel,
                 qint64 _Max);
    // The title (kept for the percentage line) and the line showing it.
    void SetTitle(const QString &_Text);
    void SetTitleLine(const QString &_Text);
    void SetSubtitle(const QString &_Text);
    void SetBar(qint64 _Value);
    // Shows the countdown text when it differs from the last one shown.
    void SetCountdown(int _Seconds, const QString &_Text);

    QString Title() const { return FTitle; }
    QString TitleLine() const;
    QString Subtitle() const;
    TFrameProgress *Bar() const { return FBar; }
    QPushButton *CancelButton() const { return FCancel; }
    int LastTimeout() const { return FLastTimeout; }
    bool Showing() const { return FShowing; }
    void SetShowing(bool _Showing) { FShowing = _Showing; }

    void PressCancel();

protected:
    void keyPressEvent(QKeyEvent *_Event) override;

private:
    QLabel *FTitleLabel = nullptr;
    QLabel *FSubtitle = nullptr;
    TFrameProgress *FBar = nullptr;
    QPushButton *FCancel = nullptr;
    std::function<void()> fEventCancel;
    QString FTitle;
    int FLastTimeout = -1;
    bool FShowing = false;
};
