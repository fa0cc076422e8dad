// The AI and report services against a local server: the token and its renewal, the cloud
// text asked once per key, the report's members and every answer form of its posting, and
// what the debug log keeps of secrets and of the vehicle.

#include "AiService.h"
#include "DebugCapture.h"
#include "LocalServer.h"
#include "ReportInfos.h"
#include "TClass_RestLib.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

using nlohmann::ordered_json;

namespace {

// URL-safe base64 without trailing padding, the encoding used for JWT segments.
std::string Base64Url(const std::string &_T)
{
    return QByteArray::fromStdString(_T)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

std::string Jwt(qint64 _Exp)
{
    // An unsigned token whose payload holds only exp. The third segment is a dummy, so the service
    // can judge validity only from that expiry.
    return Base64Url(R"({"alg":"none"})") + "." + Base64Url("{\"exp\":" + std::to_string(_Exp) + "}") + ".x";
}

class AiServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto &s = m_server.server();
        s.Post("/Auth/v1/Login", [this](const httplib::Request &req, httplib::Response &res) {
            // The login holds its answer while m_loginSolto is false, polling every 5 ms for at
            // most 2000 rounds (about 10 s), and then answers anyway.
            for (int i = 0; i < 2000 && !m_loginSolto; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ++m_logins;
            m_loginBody = req.body;
            std::lock_guard<std::mutex> l(m_mutex);
            // The front token is sent as a JSON string and dropped only when others follow, so the
            // last token answers every later login. An empty list gives "".
            res.set_content("\"" + (m_tokens.empty() ? std::string() : m_tokens.front()) + "\"", "application/json");
            if (m_tokens.size() > 1)
                m_tokens.erase(m_tokens.begin());
        });
        s.Get("/Ai/v5/K/(.*)", [this](const httplib::Request &req, httplib::Response &res) {
            ++m_textos;
            // The Authorization header and the number of calls are recorded, so tests can check
            // the bearer token and the caching per key.
            m_auth = req.get_header_value("Authorization");
            res.status = m_textoStatus;
            res.set_content(m_texto, "application/json");
        });
        s.Post("/Report/v1/CreateReport", [this](const httplib::Request &req, httplib::Response &res) {
            m_reportBody = req.body;
            res.status = m_reportStatus;
            res.set_content(m_reportAnswer, "application/json");
        });
        ASSERT_TRUE(m_server.start());
        // The AI service and the report service both point at the same local server.
        m_ai = std::make_unique<AiService>(m_rest, m_server.baseUrl(), m_server.baseUrl());
    }

    // Lets the UI thread run until _Done, for at most ten seconds.
    static bool Wait(const std::function<bool()> &_Done)
    {
        QElapsedTimer t;
        t.start();
        // Events run in 10 ms slices. _Done is checked once more on return, so an answer landing
        // on the last slice still counts.
        while (!_Done() && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return _Done();
    }
    // Each answer comes once, on the UI thread.
    std::string Token()
    {
        std::optional<QString> token;
        m_ai->PedeToken(&m_receptor, [&token](const QString &_T) {
            EXPECT_FALSE(token.has_value()) << "one answer per call";
            token = _T;
        });
        EXPECT_TRUE(Wait([&] { return token.has_value(); }));
        // An empty string comes back on a timeout, and the EXPECT above has already failed in that
        // case.
        return token.value_or(QString()).toStdString();
    }
    QString Texto(const QString &_Chave, bool *_Perguntou = nullptr)
    {
        std::optional<QString> texto;
        m_ai->PedeTextoIa(_Chave, &m_receptor, [&](const QString &_T, bool _P) {
            EXPECT_FALSE(texto.has_value()) << "one answer per call";
            texto = _T;
            if (_Perguntou)
                *_Perguntou = _P;
        });
        EXPECT_TRUE(Wait([&] { return texto.has_value(); }));
        // The placeholder differs from an empty text, so tests that expect an empty answer cannot
        // pass on a timeout.
        return texto.value_or(QStringLiteral("(nenhuma resposta)"));
    }
    QString Relatorio(const ReportInfos &_R)
    {
        std::optional<QString> chave;
        m_ai->CriaRelatorio(_R, &m_receptor, [&chave](const QString &_C) {
            EXPECT_FALSE(chave.has_value()) << "one answer per call";
            chave = _C;
        });
        EXPECT_TRUE(Wait([&] { return chave.has_value(); }));
        return chave.value_or(QStringLiteral("(nenhuma resposta)"));
    }

    LocalServer m_server;
    TClass_RestLib m_rest;
    QObject m_receptor;
    std::unique_ptr<AiService> m_ai;
    std::mutex m_mutex;
    // By default a single token that stays valid for an hour, so every login answers with it.
    std::vector<std::string> m_tokens{Jwt(QDateTime::currentSecsSinceEpoch() + 3600)};
    // These are atomic because the server handlers run on the server's own thread while the test
    // thread reads them.
    std::atomic<int> m_logins{0};
    // False holds the login's answer back.
    std::atomic<bool> m_loginSolto{true};
    std::atomic<int> m_textos{0};
    std::string m_loginBody;
    std::string m_auth;
    int m_textoStatus = 200;
    // The [00] marker must come back unchanged, as the text tests expect.
    std::string m_texto = R"({"value":"[00]Verifique a bobina"})";
    int m_reportStatus = 200;
    std::string m_reportAnswer = R"("R-77")";
    std::string m_reportBody;
};

TEST_F(AiServiceTest, TheTokenIsKeptWhileValidAndAskedAgainOnceExpired)
{
    const std::string expirado = Jwt(QDateTime::currentSecsSinceEpoch() - 60);
    const std::string novo = Jwt(QDateTime::currentSecsSinceEpoch() + 3600);
    m_tokens = {expirado, novo};

    // The expired token is still handed out once. The next request sees that it has expired and
    // logs in again, and the third reuses the new token, making two logins in all.
    EXPECT_EQ(Token(), expirado);
    // The login body is the JSON object {"value":"NONE"}.
    EXPECT_EQ(ordered_json::parse(m_loginBody), (ordered_json{{"value", "NONE"}}));
    EXPECT_EQ(Token(), novo);
    EXPECT_EQ(Token(), novo);
    EXPECT_EQ(m_logins, 2);
}

TEST_F(AiServiceTest, TheCloudTextIsAskedOncePerKeyWithTheBearerToken)
{
    bool perguntou = false;
    EXPECT_EQ(Texto(QStringLiteral("0/MQ=="), &perguntou), QStringLiteral("[00]Verifique a bobina"));
    EXPECT_TRUE(perguntou);
    EXPECT_EQ(m_auth, "Bearer " + m_tokens.front());
    // The same key is answered from the cache, so perguntou reports false and the server sees no
    // second request.
    EXPECT_EQ(Texto(QStringLiteral("0/MQ=="), &perguntou), QStringLiteral("[00]Verifique a bobina"));
    EXPECT_FALSE(perguntou);
    Texto(QStringLiteral("0/Mg=="), &perguntou);
    EXPECT_TRUE(perguntou);
    EXPECT_EQ(m_textos, 2);
}

TEST_F(AiServiceTest, AFailedCloudTextStaysEmptyAndIsNotAskedAgainForTheSameKey)
{
    struct Caso
    {
        int status;
        std::string corpo;
    };
    // The failing cases are an HTTP error, the bodies ERRO and VAZIO, a body that is not JSON, and
    // JSON without "value".
    const Caso casos[] = {{500, R"({"value":"x"})"}, {200, "ERRO"}, {200, "VAZIO"}, {200, "{nao json"},
                          {200, R"({"outro":"x"})"}};
    int chave = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.corpo);
        m_textoStatus = c.status;
        m_texto = c.corpo;
        // A fresh key for each case keeps the cache of an earlier case from answering.
        const QString k = QString::number(++chave);
        EXPECT_TRUE(Texto(k).isEmpty());
        const int antes = m_textos;
        EXPECT_TRUE(Texto(k).isEmpty());
        // A failed key is remembered as empty, so asking again does not reach the server.
        EXPECT_EQ(m_textos, antes);
    }
}

