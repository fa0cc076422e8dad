/*
 * Keeps the store's categories in a vector that is searched linearly, each category holding its
 * keys in insertion order. The add operations upper-case both names, double the backslashes in the
 * value and create the category on first use. The read operations normalize names the same way,
 * find the key through Procura and halve the backslashes before converting. ToJson and FromJson
 * map the store to and from owning lists of category objects, and LoadFromFile and SaveToFile wrap
 * them around the JSON file helpers.
 */
#include "TClass_JsonIni.h"

#include "AppError.h"
#include "TClassSystemDebug.h"
#include "TJsonLib.h"

#include <QFileInfo>

using nlohmann::ordered_json;

namespace {

// One backslash and its doubled form, used to turn values into their stored form and back.
const QString kBarra = QStringLiteral("\\");
const QString kBarraDupla = QStringLiteral("\\\\");

} // namespace

// Only a..z are shifted by 0x20 and every other character stays as it is. For example, "Tela1"
// gives "TELA1" and "ação" gives "AçãO".
QString TClass_JsonIni::NormalizaNome(const QString &_Nome)
{
    QString nome = _Nome;
    for (QChar &c : nome) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 0x20);
    }
    return nome;
}

// Returns the category whose name equals _Nome exactly, or appends an empty one at the end. A
// later append may reallocate the vector and invalidate the reference.
TClass_Categoria &TClass_JsonIni::CategoriaOuNova(const QString &_Nome)
{
    for (TClass_Categoria &categoria : FCategorias) {
        if (categoria.Identificador() == _Nome)
            return categoria;
    }
    return FCategorias.emplace_back(_Nome);
}

void TClass_JsonIni::AddString(const QString &_Categoria, const QString &_Chave, const QString &_Valor)
{
    const QString categoria = NormalizaNome(_Categoria);
    const QString nome = NormalizaNome(_Chave);
    // A name that is empty after normalizing makes the call do nothing, so no category or key is
    // ever stored with an empty name.
    if (categoria.isEmpty() || nome.isEmpty())
        return;
    QString valor = _Valor;
    // Example: C:\dados is kept as C:\\dados in the store and in the file, and ReadString turns it
    // back.
    valor.replace(kBarra, kBarraDupla);
    TListaChaves &chaves = CategoriaOuNova(categoria).Chaves();
    TClass_Chave *chave = nullptr;
    // An existing key is overwritten in place and keeps its position; a new key is appended.
    if (chaves.TryGetValue(nome, chave))
        chave->SetValor(valor);
    else
        chaves.Add(TClass_Chave(nome, valor));
}

void TClass_JsonIni::AddInteger(const QString &_Categoria, const QString &_Chave, qint32 _Valor)
{
    AddString(_Categoria, _Chave, QString::number(_Valor));
}

