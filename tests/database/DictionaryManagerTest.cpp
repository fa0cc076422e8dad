// The translation dictionary: lookups by language and case, missing members and keys,
// the language kept in the local configuration, load errors.

#include "AppError.h"
#include "DebugCapture.h"
#include "TClassDictionaryManager.h"
#include "TClass_JsonIni.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Section under which the language keys live in the local configuration store.
const QString kApp = QStringLiteral("APP_CONFIG");

// Odd member cases, a missing "en", an unknown member and a repeated key on purpose.
const QByteArray kDicionario = R"json([
 {"key":"aguarde","ptBr":"Aguarde","es":"Espere","en":"Wait","it":"Attendere","pt":"Aguarde (PT)","de":"Bitte warten","fr":"Patientez","pl":"Czekaj"},
 {"KEY":"acao","PTBR":"ação","Es":"acción","EN":"action","iT":"azione","pt":"acção","de":"Straße","fr":"ça","pl":"akcja","extra":"x"},
 {"key":"semIngles","ptBr":"Sem inglês","es":"Sin inglés"},
 {"key":"AGUARDE","ptBr":"repetida","en":"repeated"}
])json";

// Each test gets a fresh folder holding the fixture dictionary; m_dic and m_store start empty, and
// tests that need a loaded dictionary call prepara.
class DictionaryManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        escreve(kDicionario);
    }

    void escreve(const QByteArray &bytes)
    {
        QFile f(m_dir.filePath(QStringLiteral("dictionary.json")));
        // Truncate makes a shorter content replace the previous file entirely; a failing ASSERT
        // leaves only this helper, not the test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // A dictionary loaded from the fixture with the language taken from a store.
    void prepara(int idiomaApp)
    {
        // The language keys are stored before SetConfLocal because it reads the language from the
        // store at that point. LoadDictionary accepts the folder with or without a trailing slash,
        // since other tests pass it without one.
        m_store.AddString(kApp, QStringLiteral("IDIOMA"), QStringLiteral("PT"));
        m_store.AddInteger(kApp, QStringLiteral("IDIOMA_APP"), idiomaApp);
        m_dic.SetConfLocal(&m_store, confFile());
        ASSERT_TRUE(m_dic.LoadDictionary(m_dir.path() + QLatin1Char('/')));
    }

    // The path given to SetConfLocal; SetConfLocal itself never writes it, only a save does.
    QString confFile() const { return m_dir.filePath(QStringLiteral("conf_locais.jsn")); }

    // Returns the AppError message, or a marker text when loading throws nothing, so that case
    // fails the prefix check; other exception types are not caught.
    QString erroAoCarregar()
    {
        try {
            m_dic.LoadDictionary(m_dir.path());
        } catch (const AppError &e) {
            return e.message();
        }
        return QStringLiteral("<sem erro>");
    }

    QTemporaryDir m_dir;
    TClass_JsonIni m_store;
    TClassDictionaryManager m_dic;
};

TEST_F(DictionaryManagerTest, TraduzGivesTheTextOfTheApplicationLanguage)
{
    // Index i of the application language picks esperados[i]: 0 ptBr, 1 es, 2 en, 3 it, 4 pt, 5
    // de, 6 fr.
    const QString esperados[] = {
        QStringLiteral("Aguarde"),   QStringLiteral("Espere"),       QStringLiteral("Wait"),
        QStringLiteral("Attendere"), QStringLiteral("Aguarde (PT)"), QStringLiteral("Bitte warten"),
        QStringLiteral("Patientez"),
    };
    for (int idioma = 0; idioma < QtdIdiomas; ++idioma) {
        // A fresh manager and store for each language, so nothing of the previous index carries
        // over.
        TClassDictionaryManager dic;
        TClass_JsonIni store;
        store.AddString(kApp, QStringLiteral("IDIOMA"), QStringLiteral("PT"));
        store.AddInteger(kApp, QStringLiteral("IDIOMA_APP"), idioma);
        dic.SetConfLocal(&store, confFile());
        ASSERT_TRUE(dic.LoadDictionary(m_dir.path()));
        EXPECT_EQ(dic.IdiomaApp(), static_cast<TTipoIdioma>(idioma));
        EXPECT_EQ(dic.Traduz(QStringLiteral("aguarde")), esperados[idioma]) << idioma;
    }
}

