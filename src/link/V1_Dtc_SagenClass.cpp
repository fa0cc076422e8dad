#include "V1_Dtc_SagenClass.h"

#include "FrameDataReader.h"

V1_Dtc_SagenClass V1_Dtc_SagenClass::FromData(const QByteArray &_data)
{
    const FrameDataReader d(_data);
    V1_Dtc_SagenClass r;
    r.FTotal = d.byte(2);
    r.FCurrentIndex = d.byte(3);
    r.FOcurrence = d.realBE(4).value_or(0.0);
    // "P0300: Misfire" -> code "P0300", detail "Misfire".
    const QString text = d.textFrom(8);
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        r.FCodeDtc = text.left(colon);
        // Normally one blank follows the colon; without it the detail keeps its first letter.
        const qsizetype start =
            colon + 1 < text.size() && text.at(colon + 1) == QLatin1Char(' ') ? colon + 2 : colon + 1;
        r.FDetail = text.mid(start);
    }
    return r;
}
