#pragma once

#include "CategoryLook.h"

#include <QListWidget>
#include <QPixmap>

// The list of the screens: one line per entry with a text, an optional detail text under
// it, an optional picture on the left, an optional chevron on the right and a tag (the
// entry's number for the screen). The selected line takes the category's accent colour.
class ScreenList : public QListWidget
{
    Q_OBJECT
public:
    explicit ScreenList(QWidget *_Parent = nullptr);

    // Appends a line; returns its row.
    int AddLine(const QString &_Text, const QString &_Detail, const QPixmap &_Picture, qint64 _Tag,
                bool _Chevron = false);
    qint64 Tag(int _Row) const;
    QString Detail(int _Row) const;
    // A short text at the right end of the line's first row (a state, a value).
    void SetSide(int _Row, const QString &_Text);
    QString Side(int _Row) const;
    // The line's own colour: its text and a mark at its left edge (a fault's state); an
    // invalid colour gives the look's.
    void SetLineColor(int _Row, const QColor &_Color);
    QColor LineColor(int _Row) const;
    // Tag of the selected line, or -1.
    qint64 CurrentTag() const;
    // Row of the first line with _Tag, or -1.
    int RowOfTag(qint64 _Tag) const;

    void SetLook(const CategoryLook &_Look);
    // Line height and text sizes in pixels (already scaled).
    void SetMetrics(int _LineHeightPx, int _TextPx, int _DetailPx, int _PicturePx);

    static constexpr int kDetailRole = Qt::UserRole + 1;
    static constexpr int kTagRole = Qt::UserRole + 2;
    static constexpr int kChevronRole = Qt::UserRole + 3;
    static constexpr int kSideRole = Qt::UserRole + 4;
    static constexpr int kColorRole = Qt::UserRole + 5;
};