TEST_F(DictionaryManagerTest, KeysCompareWithoutCaseAndTheFirstItemOfAKeyWins)
{
    // Index 2 is English. The fourth fixture item repeats AGUARDE with "repeated", yet every
    // spelling of the key gives Wait, the first item's text.
    prepara(2);
    for (const QString &chave : {QStringLiteral("aguarde"), QStringLiteral("AGUARDE"), QStringLiteral("aGuArDe")})
        EXPECT_EQ(m_dic.Traduz(chave), QStringLiteral("Wait")) << chave.toStdString();
    EXPECT_EQ(m_dic.Traduz(QStringLiteral("ACAO")), QStringLiteral("action")); // member names in any case
}

TEST_F(DictionaryManagerTest, UnknownKeyComesBackUnchangedAndMissingTextIsEmpty)
{
    prepara(2);
    // An unknown key comes back unchanged, but a known key with no English member gives an empty
    // text, not the key; its Spanish text is still found.
    EXPECT_EQ(m_dic.Traduz(QStringLiteral("NaoExiste")), QStringLiteral("NaoExiste"));
    EXPECT_EQ(m_dic.Traduz(QStringLiteral("semIngles")), QString());
    EXPECT_EQ(m_dic.TraduzByLanguage(QStringLiteral("semIngles"), TTipoIdioma::Espanhol), QStringLiteral("Sin inglés"));
}

TEST_F(DictionaryManagerTest, TraduzUpperKeepsAccents)
{
    // acao in each language, upper-cased: German Straße becomes STRASSE, the ß growing into two
    // letters, and accents stay, as ção becomes ÇÃO.
    const std::pair<int, QString> casos[] = {{0, QStringLiteral("AÇÃO")},
                                             {4, QStringLiteral("ACÇÃO")},
                                             {5, QStringLiteral("STRASSE")},
                                             {6, QStringLiteral("ÇA")}};
    for (const auto &[idioma, esperado] : casos) {
        TClassDictionaryManager dic;
        TClass_JsonIni store;
        store.AddString(kApp, QStringLiteral("IDIOMA"), QStringLiteral("PT"));
        store.AddInteger(kApp, QStringLiteral("IDIOMA_APP"), idioma);
        dic.SetConfLocal(&store, confFile());
        dic.LoadDictionary(m_dir.path());
        EXPECT_EQ(dic.TraduzUpper(QStringLiteral("acao")), esperado) << idioma;
    }
}

TEST_F(DictionaryManagerTest, TraduzByLanguage)
{
    prepara(0);
    EXPECT_EQ(m_dic.TraduzByLanguage(QStringLiteral("Aguarde"), TTipoIdioma::Alemao), QStringLiteral("Bitte warten"));
    EXPECT_EQ(m_dic.TraduzByLanguage(QStringLiteral("aguarde"), TTipoIdioma::PT_Portugal),
              QStringLiteral("Aguarde (PT)"));
    // Index 7 lies past the languages: a known key gives an empty text even though the item has a
    // pl member, while a missing key still comes back as itself.
    EXPECT_EQ(m_dic.TraduzByLanguage(QStringLiteral("aguarde"), static_cast<TTipoIdioma>(7)), QString());
    EXPECT_EQ(m_dic.TraduzByLanguage(QStringLiteral("falta"), static_cast<TTipoIdioma>(7)), QStringLiteral("falta"));
    EXPECT_EQ(m_dic.Traduz(QStringLiteral("aguarde")), QStringLiteral("Aguarde")); // application language untouched
}

