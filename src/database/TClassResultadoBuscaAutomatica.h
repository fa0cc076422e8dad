#pragma once

#include "TClassResultadoBA_Item.h"

#include <QString>
#include <QtGlobal>

#include <vector>

class TClassMenu;

// One completed automatic search of one vehicle, as the scanner keeps it.
class TClassResultadoBuscaAutomatica
{
public:
    void SetSTR_GRUPO_MODELO(const QString &_grupo) { FSTR_GRUPO_MODELO = _grupo; }
    void SetSTR_MONTADORA(const QString &_montadora) { FSTR_MONTADORA = _montadora; }
    void SetSTR_MODELO(const QString &_modelo) { FSTR_MODELO = _modelo; }
    void SetCATEGORIA(qint32 _categoria) { FCATEGORIA = _categoria; }
    void SetMODELO_ID(qint32 _id) { FMODELO_ID = _id; }
    void SetSTR_DATA(const QString &_data) { FSTR_DATA = _data; }

    // Selects in _menu the vehicle and the system of _item, as if chosen by hand. Gives the
    // dictionary key of the message to show instead: "nenhumSistemaComunicou" for a result
    // without systems, "modeloOuSistemaNLocal" when the model or system is not in the local
    // database; empty when the selection is made.
    QString SelecionaSistema(const TClassResultadoBA_Item &_item, TClassMenu &_menu) const;

    QString FSTR_GRUPO_MODELO;
    QString FSTR_MONTADORA;
    QString FSTR_MODELO;
    qint32 FCATEGORIA = 0; // 0 passenger cars, anything else heavy vehicles
    qint32 FMODELO_ID = 0;
    QString FSTR_DATA;
    std::vector<TClassResultadoBA_Item> FSISTEMAS_COMUNI;
};
