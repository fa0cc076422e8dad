#pragma once

#include <QString>
#include <QtGlobal>

// One parameter of a system's parameter group, filled by the loader from a record of the
// parameter-group table (or from a visual-graph record, then with FNumerico = 1).
class TClassParametros_Por_Grupo
{
public:
    TClassParametros_Por_Grupo() = default;
    TClassParametros_Por_Grupo(quint16 _idGrupo, quint16 _idParametro, qint8 _numerico, QString _titulo = {},
                               QString _tituloUnidade = {});

    quint16 FID_GRUPO_PARAMETRO = 0;
    // Also the record number of the parameter's titles.
    quint16 FID_PARAMETRO = 0;
    // Kept as read from the file; nothing decides on it.
    qint8 FNumerico = 0;
    QString FTitulo;
    QString FTITULO_UNIDADE;
};
