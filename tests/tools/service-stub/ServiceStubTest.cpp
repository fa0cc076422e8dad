// service-stub as the program and the tests meet it: the update server's folders with
// computed control lists, configured portal answers, the request log, and HTTPS with a test CA.

#include "QtPrinters.h"
#include "ServiceStubProcess.h"
#include "TestCertificates.h"

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <set>

namespace {

// A reference CRC-64 computed bit by bit, independent of the stub: polynomial 0x42F0E1EBA9EA3693,
// register started at all ones, not reflected, result inverted. The control lists must carry this
// value as decimal text.
quint64 BitwiseCrc64We(const QByteArray &data)
{
    quint64 reg = ~0ull;
    for (const char c : data) {
        // Because the CRC is not reflected, each byte enters the top eight bits of the register.
        reg ^= quint64(quint8(c)) << 56;
        // Eight shifts per byte: when the bit shifted out is 1, the polynomial is XORed in.
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & (1ull << 63)) ? (reg << 1) ^ 0x42F0E1EBA9EA3693ull : reg << 1;
    }
    return ~reg;
}

// Parent folders are made first because the temporary folder starts empty. A failed open is a
// fatal assertion inside a void helper, so it only leaves Write; the calling test goes on.
void Write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// SetUp only fills a temporary tree, and each test starts the stub with its own options. stub is
// declared after dir, so it is destroyed before the temporary folder.
class ServiceStub : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        mnu = dir.filePath(QStringLiteral("mnu"));
        adapters = dir.filePath(QStringLiteral("adapters"));
        // Three database files: 3000 bytes of 'a' to check size and CRC, a readable text fetched
        // later through language 1, and a one-byte file whose name sorts first.
        Write(mnu + QStringLiteral("/M0100.MNU"), QByteArray(3000, 'a'));
        Write(mnu + QStringLiteral("/M0101.MNU"), QByteArray("spanish"));
        Write(mnu + QStringLiteral("/M000.MNU"), QByteArray(1, '\x07'));
        Write(adapters + QStringLiteral("/adap1.png"), QByteArray("png bytes"));
        Write(dir.filePath(QStringLiteral("dictionary.json")), QByteArray("[]"));
        // Beside the dictionary but not part of it.
        Write(dir.filePath(QStringLiteral("other.txt")), QByteArray("x"));
    }

    httplib::Client Client(const char *service) { return httplib::Client("127.0.0.1", stub.Port(service)); }

    QTemporaryDir dir;
    QString mnu;
    QString adapters;
    ServiceStubProcess stub;
};

