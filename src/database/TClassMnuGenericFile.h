#pragma once

#include "TMnuTipo.h"

#include <QString>

// A table with one file for all languages, under a fixed name ("M790.MNU"); a type without
// a fixed name gets an empty one.
class TClassMnuGenericFile
{
public:
    explicit TClassMnuGenericFile(TMnuTipo _tipo);

    QString FFileName;
    TMnuTipo FTipo;
};
