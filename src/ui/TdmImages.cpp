/*
 * Hands out pictures kept as SVG files in the program's resources under
 * :/orva6/<collection>/<name>.svg, through one shared instance. Image renders a picture onto a
 * transparent pixmap of the asked size and caches it under collection, name and size, so each size
 * of a picture is rendered only once. Has and Names only look at the resource folder and never
 * render.
 */
#include "TdmImages.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

TdmImages &TdmImages::Instance()
{
    // A function-local static, built on the first call; its cache lives until the program ends.
    static TdmImages images;
    return images;
}

QString TdmImages::Path(const QString &_Collection, const QString &_Name)
{
    return QStringLiteral(":/orva6/") + _Collection + QLatin1Char('/') + _Name + QStringLiteral(".svg");
}

bool TdmImages::Has(const QString &_Collection, const QString &_Name) const
{
    return QFileInfo::exists(Path(_Collection, _Name));
}

QStringList TdmImages::Names(const QString &_Collection) const
{
    QStringList names;
    // Only .svg files count, sorted by name, and completeBaseName drops just the last extension,
    // so "a.b.svg" is listed as "a.b".
    const QFileInfoList files = QDir(QStringLiteral(":/orva6/") + _Collection)
                                    .entryInfoList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    for (const QFileInfo &f : files)
        names << f.completeBaseName();
    return names;
}

QPixmap TdmImages::Image(const QString &_Collection, const QString &_Name, const QSize &_Size)
{
    if (_Size.isEmpty())
        return {};
    // The key includes the size, so one picture asked at 32x32 and at 64x64 takes two cache
    // entries, for example "icons/ok@32x32" and "icons/ok@64x64".
    const QString key = _Collection + QLatin1Char('/') + _Name + QLatin1Char('@') + QString::number(_Size.width())
                        + QLatin1Char('x') + QString::number(_Size.height());
    if (const auto it = FCache.constFind(key); it != FCache.cend())
        return *it;
    // Unknown names and unreadable SVGs return a null pixmap and are not cached, so they are
    // looked up again on every call.
    if (!Has(_Collection, _Name))
        return {};
    QSvgRenderer renderer(Path(_Collection, _Name));
    if (!renderer.isValid())
        return {};
    QPixmap pixmap(_Size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Keep the picture's proportions inside the asked size, centred.
    QSizeF drawn = renderer.defaultSize().toSizeF();
    // Example: a 100x50 picture asked at 64x64 scales to 64x32 and is drawn at (0, 16), leaving
    // transparent bands above and below.
    drawn.scale(QSizeF(_Size), Qt::KeepAspectRatio);
    const QRectF target((_Size.width() - drawn.width()) / 2.0, (_Size.height() - drawn.height()) / 2.0, drawn.width(),
                        drawn.height());
    renderer.render(&painter, target);
    painter.end();
    FCache.insert(key, pixmap);
    return pixmap;
}