TEST_F(ServiceStub, ServesTheUpdateFoldersWithControlListsComputedFromTheFiles)
{
    // "--sp 52" sets the service pack the update server announces and uses in its folder paths.
    ASSERT_TRUE(stub.Start({QStringLiteral("--mnu"), mnu, QStringLiteral("--adapters"), adapters,
                            QStringLiteral("--dictionary"), dir.filePath(QStringLiteral("dictionary.json")),
                            QStringLiteral("--sp"), QStringLiteral("52")}))
        << stub.Error().toStdString();
    auto c = Client("update");

    auto sp = c.Get("/briselv6/Oficial/spctrl.txt");
    ASSERT_TRUE(sp);
    EXPECT_EQ(sp->status, 200);
    // spctrl.txt must begin with "SP52;". Only the first five bytes are compared.
    EXPECT_EQ(sp->body.substr(0, 5), "SP52;");

    // Every language folder shows the database folder; the list is in name order.
    for (const char *language : {"0", "3"}) {
        // Languages 0 and 3 both map to the single --mnu folder, so both lists must be identical.
        auto list = c.Get((std::string("/briselv6/Oficial/SP52/mnu/") + language + "/FileCrcControl.json").c_str());
        ASSERT_TRUE(list);
        ASSERT_EQ(list->status, 200);
        const auto doc = nlohmann::json::parse(list->body);
        // Three files in byte order of their names: "M000.MNU" sorts before "M0100.MNU" because
        // '.' comes before '1', and "M0100" sorts before "M0101".
        ASSERT_EQ(doc.size(), 3u);
        EXPECT_EQ(doc[0]["fn"], "M000.MNU");
        EXPECT_EQ(doc[1]["fn"], "M0100.MNU");
        // crc is a string of the decimal CRC; size is a JSON number.
        EXPECT_EQ(doc[1]["crc"], std::to_string(BitwiseCrc64We(QByteArray(3000, 'a'))));
        EXPECT_EQ(doc[1]["size"], 3000);
        EXPECT_EQ(doc[2]["fn"], "M0101.MNU");
    }
    // Language 1 also reads the same folder, so M0101.MNU comes back with its written text.
    auto file = c.Get("/briselv6/Oficial/SP52/mnu/1/M0101.MNU");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->status, 200);
    EXPECT_EQ(file->body, "spanish");

    // A dictionary given as a file is a folder of that one file.
    auto dict = c.Get("/briselv6/Comuns/dicionarios/win/FileCrcControl.json");
    ASSERT_TRUE(dict);
    const auto dictList = nlohmann::json::parse(dict->body);
    ASSERT_EQ(dictList.size(), 1u);
    EXPECT_EQ(dictList[0]["fn"], "dictionary.json");
    // other.txt sits in the dictionary's folder, but only the named file is served.
    EXPECT_EQ(c.Get("/briselv6/Comuns/dicionarios/win/other.txt")->status, 404);

    // A folder the program reads but nobody filled has an empty list; an unknown one has none.
    EXPECT_EQ(c.Get("/briselv6/Comuns/localizacoes/FileCrcControl.json")->body, "[]\n");
    EXPECT_EQ(c.Get("/briselv6/Comuns/other/FileCrcControl.json")->status, 404);

    // The adapters folder is served under "adaptadores", with the content type taken from the
    // ".png" extension.
    auto adap = c.Get("/briselv6/Comuns/adaptadores/adap1.png");
    ASSERT_TRUE(adap);
    EXPECT_EQ(adap->body, "png bytes");
    EXPECT_EQ(adap->get_header_value("Content-Type"), "image/png");
}

TEST_F(ServiceStub, NothingOutsideTheMappedFoldersIsServed)
{
    // The file sits inside a briselv6 tree under --root, so paths below the root map one-to-one
    // onto URLs.
    Write(dir.filePath(QStringLiteral("root/briselv6/Oficial/SP3/mnu/0/M0110.MNU")), "root file");
    Write(dir.filePath(QStringLiteral("secret.txt")), "secret");
    ASSERT_TRUE(stub.Start(
        {QStringLiteral("--root"), dir.filePath(QStringLiteral("root")), QStringLiteral("--adapters"), adapters}))
        << stub.Error().toStdString();
    auto c = Client("update");
    // The highest service-pack folder under the root is the one announced.
    EXPECT_EQ(c.Get("/briselv6/Oficial/spctrl.txt")->body.substr(0, 4), "SP3;");
    EXPECT_EQ(c.Get("/briselv6/Oficial/SP3/mnu/0/M0110.MNU")->body, "root file");
    // Dot segments, percent-encoded slashes and a drive-letter path each try to reach secret.txt,
    // which sits one level above the root.
    for (const char *path :
         {"/../secret.txt", "/briselv6/../../secret.txt", "/briselv6/Comuns/adaptadores/../../../../secret.txt",
          "/briselv6/Comuns/adaptadores/..%2F..%2F..%2Fsecret.txt", "/C:/secret.txt"}) {
        auto r = c.Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 404) << path;
        // Both the status and the body are checked, so a 404 page that echoed the file would still
        // fail.
        EXPECT_EQ(r->body.find("secret"), std::string::npos) << path;
    }
}

TEST_F(ServiceStub, FolderWithItsOwnControlListServesItUnchanged)
{
    // A control list that is already in the folder, with a file name holding dot segments.
    const QByteArray hostile = R"([{"fn":"../../evil","crc":"1"}])";
    Write(adapters + QStringLiteral("/FileCrcControl.json"), hostile);
    ASSERT_TRUE(stub.Start({QStringLiteral("--adapters"), adapters})) << stub.Error().toStdString();
    auto r = Client("update").Get("/briselv6/Comuns/adaptadores/FileCrcControl.json");
    ASSERT_TRUE(r);
    // The stored list is returned byte for byte instead of a computed one, and its entries are not
    // rewritten.
    EXPECT_EQ(r->body, hostile.toStdString());
}