TEST_F(DictionaryManagerTest, SetConfLocalReadsOrInitialisesTheLanguage)
{
    struct Caso
    {
        const char *nome;
        QString idioma; // stored "IDIOMA"; null: absent
        QString idiomaApp; // stored "IDIOMA_APP"; null: absent
        TTipoIdioma esperado;
        QString idiomaBS;
        QString guardadoIdioma; // "IDIOMA" / "IDIOMA_APP" afterwards ("-": absent)
        QString guardadoApp;
        QStringList log;
    };
    // Worked cases: nothing stored writes PT and 0; IDIOMA ES alone keeps Portuguese and leaves
    // IDIOMA_APP unwritten; an empty IDIOMA writes PT and replaces 5 with 0; an index of 9 or -2,
    // or one that is not a number, keeps Portuguese, leaves the stored value and logs one line.
    const Caso casos[] = {
        {"nothing stored", {}, {}, TTipoIdioma::Portugues, "PT", "PT", "0", {}},
        {"ES without index", "ES", {}, TTipoIdioma::Portugues, "ES", "ES", "-", {}},
        {"EN and 2", "EN", "2", TTipoIdioma::Ingles, "EN", "EN", "2", {}},
        {"index 6", "PT", "6", TTipoIdioma::Frances, "PT", "PT", "6", {}},
        {"empty IDIOMA resets the index", QStringLiteral(""), "5", TTipoIdioma::Portugues, "PT", "PT", "0", {}},
        {"index 9 is out of the list",
         "ES",
         "9",
         TTipoIdioma::Portugues,
         "ES",
         "ES",
         "9",
         {QStringLiteral("SetConfLocal - IDIOMA_APP fora da lista de idiomas: 9")}},
        {"index not a number",
         "ES",
         "x",
         TTipoIdioma::Portugues,
         "ES",
         "ES",
         "x",
         {QStringLiteral("ReadInteger - valor não numérico em APP_CONFIG/IDIOMA_APP: x")}},
        {"negative index",
         "ES",
         "-2",
         TTipoIdioma::Portugues,
         "ES",
         "ES",
         "-2",
         {QStringLiteral("SetConfLocal - IDIOMA_APP fora da lista de idiomas: -2")}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        TClass_JsonIni store;
        // A null QString means the key is not stored at all, which differs from the stored empty
        // text of the fifth case.
        if (!caso.idioma.isNull())
            store.AddString(kApp, QStringLiteral("IDIOMA"), caso.idioma);
        if (!caso.idiomaApp.isNull())
            store.AddString(kApp, QStringLiteral("IDIOMA_APP"), caso.idiomaApp);
        TClassDictionaryManager dic;
        // Collects the debug lines written while SetConfLocal runs; they are compared whole with
        // the expected list.
        DebugCapture log;
        dic.SetConfLocal(&store, confFile());
        EXPECT_EQ(dic.IdiomaApp(), caso.esperado);
        EXPECT_EQ(dic.IdiomaBS(), caso.idiomaBS);
        EXPECT_EQ(store.ReadString(kApp, QStringLiteral("IDIOMA"), QStringLiteral("-")), caso.guardadoIdioma);
        EXPECT_EQ(store.ReadString(kApp, QStringLiteral("IDIOMA_APP"), QStringLiteral("-")), caso.guardadoApp);
        EXPECT_EQ(log.lines(), caso.log);
        EXPECT_FALSE(QFile::exists(confFile())); // nothing saved here
    }
}

TEST_F(DictionaryManagerTest, SaveNewLanguageStoresTheIndexAndTheScannerCodeAndSaves)
{
    struct Caso
    {
        TTipoIdioma idioma;
        QString codigo;
    };
    // From "ES": only the three scanner languages change the code.
    const Caso casos[] = {{TTipoIdioma::Alemao, "ES"}, {TTipoIdioma::Portugues, "PT"}, {TTipoIdioma::Espanhol, "ES"},
                          {TTipoIdioma::Ingles, "EN"}, {TTipoIdioma::Italiano, "ES"},  {TTipoIdioma::PT_Portugal, "ES"},
                          {TTipoIdioma::Frances, "ES"}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(static_cast<int>(caso.idioma));
        TClass_JsonIni store;
        // Every case starts from IDIOMA ES and index 1, so any code other than ES comes from the
        // new language.
        store.AddString(kApp, QStringLiteral("IDIOMA"), QStringLiteral("ES"));
        store.AddInteger(kApp, QStringLiteral("IDIOMA_APP"), 1);
        TClassDictionaryManager dic;
        dic.SetConfLocal(&store, confFile());
        ASSERT_TRUE(dic.LoadDictionary(m_dir.path()));
        // All cases share confFile, so the file is removed after loading; what is read back below
        // can only be what SaveNewLanguage wrote.
        QFile::remove(confFile());
        ASSERT_TRUE(dic.SaveNewLanguage(caso.idioma));
        EXPECT_EQ(dic.IdiomaApp(), caso.idioma);
        EXPECT_EQ(dic.IdiomaBS(), caso.codigo);
        // The active language changes at once: Traduz gives the same text as asking for the new
        // language directly.
        EXPECT_EQ(dic.Traduz(QStringLiteral("aguarde")), dic.TraduzByLanguage(QStringLiteral("aguarde"), caso.idioma));
        const std::optional<TClass_JsonIni> salvo = TClass_JsonIni::LoadFromFile(confFile());
        ASSERT_TRUE(salvo.has_value());
        EXPECT_EQ(salvo->ReadString(kApp, QStringLiteral("IDIOMA"), QString()), caso.codigo);
        EXPECT_EQ(salvo->ReadInteger(kApp, QStringLiteral("IDIOMA_APP"), -1), static_cast<int>(caso.idioma));
    }
}

TEST_F(DictionaryManagerTest, LoadErrors)
{
    struct Caso
    {
        const char *nome;
        QByteArray arquivo;
        QString prefixo;
    };
    // Every message names the file and starts with this text, then gives the specific reason.
    const QString falha = QStringLiteral("Falha ao ler json: dictionary.json - ");
    const Caso casos[] = {
        {"not JSON", "chave=texto", falha + QStringLiteral("[json.exception.parse_error")},
        {"object instead of array", R"({"key":"a"})", falha + QStringLiteral("Conteúdo JSON não é uma lista:")},
        {"element not an object", R"([{"key":"a","en":"A"},5,{"key":"b","en":"B"}])",
         falha + QStringLiteral("elemento não é um objeto JSON")},
        {"member not a text", R"([{"key":"a","en":"A"},{"key":"b","en":7}])",
         falha + QStringLiteral("Membro \"en\" não é texto")},
    };
    // An English dictionary is loaded first, so the checks below show that a failed load leaves
    // none of its texts behind.
    prepara(2);
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        escreve(caso.arquivo);
        const QString erro = erroAoCarregar();
        EXPECT_TRUE(erro.startsWith(caso.prefixo)) << erro.toStdString();
        // Items before the bad one stay; nothing of the earlier dictionary does.
        EXPECT_EQ(m_dic.Traduz(QStringLiteral("a")),
                  caso.arquivo.startsWith("[") ? QStringLiteral("A") : QStringLiteral("a"));
        // Item b never loads: it follows the bad element in one case and holds the number 7 in the
        // other, so it comes back as its key.
        EXPECT_EQ(m_dic.Traduz(QStringLiteral("b")), QStringLiteral("b"));
        EXPECT_EQ(m_dic.Traduz(QStringLiteral("aguarde")), QStringLiteral("aguarde"));
    }
    QFile::remove(m_dir.filePath(QStringLiteral("dictionary.json")));
    // A missing dictionary file throws its own message, with no file-name prefix.
    EXPECT_EQ(erroAoCarregar(), QStringLiteral("Dicionário não localizado."));
}