TEST_F(AiServiceTest, WithoutATokenNoTextIsAsked)
{
    // The login then answers with an empty token, and no text request may follow.
    m_tokens = {""};
    EXPECT_TRUE(Texto(QStringLiteral("k")).isEmpty());
    EXPECT_EQ(m_textos, 0);
}

TEST_F(AiServiceTest, TheReportKeyComesOnlyFromAnAcceptedPost)
{
    struct Caso
    {
        int status;
        std::string resposta;
        QString chave;
    };
    // A key comes back only from a 200 or 201 whose body is a non-empty JSON string.
    const Caso casos[] = {
        {200, R"("R-77")", QStringLiteral("R-77")}, {201, R"("abc")", QStringLiteral("abc")},
        {400, R"("R-77")", QString()},              {500, R"("R-77")", QString()},
        {200, R"({"x":1})", QString()},             {200, R"("")", QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.status);
        m_reportStatus = c.status;
        m_reportAnswer = c.resposta;
        EXPECT_EQ(Relatorio(ReportInfos(0, 0, 0)), c.chave);
    }
    // With the server gone the post fails outright, and the answer must still arrive, empty.
    m_server.stop();
    EXPECT_TRUE(Relatorio(ReportInfos(0, 0, 0)).isEmpty());
}

TEST_F(AiServiceTest, TheReportGoesOutWithItsMembersInOrderAndNothingPersonalInTheLog)
{
    // The three counts size FFaults, FInfoEcu and FSagEnValues, and each is filled at index 0
    // below.
    ReportInfos r(1, 1, 1);
    r.FFaults[0] = {QStringLiteral("P0300"), QStringLiteral("Presente"), QStringLiteral("Falha de ignição")};
    r.FInfoEcu[0] = {QStringLiteral("Versão"), QStringLiteral("1.2")};
    r.FSagEnValues[0] = {2, QStringLiteral("900"), QStringLiteral("600"), QStringLiteral("rpm"), QStringLiteral("Rotação")};
    r.FVin = QStringLiteral("9BWZZZ377VT004251");
    r.FLicensePlate = QStringLiteral("ABC1D23");

    DebugCapture log;
    // The token is fetched here so the log can be searched for it afterwards.
    const std::string token = Token();
    ASSERT_FALSE(Relatorio(r).isEmpty());

    const ordered_json enviado = ordered_json::parse(m_reportBody);
    // ordered_json keeps the members in the order they were received, so this list checks the
    // order in which they were sent.
    std::vector<std::string> membros;
    for (auto it = enviado.begin(); it != enviado.end(); ++it)
        membros.push_back(it.key());
    const std::vector<std::string> esperado{
        "language", "year",     "faults",    "serial",     "system",       "dateTime",
        "licensePlate", "modelId", "manufacturer", "systemId", "systemCategory", "model",
        "engine",   "vin",      "diag",      "diagVersion", "odometer",    "firmware",
        "equipment", "softwareVersion", "infoEcu", "sagEnValues", "tuvOraInstruction"};
    EXPECT_EQ(membros, esperado);
    EXPECT_EQ(enviado["sagEnValues"][0],
              (ordered_json{{"color", 2}, {"rangeSup", "900"}, {"rangeInf", "600"}, {"unit", "rpm"},
                            {"parameter", "Rotação"}}));
    EXPECT_EQ(enviado["faults"][0]["code"], "P0300");
    EXPECT_EQ(enviado["vin"], "9BWZZZ377VT004251");
    EXPECT_EQ(enviado["diag"], "Orva 6 Windows");

    const QString tudo = log.lines().join(QLatin1Char('\n'));
    // The log may hold the first four VIN characters but never the whole VIN, the plate or the
    // token.
    EXPECT_TRUE(tudo.contains(QLatin1String("9BWZ"))) << "the log keeps a prefix to recognise it";
    for (const QString &segredo : {QStringLiteral("9BWZZZ377VT004251"), QStringLiteral("ABC1D23"),
                                   QString::fromStdString(token)}) {
        EXPECT_FALSE(tudo.contains(segredo)) << segredo.toStdString();
    }
}

