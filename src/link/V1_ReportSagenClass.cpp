#include "V1_ReportSagenClass.h"

#include "FrameDataReader.h"

// Reads fixed offsets: three words from byte 2, the classification at 8, then big-endian reals at
// 9 and 13, each zero when absent.
V1_ReportSagenClass V1_ReportSagenClass::FromData(const QByteArray &_data)
{
    const FrameDataReader d(_data);
    V1_ReportSagenClass r;
    r.FTotal = d.word(2);
    r.FCurrentIndex = d.word(4);
    r.FParamId = d.word(6);
    r.FClassification = quint8(d.byte(8));
    r.FMinValue = d.realBE(9).value_or(0.0);
    r.FMaxValue = d.realBE(13).value_or(0.0);
    return r;
}
