#pragma once

#include "TClassFalha.h"
#include "TListaFalhasDTB.h"

#include <QString>

#include <memory>
#include <vector>

class TClassFalhas;
class TClassMenu;

// What a raw fault reads as: code, description, additional message, status text (the last
// two may be empty) and the database fault it was found as, if any.
struct FaultDescription
{
    QString codigo;
    QString descricao;
    QString msgAdicional;
    QString status;
    const TClassFalhas *falhaBanco = nullptr;
};

// Describes raw faults against the selected system's fault tables of a menu model and builds
// the described fault lists from them.
class FaultDescriber
{
public:
    explicit FaultDescriber(TClassMenu &_menu) : FMenu(_menu) {}

    // Logs the fault's lines ("LoadFalhasDTB: " and the form, "Código: ", ...).
    FaultDescription Describe(const TClassFalha &_falha) const;

    // Adds the faults of _falhas that _lista does not hold yet to it, and those that
    // _estatistica does not hold to that list (as copies). Does nothing when _lista already
    // holds as many entries as there are raw faults.
    void LoadFalhasDTB(const std::vector<const TClassFalha *> &_falhas, TListaFalhasDTB &_lista,
                       TListaFalhasDTB &_estatistica) const;

    template <typename Range>
    void LoadFalhasDTB(const Range &_falhas, TListaFalhasDTB &_lista, TListaFalhasDTB &_estatistica) const
    {
        std::vector<const TClassFalha *> v;
        v.reserve(std::size(_falhas));
        for (const auto &f : _falhas)
            v.push_back(address(f));
        LoadFalhasDTB(v, _lista, _estatistica);
    }

    // The entry of _lista that shows the same fault as _falha described as _desc, or null.
    // With an additional message: same code and same "description - message". Else, with
    // fault bytes: the same bytes in compact form, the same code and the same number (so one
    // byte on two pages, or one generic byte under two code letters, stays two faults). Else:
    // same code and description.
    static TClassFalhaDTB *FindSame(const TListaFalhasDTB &_lista, const TClassFalha &_falha,
                                    const FaultDescription &_desc);

private:
    static const TClassFalha *address(const TClassFalha &_f) { return &_f; }
    static const TClassFalha *address(const TClassFalha *_f) { return _f; }
    static const TClassFalha *address(const std::unique_ptr<TClassFalha> &_f) { return _f.get(); }

    TClassMenu &FMenu;
};
