#pragma once

#include <QString>
#include <QtGlobal>

// Where a system's information records start in "M9010.MNU".
class TClassSistemaRegGrupos
{
public:
    quint32 FID = 0;
    quint32 FRegistro = 0; // byte offset
};
