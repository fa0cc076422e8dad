#pragma once

#include "TClassDictionaryItem.h"
#include "TTipoIdioma.h"

#include <QHash>
#include <QLocale>
#include <QString>

#include <memory>
#include <vector>

class TClass_JsonIni;

// The translation dictionary: every text the user sees that does not come from the vehicle
// database is looked up here by key. Keeps the application language in the local
// configuration ("APP_CONFIG": "IDIOMA" for the scanner, "IDIOMA_APP" for the program).
class TClassDictionaryManager
{
public:
    TClassDictionaryManager();

    // Takes the store (not owned) and its file name, then reads the language from it.
    void SetConfLocal(TClass_JsonIni *_jsonConfLocal, const QString &_confLocalFileName);
    // Reads _localPath + "dictionary.json". True when loaded; raises AppError with
    // "Dicionário não localizado." or "Falha ao ler json: dictionary.json - " + the reason
    // (the items before a bad element stay loaded).
    bool LoadDictionary(const QString &_localPath);
    // The dictionary built into the program (the sample dictionary as a resource). Until
    // LoadDictionary succeeds, lookups use it, in the configured language or, when the
    // configuration names none (a first start), in the system's: the messages of a first
    // start that cannot reach the update server are readable. False when it cannot be read.
    bool LoadDictionaryInterno();
    static inline const QString kDicionarioInterno = QStringLiteral(":/orva6/dictionary.json");

    // The key's text in the application language, even when empty; an unknown key comes back
    // unchanged. Keys compare without regard to case; the first item of a key in file order
    // wins.
    QString Traduz(const QString &_key) const;
    // Traduz upper-cased with full Unicode rules (accents kept: "ação" gives "AÇÃO").
    QString TraduzUpper(const QString &_key) const;
    // The key's text in _language (empty outside the enumeration).
    QString TraduzByLanguage(const QString &_key, TTipoIdioma _language) const;
    // Makes _language the application language and saves the store; 0, 1 and 2 also set the
    // scanner's code "PT", "ES", "EN" (others keep it). True when the file was written.
    bool SaveNewLanguage(TTipoIdioma _language);

    TTipoIdioma IdiomaApp() const { return FIdiomaApp; }
    // The language of the texts shown now: the application's, or the system's while only
    // the built-in dictionary is there and the configuration names no language.
    TTipoIdioma IdiomaTextos() const;
    // The program language closest to _Locale's (English for any other).
    static TTipoIdioma IdiomaDoLocale(const QLocale &_Locale);
    // Whether any text can be shown (a downloaded or the built-in dictionary).
    bool TemTextos() const { return !FLista.empty() || !FInterno.empty(); }
    QString IdiomaBS() const { return FIdiomaBS; }
    QString FileName() const { return FFileName; }
    const std::vector<TClassDictionaryItem> &Lista() const { return FLista; }

    // Translates with _language as the application language while it lives: one dialog
    // built entirely in the language being chosen (settings screen).
    class IdiomaTemporario
    {
    public:
        IdiomaTemporario(TClassDictionaryManager *_Dic, TTipoIdioma _language);
        ~IdiomaTemporario();
        IdiomaTemporario(const IdiomaTemporario &) = delete;
        IdiomaTemporario &operator=(const IdiomaTemporario &) = delete;

    private:
        TClassDictionaryManager *FDic;
        std::optional<TTipoIdioma> FAnterior;
    };

private:
    const TClassDictionaryItem *Procura(const QString &_key) const;
    void Acrescenta(TClassDictionaryItem _Item);

    TClass_JsonIni *FJsonConfLocal = nullptr;
    QString FConfLocalFileName;
    std::vector<TClassDictionaryItem> FLista;
    // Upper-cased key -> position of its first item in FLista. Lookups are made hundreds of
    // times per screen; the index replaces a walk of the whole list.
    QHash<QString, qsizetype> FIndice;
    // The built-in dictionary and its index, used while FLista is empty.
    std::vector<TClassDictionaryItem> FInterno;
    QHash<QString, qsizetype> FIndiceInterno;
    // The configuration named a language ("IDIOMA") before SetConfLocal wrote the default.
    bool FIdiomaConfigurado = false;
    // Set while an IdiomaTemporario lives.
    std::optional<TTipoIdioma> FIdiomaForcado;
    TTipoIdioma FIdiomaApp = TTipoIdioma::Portugues;
    QString FIdiomaBS;
    QString FFileName;
};

// The process-wide dictionary (none until start-up creates it; tests install their own).
TClassDictionaryManager *DictionaryManager();
void SetDictionaryManager(std::unique_ptr<TClassDictionaryManager> _Dicionario);

// Shorthands on the process-wide dictionary; without one a key comes back unchanged.
QString Traduz(const QString &_key);
QString TraduzUpper(const QString &_key);
QString TraduzByLanguage(const QString &_key, TTipoIdioma _language);
