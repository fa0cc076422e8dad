/*
 * Constructor storing a state ID and its moved title.
 */
#include "TClassStatus_Parametros.h"

#include <utility>

TClassStatus_Parametros::TClassStatus_Parametros(quint16 _idStatus, QString _tituloStatus)
    : FID_STATUS(_idStatus), FTITULO_STATUS(std::move(_tituloStatus))
{
}
