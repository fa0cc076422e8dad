#pragma once

#include <QByteArray>
#include <QString>

// One repair tip of the scanner's AI analysis, attached to a fault record.
struct V1_SolutionDtc_SagenClass
{
    int FCurrentDtcIndex = 0;
    int FTotal = 0;
    int FCurrentIndex = 0;
    QString FDetail;

    // From the data of a 0x66 frame (d[0] = 01, d[1] = 01); missing fields stay empty.
    static V1_SolutionDtc_SagenClass FromData(const QByteArray &_data);
};
