#pragma once

#include <QString>
#include <QtGlobal>

// Everything the diagnosis needs about one system variant. A group ID of 0 means the system has no such function.
class TClassInfoSistema
{
public:
    quint16 FId_Sistema = 0;
    quint16 FID_Modelo = 0;
    quint16 FID_ModeloFlx = 0;
    quint16 FID_GrupoFalhas = 0;
    quint16 FID_GrupoFalhasGen = 0;
    quint16 FID_GrupoParametros = 0;
    quint16 FID_GrupoVisualGraph = 0;
    quint32 FID_GrupoAtuadores = 0;
    quint32 FID_GrupoAjustes = 0;
    quint16 FID_GrupoSagen = 0;
    quint32 FREG_GrupoFalhas = 0; // byte offsets into their tables
    quint32 FREG_GrupoFalhasGen = 0;
    quint32 FREG_GrupoParametros = 0;
    quint32 FREG_GrupoVisualGraph = 0;
    quint32 FREG_GrupoAtuadores = 0;
    quint32 FREG_GrupoAjustes = 0;
    quint32 FREG_ValoresSagen = 0;
    quint8 FInfo_Solicitada = 0; // up to two question IDs, one per hex digit, high digit first
    QString FLocal_Conector;
};
