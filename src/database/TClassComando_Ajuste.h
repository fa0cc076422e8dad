#pragma once

#include <QString>
#include <QtGlobal>

// Button captions of an adjustment screen; an empty caption hides its button.
class TClassComando_Ajuste
{
public:
    quint8 FID_COMANDO = 0;
    QString FCOMANDO_ON;
    QString FCOMANDO_OFF;
    QString FCOMANDO_ADD;
};
