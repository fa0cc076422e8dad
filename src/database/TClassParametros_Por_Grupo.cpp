/*
 * Constructor storing a group parameter's IDs, FNumerico and its moved titles.
 */
#include "TClassParametros_Por_Grupo.h"

#include <utility>

TClassParametros_Por_Grupo::TClassParametros_Por_Grupo(quint16 _idGrupo, quint16 _idParametro, qint8 _numerico,
                                                       QString _titulo, QString _tituloUnidade)
    : FID_GRUPO_PARAMETRO(_idGrupo), FID_PARAMETRO(_idParametro), FNumerico(_numerico), FTitulo(std::move(_titulo)),
      FTITULO_UNIDADE(std::move(_tituloUnidade))
{
}
