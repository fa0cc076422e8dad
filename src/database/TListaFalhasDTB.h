#pragma once

#include "TClassFalhaDTB.h"

#include <QString>

#include <memory>
#include <vector>

// An owning list of described faults. Entries keep their address while they are in the list.
// Lookups answer the first match, or null.
class TListaFalhasDTB
{
public:
    // Appends a copy of _falha; the copy, owned by the list.
    TClassFalhaDTB *Add(const TClassFalhaDTB &_falha);
    void Clear() { FLista.clear(); }
    int Count() const { return int(FLista.size()); }
    // Null for an index below 0 or past the end.
    TClassFalhaDTB *GetByIndex(int _index) const;

    TClassFalhaDTB *GetFalhaByCodDesc(const QString &_Cod, const QString &_Desc) const;
    TClassFalhaDTB *GetFalhaByScannerID(quint64 _ID) const;
    TClassFalhaDTB *GetFalhaByHexa(const QString &_Hexa) const;
    TClassFalhaDTB *GetFalhaByDescMsgAdic(const QString &_DescMsgAdic) const;

    const std::vector<std::unique_ptr<TClassFalhaDTB>> &Lista() const { return FLista; }

private:
    std::vector<std::unique_ptr<TClassFalhaDTB>> FLista;
};