TEST_F(ServiceStub, ConfiguredAnswersCoverTheReplyFormsAndAreReadAgainWhenChanged)
{
    const QString answers = dir.filePath(QStringLiteral("answers.json"));
    // Each rule picks a service, an optional method, and a path that may end in '*'. It answers
    // with json, or with status, body and contentType; delayMs slows it, and times limits how
    // often it applies.
    Write(answers, R"({"rules": [
        {"service": "auth", "method": "GET", "path": "/Ai/v5/K/*", "json": {"result": ["S"]}},
        {"service": "general", "path": "/v1/GER_CF_HIST_SW/v2/*", "status": 500, "body": "ERRO", "times": 1},
        {"service": "sgw", "path": "/AuthGigya/v1/GetAuth", "json": null},
        {"service": "report", "path": "/Report/v1/CreateReport", "body": "{\"result\":[", "contentType": "application/json"},
        {"service": "sgw", "path": "/slow", "body": "late", "delayMs": 1500}
    ]})");
    ASSERT_TRUE(stub.Start({QStringLiteral("--answers"), answers})) << stub.Error().toStdString();

    auto ai = Client("auth").Get("/Ai/v5/K/abc", {{"Authorization", "Bearer tok123"}});
    ASSERT_TRUE(ai);
    EXPECT_EQ(ai->status, 200);
    // A "json" answer is sent as compact JSON with an application/json content type.
    EXPECT_EQ(ai->body, R"({"result":["S"]})");
    EXPECT_EQ(ai->get_header_value("Content-Type"), "application/json");

    // "times": the first call fails, the next gets the stand-in's own answer.
    auto general = Client("general");
    EXPECT_EQ(general.Post("/v1/GER_CF_HIST_SW/v2/Orva6Pc/1/2/3/4/5/Linux")->status, 500);
    auto second = general.Post("/v1/GER_CF_HIST_SW/v2/Orva6Pc/1/2/3/4/5/Linux");
    EXPECT_EQ(second->status, 200);
    EXPECT_EQ(second->body, R"({"result":["OK"]})");

    // "json": null is still an answer: the body is the text "null".
    EXPECT_EQ(Client("sgw").Get("/AuthGigya/v1/GetAuth")->body, "null");
    // The body is sent as written, even when it is not valid JSON.
    EXPECT_EQ(Client("report").Post("/Report/v1/CreateReport", "{}", "application/json")->body, "{\"result\":[");

    auto slowClient = Client("sgw");
    // The time-out is 0 s plus 300000 µs, which is 0.3 s, against a 1500 ms delay.
    slowClient.set_read_timeout(0, 300000);
    EXPECT_FALSE(slowClient.Get("/slow")) << "a 1.5 s answer beats a 0.3 s read time-out";

    // The store page the program opens in the browser.
    auto loja = Client("general").Get("/loja/");
    ASSERT_TRUE(loja);
    EXPECT_EQ(loja->status, 200);
    EXPECT_NE(loja->body.find("<h1>Loja Brisel</h1>"), std::string::npos);
    EXPECT_EQ(loja->get_header_value("Content-Type"), "text/html; charset=utf-8");

    // Without rules for it the login answers a token whose payload carries "exp".
    auto login = Client("auth").Post("/Auth/v1/Login", R"({"value":"NONE"})", "application/json");
    ASSERT_TRUE(login);
    const std::string token = nlohmann::json::parse(login->body).get<std::string>();
    // Two dots mean three dot-separated parts, the shape of a JWT.
    EXPECT_EQ(std::count(token.begin(), token.end(), '.'), 2);

    // Rewritten while running: the new rule answers at once.
    Write(answers, R"([{"service": "auth", "path": "/Auth/v1/Login", "status": 401, "body": "VAZIO"}])");
    auto refused = Client("auth").Post("/Auth/v1/Login", R"({"value":"NONE"})", "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    EXPECT_EQ(refused->body, "VAZIO");

    // The log holds each request with its header and body.
    bool sawAi = false, sawLogin = false;
    // Requests() returns the logged entries, each with service, path, status, authorization and
    // body fields.
    for (const auto &r : stub.Requests()) {
        if (r["path"] == "/Ai/v5/K/abc") {
            sawAi = true;
            EXPECT_EQ(r["service"], "auth");
            // The Authorization value is masked: "tok123", six characters, is logged as "Bearer
            // tok... (6 caracteres)".
            EXPECT_EQ(r["authorization"], "Bearer tok... (6 caracteres)");
        }
        // Status 401 selects the login made after the rewrite, because the first login answered
        // 200.
        if (r["path"] == "/Auth/v1/Login" && r["status"] == 401) {
            sawLogin = true;
            EXPECT_EQ(r["body"], R"({"value":"NONE"})");
        }
    }
    EXPECT_TRUE(sawAi);
    EXPECT_TRUE(sawLogin);
}

