#pragma once

#include <QString>
#include <QtGlobal>

// A system acronym and its full name.
class TClassSiglaSistema
{
public:
    QString FSigla;
    QString FNome;
};
