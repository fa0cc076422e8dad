/*
 * Loads the dictionary items of a JSON array file into a list in file order, and translates a key
 * by a case-insensitive walk from the start, returning the key unchanged when nothing matches.
 */
#include "LiteralDictionary.h"

#include "TJsonLib.h"

void LiteralDictionary::Carrega(const QString &_FileName)
{
    FLista.clear();
    for (const nlohmann::ordered_json &elemento : TJsonLib::LoadFileToJsonArray(_FileName))
        FLista.push_back(TClassDictionaryItem::FromJson(elemento));
}

QString LiteralDictionary::Traduz(const QString &_key, TTipoIdioma _Idioma) const
{
    QString resultado = _key;
    for (const TClassDictionaryItem &item : FLista) {
        if (item.FKey.toUpper() == _key.toUpper()) {
            resultado = item.Texto(_Idioma);
            break;
        }
    }
    return resultado;
}
