/*
 * Owns its faults through unique_ptr, so the addresses it hands out stay valid while the vector
 * grows. Each lookup scans the entries in insertion order and returns the first match.
 */
#include "TListaFalhasDTB.h"

namespace {

// A linear scan that returns the first entry satisfying _igual, or null when none does.
template <typename Pred>
TClassFalhaDTB *findFirst(const std::vector<std::unique_ptr<TClassFalhaDTB>> &_lista, Pred _igual)
{
    for (const auto &f : _lista)
        if (_igual(*f))
            return f.get();
    return nullptr;
}

} // namespace

TClassFalhaDTB *TListaFalhasDTB::Add(const TClassFalhaDTB &_falha)
{
    // The copy lives on the heap. Its pointer stays valid until Clear or the list's destruction.
    FLista.push_back(std::make_unique<TClassFalhaDTB>(_falha));
    return FLista.back().get();
}

TClassFalhaDTB *TListaFalhasDTB::GetByIndex(int _index) const
{
    if (_index < 0 || _index >= Count())
        return nullptr;
    return FLista[size_t(_index)].get();
}

TClassFalhaDTB *TListaFalhasDTB::GetFalhaByCodDesc(const QString &_Cod, const QString &_Desc) const
{
    // Both the code and the description must be equal as QStrings, so the match is case-sensitive.
    return findFirst(FLista, [&](const TClassFalhaDTB &f) { return f.FFalhaPC == _Cod && f.FDescricao == _Desc; });
}

TClassFalhaDTB *TListaFalhasDTB::GetFalhaByScannerID(quint64 _ID) const
{
    return findFirst(FLista, [&](const TClassFalhaDTB &f) { return f.FScannerID == _ID; });
}

TClassFalhaDTB *TListaFalhasDTB::GetFalhaByHexa(const QString &_Hexa) const
{
    return findFirst(FLista, [&](const TClassFalhaDTB &f) { return f.FCodHexa == _Hexa; });
}

TClassFalhaDTB *TListaFalhasDTB::GetFalhaByDescMsgAdic(const QString &_DescMsgAdic) const
{
    // GetDescMsgAdic is called again on each entry during every search.
    return findFirst(FLista, [&](const TClassFalhaDTB &f) { return f.GetDescMsgAdic() == _DescMsgAdic; });
}
