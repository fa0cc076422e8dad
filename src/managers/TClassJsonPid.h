#pragma once

#include <QtGlobal>

// A parameter of the AI-diagnosis data the scanner noted at a recent access.
struct TClassJsonPid
{
    qint64 FPid = 0;
    double FValor_min = 0;
    double FValor_max = 0;
    qint64 FFormatacao = 0;
    quint8 FClassificacao = 0;
};
