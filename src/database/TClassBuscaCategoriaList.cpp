/*
 * Groups systems into search categories by acronym. AddSistema finds the category with the
 * system's acronym by linear search, creates it when it is missing, takes the full name from the
 * menu, and appends the system to it.
 */
#include "TClassBuscaCategoriaList.h"

#include "TClassAssocSistema.h"
#include "TClassMenu.h"

#include <algorithm>

TClassBuscaCategoria *TClassBuscaCategoriaList::GetBySigla(const QString &_sigla)
{
    auto it = std::find_if(FCATEGORIAS.begin(), FCATEGORIAS.end(),
                           [&](const TClassBuscaCategoria &c) { return c.FSIGLA == _sigla; });
    return it == FCATEGORIAS.end() ? nullptr : &*it;
}

int TClassBuscaCategoriaList::GetSIS_COUNT() const
{
    int total = 0;
    for (const auto &categoria : FCATEGORIAS)
        total += int(std::count_if(categoria.FSISTEMAS.begin(), categoria.FSISTEMAS.end(),
                                   [](const TClassBuscaSistema &s) { return s.FSISTEMA != nullptr; }));
    return total;
}

void TClassBuscaCategoriaList::AddSistema(TClassAssocSistema &_sistema, TClassMenu &_menu)
{
    TClassBuscaCategoria *categoria = GetBySigla(_sistema.FSigla);
    if (!categoria) {
        categoria = &FCATEGORIAS.emplace_back();
        categoria->SetSIGLA(_sistema.FSigla);
        if (const TClassSiglaSistema *sigla = _menu.GetSigla(_sistema.FSigla))
            categoria->SetCATEGORIA(sigla->FNome);
    }
    categoria->AddSistema(&_sistema);
}
