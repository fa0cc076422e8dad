#pragma once

#include "TMnuTipo.h"

#include <QString>
#include <QtGlobal>

// A table file of one language: the system acronyms ("M" + edition + "50" + language).
class TClassMnuFile
{
public:
    TClassMnuFile(TMnuIdioma _idioma, quint8 _empresa, TMnuTipo _tipo);
    virtual ~TClassMnuFile() = default;

    QString FFileName; // without folder
    TMnuIdioma FIdioma;
    quint8 FEmpresa; // edition, always 0
    TMnuTipo FTipo;
};
