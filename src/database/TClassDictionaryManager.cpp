/*
 * Translates interface texts by key. A JSON dictionary file is loaded into a list with a hash
 * index on the upper-cased key. A dictionary built into the program serves lookups while no file
 * is loaded. The language comes from the local configuration store: SetConfLocal reads it and
 * SaveNewLanguage changes it, and an IdiomaTemporario can force another language for as long as it
 * lives. A process-wide instance, installed with SetDictionaryManager, backs the free Traduz
 * functions, which return the key unchanged when none is installed.
 */
#include "TClassDictionaryManager.h"

#include "AppError.h"
#include "ConfLocal.h"
#include "TClassSystemDebug.h"
#include "TClass_JsonIni.h"
#include "TJsonLib.h"

#include <QDir>
#include <QFileInfo>

// Only the file name is set here; the application language stays Portuguese until SetConfLocal
// reads the store.
TClassDictionaryManager::TClassDictionaryManager() : FFileName(QStringLiteral("dictionary.json"))
{
}

// Without a store only the scanner code is set, to "PT", and the application language keeps its
// value. With a store, an empty "IDIOMA" marks a first start, and "PT" and index 0 are written to
// the store. "IDIOMA_APP" is then read with -1 as default. A valid index becomes the application
// language, -1 leaves it unchanged, and any other value is logged and ignored.
void TClassDictionaryManager::SetConfLocal(TClass_JsonIni *_jsonConfLocal, const QString &_confLocalFileName)
{
    FJsonConfLocal = _jsonConfLocal;
    FConfLocalFileName = _confLocalFileName;
    if (!FJsonConfLocal) {
        FIdiomaBS = QStringLiteral("PT");
        return;
    }
    FIdiomaBS = FJsonConfLocal->ReadString(ConfLocalNomes::AppConfig, ConfLocalNomes::Idioma, QString());
    // Without "IDIOMA" nobody chose a language yet: the defaults below are written.
    FIdiomaConfigurado = !FIdiomaBS.isEmpty();
    if (FIdiomaBS.isEmpty()) {
        FIdiomaBS = QStringLiteral("PT");
        FIdiomaApp = TTipoIdioma::Portugues;
        FJsonConfLocal->AddString(ConfLocalNomes::AppConfig, ConfLocalNomes::Idioma, FIdiomaBS);
        FJsonConfLocal->AddInteger(ConfLocalNomes::AppConfig, ConfLocalNomes::IdiomaApp, 0);
    }
    const int indice = FJsonConfLocal->ReadInteger(ConfLocalNomes::AppConfig, ConfLocalNomes::IdiomaApp, -1);
    // An index outside the enumeration would later name database files that do not exist.
    if (const std::optional<TTipoIdioma> idioma = TTipoIdiomaDeIndice(indice))
        FIdiomaApp = *idioma;
    else if (indice != -1)
        AddDebug(QStringLiteral("SetConfLocal - IDIOMA_APP fora da lista de idiomas: ") + QString::number(indice));
}

// Every item is stored, so Lista() shows duplicates, but the index keeps the first: adding "Ok"
// then "OK" stores two items and indexes "OK" at position 0.
void TClassDictionaryManager::Acrescenta(TClassDictionaryItem _Item)
{
    // The first item of a key wins, as a walk in file order would find it.
    const QString chave = _Item.FKey.toUpper();
    if (!FIndice.contains(chave))
        FIndice.insert(chave, static_cast<qsizetype>(FLista.size()));
    FLista.push_back(std::move(_Item));
}

// The file's existence is checked before the lists are cleared, so a missing file raises with the
// previous dictionary still loaded. Any std::exception while reading or converting is raised again
// as AppError carrying the file name and the reason.
bool TClassDictionaryManager::LoadDictionary(const QString &_localPath)
{
    const QString arquivo = QDir(_localPath).filePath(FFileName);
    if (!QFileInfo::exists(arquivo))
        throw AppError(QStringLiteral("Dicionário não localizado."));
    FLista.clear();
    FIndice.clear();
    try {
        const nlohmann::ordered_json lista = TJsonLib::LoadFileToJsonArray(arquivo);
        // Reserving the array's size gives one allocation for the whole list.
        FLista.reserve(lista.size());
        for (const nlohmann::ordered_json &elemento : lista)
            Acrescenta(TClassDictionaryItem::FromJson(elemento));
    } catch (const std::exception &ex) {
        throw AppError(QStringLiteral("Falha ao ler json: ") + FFileName + QStringLiteral(" - ") + AppError::Texto(ex));
    }
    return true;
}

// Loads the resource into its own list, with the same first-item-wins index as Acrescenta. A
// failure is logged and gives false; elements read before it stay.
bool TClassDictionaryManager::LoadDictionaryInterno()
{
    FInterno.clear();
    FIndiceInterno.clear();
    try {
        const nlohmann::ordered_json lista = TJsonLib::LoadFileToJsonArray(kDicionarioInterno);
        for (const nlohmann::ordered_json &elemento : lista) {
            TClassDictionaryItem item = TClassDictionaryItem::FromJson(elemento);
            const QString chave = item.FKey.toUpper();
            if (!FIndiceInterno.contains(chave))
                FIndiceInterno.insert(chave, static_cast<qsizetype>(FInterno.size()));
            FInterno.push_back(std::move(item));
        }
    } catch (const std::exception &ex) {
        AddDebug(QStringLiteral("Falha ao ler dicionário interno: ") + AppError::Texto(ex));
        return false;
    }
    return true;
}

