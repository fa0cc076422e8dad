#pragma once

#include <QString>
#include <QtGlobal>

// Additional fault message.
class TClassMSG_ADIC_FALHAS
{
public:
    quint16 FID_MSG = 0;
    QString FTitulo;
};
