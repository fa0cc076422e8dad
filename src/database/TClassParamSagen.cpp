/*
 * Computes the mean and the rounded extremes of one parameter's collected AI readings.
 */
#include "TClassParamSagen.h"

#include <cmath>

namespace {

double UmaDecimal(double _x)
{
    // nearbyint rounds ties to even in the default rounding mode.
    return std::nearbyint(_x * 10.0) / 10.0;
}

} // namespace

void TClassParamSagen::FreezeIAValue()
{
    if (FVALUES.empty())
        return;
    double soma = 0.0;
    for (double v : FVALUES)
        soma += v;
    FLAST_IA_VALUE = soma / double(FVALUES.size());
}

double TClassParamSagen::GetMIN_VALUE() const
{
    // With no readings nothing replaces this start value, so 999999999.0 is returned.
    double r = 999999999.0;
    for (double v : FVALUES)
        if (!(v >= r))
            r = v;
    return UmaDecimal(r);
}

double TClassParamSagen::GetMAX_VALUE() const
{
    // With no readings -999999999.0 is returned.
    double r = -999999999.0;
    for (double v : FVALUES)
        if (!(v <= r))
            r = v;
    return UmaDecimal(r);
}
