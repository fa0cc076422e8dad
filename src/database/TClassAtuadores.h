/*
 * Pairs an actuator ID with its title.
 */
#pragma once

#include <QString>
#include <QtGlobal>

// Actuator title.
class TClassAtuadores
{
public:
    quint16 FID_ATUADOR = 0;
    QString FTITULO_ATUADOR;
};
