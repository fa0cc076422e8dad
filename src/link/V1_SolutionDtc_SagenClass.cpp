#include "V1_SolutionDtc_SagenClass.h"

#include "FrameDataReader.h"

// Reads three byte counters at offsets 2 to 4, then everything from offset 5 as the tip text.
V1_SolutionDtc_SagenClass V1_SolutionDtc_SagenClass::FromData(const QByteArray &_data)
{
    const FrameDataReader d(_data);
    V1_SolutionDtc_SagenClass s;
    s.FCurrentDtcIndex = d.byte(2);
    s.FTotal = d.byte(3);
    s.FCurrentIndex = d.byte(4);
    s.FDetail = d.textFrom(5);
    return s;
}
