#pragma once

#include <QHash>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

// The image module: named picture collections compiled into the program from assets/
// (one folder per collection, one SVG per picture). A picture is asked for by collection,
// name and size, rendered once per size and kept.
class TdmImages
{
public:
    static TdmImages &Instance();

    // The picture rendered at _Size (device pixels), or a null pixmap for an unknown name.
    QPixmap Image(const QString &_Collection, const QString &_Name, const QSize &_Size);
    bool Has(const QString &_Collection, const QString &_Name) const;
    QStringList Names(const QString &_Collection) const;

private:
    TdmImages() = default;
    static QString Path(const QString &_Collection, const QString &_Name);

    QHash<QString, QPixmap> FCache;
};
