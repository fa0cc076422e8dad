/*
 * Replaces placeholders in one left-to-right pass and copies every other character as it is.
 */
#include "TextFormat.h"

QString TextFormat::Apply(const QString &_Pattern, const QStringList &_Args)
{
    QString out;
    out.reserve(_Pattern.size() + 16);
    int next = 0;
    for (qsizetype i = 0; i < _Pattern.size(); ++i) {
        const QChar c = _Pattern[i];
        if (c != u'%' || i + 1 >= _Pattern.size()) {
            out += c;
            continue;
        }
        const QChar f = _Pattern[i + 1];
        if (f == u'%') {
            out += u'%';
            ++i;
        } else if (f == u'd' || f == u's') {
            if (next < _Args.size())
                out += _Args[next];
            ++next;
            ++i;
        } else if (f >= u'1' && f <= u'9') {
            // Positional arguments do not move the "%d"/"%s" counter: "%2 %s" with ("a","b") gives
            // "b a".
            const int n = f.unicode() - u'1';
            if (n < _Args.size())
                out += _Args[n];
            ++i;
        } else {
            // An unknown letter keeps the percent sign, and the letter is copied on the next pass,
            // so "%x" stays "%x".
            out += c;
        }
    }
    return out;
}
