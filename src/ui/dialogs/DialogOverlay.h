#pragma once

#include "CategoryLook.h"

#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

// Base of the shared dialogs: an overlay that darkens the screen below and shows a centred
// box. The box has an optional header band with the title in the category's colour and a
// body laid out by the dialog. Sizes are design units of a 1280-wide screen, scaled to the
// real one.
//
// The overlay is a child widget covering the topmost screen window, not a translucent
// window of its own: a desktop without a compositor draws a translucent window over solid
// black, while a child is blended by Qt itself everywhere. Without any screen window (tests,
// a start-up failure before the first window) it falls back to an opaque window of its own.
class DialogOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit DialogOverlay(int _BoxWidthUnits, bool _WithHeader);

    // Covers the topmost screen window, shows, raises and takes the keyboard; then repaints
    // at once so the dialog is on screen before the caller goes on (no event loop is run).
    void ShowOverlay();
    // Moves the overlay onto the topmost screen window when that has changed (a screen was
    // opened or closed under it); a shown overlay stays shown.
    void FollowTopWindow();
    // The window dialogs cover now: the innermost screen the host opened, else the shown
    // root screen (the main menu), else null.
    static QWidget *TopWindow();
    void SetTitleText(const QString &_Text);
    QString TitleText() const;
    QFrame *Box() const { return FBox; }
    const CategoryLook &Look() const { return FLook; }
    int U(double _Units) const;

    // A button in the dialogs' style; highlight with SetButtonHighlight.
    QPushButton *NewButton(QWidget *_Parent);
    void SetButtonHighlight(QPushButton *_Button, bool _Highlighted);

signals:
    void Shown();
    void Hidden();

protected:
    QVBoxLayout *Body() const { return FBody; }
    void paintEvent(QPaintEvent *_Event) override;
    void showEvent(QShowEvent *_Event) override;
    void hideEvent(QHideEvent *_Event) override;
    // Keys the dialog does not use stop here: they must never reach the screen below.
    void keyPressEvent(QKeyEvent *_Event) override;
    void keyReleaseEvent(QKeyEvent *_Event) override;
    void resizeEvent(QResizeEvent *_Event) override;
    // Keeps the box centred and sized to its contents.
    void PlaceBox();

private:
    void AttachTo(QWidget *_Window);
    void RememberFocus();
    void ReturnFocus();

    CategoryLook FLook;
    double FScale = 1.0;
    QFrame *FBox = nullptr;
    QLabel *FTitle = nullptr;
    QVBoxLayout *FBody = nullptr;
    int FBoxWidth = 0;
    // Where the keys went before the dialog took them; they go back there when it closes.
    QPointer<QWidget> FFocusBefore;
};