TEST_F(DictionaryManagerTest, ProcessWideDictionaryAndShorthands)
{
    // With no process-wide manager, the free Traduz returns the key unchanged.
    SetDictionaryManager(nullptr);
    EXPECT_EQ(DictionaryManager(), nullptr);
    EXPECT_EQ(Traduz(QStringLiteral("aguarde")), QStringLiteral("aguarde"));
    auto dic = std::make_unique<TClassDictionaryManager>();
    // m_store is empty here, so the language falls back to Portuguese, as in the nothing-stored
    // case above.
    dic->SetConfLocal(&m_store, confFile());
    ASSERT_TRUE(dic->LoadDictionary(m_dir.path()));
    // Ownership passes to the process-wide slot; from here on, the free functions translate
    // through it.
    SetDictionaryManager(std::move(dic));
    EXPECT_EQ(Traduz(QStringLiteral("AGUARDE")), QStringLiteral("Aguarde"));
    EXPECT_EQ(TraduzUpper(QStringLiteral("acao")), QStringLiteral("AÇÃO"));
    EXPECT_EQ(TraduzByLanguage(QStringLiteral("aguarde"), TTipoIdioma::Frances), QStringLiteral("Patientez"));
    // Cleared again, so no later test finds a manager bound to this fixture's store.
    SetDictionaryManager(nullptr);
}

} // namespace

