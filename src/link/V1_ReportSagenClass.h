#pragma once

#include <QByteArray>
#include <QString>

// The scanner's AI classification of one live-data parameter.
struct V1_ReportSagenClass
{
    int FTotal = 0;
    int FCurrentIndex = 0;
    int FParamId = 0;
    quint8 FClassification = 0; // 0 typical .. 3 far outside the limits
    double FMinValue = 0;
    double FMaxValue = 0;
    QString FTitulo;
    QString FUnidade;

    bool ForaDaFaixa() const { return FClassification > 1; }

    // From the data of a 0x66 frame (d[0] = 03, d[1] = 00); missing fields stay empty.
    static V1_ReportSagenClass FromData(const QByteArray &_data);
};
