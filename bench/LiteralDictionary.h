#pragma once

#include "TClassDictionaryItem.h"
#include "TTipoIdioma.h"

#include <QString>

#include <vector>

// The dictionary lookup as first written: a walk of the whole list in file order with an
// upper-case conversion of both keys per comparison. The yardstick for the indexed one.
class LiteralDictionary
{
public:
    // Reads the same file format as TClassDictionaryManager.
    void Carrega(const QString &_FileName);
    QString Traduz(const QString &_key, TTipoIdioma _Idioma) const;

private:
    std::vector<TClassDictionaryItem> FLista;
};
