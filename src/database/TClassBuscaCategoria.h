#pragma once

#include "TClassBuscaSistema.h"

#include <QString>

#include <vector>

// The systems of one acronym, searched together.
class TClassBuscaCategoria
{
public:
    void SetCATEGORIA(const QString &_categoria) { FCATEGORIA = _categoria; }
    void SetSIGLA(const QString &_sigla) { FSIGLA = _sigla; }

    // Appends _sistema with the next index of this category.
    TClassBuscaSistema &AddSistema(TClassAssocSistema *_sistema);

    QString FCATEGORIA; // the acronym's full name
    std::vector<TClassBuscaSistema> FSISTEMAS;
    QString FSIGLA;
};
