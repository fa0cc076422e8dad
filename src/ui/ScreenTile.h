#pragma once

#include "CategoryLook.h"

#include <QPushButton>

class QLabel;

// A tile of the selection grids (manufacturers, system acronyms): a framed face with a bold,
// word-wrapped caption, plain or in the category's highlight. The keyboard moves the
// highlight, so a tile never takes the focus itself; its tag is its index on the page.
class ScreenTile : public QPushButton
{
    Q_OBJECT
public:
    ScreenTile(int _Tag, QWidget *_Parent = nullptr);

    void SetCaption(const QString &_Text);
    QString Caption() const;
    int Tag() const { return FTag; }

    // _FontPx and _RadiusPx in pixels (already scaled).
    void SetLook(const CategoryLook &_Look, int _FontPx, int _RadiusPx);
    void SetSelected(bool _Selected);
    bool Selected() const { return FSelected; }

    // The caption's font size now: the tile's, made smaller (down to half) while its longest
    // word would not fit the width, so that a long single word is never cut.
    int CaptionFontPx() const { return FCaptionPx; }

protected:
    void resizeEvent(QResizeEvent *_Event) override;

private:
    void Paint();
    int FittedFontPx() const;

    int FTag = 0;
    bool FSelected = false;
    QLabel *FCaption = nullptr;
    CategoryLook FLook;
    int FFontPx = 18;
    int FRadiusPx = 8;
    int FCaptionPx = 18;
};
