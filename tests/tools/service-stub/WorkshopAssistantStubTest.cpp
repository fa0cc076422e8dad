// The workshop-assistant web service of service-stub: the login for a serial number, the
// sample workshop behind that login's token, the failures configured as rules, and a request
// log that never holds the token in full.

#include "ServiceStubProcess.h"

#include <httplib.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The serial goes into paths as Base64 text. kApi is the service's path prefix on the auth port.
const std::string kSerial = QByteArray("123456").toBase64().toStdString();
const std::string kApi = "/tuvoradiagapi/";

class WorkshopAssistantStub : public ::testing::Test
{
protected:
    // Rules are written to answers.json only when given; with none the stub starts with no
    // options. An ASSERT failure here only leaves Start, so the test goes on after it.
    void Start(const QByteArray &_Rules = {})
    {
        QStringList args;
        if (!_Rules.isEmpty()) {
            QFile f(dir.filePath(QStringLiteral("answers.json")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(_Rules);
            f.close();
            args << QStringLiteral("--answers") << f.fileName();
        }
        ASSERT_TRUE(stub.Start(args)) << stub.Error().toStdString();
    }
    // Opens a new client on the auth port for each call. The bearer header is added only when a
    // token is passed.
    httplib::Result Get(const std::string &_Path, const std::string &_Token = {})
    {
        httplib::Client c("127.0.0.1", stub.Port("auth"));
        httplib::Headers h;
        if (!_Token.empty())
            h.emplace("Authorization", "Bearer " + _Token);
        return c.Get((kApi + _Path).c_str(), h);
    }
    // Returns an empty string on no answer or a non-200 status, so callers can check emptiness.
    // The serial echoed in the answer must equal the Base64 text that was sent.
    std::string Login(const std::string &_Serial)
    {
        auto r = Get("Authenticate/v1/GetToken/" + _Serial);
        if (!r || r->status != 200)
            return {};
        const auto j = nlohmann::json::parse(r->body);
        EXPECT_EQ(j["result"][0]["EQUIP_NRSERIE"], _Serial);
        return j["result"][0]["TOKEN"].get<std::string>();
    }

    QTemporaryDir dir;
    ServiceStubProcess stub;
};

} // namespace

TEST_F(WorkshopAssistantStub, TheLoginsTokenOpensItsOwnWorkshopOnly)
{
    Start();
    const std::string token = Login(kSerial);
    // The length check rejects a trivial token; a second serial must get a different one.
    ASSERT_GT(token.size(), 20u);
    const std::string other = Login(QByteArray("654321").toBase64().toStdString());
    EXPECT_NE(other, token);

    auto company = Get("Empresa/GetByNrSerie/" + kSerial, token);
    ASSERT_TRUE(company);
    EXPECT_EQ(company->status, 200);
    EXPECT_EQ(nlohmann::json::parse(company->body)["result"][0]["NOME_FANTASIA"], "Oficina Central");
    auto phones = Get("Empresa/GetTelsByNrSerie/" + kSerial, token);
    ASSERT_TRUE(phones);
    EXPECT_EQ(nlohmann::json::parse(phones->body)["result"].size(), 2u);
    auto address = Get("Empresa/GetEnderecoByNrSerie/" + kSerial, token);
    ASSERT_TRUE(address);
    EXPECT_EQ(nlohmann::json::parse(address->body)["result"][0]["ZIP_CODE"], "06090-010");

    // No token, another scanner's token, a serial that is not Base64 of a number.
    for (const auto &[path, tok, status] : {std::tuple{"Empresa/GetByNrSerie/" + kSerial, std::string(), 401},
                                            std::tuple{"Empresa/GetTelsByNrSerie/" + kSerial, other, 401},
                                            std::tuple{std::string("Authenticate/v1/GetToken/YWJj"), std::string(), 404},
                                            std::tuple{std::string("Empresa/Outra/") + kSerial, token, 404}}) {
        SCOPED_TRACE(path);
        auto r = Get(path, tok);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, status);
    }
}

TEST_F(WorkshopAssistantStub, TheRequestLogShowsTheTokenOnlyAsPrefixAndLength)
{
    Start();
    const std::string token = Login(kSerial);
    ASSERT_FALSE(token.empty());
    ASSERT_TRUE(Get("Empresa/GetByNrSerie/" + kSerial, token));

    QFile log(stub.LogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray all = log.readAll();
    // The whole log file is searched, so the token must not appear in full anywhere in it.
    EXPECT_FALSE(all.contains(QByteArray::fromStdString(token)));
    bool seen = false;
    for (const auto &r : stub.Requests())
        if (r["path"] == kApi + "Empresa/GetByNrSerie/" + kSerial) {
            seen = true;
            // The expected mask is "Bearer ", the token's first six characters, "... (", its
            // length and " caracteres)".
            EXPECT_EQ(r["authorization"],
                      "Bearer " + token.substr(0, 6) + "... (" + std::to_string(token.size()) + " caracteres)");
        }
    EXPECT_TRUE(seen);
}

TEST_F(WorkshopAssistantStub, RulesGiveTheFailuresTheProgramMeets)
{
    const std::string foreign = QByteArray("654321").toBase64().toStdString();
    // Both Authenticate rules match the first login. The exact rule answers it, the wildcard
    // answers the second, and with both used up the stub answers as usual. The Empresa rule has no
    // times limit.
    Start(QByteArray::fromStdString(R"({"rules": [
      {"service": "auth", "path": "/tuvoradiagapi/Authenticate/v1/GetToken/)" + kSerial + R"(",
       "json": {"result": [{"TOKEN": "tok-x", "EQUIP_NRSERIE": ")" + foreign + R"("}]}, "times": 1},
      {"service": "auth", "path": "/tuvoradiagapi/Authenticate/*", "body": "ERRO", "times": 1},
      {"service": "auth", "path": "/tuvoradiagapi/Empresa/*", "body": "{\"result\":[", "contentType": "application/json"}
    ]})"));
    // Get is used rather than Login because Login would expect the echoed serial to match the one
    // sent.
    auto r = Get("Authenticate/v1/GetToken/" + kSerial);
    ASSERT_TRUE(r);
    EXPECT_EQ(nlohmann::json::parse(r->body)["result"][0]["EQUIP_NRSERIE"], foreign);
    r = Get("Authenticate/v1/GetToken/" + kSerial);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "ERRO");
    // Rules used up: the stand-in's own login again.
    EXPECT_FALSE(Login(kSerial).empty());
    // The Empresa rule answers even for the token "whatever", so rules apply before any token
    // check.
    r = Get("Empresa/GetByNrSerie/" + kSerial, "whatever");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "{\"result\":[");
}
