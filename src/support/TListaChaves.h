#pragma once

#include "TClass_Chave.h"

#include <QString>

#include <vector>

// The keys of one category in insertion order. Names are compared exactly: the store
// upper-cases them before they get here.
class TListaChaves
{
public:
    bool ContainsIdentificador(const QString &_Nome) const;
    bool TryGetValue(const QString &_Nome, const TClass_Chave *&_Chave) const;
    bool TryGetValue(const QString &_Nome, TClass_Chave *&_Chave);
    void Add(TClass_Chave _Chave);

    const std::vector<TClass_Chave> &Itens() const { return FItens; }
    bool operator==(const TListaChaves &) const = default;

private:
    std::vector<TClass_Chave> FItens;
};
