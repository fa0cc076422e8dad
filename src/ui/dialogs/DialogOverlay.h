#pragma once

#include "CategoryLook.h"

#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

// Base of the shared dialogs: a borderless overlay over the whole screen that darkens what
// lies below and shows a centred box. The box has an optional header band with the title
// in the category's colour and a body laid out by the dialog. Sizes are design units of a
// 1280-wide screen, scaled to the real one.
class DialogOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit DialogOverlay(int _BoxWidthUnits, bool _WithHeader);

    // Covers the screen, shows, raises and takes the keyboard; then repaints at once so the
    // dialog is on screen before the caller goes on (no event loop is run).
    void ShowOverlay();
    void SetTitleText(const QString &_Text);
    QString TitleText() const;
    QFrame *Box() const { return FBox; }
    const CategoryLook &Look() const { return FLook; }
    int U(double _Units) const;

    // A button in the dialogs' style; highlight with SetButtonHighlight.
    QPushButton *NewButton(QWidget *_Parent);
    void SetButtonHighlight(QPushButton *_Button, bool _Highlighted);

protected:
    QVBoxLayout *Body() const { return FBody; }
    void paintEvent(QPaintEvent *_Event) override;
    void resizeEvent(QResizeEvent *_Event) override;
    // Keeps the box centred and sized to its contents.
    void PlaceBox();

private:
    CategoryLook FLook;
    double FScale = 1.0;
    QFrame *FBox = nullptr;
    QLabel *FTitle = nullptr;
    QVBoxLayout *FBody = nullptr;
    int FBoxWidth = 0;
};
