#pragma once

#include <QString>
#include <QtGlobal>

// The adapters a system may use; 0 stands for adapter 86, the plain OBD cable.
class TClassGrupoAdaptador
{
public:
    quint32 FID = 0;
    quint16 FAdaptador_1 = 0;
    quint16 FAdaptador_2 = 0;
};
