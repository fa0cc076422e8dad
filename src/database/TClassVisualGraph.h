#pragma once

#include <QString>
#include <QtGlobal>

// One gauge parameter of a system's visual-graph group, filled by the loader. The limits
// are the ends of the gauge scale.
class TClassVisualGraph
{
public:
    TClassVisualGraph() = default;
    TClassVisualGraph(quint16 _idGrupo, quint16 _idParametro, double _limiteInferior, double _limiteSuperior,
                      QString _titulo = {}, QString _tituloUnidade = {});

    quint16 FID_GRUPO_VISUALGRAPH = 0;
    quint16 FID_PARAMETRO = 0;
    double FLIMITE_INFERIOR = 0.0;
    double FLIMITE_SUPERIOR = 0.0;
    QString FTitulo;
    QString FTITULO_UNIDADE;
};
