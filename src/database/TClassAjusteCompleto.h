#pragma once

#include "TClassParamBase.h"

#include <QString>
#include <QtGlobal>

#include <vector>

// One adjustment of the selected system, joined from its group association, its title, its
// button captions and the live parameters shown while it runs.
class TClassAjusteCompleto
{
public:
    // Whether the data-entry type comes from the newer releases' field.
    bool GetISNEW_ENTRADADOS() const { return FENTRADA_DADOS_NEW != 0; }
    // The data-entry type and subtype of the newer releases (low and high byte).
    quint8 GetTIPO() const { return quint8(FENTRADA_DADOS_NEW & 0xFF); }
    quint8 GetSUBTIPO() const { return quint8(FENTRADA_DADOS_NEW >> 8); }

    quint32 FID_GRUPO_AJUSTES = 0;
    quint16 FID_AJUSTE = 0;
    quint8 FID_COMANDO = 0;
    quint8 FINICIA_AJUSTANDO = 0;
    quint8 FESPERA_CMD_SAIDA = 0;
    quint8 FENTRADA_DADOS = 0;
    quint16 FENTRADA_DADOS_NEW = 0;
    QString FTITULO_AJUSTE;
    QString FCOMANDO_ON;
    QString FCOMANDO_OFF;
    QString FCOMANDO_ADD;
    // Set by the test screen while the adjustment runs.
    bool FINICIADO = false;
    std::vector<TClassParamBase> FLISTA_PARAM;
};
