#pragma once

#include <QString>
#include <QtGlobal>

// One ECU identification item as read from the ECU, titled by its TClassTipo_Info_ECU.
class TClassInfoUCE
{
public:
    quint16 FID = 0;
    QString FTitulo;
    QString FValue;
};
