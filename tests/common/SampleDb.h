#pragma once

// The sample database as the application loads it, the application's dictionary, and the
// selection of one system with its tables, for the tests of the diagnosis managers.

#include "TClassMenu.h"
#include "TMnuTipo.h"

#include <QString>

#include <memory>

class TClassMnuManager;

class SampleDb
{
public:
    // Loads the built sample database in _idioma and the dictionary (Portuguese texts).
    explicit SampleDb(TMnuIdioma _idioma = TMnuIdioma::mnuEN);
    ~SampleDb();
    SampleDb(const SampleDb &) = delete;
    SampleDb &operator=(const SampleDb &) = delete;

    bool ok() const { return FOk; }
    TClassMenu &menu() { return *MenuModel(); }
    // Selects system _sistema of model _modelo (passenger category) and loads its tables.
    bool selectSystem(qint32 _modelo, qint32 _sistema);
    // The same in category _categoria (heavy vehicles), or the generic OBD system.
    bool selectSystem(qint32 _modelo, qint32 _sistema, TMontadoraCategoria _categoria);
    bool selectGeneric();

private:
    TMnuIdioma FIdioma;
    std::unique_ptr<TClassMnuManager> FManager;
    bool FOk = false;
};
