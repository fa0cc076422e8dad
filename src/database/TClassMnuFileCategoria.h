#pragma once

#include "TClassMnuFile.h"

// A table of the manufacturer tree of one category and language:
// "M" + edition + (type + 1) + category + language, as M0100.MNU.
class TClassMnuFileCategoria : public TClassMnuFile
{
public:
    TClassMnuFileCategoria(TMnuIdioma _idioma, quint8 _empresa, TMnuTipo _tipo, TMontadoraCategoria _categoria);

    TMontadoraCategoria FCategoria;
};
