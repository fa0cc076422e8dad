#pragma once

#include "TClass_Categoria.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

// An INI-like store of categories and keys whose values are texts, kept as one JSON file.
// Categories and keys are never removed; a key is unset when its value is empty.
//
// Names given to the read and add operations are upper-cased with ASCII rules only, so
// that no locale (Turkish "i") can change which key a name reaches; stored names are then
// compared exactly.
class TClass_JsonIni
{
public:
    void AddString(const QString &_Categoria, const QString &_Chave, const QString &_Valor);
    void AddInteger(const QString &_Categoria, const QString &_Chave, qint32 _Valor);
    void AddBoolean(const QString &_Categoria, const QString &_Chave, bool _Valor);

    QString ReadString(const QString &_Categoria, const QString &_Chave, const QString &_Default) const;
    // A value that is not a decimal 32-bit integer gives the default and a log line: the
    // screens read these without a handler of their own.
    qint32 ReadInteger(const QString &_Categoria, const QString &_Chave, qint32 _Default) const;
    quint64 ReadUInt64(const QString &_Categoria, const QString &_Chave, quint64 _Default) const;
    // True only for "TRUE" exactly.
    bool ReadBoolean(const QString &_Categoria, const QString &_Chave, bool _Default) const;

    bool ContainsIdentificador(const QString &_Nome) const;
    bool TryGetValue(const QString &_Nome, const TClass_Categoria *&_Categoria) const;

    const std::vector<TClass_Categoria> &Categorias() const { return FCategorias; }
    bool operator==(const TClass_JsonIni &) const = default;

    // The file's JSON: {"ownsObjects":true,"listHelper":[{"identificador":..,"chaves":{..}}]}.
    nlohmann::ordered_json ToJson() const;
    // Builds a store from the file's object. Member names match without regard to case and
    // both list forms are read. Names are upper-cased and a repeated name joins the first
    // one (its keys that the first lacks are appended), so a hand-edited file keeps the
    // invariants; empty names are dropped. Raises AppError on unexpected member types.
    static TClass_JsonIni FromJson(const nlohmann::ordered_json &_Json);

    // No store when the file is missing or is not JSON; AppError when it cannot be read or
    // its JSON is not a store.
    static std::optional<TClass_JsonIni> LoadFromFile(const QString &_FileName);
    // Atomic: the previous file stays until the new one is complete. AppError on failure.
    void SaveToFile(const QString &_FileName) const;

    static QString NormalizaNome(const QString &_Nome);

private:
    const TClass_Chave *Procura(const QString &_Categoria, const QString &_Chave) const;
    TClass_Categoria &CategoriaOuNova(const QString &_Nome);

    std::vector<TClass_Categoria> FCategorias;
};
