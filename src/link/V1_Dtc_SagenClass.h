#pragma once

#include "V1_SolutionDtc_SagenClass.h"

#include <vector>

// One suspicious fault code of the scanner's AI analysis.
struct V1_Dtc_SagenClass
{
    int FTotal = 0;
    int FCurrentIndex = 0;
    double FOcurrence = 0;
    QString FCodeDtc;
    QString FDetail;
    std::vector<V1_SolutionDtc_SagenClass> FSolutionList;

    // From the data of a 0x66 frame (d[0] = 01, d[1] = 00); missing fields stay empty.
    static V1_Dtc_SagenClass FromData(const QByteArray &_data);
};
