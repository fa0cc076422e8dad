// The key/value store in memory: names, values, reads with defaults, the written JSON text.

#include "DebugCapture.h"
#include "TClass_JsonIni.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The compact serialised text, used for comparisons and substring searches.
std::string Texto(const TClass_JsonIni &store)
{
    return store.ToJson().dump();
}

// Looks up the raw key entry at both levels; it returns nullptr when the category or the key is
// missing, because k stays null.
const TClass_Chave *Chave(const TClass_JsonIni &store, const QString &categoria, const QString &nome)
{
    const TClass_Categoria *c = nullptr;
    const TClass_Chave *k = nullptr;
    if (store.TryGetValue(categoria, c))
        c->Chaves().TryGetValue(nome, k);
    return k;
}

struct BarraCaso
{
    QString valor; // as given to AddString
    // The in-memory value has every backslash doubled.
    QString guardado; // as held in FValor
    std::string noJson; // the member as it appears in the written text
};

TEST(JsonIniTest, BackslashesAreDoubledInStoreAndJsonAndHalvedOnRead)
{
    // Traced: "C:\x" is held as "C:\\x", and JSON escaping doubles that again to "C:\\\\x" in the
    // text. Two leading backslashes become four, a trailing one becomes two, and text without
    // backslashes is unchanged.
    const BarraCaso casos[] = {
        {QStringLiteral("C:\\x"), QStringLiteral("C:\\\\x"), R"("valor":"C:\\\\x")"},
        {QStringLiteral("\\\\srv\\a"), QStringLiteral("\\\\\\\\srv\\\\a"), R"("valor":"\\\\\\\\srv\\\\a")"},
        {QStringLiteral("fim\\"), QStringLiteral("fim\\\\"), R"("valor":"fim\\\\")"},
        {QStringLiteral("sem barra"), QStringLiteral("sem barra"), R"("valor":"sem barra")"},
    };
    for (const BarraCaso &caso : casos) {
        SCOPED_TRACE(caso.valor.toStdString());
        TClass_JsonIni store;
        store.AddString(QStringLiteral("CAT"), QStringLiteral("K"), caso.valor);
        const TClass_Chave *k = Chave(store, QStringLiteral("CAT"), QStringLiteral("K"));
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->Valor(), caso.guardado);
        EXPECT_NE(Texto(store).find(caso.noJson), std::string::npos) << Texto(store);
        // ReadString halves the doubled backslashes, giving back exactly what was added.
        EXPECT_EQ(store.ReadString(QStringLiteral("CAT"), QStringLiteral("K"), QStringLiteral("dflt")), caso.valor);
        // And once more through the JSON, as after a restart.
        const TClass_JsonIni relido = TClass_JsonIni::FromJson(nlohmann::ordered_json::parse(Texto(store)));
        EXPECT_EQ(relido.ReadString(QStringLiteral("CAT"), QStringLiteral("K"), QString()), caso.valor);
    }
}

TEST(JsonIniTest, NamesAreUpperCasedWithAsciiRulesAndStoredNamesCompareExactly)
{
    TClass_JsonIni store;
    store.AddString(QStringLiteral("app_config"), QStringLiteral("idioma"), QStringLiteral("ES"));
    // Names are upper-cased both when added and when read, so any case finds the entry.
    EXPECT_EQ(store.ReadString(QStringLiteral("APP_CONFIG"), QStringLiteral("IDIOMA"), QString()),
              QStringLiteral("ES"));
    EXPECT_EQ(store.ReadString(QStringLiteral("App_Config"), QStringLiteral("Idioma"), QString()),
              QStringLiteral("ES"));
    EXPECT_TRUE(store.ContainsIdentificador(QStringLiteral("APP_CONFIG")));
    // ContainsIdentificador takes the stored name as it is, with no upper-casing, so the
    // lower-case name is not found.
    EXPECT_FALSE(store.ContainsIdentificador(QStringLiteral("app_config")));

    // Only ASCII a–z are upper-cased: ı, ß, ç and ã stay as they are, so "ação" becomes "AçãO".
    // Digits, '_' and '-' are unchanged.
    const std::pair<QString, QString> nomes[] = {
        {QStringLiteral("idioma_app"), QStringLiteral("IDIOMA_APP")},
        {QStringLiteral("tipo ı i"), QStringLiteral("TIPO ı I")}, // dotless i stays, ASCII i never becomes İ
        {QStringLiteral("straße"), QStringLiteral("STRAßE")},
        {QStringLiteral("ação"), QStringLiteral("AçãO")},
        {QStringLiteral("K9_-"), QStringLiteral("K9_-")},
    };
    for (const auto &[dado, esperado] : nomes)
        EXPECT_EQ(TClass_JsonIni::NormalizaNome(dado), esperado) << dado.toStdString();
}

