#pragma once

#include "TTipoIdioma.h"

#include <QString>

#include <nlohmann/json.hpp>

// One dictionary key with its texts. "pl" is read but no application language selects it.
class TClassDictionaryItem
{
public:
    QString FKey;
    QString FFr;
    QString FEs;
    QString FEn;
    QString FPtBr;
    QString FPt;
    QString FDe;
    QString FPl;
    QString FIt;

    // The text for a language; empty for a value outside the enumeration.
    QString Texto(TTipoIdioma _Idioma) const;

    // Members "key", "ptBr", "es", "en", "it", "pt", "de", "fr", "pl", matched without regard
    // to case; a missing or null member leaves its field empty, other members are ignored.
    // Raises AppError when the value is not an object or a member is not a text.
    static TClassDictionaryItem FromJson(const nlohmann::ordered_json &_Json);
    nlohmann::ordered_json ToJson() const;

    bool operator==(const TClassDictionaryItem &) const = default;
};
