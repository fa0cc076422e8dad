/*
 * A dimming overlay with a centred box, the base of the shared dialogs. The constructor builds the
 * box, with an optional header and a body layout, as a frameless application-modal window.
 * ShowOverlay then records where the focus was, attaches the overlay to TopWindow() as a covering
 * child (or keeps it as a full-screen window when there is no screen), centres the box and paints
 * it at once. FollowTopWindow re-attaches the overlay when the screens under it change. Hiding
 * hands the keyboard back to the widget recorded on show.
 */
#include "DialogOverlay.h"

#include "ScreenBase.h"
#include "ScreenHost.h"
#include "ScreenMetrics.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

// Starts as a top-level window; AttachTo turns it into a child of a screen when one exists.
DialogOverlay::DialogOverlay(int _BoxWidthUnits, bool _WithHeader)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), FLook(CategoryLook::Current()),
      FScale(ScreenMetrics::Scale())
{
    setFocusPolicy(Qt::StrongFocus);
    // Nothing below an overlay takes input while it is up; the newest overlay is on top.
    setWindowModality(Qt::ApplicationModal);
    // The box width is fixed here; PlaceBox derives only the height from the contents.
    FBoxWidth = U(_BoxWidthUnits);

    FBox = new QFrame(this);
    FBox->setObjectName(QStringLiteral("box"));
    FBox->setFixedWidth(FBoxWidth);
    // Placeholders %1 to %5 are the border colour, the corner radius, the header colour, the title
    // colour and the title font size. The radius (%2) is used three times, so the header's top
    // corners match the box's.
    FBox->setStyleSheet(QStringLiteral("#box { background: #FFFFFF; border: 1px solid %1; border-radius: %2px; }"
                                       "#boxHeader { background: %3; border-top-left-radius: %2px;"
                                       " border-top-right-radius: %2px; }"
                                       "#boxTitle { color: %4; font-size: %5px; font-weight: bold; }")
                            .arg(FLook.plainButtonBorder.name())
                            .arg(U(10))
                            .arg(FLook.titleBar.name(), FLook.titleText.name())
                            .arg(U(24)));
    auto *boxLayout = new QVBoxLayout(FBox);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(0);
    // Without a header, FTitle stays null; SetTitleText and TitleText check it.
    if (_WithHeader) {
        auto *header = new QFrame(FBox);
        header->setObjectName(QStringLiteral("boxHeader"));
        header->setFixedHeight(U(60));
        auto *headerLayout = new QVBoxLayout(header);
        headerLayout->setContentsMargins(U(28), 0, U(28), 0);
        FTitle = new QLabel(header);
        FTitle->setObjectName(QStringLiteral("boxTitle"));
        headerLayout->addWidget(FTitle);
        boxLayout->addWidget(header);
    }
    auto *body = new QWidget(FBox);
    FBody = new QVBoxLayout(body);
    FBody->setContentsMargins(U(28), U(24), U(28), U(24));
    FBody->setSpacing(U(20));
    boxLayout->addWidget(body);
}

int DialogOverlay::U(double _Units) const
{
    // Rounds the scaled value, but any positive size gives at least one pixel. For example, at
    // scale 0.3, U(10) is 3 and U(1) is 1 instead of 0. Zero and negative values are left as
    // rounded.
    const int px = int(std::lround(_Units * FScale));
    return (_Units > 0 && px < 1) ? 1 : px;
}

QWidget *DialogOverlay::TopWindow()
{
    ScreenHost &host = ScreenHost::Instance();
    // The host's innermost open screen wins only while it is visible.
    if (ScreenBase *top = host.Top(); top && top->isVisible())
        return top;
    QWidget *root = nullptr;
    // Otherwise, the last visible ScreenBase window in the list that the host did not open is
    // taken as the root screen.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<ScreenBase *>(w) && w->isVisible() && !host.IsOpen(static_cast<ScreenBase *>(w)))
            root = w;
    return root;
}

void DialogOverlay::AttachTo(QWidget *_Window)
{
    if (_Window) {
        // The overlay is re-parented only when it is not already a child of this window, because
        // re-parenting hides a widget.
        if (parentWidget() != _Window || isWindow())
            setParent(_Window, Qt::Widget);
        setGeometry(_Window->rect());
        return;
    }
    // With no screen to cover, the overlay becomes its own frameless modal window again and covers
    // the whole screen area.
    if (!isWindow() || parentWidget()) {
        setParent(nullptr, Qt::Window | Qt::FramelessWindowHint);
        setWindowModality(Qt::ApplicationModal);
    }
    setGeometry(ScreenMetrics::Geometry());
}

void DialogOverlay::ShowOverlay()
{
    // Focus is recorded before the overlay is shown, because showing it takes the focus away.
    RememberFocus();
    AttachTo(TopWindow());
    // The box is placed before show() so that the first paint already has it centred at its final
    // size.
    PlaceBox();
    show();
    // The offscreen platform of the tests has no stacking of windows to change.
    if (!isWindow() || QGuiApplication::platformName() != QLatin1String("offscreen"))
        raise();
    // For a child overlay, this activates the screen window it covers.
    window()->activateWindow();
    QWidget *focus = focusWidget();
    (focus ? focus : this)->setFocus();
    // repaint(), not update(), so the dialog is drawn without waiting for the event loop.
    repaint();
}

