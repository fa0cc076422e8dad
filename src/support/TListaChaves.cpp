/*
 * Finds keys by exact name with a linear scan of the vector, and appends new keys without checking
 * for duplicates, so callers check first.
 */
#include "TListaChaves.h"

bool TListaChaves::ContainsIdentificador(const QString &_Nome) const
{
    const TClass_Chave *chave = nullptr;
    return TryGetValue(_Nome, chave);
}

bool TListaChaves::TryGetValue(const QString &_Nome, const TClass_Chave *&_Chave) const
{
    for (const TClass_Chave &chave : FItens) {
        if (chave.Identificador() == _Nome) {
            _Chave = &chave;
            return true;
        }
    }
    _Chave = nullptr;
    return false;
}

bool TListaChaves::TryGetValue(const QString &_Nome, TClass_Chave *&_Chave)
{
    const TClass_Chave *chave = nullptr;
    // Reuses the const lookup; the const_cast removes only the const added by std::as_const, since
    // *this is non-const here.
    const bool achou = std::as_const(*this).TryGetValue(_Nome, chave);
    _Chave = const_cast<TClass_Chave *>(chave);
    return achou;
}

void TListaChaves::Add(TClass_Chave _Chave)
{
    // A pointer from TryGetValue may dangle after Add, since push_back can reallocate.
    FItens.push_back(std::move(_Chave));
}
