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
        r.FDetail = text.mid(colon + 2);
    }
    return r;
}
