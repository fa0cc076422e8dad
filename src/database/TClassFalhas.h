#pragma once

#include <QString>
#include <QtGlobal>

// One fault of a system's fault group (or of its generic group).
class TClassFalhas
{
public:
    quint16 FID_GRUPO_FALHAS = 0;
    quint16 FID_SCANNER = 0;
    QString FFALHA_PC;
    QString FCOD_HEX;
    quint32 FID_TITULO = 0; // record number in the fault-title table
    QString FTitulo;
};
