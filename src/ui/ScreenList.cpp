/*
 * Draws each list line itself through a private delegate and keeps the line's extra data in item
 * roles. AddLine and the setters write text, detail, tag, chevron flag, side text, colour and
 * picture into roles of a QListWidgetItem. The delegate reads them back at paint time, together
 * with the look and pixel sizes that SetLook and SetMetrics store in it.
 */
#include "ScreenList.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace {

class LineDelegate : public QStyledItemDelegate
{
public:
    CategoryLook look = CategoryLook::For(TMontadoraCategoria::montOtto);
    int lineHeight = 64;
    int textPx = 22;
    int detailPx = 16;
    int picturePx = 32;

    // Only the height is given, and all lines share it, which matches setUniformItemSizes.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {0, lineHeight}; }

    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const bool selected = opt.state & QStyle::State_Selected;
        // The fill leaves one pixel free at top and bottom; the separator is drawn on the full
        // rectangle's bottom edge.
        const QRect r = opt.rect.adjusted(0, 1, 0, -1);
        p->fillRect(r, selected ? look.accent : look.plainButton);
        p->setPen(look.plainButtonBorder);
        p->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());

        const int pad = lineHeight / 4;
        int x = r.left() + pad;
        const QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
        if (!picture.isNull()) {
            // Centred vertically; with a 64 px line and 32 px picture the picture starts 16 px in
            // and the text then begins 64 px from the left.
            const QRect pic(x, r.center().y() - picturePx / 2, picturePx, picturePx);
            if (selected) {
                // Pictures are drawn for a light background: give them one on the accent.
                p->setPen(Qt::NoPen);
                p->setBrush(look.plainButton);
                p->drawEllipse(QRectF(pic).adjusted(-3, -3, 3, 3));
            }
            p->drawPixmap(pic, picture);
            x += picturePx + pad;
        }
        // An invalid colour, as when none was stored, draws no mark and leaves the text in the
        // look's colour.
        const QColor own = index.data(ScreenList::kColorRole).value<QColor>();
        if (own.isValid()) {
            // The mark stays when the line is selected, so the state is seen on the accent too.
            p->fillRect(QRect(r.left(), r.top(), qMax(4, lineHeight / 10), r.height()), own);
        }
        int right = r.right() - pad;
        // A selected line uses the accent text colour; otherwise the line's own colour, if any,
        // wins over the look's.
        const QColor fg = selected ? look.accentText : (own.isValid() ? own : look.text);
        if (index.data(ScreenList::kChevronRole).toBool()) {
            // At 64 px the chevron reaches 12 px above and below the centre, is drawn with a 2 px
            // pen, and the text area loses 28 px on the right.
            const int c = lineHeight / 5;
            QPainterPath chevron;
            chevron.moveTo(right - c, r.center().y() - c);
            chevron.lineTo(right, r.center().y());
            chevron.lineTo(right - c, r.center().y() + c);
            p->setBrush(Qt::NoBrush);
            p->setPen(QPen(fg, qMax(2, lineHeight / 24), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p->drawPath(chevron);
            right -= c + pad;
        }
        const QString text = index.data(Qt::DisplayRole).toString();
        const QString detail = index.data(ScreenList::kDetailRole).toString();
        const QString side = index.data(ScreenList::kSideRole).toString();
        QFont f = opt.font;
        f.setPixelSize(textPx);
        f.setBold(true);
        QFont fd = opt.font;
        fd.setPixelSize(detailPx);
        QRect textArea(x, r.top(), right - x, r.height());
        if (!side.isEmpty()) {
            // The side text keeps its whole width up to half the line; the main text gives way.
            QFont fs = f;
            fs.setPixelSize(detailPx + 2);
            p->setFont(fs);
            // Measured on the painter: its device may differ from the screen's.
            const QFontMetrics ms = p->fontMetrics();
            // The side text is bold at the detail size plus 2; its width is capped at half the
            // text area and elided beyond it, and the main text then ends one pad left of it.
            const int w = qMin(ms.horizontalAdvance(side) + 2, textArea.width() / 2);
            // With a detail line the side text sits at the bottom of the upper half, level with
            // the main text.
            const QRect sideArea(right - w, r.top(), w, detail.isEmpty() ? r.height() : r.height() / 2);
            p->setPen(fg);
            p->drawText(sideArea, Qt::AlignRight | (detail.isEmpty() ? Qt::AlignVCenter : Qt::AlignBottom),
                        ms.elidedText(side, Qt::ElideRight, w));
            textArea.setRight(right - w - pad);
        }
        p->setPen(fg);
        p->setFont(f);
        if (detail.isEmpty()) {
            p->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(f).elidedText(text, Qt::ElideRight, textArea.width()));
        } else {
            // The main text fills the upper half aligned to its bottom, and the detail starts 2 px
            // below the middle.
            const int h = textArea.height() / 2;
            p->drawText(textArea.adjusted(0, 0, 0, -h), Qt::AlignLeft | Qt::AlignBottom,
                        QFontMetrics(f).elidedText(text, Qt::ElideRight, textArea.width()));
            p->setFont(fd);
            p->setPen(selected ? look.accentText : look.detailText);
            // The detail spans from x to right, under the side text too, since the side text keeps
            // to the upper half.
            const QRect detailArea(x, r.top() + h + 2, right - x, r.height() - h - 2);
            p->drawText(detailArea, Qt::AlignLeft | Qt::AlignTop,
                        QFontMetrics(fd).elidedText(detail, Qt::ElideRight, detailArea.width()));
        }
        p->restore();
    }
};

} // namespace

