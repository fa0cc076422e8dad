// How the services' replies become the texts callers test: each form as a table.

#include "QtPrinters.h"
#include "RestReply.h"
#include "SecretText.h"

#include <gtest/gtest.h>

using nlohmann::ordered_json;

namespace {

// One row: the raw reply and the text expected after normalising it.
struct Caso
{
    const char *resposta;
    const char *esperado;
};

// Runs the normaliser on each row, naming the raw reply in any failure.
void Confere(QString (*normaliza)(const QString &), std::initializer_list<Caso> casos)
{
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.resposta);
        EXPECT_EQ(normaliza(QString::fromUtf8(c.resposta)), QString::fromUtf8(c.esperado));
    }
}

TEST(RestReplyTest, AsStringUnwrapsOnlyTheExactResultWords)
{
    // Rows show unwrapping only for exact bytes of the form {"result":["WORD"]} with WORD one of
    // OK, S, N, TRUE or FALSE. Lowercase, a space after the colon, or another word leave the reply
    // untouched. Plain text and the empty string pass through.
    Confere(RestReply::AsString, {
                                     {R"({"result":["OK"]})", "OK"},
                                     {R"({"result":["S"]})", "S"},
                                     {R"({"result":["N"]})", "N"},
                                     {R"({"result":["TRUE"]})", "TRUE"},
                                     {R"({"result":["FALSE"]})", "FALSE"},
                                     {R"({"result":["ok"]})", R"({"result":["ok"]})"},
                                     {R"({"result": ["OK"]})", R"({"result": ["OK"]})"},
                                     {R"({"result":["YES"]})", R"({"result":["YES"]})"},
                                     {"OK", "OK"},
                                     {"", ""},
                                 });
}

TEST(RestReplyTest, AsNetObjStrMapsErrorsAndNothingFound)
{
    // A reply containing ERRO anywhere becomes ERRO. Exactly null in any of the three casings
    // becomes VAZIO. A leading space, or null inside JSON, leaves the reply as it came.
    Confere(RestReply::AsNetObjStr, {
                                        {"ERRO", "ERRO"},
                                        {"xx ERRO VAZIO", "ERRO"},
                                        {"VAZIO", "VAZIO"},
                                        {"null", "VAZIO"},
                                        {"Null", "VAZIO"},
                                        {"NULL", "VAZIO"},
                                        {" null", " null"},
                                        {R"({"a":null})", R"({"a":null})"},
                                        {R"({"nome":"x"})", R"({"nome":"x"})"},
                                    });
}

TEST(RestReplyTest, AsObjStrTakesTheFirstElement)
{
    // Rows show the first element taken from a result array or a bare array of objects, with a
    // string element keeping its quotes. An empty result gives VAZIO, and JSON that fails to parse
    // (truncated or with trailing text) gives ERRO. An eight-character reply ending in null
    // becomes VAZIO, while the nine-character one is kept. An array of numbers, a single object
    // and a quoted string come back whole.
    Confere(RestReply::AsObjStr, {
                                     {"ERRO", "ERRO"},
                                     {"VAZIO", "VAZIO"},
                                     {"null", "VAZIO"},
                                     {"1234null", "VAZIO"},
                                     {"12345null", "12345null"},
                                     {R"({"result":[{"id":1,"nome":"a"},{"id":2}]})", R"({"id":1,"nome":"a"})"},
                                     {R"([{"id":1},{"id":2}])", R"({"id":1})"},
                                     {R"({"result":["texto"]})", R"("texto")"},
                                     {R"({"result":[]})", "VAZIO"},
                                     {R"({"result":[{"id":1})", "ERRO"},
                                     {R"([{"id":1}] lixo)", "ERRO"},
                                     {R"([1,2])", R"([1,2])"},
                                     {R"({"id":7})", R"({"id":7})"},
                                     {R"("chave")", R"("chave")"},
                                 });
}