namespace {

// The system language for the duration of a test.
class LocaleScope
{
public:
    // m_anterior is built before the body runs, so it holds the default locale in force before
    // this scope, which the destructor restores.
    explicit LocaleScope(const QLocale &_Locale) { QLocale::setDefault(_Locale); }
    ~LocaleScope() { QLocale::setDefault(m_anterior); }

private:
    QLocale m_anterior;
};

} // namespace

// Before the first download only the built-in dictionary is there: a first start (no
// language configured) speaks the system's language, a later one the configured language.
TEST_F(DictionaryManagerTest, BuiltInDictionaryBeforeTheFirstDownload)
{
    struct Caso
    {
        QLocale::Language lingua;
        QLocale::Territory pais;
        int idiomaApp; // -1: the configuration names none
        const char *titulo; // "Atencao" in the expected language
    };
    // A first start follows the system locale, and Japanese, having no program language, gives
    // English; a configured index 3 gives Italian whatever the system says.
    const Caso casos[] = {
        {QLocale::German, QLocale::Germany, -1, "Achtung"},
        {QLocale::Portuguese, QLocale::Brazil, -1, "Atenção"},
        {QLocale::Spanish, QLocale::Spain, -1, "Atención"},
        {QLocale::Japanese, QLocale::Japan, -1, "Attention"}, // no such program language: English
        {QLocale::German, QLocale::Germany, 3, "Attenzione"}, // configured: the system does not matter
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(std::string(caso.titulo) + " " + std::to_string(caso.idiomaApp));
        const LocaleScope locale(QLocale(caso.lingua, caso.pais));
        TClassDictionaryManager dic;
        // A new manager has no texts, so a key comes back as itself until the built-in dictionary
        // is loaded.
        EXPECT_FALSE(dic.TemTextos());
        EXPECT_EQ(dic.Traduz(QStringLiteral("Atencao")), QStringLiteral("Atencao"));
        ASSERT_TRUE(dic.LoadDictionaryInterno());
        EXPECT_TRUE(dic.TemTextos());
        TClass_JsonIni store;
        if (caso.idiomaApp >= 0) {
            store.AddString(kApp, QStringLiteral("IDIOMA"), QStringLiteral("PT"));
            store.AddInteger(kApp, QStringLiteral("IDIOMA_APP"), caso.idiomaApp);
        }
        // Binding the store switches the built-in texts to the configured language or, when none
        // is configured, to the system's, while IdiomaApp is checked separately below.
        dic.SetConfLocal(&store, confFile());
        EXPECT_EQ(dic.Traduz(QStringLiteral("Atencao")), QString::fromUtf8(caso.titulo));
        // The upper-cased result differs from the upper-cased key, which shows that title_ok has a
        // built-in text.
        EXPECT_NE(dic.TraduzUpper(QStringLiteral("title_ok")), QStringLiteral("TITLE_OK"));
        // The first start still writes the default language for the scanner and the program.
        EXPECT_EQ(dic.IdiomaApp(), caso.idiomaApp >= 0 ? TTipoIdioma(caso.idiomaApp) : TTipoIdioma::Portugues);

        // The downloaded dictionary replaces it entirely, in the application language.
        ASSERT_TRUE(dic.LoadDictionary(m_dir.path()));
        // The downloaded fixture has no Atencao item, so the key comes back unchanged: none of the
        // built-in texts survive.
        EXPECT_EQ(dic.Traduz(QStringLiteral("Atencao")), QStringLiteral("Atencao"));
        EXPECT_EQ(dic.Traduz(QStringLiteral("aguarde")),
                  caso.idiomaApp == 3 ? QStringLiteral("Attendere") : QStringLiteral("Aguarde"));
    }
}