TEST(JsonIniTest, AddReplacesInPlaceAndAppendsNewKeysAndCategoriesInOrder)
{
    TClass_JsonIni store;
    store.AddString(QStringLiteral("APP_CONFIG"), QStringLiteral("IDIOMA"), QStringLiteral("PT"));
    store.AddInteger(QStringLiteral("APP_CONFIG"), QStringLiteral("IDIOMA_APP"), 0);
    store.AddBoolean(QStringLiteral("EQUIPAMENTO"), QStringLiteral("X"), true);
    store.AddString(QStringLiteral("app_config"), QStringLiteral("idioma"), QStringLiteral("EN"));
    store.AddBoolean(QStringLiteral("EQUIPAMENTO"), QStringLiteral("Y"), false);
    // Adding through lower-case names replaced IDIOMA in place, new keys and categories were
    // appended in order, and booleans and integers are stored as "TRUE", "FALSE" and "0".
    EXPECT_EQ(Texto(store), R"({"ownsObjects":true,"listHelper":[)"
                            R"({"identificador":"APP_CONFIG","chaves":{"ownsObjects":true,"listHelper":[)"
                            R"({"identificador":"IDIOMA","valor":"EN"},{"identificador":"IDIOMA_APP","valor":"0"}]}},)"
                            R"({"identificador":"EQUIPAMENTO","chaves":{"ownsObjects":true,"listHelper":[)"
                            R"({"identificador":"X","valor":"TRUE"},{"identificador":"Y","valor":"FALSE"}]}}]})");
}

