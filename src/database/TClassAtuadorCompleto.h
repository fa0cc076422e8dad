#pragma once

#include "TClassParamBase.h"

#include <QString>
#include <QtGlobal>

#include <vector>

// One actuator test of the selected system, joined from its group association, its title,
// its button captions and the live parameters shown while it runs.
class TClassAtuadorCompleto
{
public:
    quint32 FID_GRUPO_ATUADORES = 0;
    quint16 FID_ATUADOR = 0;
    quint8 FID_COMANDO = 0;
    quint8 FINICIA_ATUANDO = 0;
    quint8 FESPERA_CMD_SAIDA = 0;
    QString FTITULO_ATUADOR;
    QString FCOMANDO_ON;
    QString FCOMANDO_OFF;
    QString FCOMANDO_ADD;
    std::vector<TClassParamBase> FLISTA_PARAM;
    // Set by the test screen while the test runs.
    bool FINICIADO = false;
};
