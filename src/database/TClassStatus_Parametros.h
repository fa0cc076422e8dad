#pragma once

#include <QString>
#include <QtGlobal>

// One state text of enumerated parameters (format 0x8F), filled by the loader.
class TClassStatus_Parametros
{
public:
    TClassStatus_Parametros() = default;
    TClassStatus_Parametros(quint16 _idStatus, QString _tituloStatus);

    quint16 FID_STATUS = 0;
    QString FTITULO_STATUS;
};