void DialogOverlay::FollowTopWindow()
{
    QWidget *top = TopWindow();
    // Nothing to do when the overlay is already a child of the current top screen, or when there
    // is no screen and it is already a window of its own.
    if (top ? (parentWidget() == top && !isWindow()) : isWindow())
        return;
    const bool shown = !isHidden();
    AttachTo(top);
    // A hidden overlay is only moved; showing it remains the job of ShowOverlay.
    if (!shown)
        return;
    PlaceBox();
    show();
    raise();
    window()->activateWindow();
    QWidget *focus = focusWidget();
    (focus ? focus : this)->setFocus();
}

void DialogOverlay::SetTitleText(const QString &_Text)
{
    if (FTitle)
        FTitle->setText(_Text);
    // The window title is set even without a header, so a stand-alone overlay window still carries
    // the title.
    setWindowTitle(_Text);
}

QString DialogOverlay::TitleText() const
{
    return FTitle ? FTitle->text() : QString();
}

QPushButton *DialogOverlay::NewButton(QWidget *_Parent)
{
    auto *button = new QPushButton(_Parent);
    // Buttons never take the keyboard, so keys keep reaching the overlay or its edit field, which
    // choose the button by highlight.
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumSize(U(200), U(58));
    button->setCursor(Qt::PointingHandCursor);
    SetButtonHighlight(button, false);
    return button;
}

void DialogOverlay::SetButtonHighlight(QPushButton *_Button, bool _Highlighted)
{
    _Button->setProperty("highlighted", _Highlighted);
    _Button->setStyleSheet(FLook.ButtonStyle(_Highlighted, U(8), U(20)));
}

void DialogOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Over a screen: the screen dimmed. A window of its own has nothing below to dim.
    p.fillRect(rect(), isWindow() ? QColor(0x3A, 0x3F, 0x47) : QColor(0, 0, 0, 150));
}

void DialogOverlay::showEvent(QShowEvent *_Event)
{
    QWidget::showEvent(_Event);
    emit Shown();
}

void DialogOverlay::hideEvent(QHideEvent *_Event)
{
    QWidget::hideEvent(_Event);
    // Focus is handed back before Hidden is emitted, so listeners already see the screen below
    // with the keyboard.
    ReturnFocus();
    emit Hidden();
}

void DialogOverlay::RememberFocus()
{
    QWidget *focus = QApplication::focusWidget();
    // Focus inside the overlay is not recorded, so reopening an open dialog does not point back at
    // itself.
    if (focus && focus != this && !isAncestorOf(focus))
        FFocusBefore = focus;
}

void DialogOverlay::ReturnFocus()
{
    // A hidden overlay keeping the focus would swallow every key until a mouse click.
    QWidget *focus = QApplication::focusWidget();
    // If something outside the overlay already has the focus, it is left there.
    if (focus && focus != this && !isAncestorOf(focus))
        return;
    QWidget *target = FFocusBefore;
    // The recorded widget may have been deleted (the QPointer is then null), hidden or disabled.
    // In that case the focus goes to the covered screen, or for a window overlay to the current
    // top screen.
    if (!target || !target->isVisible() || !target->isEnabled())
        target = isWindow() ? TopWindow() : parentWidget();
    if (target && target->isVisible()) {
        target->activateWindow();
        target->setFocus(Qt::OtherFocusReason);
    }
    // Cleared so that a later hide does not reuse a stale target.
    FFocusBefore = nullptr;
}

void DialogOverlay::keyPressEvent(QKeyEvent *_Event)
{
    // Accepted without any action, so the key is not passed on to the parent screen.
    _Event->accept();
}

void DialogOverlay::keyReleaseEvent(QKeyEvent *_Event)
{
    _Event->accept();
}

void DialogOverlay::resizeEvent(QResizeEvent *_Event)
{
    QWidget::resizeEvent(_Event);
    PlaceBox();
}

void DialogOverlay::PlaceBox()
{
    QLayout *layout = FBox->layout();
    // Texts may have changed since the last placement: measure afresh.
    layout->invalidate();
    layout->activate();
    const int natural =
        layout->hasHeightForWidth() ? layout->totalHeightForWidth(FBoxWidth) : layout->totalSizeHint().height();
    // The box's own minimum height is a floor when the contents need less.
    const int h = qMax(FBox->minimumHeight(), natural);
    // Example: on a 1280x800 overlay, a box 760 wide and 300 high is placed at (260, 250).
    FBox->setGeometry((width() - FBoxWidth) / 2, (height() - h) / 2, FBoxWidth, h);
    // The overlay is repainted at once, without the event loop that would lay out the inner
    // widgets after a text change: lay them out now.
    layout->activate();
    for (QWidget *w : FBox->findChildren<QWidget *>())
        if (w->layout())
            w->layout()->activate();
}
