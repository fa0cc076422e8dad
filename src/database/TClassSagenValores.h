#pragma once

#include <QString>
#include <QtGlobal>

// Reference range of one parameter in one AI group.
class TClassSagenValores
{
public:
    double FVALOR_MIN = 0;
    quint16 FID_GRUPO_SAGEN = 0;
    quint16 FID_PARAMETRO = 0;
    double FVALOR_MAX = 0;
};
