#pragma once

#include <QString>
#include <QtGlobal>

// Picture of an adapter; empty means "OBD.png".
class TClassArquivoAdaptador
{
public:
    quint32 FID = 0;
    QString FFileName;
};