ScreenList::ScreenList(QWidget *_Parent) : QListWidget(_Parent)
{
    // setItemDelegate does not take ownership, so the delegate is parented to the list and freed
    // with it.
    setItemDelegate(new LineDelegate);
    itemDelegate()->setParent(this);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
}

int ScreenList::AddLine(const QString &_Text, const QString &_Detail, const QPixmap &_Picture, qint64 _Tag,
                        bool _Chevron)
{
    auto *item = new QListWidgetItem(_Text, this);
    item->setData(kDetailRole, _Detail);
    item->setData(kTagRole, _Tag);
    item->setData(kChevronRole, _Chevron);
    // Lines without a picture store no DecorationRole, so the delegate starts their text at the
    // pad.
    if (!_Picture.isNull())
        item->setData(Qt::DecorationRole, _Picture);
    return row(item);
}

qint64 ScreenList::Tag(int _Row) const
{
    const QListWidgetItem *it = item(_Row);
    return it ? it->data(kTagRole).toLongLong() : -1;
}

QString ScreenList::Detail(int _Row) const
{
    const QListWidgetItem *it = item(_Row);
    return it ? it->data(kDetailRole).toString() : QString();
}

void ScreenList::SetSide(int _Row, const QString &_Text)
{
    if (QListWidgetItem *it = item(_Row))
        it->setData(kSideRole, _Text);
}

QString ScreenList::Side(int _Row) const
{
    const QListWidgetItem *it = item(_Row);
    return it ? it->data(kSideRole).toString() : QString();
}

void ScreenList::SetLineColor(int _Row, const QColor &_Color)
{
    if (QListWidgetItem *it = item(_Row))
        it->setData(kColorRole, _Color);
}

QColor ScreenList::LineColor(int _Row) const
{
    const QListWidgetItem *it = item(_Row);
    return it ? it->data(kColorRole).value<QColor>() : QColor();
}

qint64 ScreenList::CurrentTag() const
{
    return currentRow() >= 0 ? Tag(currentRow()) : -1;
}

int ScreenList::RowOfTag(qint64 _Tag) const
{
    for (int i = 0; i < count(); ++i)
        if (Tag(i) == _Tag)
            return i;
    return -1;
}

void ScreenList::SetLook(const CategoryLook &_Look)
{
    // The cast relies on the constructor's LineDelegate still being the item delegate.
    static_cast<LineDelegate *>(itemDelegate())->look = _Look;
    viewport()->update();
}

void ScreenList::SetMetrics(int _LineHeightPx, int _TextPx, int _DetailPx, int _PicturePx)
{
    auto *d = static_cast<LineDelegate *>(itemDelegate());
    d->lineHeight = _LineHeightPx;
    d->textPx = _TextPx;
    d->detailPx = _DetailPx;
    d->picturePx = _PicturePx;
    // The relayout makes the view ask sizeHint again, so the new line height takes effect.
    doItemsLayout();
}
