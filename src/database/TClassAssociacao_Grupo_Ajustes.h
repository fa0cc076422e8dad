#pragma once

#include <QString>
#include <QtGlobal>

// One adjustment of an adjustment group. Which data-entry field is filled depends on the database release.
class TClassAssociacao_Grupo_Ajustes
{
public:
    quint32 FID_GRUPO_AJUSTES = 0;
    quint16 FID_AJUSTE = 0;
    quint8 FID_COMANDO = 0;
    quint8 FINICIA_AJUSTANDO = 0;
    quint8 FESPERA_CMD_SAIDA = 0;
    quint8 FENTRADA_DADOS = 0; // releases up to 114
    quint16 FENTRADA_DADOS_NEW = 0; // releases above 114
    quint32 FREG_PARAM_POR_AJUSTE = 0; // byte offset in "M9130.MNU"
};