TEST(JsonIniTest, EmptyNamesAreIgnoredAndReadTheDefault)
{
    TClass_JsonIni store;
    store.AddString(QString(), QStringLiteral("K"), QStringLiteral("v"));
    store.AddString(QStringLiteral("CAT"), QString(), QStringLiteral("v"));
    store.AddInteger(QString(), QString(), 3);
    // An add with an empty category or key name stores nothing.
    EXPECT_TRUE(store.Categorias().empty());
    EXPECT_EQ(store.ReadString(QString(), QStringLiteral("K"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(store.ReadString(QStringLiteral("CAT"), QString(), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(store.ReadInteger(QString(), QString(), 7), 7);
}

TEST(JsonIniTest, EmptyValueKeepsTheKeyAndReadsDefaultsForNumbersAndBooleans)
{
    TClass_JsonIni store;
    store.AddInteger(QStringLiteral("CAT"), QStringLiteral("N"), 5);
    // An empty value replaces 5 but keeps the key.
    store.AddString(QStringLiteral("CAT"), QStringLiteral("N"), QString());
    ASSERT_NE(Chave(store, QStringLiteral("CAT"), QStringLiteral("N")), nullptr);
    // ReadString returns the stored empty text, not the default.
    EXPECT_EQ(store.ReadString(QStringLiteral("CAT"), QStringLiteral("N"), QStringLiteral("d")), QString());
    EXPECT_EQ(store.ReadInteger(QStringLiteral("CAT"), QStringLiteral("N"), -1), -1);
    // Number and boolean reads treat empty text as missing; both defaults are tried so that a
    // fixed result would fail one of them.
    EXPECT_TRUE(store.ReadBoolean(QStringLiteral("CAT"), QStringLiteral("N"), true));
    EXPECT_FALSE(store.ReadBoolean(QStringLiteral("CAT"), QStringLiteral("N"), false));
    EXPECT_EQ(store.ReadUInt64(QStringLiteral("CAT"), QStringLiteral("N"), 9), 9u);
}

TEST(JsonIniTest, ReadBooleanIsTrueOnlyForUpperCaseTrue)
{
    const std::pair<QString, bool> casos[] = {
        {QStringLiteral("TRUE"), true},   {QStringLiteral("true"), false}, {QStringLiteral("True"), false},
        {QStringLiteral("FALSE"), false}, {QStringLiteral("1"), false},    {QStringLiteral(" TRUE"), false},
    };
    for (const auto &[valor, esperado] : casos) {
        TClass_JsonIni store;
        store.AddString(QStringLiteral("CAT"), QStringLiteral("B"), valor);
        // The default is the opposite of the expected result, so a fallback to the default would
        // fail.
        EXPECT_EQ(store.ReadBoolean(QStringLiteral("CAT"), QStringLiteral("B"), !esperado), esperado)
            << valor.toStdString();
    }
    TClass_JsonIni vazio;
    // A missing category gives the default.
    EXPECT_TRUE(vazio.ReadBoolean(QStringLiteral("CAT"), QStringLiteral("B"), true));
}

TEST(JsonIniTest, ReadIntegerGivesTheDefaultAndLogsForTextThatIsNoNumber)
{
    struct Caso
    {
        QString valor;
        qint32 esperado;
        bool registra;
    };
    // Text that is not a whole 32-bit integer gives the default and logs one line: a 2147483648
    // overflow, a decimal, or trailing letters.
    const Caso casos[] = {
        {QStringLiteral("42"), 42, false},
        {QStringLiteral("-7"), -7, false},
        {QStringLiteral("2147483647"), 2147483647, false},
        {QStringLiteral("abc"), -1, true},
        {QStringLiteral("12abc"), -1, true},
        {QStringLiteral("2147483648"), -1, true},
        {QStringLiteral("1.5"), -1, true},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.valor.toStdString());
        TClass_JsonIni store;
        store.AddString(QStringLiteral("app_config"), QStringLiteral("oem"), caso.valor);
        // Started after the add, so it records only what the read logs.
        DebugCapture log;
        EXPECT_EQ(store.ReadInteger(QStringLiteral("app_config"), QStringLiteral("oem"), -1), caso.esperado);
        const QStringList esperado =
            caso.registra
                ? QStringList{QStringLiteral("ReadInteger - valor não numérico em APP_CONFIG/OEM: ") + caso.valor}
                : QStringList{};
        EXPECT_EQ(log.lines(), esperado);
    }
}

TEST(JsonIniTest, ReadUInt64GivesTheDefaultForAnythingButAnUnsignedNumber)
{
    // The full quint64 range is read; a negative value, an overflow past the maximum or a
    // non-digit gives the default, 77.
    const std::pair<QString, quint64> casos[] = {
        {QStringLiteral("18446744073709551615"), std::numeric_limits<quint64>::max()},
        {QStringLiteral("0"), 0},
        {QStringLiteral("-1"), 77},
        {QStringLiteral("18446744073709551616"), 77},
        {QStringLiteral("x1"), 77},
    };
    for (const auto &[valor, esperado] : casos) {
        TClass_JsonIni store;
        store.AddString(QStringLiteral("CAT"), QStringLiteral("U"), valor);
        EXPECT_EQ(store.ReadUInt64(QStringLiteral("CAT"), QStringLiteral("U"), 77), esperado) << valor.toStdString();
    }
}

} // namespace
