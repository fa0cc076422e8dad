#pragma once

#include "CategoryLook.h"

#include <QWidget>

#include <functional>

class QBoxLayout;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

// Base of every full-screen form: borderless, laid out in design units of a 1280 x 800
// screen and scaled to fit the real one (ScreenMetrics), with a title bar (back image,
// category picture, title, clock), a content area and a footer with the current vehicle
// selection, coloured by the selected vehicle category. The back image does what Escape
// does; it shows on every screen opened through ScreenHost (the root main menu has none). Keys are the same on every
// screen: Escape or Backspace go back, Enter chooses, Left and Right move the highlight, Page Up and Page Down turn
// pages.
//
// Screens are opened through ScreenHost: create, prepare, ScreenHost::Open, and the host
// frees the screen after it has closed.
class ScreenBase : public QWidget
{
    Q_OBJECT
public:
    explicit ScreenBase(QWidget *_Parent = nullptr);
    ~ScreenBase() override;

    // Sets the clock text and passes it to the screen this one has opened.
    virtual void UpdateClock(const QString &_Text);
    // Escape and Backspace still reach the screen while only a wait status covers it and no
    // session wait runs: a live-data screen waiting for a silent scanner can be left.
    virtual bool LeavesUnderStatus() const { return false; }
    QString ClockText() const;

    void SetTitle(const QString &_Text);
    QString Title() const;
    // Footer := the menu model's selection (GetInfoRodapeSelecao), or _Text when given.
    void UpdateFooter();
    void SetFooter(const QString &_Text);
    QString Footer() const;
    // Puts _Widget at the right end of the footer bar (it keeps its own style sheet).
    void AddToFooter(QWidget *_Widget);

    // Colours of the selected vehicle category, or of _Look.
    void ApplyLook();
    void ApplyLook(const CategoryLook &_Look);
    const CategoryLook &Look() const { return FLook; }

    // Ends the screen with _Result (the host runs the caller's continuation and frees it).
    void Finish(int _Result);
    bool Finished() const { return FFinished; }
    int Result() const { return FResult; }

    // The back image of the title bar: shown once the host opens the screen, unless the
    // screen has no way back (SetBackShown(false)).
    void SetBackShown(bool _Shown);
    bool BackShown() const;
    QPushButton *BackButton() const { return FBack; }
    // Called by ScreenHost::Open.
    void OpenedByHost();

    // The root layout's scale (ScreenMetrics::Scale).
    double Scale() const { return FScale; }
    int U(double _Units) const;

protected:
    // The area between title bar and footer, for the screen's own widgets.
    QWidget *Content() const { return FContent; }

    // Key actions; the defaults: back finishes with result 0, the others do nothing.
    virtual void Back();
    virtual void Choose() {}
    virtual void MoveHighlight(int /*_Delta*/) {}
    // Up (-1) and Down (+1).
    virtual void MoveRow(int /*_Delta*/) {}
    virtual void TurnPage(int /*_Delta*/) {}
    // Called after the look changed, for the screen's own widgets.
    virtual void LookChanged() {}

    // A page arrow (previous or next) for the content area: a tall button outside the focus
    // chain calling _OnClick, hidden until the screen shows it, keeping its place while
    // hidden so that the page beside it does not jump sideways. StylePageArrow colours it.
    QPushButton *CreatePageArrow(bool _Next, std::function<void()> _OnClick);
    void StylePageArrow(QPushButton *_Arrow) const;
    // _Page between the two page arrows, on a row that takes the room left in _Into.
    void AddPagedRow(QBoxLayout *_Into, QWidget *_Page, QPushButton *_Prev, QPushButton *_Next);

    void keyPressEvent(QKeyEvent *_Event) override;

private:
    QVBoxLayout *FLayScale = nullptr;
    QFrame *FTitleBar = nullptr;
    QPushButton *FBack = nullptr;
    QLabel *FCategoryPicture = nullptr;
    QLabel *FTitle = nullptr;
    QLabel *FClock = nullptr;
    QWidget *FContent = nullptr;
    QFrame *FFooterBar = nullptr;
    QLabel *FFooter = nullptr;
    CategoryLook FLook;
    double FScale = 1.0;
    bool FBackAllowed = true;
    bool FOpenedByHost = false;
    bool FFinished = false;
    int FResult = 0;
};
