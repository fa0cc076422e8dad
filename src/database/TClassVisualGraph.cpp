/*
 * Constructor storing a gauge parameter's IDs, limits and moved titles, with the limits kept as
 * given.
 */
#include "TClassVisualGraph.h"

#include <utility>

TClassVisualGraph::TClassVisualGraph(quint16 _idGrupo, quint16 _idParametro, double _limiteInferior,
                                     double _limiteSuperior, QString _titulo, QString _tituloUnidade)
    : FID_GRUPO_VISUALGRAPH(_idGrupo), FID_PARAMETRO(_idParametro), FLIMITE_INFERIOR(_limiteInferior),
      FLIMITE_SUPERIOR(_limiteSuperior), FTitulo(std::move(_titulo)), FTITULO_UNIDADE(std::move(_tituloUnidade))
{
}
