/*
 * Builds a category with the given name and an empty key list.
 */
#include "TClass_Categoria.h"

TClass_Categoria::TClass_Categoria(const QString &_Identificador) : FIdentificador(_Identificador)
{
}
