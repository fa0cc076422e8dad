// service-stub's AI and report answers: explanations built from the fault code of the key,
// the cloud text from the codes a key carries, and reports kept and shown under their key.

#include "QtPrinters.h"
#include "ServiceStubProcess.h"

#include <httplib.h>

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

// Returns the Base64 text of the bytes of _Text up to its terminating NUL. The AI routes take most
// path segments in this form, e.g. B("123456") gives "MTIzNDU2".
std::string B(const char *_Text)
{
    return QByteArray(_Text).toBase64().toStdString();
}

class ServiceStubAi : public ::testing::Test
{
protected:
    // A failed start is a fatal failure in SetUp, so the test body is skipped and the stub's error
    // text is printed.
    void SetUp() override { ASSERT_TRUE(stub.Start({})) << stub.Error().toStdString(); }
    httplib::Client Client(const char *_Service) { return httplib::Client("127.0.0.1", stub.Port(_Service)); }
    const httplib::Headers bearer{{"Authorization", "Bearer t"}};
    ServiceStubProcess stub;
};

TEST_F(ServiceStubAi, AnExplanationNamesTheFaultOfTheKeyInTheKeysLanguage)
{
    // One row per fault code: the language segment sent as plain text, the code, and a fragment
    // the explanation must contain.
    struct Caso
    {
        const char *lingua, *codigo, *trecho;
    };
    // Codes the sample vehicles raise: known ones get their own advice, the others the system's.
    const Caso casos[] = {{"0", "P0300", "falhas de combustão"}, {"2", "P0171", "lean mixture"},
                          {"0", "U0121", "módulo ABS"},          {"2", "C0031", "of the chassis"},
                          {"5", "B1200", "da carroceria"}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.codigo);
        // Only the language segment is unencoded. The four middle segments and the fault code in
        // the last segment are Base64, so "P0300" travels as B("P0300").
        const std::string path = std::string("/Ai/v1/K/Dtc/") + c.lingua + "/" + B("123456") + "/" + B("301") + "/"
                                 + B("6101") + "/" + B("300") + "/" + B(c.codigo);
        auto r = Client("auth").Get(path, bearer);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        const std::string valor = nlohmann::json::parse(r->body)["value"].get<std::string>();
        // rfind with start position 0 only matches at the front, so this checks that the value
        // begins with "[00]".
        EXPECT_EQ(valor.rfind("[00]", 0), 0u) << valor;
        EXPECT_NE(valor.find(c.codigo), std::string::npos) << valor;
        EXPECT_NE(valor.find(c.trecho), std::string::npos) << valor;
        // The raw body is searched, not the parsed value, so an escaped "\n" there means the
        // decoded text holds a real line break.
        EXPECT_NE(r->body.find("\\n"), std::string::npos) << "a line break in the JSON text";
    }
    // The same route without an Authorization header must be refused with 401, whatever the
    // segments hold.
    auto semToken = Client("auth").Get("/Ai/v1/K/Dtc/0/" + B("1") + "/" + B("1") + "/" + B("1") + "/" + B("1") + "/"
                                       + B("P0300"));
    ASSERT_TRUE(semToken);
    EXPECT_EQ(semToken->status, 401);
    // An empty last segment means no fault code. Only the "[98]" marker in the body is checked,
    // not the status.
    auto semCodigo = Client("auth").Get("/Ai/v1/K/Dtc/0/a/b/c/d/", bearer);
    ASSERT_TRUE(semCodigo);
    EXPECT_NE(semCodigo->body.find("[98]"), std::string::npos);
}

TEST_F(ServiceStubAi, TheCloudTextCoversEveryCodeOfTheKeyOrSaysThereIsNothing)
{
    // Two codes are joined by '&' inside one Base64 segment, and the answer must name both.
    auto r = Client("auth").Get("/Ai/v5/K/0/" + B("123456") + "/" + B("301") + "/" + B("P0300&P0171") + "/" + B("7"),
                                bearer);
    ASSERT_TRUE(r);
    const std::string valor = nlohmann::json::parse(r->body)["value"].get<std::string>();
    EXPECT_NE(valor.find("P0300"), std::string::npos);
    EXPECT_NE(valor.find("P0171"), std::string::npos);
    EXPECT_NE(valor.find("\\n"), std::string::npos) << "lines joined by backslash and n";
    // Without the codes segment the body is exactly the JSON string "VAZIO", quotes included.
    auto nada = Client("auth").Get("/Ai/v5/K/0/" + B("123456") + "/" + B("301"), bearer);
    ASSERT_TRUE(nada);
    EXPECT_EQ(nada->body, "\"VAZIO\"");
}

TEST_F(ServiceStubAi, AReportIsKeptUnderItsKeyAndShownFromWhatWasSent)
{
    const nlohmann::json relatorio = {
        {"language", 0},
        {"faults", {{{"code", "P0300"}, {"status", "Presente"}, {"description", "Falha <aleatória>"}}}},
        {"manufacturer", "VELORA"},
        {"vin", "9BWZZZ377VT004251"},
        {"sagEnValues", {{{"color", 3}, {"rangeSup", "900"}, {"rangeInf", "600"}, {"unit", "rpm"}, {"parameter", "Rotação"}}}},
        {"tuvOraInstruction", "Verifique as bobinas"}};
    // The report service is called without a bearer header. On success the body is a JSON string
    // holding the new key.
    auto criado = Client("report").Post("/Report/v1/CreateReport", relatorio.dump(), "application/json");
    ASSERT_TRUE(criado);
    ASSERT_EQ(criado->status, 200);
    const std::string chave = nlohmann::json::parse(criado->body).get<std::string>();
    ASSERT_FALSE(chave.empty());

    auto pagina = Client("report").Get("/Report/v1/GetReport/" + chave);
    ASSERT_TRUE(pagina);
    EXPECT_EQ(pagina->status, 200);
    // The page must HTML-escape the description's angle brackets. It prints the range as rangeInf,
    // "a", rangeSup, so 600 and 900 become "600 a 900".
    for (const char *trecho : {"P0300", "Falha &lt;aleatória&gt;", "VELORA", "600 a 900", "Verifique as bobinas"})
        EXPECT_NE(pagina->body.find(trecho), std::string::npos) << trecho;

    // An object without the fields, text that is not JSON, and a "faults" that is a number each
    // get 400.
    for (const char *corpo : {"{}", "not json", R"({"faults": 1})"}) {
        auto recusado = Client("report").Post("/Report/v1/CreateReport", corpo, "application/json");
        ASSERT_TRUE(recusado);
        EXPECT_EQ(recusado->status, 400) << corpo;
    }
    // A key the stub never issued gets 404.
    auto desconhecido = Client("report").Get("/Report/v1/GetReport/REPORT-999");
    ASSERT_TRUE(desconhecido);
    EXPECT_EQ(desconhecido->status, 404);
}

} // namespace
