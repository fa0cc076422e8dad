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

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {0, lineHeight}; }

    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const bool selected = opt.state & QStyle::State_Selected;
        const QRect r = opt.rect.adjusted(0, 1, 0, -1);
        p->fillRect(r, selected ? look.accent : look.plainButton);
        p->setPen(look.plainButtonBorder);
        p->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());

        const int pad = lineHeight / 4;
        int x = r.left() + pad;
        const QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
        if (!picture.isNull()) {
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
        int right = r.right() - pad;
        const QColor fg = selected ? look.accentText : look.text;
        if (index.data(ScreenList::kChevronRole).toBool()) {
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
        QFont f = opt.font;
        f.setPixelSize(textPx);
        f.setBold(true);
        QFont fd = opt.font;
        fd.setPixelSize(detailPx);
        const QRect textArea(x, r.top(), right - x, r.height());
        p->setPen(fg);
        p->setFont(f);
        if (detail.isEmpty()) {
            p->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(f).elidedText(text, Qt::ElideRight, textArea.width()));
        } else {
            const int h = textArea.height() / 2;
            p->drawText(textArea.adjusted(0, 0, 0, -h), Qt::AlignLeft | Qt::AlignBottom,
                        QFontMetrics(f).elidedText(text, Qt::ElideRight, textArea.width()));
            p->setFont(fd);
            p->setPen(selected ? look.accentText : look.detailText);
            p->drawText(textArea.adjusted(0, h + 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                        QFontMetrics(fd).elidedText(detail, Qt::ElideRight, textArea.width()));
        }
        p->restore();
    }
};

} // namespace

ScreenList::ScreenList(QWidget *_Parent) : QListWidget(_Parent)
{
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
    doItemsLayout();
}
