#pragma once

#include <QString>
#include <QtGlobal>

// One actuator of an actuator group.
class TClassAssociacao_Grupo_Atuadores
{
public:
    quint32 FID_GRUPO_ATUADORES = 0;
    quint16 FID_ATUADOR = 0;
    quint8 FID_COMANDO = 0;
    quint8 FINICIA_ATUANDO = 0;
    quint8 FESPERA_CMD_SAIDA = 0;
    quint32 FREG_PARAM_POR_ATUADOR = 0; // byte offset in "M9140.MNU"
};
