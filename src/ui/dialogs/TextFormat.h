#pragma once

#include <QString>
#include <QStringList>

// Fills a translated format text with arguments. The dictionary's texts use "%d" and "%s"
// (in order) or "%1".."%9"; "%%" is a percent sign. Missing arguments leave their
// placeholder empty; extra arguments are ignored.
class TextFormat
{
public:
    static QString Apply(const QString &_Pattern, const QStringList &_Args);
};
