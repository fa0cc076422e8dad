/*
 * Builds a tile as a push button with a word-wrapped label laid over it. Paint restyles both from
 * the look, the selected state and the font size, fitting the caption's font to the width first.
 * SetCaption, SetLook, SetSelected and resizes that change the fitted size all lead to Paint.
 */
#include "ScreenTile.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

ScreenTile::ScreenTile(int _Tag, QWidget *_Parent) : QPushButton(_Parent), FTag(_Tag)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    FCaption = new QLabel(this);
    FCaption->setObjectName(QStringLiteral("tileCaption"));
    FCaption->setAlignment(Qt::AlignCenter);
    FCaption->setWordWrap(true);
    // Clicks go to the tile under the caption.
    FCaption->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(FCaption);
    Paint();
}

void ScreenTile::SetCaption(const QString &_Text)
{
    FCaption->setText(_Text);
    Paint();
}

void ScreenTile::resizeEvent(QResizeEvent *_Event)
{
    QPushButton::resizeEvent(_Event);
    // The style sheets are reset only when the fitted size changes, not on every resize.
    if (FittedFontPx() != FCaptionPx)
        Paint();
}

int ScreenTile::FittedFontPx() const
{
    const QMargins m = layout()->contentsMargins();
    // The margins are 5/3 of the font size (30 px each side at 18 px), so the words must fit the
    // width between them.
    const int largura = width() - m.left() - m.right();
    const QStringList palavras =
        FCaption->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (largura <= 0 || palavras.isEmpty())
        return FFontPx;
    QFont fonte = FCaption->font();
    fonte.setBold(true);
    // At 18 px this tries 18 down to 10 and falls back to 9 when even the longest word does not
    // fit at 10.
    for (int px = FFontPx; px > FFontPx / 2; --px) {
        fonte.setPixelSize(px);
        const QFontMetrics fm(fonte);
        int maior = 0;
        for (const QString &p : palavras)
            maior = std::max(maior, fm.horizontalAdvance(p));
        if (maior <= largura)
            return px;
    }
    return FFontPx / 2;
}

QString ScreenTile::Caption() const
{
    return FCaption->text();
}

void ScreenTile::SetLook(const CategoryLook &_Look, int _FontPx, int _RadiusPx)
{
    FLook = _Look;
    FFontPx = _FontPx;
    FRadiusPx = _RadiusPx;
    layout()->setContentsMargins(_FontPx * 5 / 3, 0, _FontPx * 5 / 3, 0);
    Paint();
}

void ScreenTile::SetSelected(bool _Selected)
{
    FSelected = _Selected;
    Paint();
}

void ScreenTile::Paint()
{
    // Stored first, so CaptionFontPx and resizeEvent compare against the size actually painted.
    FCaptionPx = FittedFontPx();
    setStyleSheet(FLook.ButtonStyle(FSelected, FRadiusPx, FFontPx));
    FCaption->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: bold; background: transparent;")
                                .arg((FSelected ? FLook.accentText : FLook.plainButtonText).name())
                                .arg(FCaptionPx));
}
