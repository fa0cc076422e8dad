/*
 * Pairs an adjustment ID with its title.
 */
#pragma once

#include <QString>
#include <QtGlobal>

// Adjustment title.
class TClassAjustes
{
public:
    quint16 FID_AJUSTE = 0;
    QString FTITULO_AJUSTE;
};
