#pragma once

#include "TMnuTipo.h"

#include <QString>

// A language table: a fixed stem, the language digit, ".MNU" (M9030.MNU, M9186.MNU).
class TClassMnuGenericFileWithLanguage
{
public:
    TClassMnuGenericFileWithLanguage(TMnuIdioma _idioma, TMnuTipo _tipo);

    QString FFileName;
    TMnuIdioma FIdioma;
    TMnuTipo FTipo;
};
