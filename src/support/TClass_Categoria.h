/*
 * Pairs a category name with its keys; the non-const Chaves lets the store add and change keys in
 * place.
 */
#pragma once

#include "TListaChaves.h"

#include <QString>

// One category of the local configuration with its keys.
class TClass_Categoria
{
public:
    explicit TClass_Categoria(const QString &_Identificador);

    const QString &Identificador() const { return FIdentificador; }
    const TListaChaves &Chaves() const { return FChaves; }
    TListaChaves &Chaves() { return FChaves; }

    // Equal when the names match and all keys are equal in the same order.
    bool operator==(const TClass_Categoria &) const = default;

private:
    QString FIdentificador;
    TListaChaves FChaves;
};