TEST(RestReplyTest, AsJsonArrayIsEmptyForEverythingButTheTwoListForms)
{
    // Only a result array or a top-level array of objects yields a list. A result array may hold
    // numbers, but a bare [1,2] does not qualify. A list holding the text ERRO, an object in place
    // of the array, broken JSON and plain text all give an empty array.
    const struct
    {
        const char *resposta;
        ordered_json esperado;
    } casos[] = {
        {R"({"result":[1,{"a":2}]})", ordered_json::parse(R"([1,{"a":2}])")},
        {R"([{"a":1},{"b":2}])", ordered_json::parse(R"([{"a":1},{"b":2}])")},
        {"ERRO", ordered_json::array()},
        {"VAZIO", ordered_json::array()},
        {"null", ordered_json::array()},
        {R"({"result":[{"a":1}, "ERRO"]})", ordered_json::array()},
        {R"({"result":{"a":1}})", ordered_json::array()},
        {R"([1,2])", ordered_json::array()},
        {R"([{"a":)", ordered_json::array()},
        {"texto", ordered_json::array()},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.resposta);
        EXPECT_EQ(RestReply::AsJsonArray(QString::fromUtf8(c.resposta)), c.esperado);
    }
}

TEST(RestReplyTest, JsonOrEmptyKeepsTheBodyAsItCame)
{
    // The body is returned as received: the escaped slash stays as \/ instead of being
    // re-serialised. Non-JSON and empty input give a null QString.
    EXPECT_EQ(RestReply::JsonOrEmpty(R"("abc\/def")"), QStringLiteral(R"("abc\/def")"));
    EXPECT_EQ(RestReply::JsonOrEmpty(R"({"a":1})"), QStringLiteral(R"({"a":1})"));
    EXPECT_EQ(RestReply::JsonOrEmpty("texto"), QString());
    EXPECT_EQ(RestReply::JsonOrEmpty(""), QString());
}

TEST(RestReplyTest, PostBodyRenamesUnitValue)
{
    const ordered_json objeto = {{"parameter", "rpm"}, {"unitValue", "1/min"}, {"values", {{{"unitValue", "V"}}}}};
    // The rename reaches every depth, including objects inside arrays, and key order is kept.
    EXPECT_EQ(RestReply::PostBody(objeto), QByteArray(R"({"parameter":"rpm","unit":"1/min","values":[{"unit":"V"}]})"));
}

TEST(RestReplyTest, SecretsAreShownAsPrefixAndLength)
{
    // Rows fit a prefix of half the length, at most six characters: 20 characters keep 6, 4 keep
    // 2, 10 keep 5, 7 keep 3.
    EXPECT_EQ(SecretText::Mascara(QStringLiteral("eyWuuKaoJkTMEjF1JxO8")), QStringLiteral("eyJhbG... (20 caracteres)"));
    EXPECT_EQ(SecretText::Mascara(QStringLiteral("abcd")), QStringLiteral("ab... (4 caracteres)"));
    EXPECT_EQ(
        SecretText::MascaraCorpo(
            R"({"sessionId":"s1","ecuChallenge":"QUJDREVGR0g=","inner":[{"Token":"abcdefghij"}]})"),
        QStringLiteral(
            R"x({"sessionId":"s1","ecuChallenge":"QUJDRE... (12 caracteres)","inner":[{"Token":"abcde... (10 caracteres)"}]})x"));
    // A body that is not JSON is masked as a single value.
    EXPECT_EQ(SecretText::MascaraCorpo("not json secret"), QStringLiteral("not js... (15 caracteres)"));
    // A vehicle's VIN and plate are masked; a name that only contains the letters is not.
    EXPECT_EQ(SecretText::MascaraCorpo(
                  R"({"VIN":"9BWZZZ377VT004251","placaVeiculo":"ABC1D23","licensePlate":"XYZ9K87","province":"SP"})"),
              QStringLiteral(
                  R"x({"VIN":"9BWZZZ... (17 caracteres)","placaVeiculo":"ABC... (7 caracteres)","licensePlate":"XYZ... (7 caracteres)","province":"SP"})x"));
}

} // namespace
