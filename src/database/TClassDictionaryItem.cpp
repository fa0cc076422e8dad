/*
 * Maps each language to its field and converts items to and from JSON through one table of member
 * names and field pointers, so reading and writing use the same names in the same order.
 */
#include "TClassDictionaryItem.h"

#include "AppError.h"
#include "TJsonLib.h"

#include <array>
#include <utility>

using nlohmann::ordered_json;

namespace {

// Member names in the order they are written.
using Campo = QString TClassDictionaryItem::*;
// Pointers to members let one loop fill or read every field; a new language needs one entry here
// and a larger array size.
const std::array<std::pair<const char16_t *, Campo>, 9> kCampos = {{
    {u"key", &TClassDictionaryItem::FKey},
    {u"ptBr", &TClassDictionaryItem::FPtBr},
    {u"es", &TClassDictionaryItem::FEs},
    {u"en", &TClassDictionaryItem::FEn},
    {u"it", &TClassDictionaryItem::FIt},
    {u"pt", &TClassDictionaryItem::FPt},
    {u"de", &TClassDictionaryItem::FDe},
    {u"fr", &TClassDictionaryItem::FFr},
    {u"pl", &TClassDictionaryItem::FPl},
}};

} // namespace

QString TClassDictionaryItem::Texto(TTipoIdioma _Idioma) const
{
    switch (_Idioma) {
    case TTipoIdioma::Portugues:
        return FPtBr;
    case TTipoIdioma::Espanhol:
        return FEs;
    case TTipoIdioma::Ingles:
        return FEn;
    case TTipoIdioma::Italiano:
        return FIt;
    case TTipoIdioma::PT_Portugal:
        return FPt;
    case TTipoIdioma::Alemao:
        return FDe;
    case TTipoIdioma::Frances:
        return FFr;
    }
    return {};
}

TClassDictionaryItem TClassDictionaryItem::FromJson(const ordered_json &_Json)
{
    if (!_Json.is_object())
        throw AppError(QStringLiteral("elemento não é um objeto JSON"));
    TClassDictionaryItem item;
    for (const auto &[nome, campo] : kCampos)
        item.*campo = TJsonLib::MembroTexto(_Json, QStringView(nome));
    return item;
}

ordered_json TClassDictionaryItem::ToJson() const
{
    // ordered_json keeps insertion order, so the output lists members in table order, "key" first;
    // names and texts are written as UTF-8.
    ordered_json json = ordered_json::object();
    for (const auto &[nome, campo] : kCampos)
        json[QString::fromUtf16(nome).toStdString()] = (this->*campo).toStdString();
    return json;
}
