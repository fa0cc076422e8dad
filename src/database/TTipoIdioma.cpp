/*
 * Turns a stored integer index into a language, or gives none when it is out of range.
 */
#include "TTipoIdioma.h"

std::optional<TTipoIdioma> TTipoIdiomaDeIndice(int _Indice)
{
    if (_Indice < 0 || _Indice >= QtdIdiomas)
        return std::nullopt;
    return static_cast<TTipoIdioma>(_Indice);
}