// Portuguese maps to the Portugal form only for that territory and to the Brazilian one otherwise;
// every other language falls to English.
TTipoIdioma TClassDictionaryManager::IdiomaDoLocale(const QLocale &_Locale)
{
    switch (_Locale.language()) {
    case QLocale::Portuguese:
        return _Locale.territory() == QLocale::Portugal ? TTipoIdioma::PT_Portugal : TTipoIdioma::Portugues;
    case QLocale::Spanish:
        return TTipoIdioma::Espanhol;
    case QLocale::Italian:
        return TTipoIdioma::Italiano;
    case QLocale::German:
        return TTipoIdioma::Alemao;
    case QLocale::French:
        return TTipoIdioma::Frances;
    default:
        return TTipoIdioma::Ingles;
    }
}

// Precedence: a forced language first, then the system locale while no file is loaded and the
// configuration named none, then the application language.
TTipoIdioma TClassDictionaryManager::IdiomaTextos() const
{
    if (FIdiomaForcado)
        return *FIdiomaForcado;
    if (FLista.empty() && !FIdiomaConfigurado)
        return IdiomaDoLocale(QLocale());
    return FIdiomaApp;
}

// The downloaded dictionary replaces the built-in one whole: once FLista has items, a key missing
// from it is not looked up in FInterno. Returned pointers stay valid until the next load clears
// the list.
const TClassDictionaryItem *TClassDictionaryManager::Procura(const QString &_key) const
{
    if (FLista.empty()) {
        const auto it = FIndiceInterno.constFind(_key.toUpper());
        return it == FIndiceInterno.cend() ? nullptr : &FInterno[static_cast<size_t>(*it)];
    }
    const auto it = FIndice.constFind(_key.toUpper());
    return it == FIndice.cend() ? nullptr : &FLista[static_cast<size_t>(*it)];
}

// A found key gives its text even when that text is empty; only a missing key falls back to the
// key itself.
QString TClassDictionaryManager::Traduz(const QString &_key) const
{
    const TClassDictionaryItem *item = Procura(_key);
    return item ? item->Texto(IdiomaTextos()) : _key;
}

QString TClassDictionaryManager::TraduzUpper(const QString &_key) const
{
    return Traduz(_key).toUpper();
}

QString TClassDictionaryManager::TraduzByLanguage(const QString &_key, TTipoIdioma _language) const
{
    const TClassDictionaryItem *item = Procura(_key);
    return item ? item->Texto(_language) : _key;
}

// An index outside the enumeration is refused with nothing changed. The application language is
// set even without a store, but then false comes back and nothing is written. A failed write is
// logged and also gives false.
bool TClassDictionaryManager::SaveNewLanguage(TTipoIdioma _language)
{
    if (!TTipoIdiomaDeIndice(static_cast<int>(_language)))
        return false;
    FIdiomaApp = _language;
    switch (_language) {
    case TTipoIdioma::Portugues:
        FIdiomaBS = QStringLiteral("PT");
        break;
    case TTipoIdioma::Espanhol:
        FIdiomaBS = QStringLiteral("ES");
        break;
    case TTipoIdioma::Ingles:
        FIdiomaBS = QStringLiteral("EN");
        break;
    default:
        break; // the scanner speaks only those three
    }
    if (!FJsonConfLocal)
        return false;
    FJsonConfLocal->AddString(ConfLocalNomes::AppConfig, ConfLocalNomes::Idioma, FIdiomaBS);
    FJsonConfLocal->AddInteger(ConfLocalNomes::AppConfig, ConfLocalNomes::IdiomaApp, static_cast<int>(FIdiomaApp));
    try {
        FJsonConfLocal->SaveToFile(FConfLocalFileName);
        return true;
    } catch (const std::exception &ex) {
        AddDebug(QStringLiteral("SaveNewLanguage - falha ao salvar: ") + AppError::Texto(ex));
        return false;
    }
}

// The previous forced language is kept, so nested temporaries restore in order. With English
// outside and Spanish inside, the inner destructor restores English and the outer one restores no
// forced language. A null _Dic does nothing.
TClassDictionaryManager::IdiomaTemporario::IdiomaTemporario(TClassDictionaryManager *_Dic, TTipoIdioma _language)
    : FDic(_Dic)
{
    if (FDic)
        FAnterior = std::exchange(FDic->FIdiomaForcado, _language);
}

TClassDictionaryManager::IdiomaTemporario::~IdiomaTemporario()
{
    if (FDic)
        FDic->FIdiomaForcado = FAnterior;
}

namespace {

// Function-local static, empty until SetDictionaryManager installs a dictionary.
std::unique_ptr<TClassDictionaryManager> &instancia()
{
    static std::unique_ptr<TClassDictionaryManager> dicionario;
    return dicionario;
}

} // namespace

TClassDictionaryManager *DictionaryManager()
{
    return instancia().get();
}

// Installing a new dictionary destroys the previous one; pointers taken from DictionaryManager
// before then no longer refer to a live object.
void SetDictionaryManager(std::unique_ptr<TClassDictionaryManager> _Dicionario)
{
    instancia() = std::move(_Dicionario);
}

QString Traduz(const QString &_key)
{
    const TClassDictionaryManager *dicionario = DictionaryManager();
    return dicionario ? dicionario->Traduz(_key) : _key;
}

// Without a dictionary the key is still upper-cased, so callers get the same case either way.
QString TraduzUpper(const QString &_key)
{
    const TClassDictionaryManager *dicionario = DictionaryManager();
    return dicionario ? dicionario->TraduzUpper(_key) : _key.toUpper();
}

QString TraduzByLanguage(const QString &_key, TTipoIdioma _language)
{
    const TClassDictionaryManager *dicionario = DictionaryManager();
    return dicionario ? dicionario->TraduzByLanguage(_key, _language) : _key;
}
