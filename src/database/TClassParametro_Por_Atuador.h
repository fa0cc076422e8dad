#pragma once

#include <QString>
#include <QtGlobal>

// A live parameter shown while an actuator test runs.
class TClassParametro_Por_Atuador
{
public:
    quint32 FID_GRUPO_ATUADORES = 0;
    quint16 FID_ATUADOR = 0;
    quint16 FID_PARAMETRO = 0;
};
