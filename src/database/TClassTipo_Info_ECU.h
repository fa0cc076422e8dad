#pragma once

#include <QString>
#include <QtGlobal>

// Name of one kind of ECU identification item.
class TClassTipo_Info_ECU
{
public:
    quint16 FID_TIPO = 0;
    QString FTitulo;
};
