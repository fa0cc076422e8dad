/*
 * Parses and compares dotted decimal version texts. DigitsOnly checks one part, Number turns a
 * checked part into an int or raises AppError, and Greater walks the parts of both texts from the
 * left. IsNewer is built on Greater, so its errors pass through to the caller.
 */
#include "VersionText.h"

#include "AppError.h"

#include <QStringList>

namespace {

// The largest accepted part, 999999999, is below 2147483647, so toInt cannot overflow.
constexpr int kMaxDigits = 9; // fits an int: no overflow in the comparison

bool DigitsOnly(const QString &_Parte)
{
    // An empty part, as in "4..2" or "4.2.", is rejected.
    if (_Parte.isEmpty() || _Parte.size() > kMaxDigits)
        return false;
    for (const QChar c : _Parte)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

int Number(const QString &_Parte)
{
    if (!DigitsOnly(_Parte))
        throw AppError(QStringLiteral("'%1' is not a valid integer value").arg(_Parte.left(40)));
    return _Parte.toInt();
}

} // namespace

namespace VersionText {

bool IsValid(const QString &_Versao)
{
    // split keeps empty parts, so "" gives one empty part and is invalid.
    const QStringList partes = _Versao.split(QLatin1Char('.'));
    for (const QString &p : partes)
        if (!DigitsOnly(p))
            return false;
    return true;
}

QString Greater(const QString &_A, const QString &_B)
{
    const QStringList a = _A.split(QLatin1Char('.'));
    const QStringList b = _B.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < a.size(); ++i) {
        const int x = Number(a[i]);
        // Greater("4.2.1", "4.2") compares 1 with 0 in the third part and returns "4.2.1".
        // Greater("4.2", "4.2.1") stops after two equal parts and returns an empty text.
        const int y = i < b.size() ? Number(b[i]) : 0;
        if (x != y)
            return x > y ? _A : _B;
    }
    return {};
}

bool IsNewer(const QString &_Candidate, const QString &_Current)
{
    const QString maior = Greater(_Candidate, _Current);
    // The result is false for equal texts and for any text Greater does not return.
    return !maior.isEmpty() && maior == _Candidate && _Candidate != _Current;
}

} // namespace VersionText
