#pragma once

#include <QString>
#include <QtGlobal>

// One system that communicated during an automatic search.
class TClassResultadoBA_Item
{
public:
    void SetQTD_DTC(qint32 _qtd) { FQTD_DTC = _qtd; }
    void SetSTR_SISTEMA(const QString &_sistema) { FSTR_SISTEMA = _sistema; }
    void SetSISTEMA_ID(qint32 _id) { FSISTEMA_ID = _id; }
    void SetSTR_ANO(const QString &_ano) { FSTR_ANO = _ano; }

    qint32 FQTD_DTC = 0; // faults found
    QString FSTR_SISTEMA;
    qint32 FSISTEMA_ID = 0; // FID of the system in the menu model
    QString FSTR_ANO; // year range
};