void TClass_JsonIni::AddBoolean(const QString &_Categoria, const QString &_Chave, bool _Valor)
{
    // Stored as the upper-case words that ReadBoolean compares against.
    AddString(_Categoria, _Chave, _Valor ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

// Both names go through NormalizaNome, so lookups ignore ASCII case. Returns null when the
// category or the key is missing.
const TClass_Chave *TClass_JsonIni::Procura(const QString &_Categoria, const QString &_Chave) const
{
    const TClass_Categoria *categoria = nullptr;
    if (!TryGetValue(NormalizaNome(_Categoria), categoria))
        return nullptr;
    const TClass_Chave *chave = nullptr;
    // On a miss TryGetValue leaves chave null, which is the result.
    categoria->Chaves().TryGetValue(NormalizaNome(_Chave), chave);
    return chave;
}

QString TClass_JsonIni::ReadString(const QString &_Categoria, const QString &_Chave, const QString &_Default) const
{
    const TClass_Chave *chave = Procura(_Categoria, _Chave);
    if (!chave)
        return _Default;
    QString valor = chave->Valor();
    valor.replace(kBarraDupla, kBarra);
    return valor;
}

qint32 TClass_JsonIni::ReadInteger(const QString &_Categoria, const QString &_Chave, qint32 _Default) const
{
    // A missing key and a key stored empty both read as empty here, so they give the default
    // without a log line.
    const QString valor = ReadString(_Categoria, _Chave, QString());
    if (valor.isEmpty())
        return _Default;
    bool ok = false;
    // Example: "42" gives 42. "4x", or a number outside the 32-bit range, fails and reaches the
    // log line below.
    const qint32 numero = valor.toInt(&ok, 10);
    if (ok)
        return numero;
    AddDebug(QStringLiteral("ReadInteger - valor não numérico em ") + NormalizaNome(_Categoria) + QLatin1Char('/')
             + NormalizaNome(_Chave) + QStringLiteral(": ") + valor);
    return _Default;
}

quint64 TClass_JsonIni::ReadUInt64(const QString &_Categoria, const QString &_Chave, quint64 _Default) const
{
    // An empty or non-numeric value makes toULongLong fail, so both give the default with no log
    // line, unlike ReadInteger.
    const QString valor = ReadString(_Categoria, _Chave, QString());
    bool ok = false;
    const quint64 numero = valor.toULongLong(&ok, 10);
    return ok ? numero : _Default;
}

bool TClass_JsonIni::ReadBoolean(const QString &_Categoria, const QString &_Chave, bool _Default) const
{
    const QString valor = ReadString(_Categoria, _Chave, QString());
    if (valor.isEmpty())
        return _Default;
    // Example: "TRUE" gives true, while "true" or "1" give false rather than the default.
    return valor == QLatin1String("TRUE");
}

// _Nome is compared exactly and is not normalized, so the caller must pass the upper-cased name.
bool TClass_JsonIni::ContainsIdentificador(const QString &_Nome) const
{
    const TClass_Categoria *categoria = nullptr;
    return TryGetValue(_Nome, categoria);
}

bool TClass_JsonIni::TryGetValue(const QString &_Nome, const TClass_Categoria *&_Categoria) const
{
    for (const TClass_Categoria &categoria : FCategorias) {
        if (categoria.Identificador() == _Nome) {
            _Categoria = &categoria;
            return true;
        }
    }
    _Categoria = nullptr;
    return false;
}

ordered_json TClass_JsonIni::ToJson() const
{
    // Values are written in their stored form, with backslashes still doubled, and categories and
    // keys keep their vector order.
    ordered_json categorias = ordered_json::array();
    for (const TClass_Categoria &categoria : FCategorias) {
        ordered_json chaves = ordered_json::array();
        for (const TClass_Chave &chave : categoria.Chaves().Itens()) {
            ordered_json item = ordered_json::object();
            item["identificador"] = chave.Identificador().toStdString();
            item["valor"] = chave.Valor().toStdString();
            chaves.push_back(std::move(item));
        }
        ordered_json item = ordered_json::object();
        item["identificador"] = categoria.Identificador().toStdString();
        // Each category's keys are nested as an owning list of their own.
        item["chaves"] = TJsonLib::ListaDona(std::move(chaves));
        categorias.push_back(std::move(item));
    }
    return TJsonLib::ListaDona(std::move(categorias));
}

TClass_JsonIni TClass_JsonIni::FromJson(const ordered_json &_Json)
{
    if (!_Json.is_object())
        throw AppError(QStringLiteral("Conteúdo JSON não é um objeto"));
    TClass_JsonIni store;
    for (const ordered_json &categoriaJson : TJsonLib::ItensListaDona(_Json)) {
        if (!categoriaJson.is_object())
            throw AppError(QStringLiteral("Categoria não é um objeto JSON"));
        // A category name that repeats in the file, even in another case, reaches the same
        // category through CategoriaOuNova once upper-cased.
        const QString nomeCategoria = NormalizaNome(TJsonLib::MembroTexto(categoriaJson, u"identificador"));
        const ordered_json *chavesJson = TJsonLib::Membro(categoriaJson, u"chaves");
        // A missing or null "chaves" member becomes a null JSON value, which ItensListaDona turns
        // into an empty list.
        const ordered_json chaves = TJsonLib::ItensListaDona(chavesJson ? *chavesJson : ordered_json());
        // An empty category name leaves categoria null. The keys of that entry are still
        // type-checked and are then dropped.
        TClass_Categoria *categoria = nomeCategoria.isEmpty() ? nullptr : &store.CategoriaOuNova(nomeCategoria);
        for (const ordered_json &chaveJson : chaves) {
            if (!chaveJson.is_object())
                throw AppError(QStringLiteral("Chave não é um objeto JSON"));
            const QString nome = NormalizaNome(TJsonLib::MembroTexto(chaveJson, u"identificador"));
            // The value is kept as read, because the file already holds the stored form with
            // doubled backslashes.
            const QString valor = TJsonLib::MembroTexto(chaveJson, u"valor");
            // Unreachable by any read: the add operations refuse empty names.
            if (!categoria || nome.isEmpty())
                continue;
            // The first occurrence of a key name wins; later duplicates are ignored.
            if (!categoria->Chaves().ContainsIdentificador(nome))
                categoria->Chaves().Add(TClass_Chave(nome, valor));
        }
    }
    return store;
}

std::optional<TClass_JsonIni> TClass_JsonIni::LoadFromFile(const QString &_FileName)
{
    // A missing file gives no store here, instead of the not-found error LoadFileToJson would
    // raise.
    if (!QFileInfo::exists(_FileName))
        return std::nullopt;
    const std::optional<ordered_json> json = TJsonLib::LoadFileToJson(_FileName);
    if (!json)
        return std::nullopt;
    return FromJson(*json);
}

void TClass_JsonIni::SaveToFile(const QString &_FileName) const
{
    TJsonLib::SaveJsonToFile(ToJson(), _FileName);
}
