#pragma once

#include <QString>
#include <QtGlobal>

// Fault status text.
class TClassStatus_Falha
{
public:
    quint16 FID_TITULO_FALHA = 0;
    QString FTitulo;
};
