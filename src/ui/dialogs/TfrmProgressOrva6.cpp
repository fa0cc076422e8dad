/*
 * Builds a centred progress panel on a DialogOverlay with a title, a subtitle, a bar and an
 * optional cancel button, and lets the caller refill it through Prepare and the setters. Prepare
 * resets every piece at once: texts, bar range and zero value, cancel handler, countdown memory,
 * button-row visibility and box height. Call it before each use. The setters then change single
 * pieces, and those that change text call PlaceBox so the box is laid out again for the new
 * wrapped height. The cancel button and the Return, Enter and Escape keys all meet in PressCancel,
 * which defers the stored handler.
 */
#include "TfrmProgressOrva6.h"

#include "DeferredCall.h"
#include "TClassSystemDebug.h"
#include "TFrameProgress.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmProgressOrva6::TfrmProgressOrva6() : DialogOverlay(760, false)
{
    FTitleLabel = new QLabel(Box());
    FTitleLabel->setObjectName(QStringLiteral("lblTitle"));
    FTitleLabel->setWordWrap(true);
    FTitleLabel->setTextFormat(Qt::PlainText);
    FTitleLabel->setAlignment(Qt::AlignCenter);
    FTitleLabel->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px; font-weight: bold;").arg(Look().titleBar.name()).arg(U(24)));
    FSubtitle = new QLabel(Box());
    FSubtitle->setObjectName(QStringLiteral("lblSubtitle"));
    FSubtitle->setWordWrap(true);
    FSubtitle->setTextFormat(Qt::PlainText);
    FSubtitle->setAlignment(Qt::AlignCenter);
    FSubtitle->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(Look().detailText.name()).arg(U(20)));
    FBar = new TFrameProgress(Box());
    FBar->setFixedHeight(U(28));
    Body()->addStretch(1); // the texts and the bar sit in the middle of the fixed-height box
    Body()->addWidget(FTitleLabel);
    Body()->addWidget(FSubtitle);
    Body()->addWidget(FBar);

    // The cancel button sits in its own row widget so Prepare can hide the whole row, and
    // PressCancel tests that row's visibility rather than the button's.
    auto *row = new QWidget(Box());
    auto *buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    FCancel = NewButton(row);
    FCancel->setObjectName(QStringLiteral("btnCancel"));
    SetButtonHighlight(FCancel, true);
    buttons->addStretch(1);
    buttons->addWidget(FCancel);
    buttons->addStretch(1);
    Body()->addWidget(row);
    Body()->addStretch(1);
    connect(FCancel, &QPushButton::clicked, this, [this] { PressCancel(); });
}

void TfrmProgressOrva6::Prepare(const QString &_Title, const QString &_Subtitle, bool _Cancel,
                                std::function<void()> _OnCancel, qint64 _Max)
{
    FTitle = _Title;
    FTitleLabel->setText(_Title);
    FSubtitle->setText(_Subtitle);
    FBar->SetMax(_Max);
    FBar->SetValue(0);
    fEventCancel = std::move(_OnCancel);
    // Setting -1 forgets the last countdown second, so the first SetCountdown after a Prepare with
    // a non-negative second count writes its text, even if that count matches the previous run.
    FLastTimeout = -1;
    FCancel->parentWidget()->setVisible(_Cancel);
    // The taller minimum height leaves room for the button row when it is shown.
    Box()->setMinimumHeight(U(_Cancel ? 304 : 230));
    PlaceBox();
}

void TfrmProgressOrva6::SetTitle(const QString &_Text)
{
    // FTitle keeps the base title, while SetTitleLine alone may put another text in the label;
    // Title() returns the kept one and TitleLine() the shown one.
    FTitle = _Text;
    SetTitleLine(_Text);
}

void TfrmProgressOrva6::SetTitleLine(const QString &_Text)
{
    FTitleLabel->setText(_Text);
    PlaceBox();
}

void TfrmProgressOrva6::SetSubtitle(const QString &_Text)
{
    FSubtitle->setText(_Text);
    PlaceBox();
}

void TfrmProgressOrva6::SetBar(qint64 _Value)
{
    FBar->SetValue(_Value);
}

void TfrmProgressOrva6::SetCountdown(int _Seconds, const QString &_Text)
{
    // Only a change of the second count rewrites the subtitle and places the box again. The text
    // itself is not compared, so a new text with the same count is dropped.
    if (_Seconds == FLastTimeout)
        return;
    FLastTimeout = _Seconds;
    SetSubtitle(_Text);
}

QString TfrmProgressOrva6::TitleLine() const
{
    return FTitleLabel->text();
}

QString TfrmProgressOrva6::Subtitle() const
{
    return FSubtitle->text();
}

void TfrmProgressOrva6::PressCancel()
{
    // With the button row hidden, Enter, Return or Escape still arrive here and must do nothing.
    if (FCancel->parentWidget()->isHidden())
        return;
    AddDebug(QStringLiteral("Disparando evento de cancelamento"));
    // The handler usually closes this dialog: let it run after the click has returned.
    RunDeferred(fEventCancel);
}

void TfrmProgressOrva6::keyPressEvent(QKeyEvent *_Event)
{
    // Return, Enter and Escape all act as cancel, because the cancel button is the panel's only
    // action; other keys go to the overlay's normal handling.
    if (_Event->key() == Qt::Key_Return || _Event->key() == Qt::Key_Enter || _Event->key() == Qt::Key_Escape) {
        PressCancel();
        _Event->accept();
        return;
    }
    DialogOverlay::keyPressEvent(_Event);
}