TEST(ReportInfosTest, AReportWithoutUserDataStillCarriesItsEmptyMembers)
{
    const ordered_json j = ReportInfos(0, 0, 0).ToJson();
    EXPECT_EQ(j["year"], 0);
    EXPECT_EQ(j["licensePlate"], "");
    EXPECT_EQ(j["vin"], "");
    EXPECT_EQ(j["odometer"], "");
    EXPECT_TRUE(j["faults"].is_array() && j["faults"].empty());
}

TEST(ReportInfosTest, RangesAreWholeUnlessTheLowerLimitHasTenths)
{
    struct Caso
    {
        double min, max;
        const char *inf, *sup;
    };
    // When the lower limit has tenths, both ends keep one decimal: 0.8 and 1.2. Otherwise both
    // ends are whole: 1.004 and 2.6 give "1" and "3", and 0 and 5.25 give "0" and "5".
    const Caso casos[] = {{0.8, 1.2, "0.8", "1.2"}, {600, 900, "600", "900"},   {1.004, 2.6, "1", "3"},
                          {12.5, 14.7, "12.5", "14.7"}, {-0.5, 0.5, "-0.5", "0.5"}, {0, 5.25, "0", "5"}};
    for (const Caso &c : casos) {
        QString inf, sup;
        ReportInfos::FormataFaixa(c.min, c.max, inf, sup);
        EXPECT_EQ(inf, QLatin1String(c.inf)) << c.min;
        EXPECT_EQ(sup, QLatin1String(c.sup)) << c.max;
    }
}

