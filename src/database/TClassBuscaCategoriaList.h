#pragma once

#include "TClassBuscaCategoria.h"

#include <QString>

#include <vector>

class TClassAssocSistema;
class TClassMenu;

// The automatic search's work list: systems grouped by acronym, categories in the order
// their acronym first appeared.
class TClassBuscaCategoriaList
{
public:
    // The first category whose acronym is exactly _sigla, or nullptr.
    TClassBuscaCategoria *GetBySigla(const QString &_sigla);
    // Entries, over all categories, that refer to a system (the total the search shows).
    int GetSIS_COUNT() const;

    // Adds _sistema to the category of its acronym, creating the category (named after the
    // acronym's record in _menu) when it is the first of its kind.
    void AddSistema(TClassAssocSistema &_sistema, TClassMenu &_menu);

    std::vector<TClassBuscaCategoria> FCATEGORIAS;
};
