/*
 * Stores the name and the value as given, with no upper-casing or backslash doubling.
 */
#include "TClass_Chave.h"

TClass_Chave::TClass_Chave(const QString &_Identificador, const QString &_Valor)
    : FIdentificador(_Identificador), FValor(_Valor)
{
}