TEST_F(DictionaryManagerTest, SystemLanguageMapsToTheClosestProgramLanguage)
{
    struct Caso
    {
        QLocale locale;
        TTipoIdioma idioma;
    };
    // Portuguese splits by territory, Brazil against Portugal; Spanish, German and French map to
    // their language whatever the territory; Polish and the C locale fall back to English, though
    // the dictionary items carry a pl member.
    const Caso casos[] = {
        {QLocale(QLocale::Portuguese, QLocale::Brazil), TTipoIdioma::Portugues},
        {QLocale(QLocale::Portuguese, QLocale::Portugal), TTipoIdioma::PT_Portugal},
        {QLocale(QLocale::Spanish, QLocale::Mexico), TTipoIdioma::Espanhol},
        {QLocale(QLocale::English, QLocale::UnitedStates), TTipoIdioma::Ingles},
        {QLocale(QLocale::Italian, QLocale::Italy), TTipoIdioma::Italiano},
        {QLocale(QLocale::German, QLocale::Austria), TTipoIdioma::Alemao},
        {QLocale(QLocale::French, QLocale::Canada), TTipoIdioma::Frances},
        {QLocale(QLocale::Polish, QLocale::Poland), TTipoIdioma::Ingles},
        {QLocale::c(), TTipoIdioma::Ingles},
    };
    for (const Caso &caso : casos)
        EXPECT_EQ(TClassDictionaryManager::IdiomaDoLocale(caso.locale), caso.idioma)
            << caso.locale.name().toStdString();
}

// One dialog entirely in the language being chosen, and the application language back after.
TEST_F(DictionaryManagerTest, TemporaryLanguageLastsForItsScope)
{
    // The application language is Portuguese. Each IdiomaTemporario switches the texts for its
    // lifetime and, when destroyed, restores the language that was active before it, so the inner
    // French scope returns to German, not to Portuguese.
    prepara(0);
    {
        const TClassDictionaryManager::IdiomaTemporario alemao(&m_dic, TTipoIdioma::Alemao);
        EXPECT_EQ(m_dic.Traduz(QStringLiteral("aguarde")), QStringLiteral("Bitte warten"));
        // Upper-casing also follows the temporary language: German acao is Straße, giving STRASSE.
        EXPECT_EQ(m_dic.TraduzUpper(QStringLiteral("acao")), QStringLiteral("STRASSE"));
        {
            const TClassDictionaryManager::IdiomaTemporario frances(&m_dic, TTipoIdioma::Frances);
            EXPECT_EQ(m_dic.Traduz(QStringLiteral("aguarde")), QStringLiteral("Patientez"));
        }
        EXPECT_EQ(m_dic.Traduz(QStringLiteral("aguarde")), QStringLiteral("Bitte warten"));
        EXPECT_EQ(m_dic.IdiomaApp(), TTipoIdioma::Portugues) << "nothing is stored";
    }
    EXPECT_EQ(m_dic.Traduz(QStringLiteral("aguarde")), QStringLiteral("Aguarde"));
    // Without a dictionary nothing happens.
    const TClassDictionaryManager::IdiomaTemporario nenhum(nullptr, TTipoIdioma::Alemao);
}
