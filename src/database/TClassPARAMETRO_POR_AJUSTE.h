#pragma once

#include <QString>
#include <QtGlobal>

// A live parameter shown while an adjustment runs.
class TClassPARAMETRO_POR_AJUSTE
{
public:
    quint32 FID_GRUPO_AJUSTES = 0;
    quint16 FID_AJUSTE = 0;
    quint16 FID_PARAMETRO = 0;
};