TEST_F(ServiceStub, TruncatedAnswerAnnouncesTheWholeFileButEndsEarly)
{
    const QString answers = dir.filePath(QStringLiteral("answers.json"));
    Write(
        answers,
        R"([{"service": "update", "method": "GET", "path": "/briselv6/Oficial/SP1/mnu/0/M0100.MNU", "truncate": true}])");
    ASSERT_TRUE(stub.Start({QStringLiteral("--mnu"), mnu, QStringLiteral("--answers"), answers}))
        << stub.Error().toStdString();
    auto c = Client("update");
    auto head = c.Head("/briselv6/Oficial/SP1/mnu/0/M0100.MNU");
    ASSERT_TRUE(head);
    // HEAD announces the full 3000 bytes of M0100.MNU.
    EXPECT_EQ(head->get_header_value("Content-Length"), "3000");
    EXPECT_FALSE(c.Get("/briselv6/Oficial/SP1/mnu/0/M0100.MNU")) << "the body stops half-way";
}

TEST_F(ServiceStub, HttpsWithATestCaIsVerifiedByTheClient)
{
    // TestCertificates provides a CA, a server certificate and key it signed, and an unrelated CA.
    TestCertificates certs;
    ASSERT_TRUE(certs.valid()) << certs.error().toStdString();
    ASSERT_TRUE(stub.Start({QStringLiteral("--adapters"), adapters, QStringLiteral("--cert"), certs.serverCertFile(),
                            QStringLiteral("--key"), certs.serverKeyFile()}))
        << stub.Error().toStdString();
    // With --cert and --key the base URL switches to https.
    EXPECT_TRUE(stub.BaseUrl("update").startsWith(QLatin1String("https://127.0.0.1:")));

    // Verification against the issuing CA must succeed and return the adapter file.
    httplib::SSLClient trusting("127.0.0.1", stub.Port("update"));
    trusting.set_ca_cert_path(certs.caFile().toLocal8Bit().constData());
    trusting.enable_server_certificate_verification(true);
    auto ok = trusting.Get("/briselv6/Comuns/adaptadores/adap1.png");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->body, "png bytes");

    httplib::SSLClient stranger("127.0.0.1", stub.Port("update"));
    stranger.set_ca_cert_path(certs.untrustedCaFile().toLocal8Bit().constData());
    stranger.enable_server_certificate_verification(true);
    // With an unrelated CA the handshake fails, so there is no result at all.
    EXPECT_FALSE(stranger.Get("/briselv6/Comuns/adaptadores/adap1.png"));
}

TEST(ServiceStubCommandLine, RefusesBadOptionsAndAPortInUse)
{
    QProcess p;
    // No fixture is used here: a missing --mnu folder is a usage error, exit 2.
    p.start(QStringLiteral(SERVICE_STUB_EXE), {QStringLiteral("--mnu"), QStringLiteral("/no/such/folder")});
    ASSERT_TRUE(p.waitForFinished(15000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("no such folder"));

    ServiceStubProcess first;
    ASSERT_TRUE(first.Start({}));
    QProcess second;
    // Only the update port is reused from the running stub; the others are set to 0. A failed
    // listen must exit 1, which differs from a usage error's 2.
    second.start(QStringLiteral(SERVICE_STUB_EXE),
                 {QStringLiteral("--update-port"), QString::number(first.Port("update")),
                  QStringLiteral("--general-port"), QStringLiteral("0"), QStringLiteral("--auth-port"),
                  QStringLiteral("0"), QStringLiteral("--report-port"), QStringLiteral("0"),
                  QStringLiteral("--sgw-port"), QStringLiteral("0")});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains("cannot listen"));
}

