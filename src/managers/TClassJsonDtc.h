#pragma once

#include <QString>

// A fault the scanner noted at a recent access.
struct TClassJsonDtc
{
    QString FCodigo;
    QString FDescricao;
    QString FStatus;
};