TEST(ReportInfosTest, MarkersGoOnlyOfTheFirstKindPresent)
{
    // Only the kind of marker found first is removed: with [00] first, the [02] stays; with [02]
    // first, every [02] goes.
    EXPECT_EQ(ReportInfos::SemMarcadores(QStringLiteral("[00]a[02]b[00]")), QStringLiteral("a[02]b"));
    EXPECT_EQ(ReportInfos::SemMarcadores(QStringLiteral("[02]a[02]b")), QStringLiteral("ab"));
}

TEST(AiServiceKeyTest, TheFaultKeyIsTheLanguageAndFiveBase64Segments)
{
    // The language comes first and is followed by one base64 segment for each of the other five
    // arguments, all separated by slashes.
    EXPECT_EQ(AiService::ChaveFalha(5, 123456, 42, 7, 300, QStringLiteral("P0300")),
              QStringLiteral("5/MTIzNDU2/NDI=/Nw==/MzAw/UDAzMDA="));
}

} // namespace

// Requests made while a login runs wait for it instead of logging in again; a receiver that
// has gone by then is skipped, the others all get the token.
TEST_F(AiServiceTest, ConcurrentTokenRequestsShareOneLoginAndSkipAGoneReceiver)
{
    std::vector<QString> recebidos;
    auto fora = std::make_unique<QObject>();
    for (int i = 0; i < 3; ++i)
        m_ai->PedeToken(&m_receptor, [&recebidos](const QString &_T) { recebidos.push_back(_T); });
    bool foraChamado = false;
    // This receiver is destroyed before any answer arrives, so its callback must never run.
    m_ai->PedeToken(fora.get(), [&foraChamado](const QString &) { foraChamado = true; });
    fora.reset();
    ASSERT_TRUE(Wait([&] { return recebidos.size() == 3; }));
    // A few more event rounds give any late callback for the destroyed receiver a chance to run,
    // and to be caught if it does.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The three requests made during the login share its answer, so the server sees only one
    // login.
    EXPECT_EQ(m_logins, 1);
    EXPECT_EQ(recebidos.size(), 3u);
    for (const QString &t : recebidos)
        EXPECT_EQ(t.toStdString(), m_tokens.front());
    EXPECT_FALSE(foraChamado);
}

// The login and the report post do not hold the UI thread: it keeps turning while the
// service takes its time, and the answers still come.
TEST_F(AiServiceTest, TheUiThreadKeepsRunningWhileTheServiceIsSlow)
{
    m_loginSolto = false;
    std::optional<QString> token;
    m_ai->PedeToken(&m_receptor, [&token](const QString &_T) { token = _T; });
    // The service answers only once the UI thread has run a timer of its own.
    QTimer libera;
    QObject::connect(&libera, &QTimer::timeout, [this] { m_loginSolto = true; });
    // The timer can fire only while the UI thread turns, so a blocking login would stay held until
    // the handler gave up.
    libera.start(20);
    ASSERT_TRUE(Wait([&] { return token.has_value(); }));
    EXPECT_EQ(token->toStdString(), m_tokens.front());
    m_loginSolto = true;
}