TEST_F(ServiceStub, SecurityGatewayNeedsTheOwnerTokenAndTheWebLogin)
{
    ASSERT_TRUE(stub.Start({})) << stub.Error().toStdString();
    httplib::Client c = Client("sgw");
    const auto b64 = [](const char *t) { return QByteArray(t).toBase64().toStdString(); };
    // A serial under six digits is refused with the service's text.
    auto r = c.Get("/AuthKest/v1/Auth/" + b64("1234") + "/" + b64("12.CD") + "/"
                   + b64("K7Q2M9X4T1B8R5W3N6P0Z20261214000000001234999"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(nlohmann::json::parse(r->body), "Scanner não cadastrado");
    // The same serial padded with zeros to six digits is accepted and answers an object holding
    // "token".
    r = c.Get("/AuthKest/v1/Auth/" + b64("001234") + "/" + b64("12.CD") + "/"
              + b64("K7Q2M9X4T1B8R5W3N6P0Z20261214000000001234999"));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    const std::string token = nlohmann::json::parse(r->body).at("token");
    const httplib::Headers bearer{{"Authorization", "Bearer " + token}};
    // The stub keeps login state between requests, so this order matters. The answer is 401
    // without a token and 404 with one before the web login. The certificate call is 400 before
    // the web login, and both succeed after /Login/v2/Index/.../sgw.
    EXPECT_EQ(c.Get("/AuthGigya/v1/GetAuth")->status, 401) << "no token";
    EXPECT_EQ(c.Get("/AuthGigya/v1/GetAuth", bearer)->status, 404) << "the user has not logged in on the site";
    const std::string vehicle =
        R"({"vin":"V","ecuCertStoreUuid":"U","ecuPolicyType":"P","ecuSn":"E","ecuCanId":"C","sgwSn":"S"})";
    EXPECT_EQ(c.Post("/SGW/v2/Level3AuthDiagCert", bearer, vehicle, "application/json")->status, 400);
    EXPECT_EQ(c.Get("/Login/v2/Index/a/b/c/sgw")->status, 200);
    EXPECT_EQ(c.Get("/AuthGigya/v1/GetAuth", bearer)->status, 200);

    r = c.Post("/SGW/v2/Level3AuthDiagCert", bearer, vehicle, "application/json");
    ASSERT_EQ(r->status, 200);
    const auto cert = nlohmann::json::parse(r->body);
    // The certificate field is Base64; the decoded bytes must start with "ORVA6-TEST-SGW-CERT;".
    EXPECT_TRUE(
        QByteArray::fromBase64(QByteArray::fromStdString(cert.at("certificate"))).startsWith("ORVA6-TEST-SGW-CERT;"));
    // Signatures differ per challenge and come as a JSON string with escaped slashes.
    std::set<std::string> seen;
    // Three challenges, one of them non-ASCII bytes, must give three distinct bodies, so the set
    // ends with 3 entries.
    for (const char *challenge : {"AAAA", "AAAB", "\xff\xfe"}) {
        const nlohmann::json body{{"sessionId", cert.at("sessionID")}, {"ecuChallenge", b64(challenge)}};
        r = c.Post("/SGW/v1/Level3SignedChallenge", bearer, body.dump(), "application/json");
        ASSERT_EQ(r->status, 200);
        ASSERT_TRUE(r->body.starts_with('"'));
        // Every '/' must be preceded by a backslash. The body starts with '"', so a '/' is never
        // at index 0 and at - 1 stays in range.
        for (std::size_t at = r->body.find('/'); at != std::string::npos; at = r->body.find('/', at + 1)) {
            EXPECT_EQ(r->body[at - 1], '\\');
        }
        seen.insert(r->body);
    }
    EXPECT_EQ(seen.size(), 3u);
    // Logout clears the web login, so GetAuth falls back to 404.
    EXPECT_EQ(c.Get("/AuthGigya/v1/Logout", bearer)->status, 200);
    EXPECT_EQ(c.Get("/AuthGigya/v1/GetAuth", bearer)->status, 404);
}

} // namespace
