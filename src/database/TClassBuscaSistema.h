#pragma once

#include <QtGlobal>

class TClassAssocSistema;

// One system of the automatic search's work list.
class TClassBuscaSistema
{
public:
    void SetINDICE(quint32 _indice) { FINDICE = _indice; }
    void SetSISTEMA(TClassAssocSistema *_sistema) { FSISTEMA = _sistema; }

    quint32 FINDICE = 0; // position inside its category, from 0
    TClassAssocSistema *FSISTEMA = nullptr; // owned by the menu model
};
