// The REST client against a local server: paths, bearer header, reply handling per status,
// POST bodies and their log, limits, and the asynchronous request.

#include "QtPrinters.h"
#include "AppError.h"
#include "DebugCapture.h"
#include "LocalServer.h"
#include "TClass_RestLib.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>

using nlohmann::ordered_json;

namespace {

class RestLibTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto &s = m_server.server();
        // Each call overwrites m_autorizacao and m_caminho, so a test reads what the latest
        // request to this route carried. The reply is the result-wrapped form that the text GETs
        // unwrap to "OK".
        s.Get("/Ai/v5/K/(.*)", [this](const httplib::Request &req, httplib::Response &res) {
            m_autorizacao = req.get_header_value("Authorization");
            m_caminho = req.path;
            res.set_content(R"({"result":["OK"]})", "application/json");
        });
        // The status comes from the digits in the path. Only 400 gets a body that parses as JSON
        // (a quoted string). Every other status gets the plain word texto under the same JSON
        // content type, which lets the tests tell JSON-only handling from raw-body handling.
        s.Get("/status/(\\d+)", [](const httplib::Request &req, httplib::Response &res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content(res.status == 400 ? R"("recusado")" : "texto", "application/json");
        });
        // Records the body, the content type and the Authorization header. For 302 it also adds a
        // Location pointing at /nunca, so any client that followed the redirect would be counted
        // there.
        s.Post("/status/(\\d+)", [this](const httplib::Request &req, httplib::Response &res) {
            m_corpo = req.body;
            m_contentType = req.get_header_value("Content-Type");
            m_autorizacao = req.get_header_value("Authorization");
            res.status = std::stoi(req.matches[1]);
            if (res.status == 302)
                res.set_header("Location", "/nunca");
            res.set_content(R"("chave-123")", "application/json");
        });
        // Counts any visit to /nunca by either method; the tests expect zero to show that
        // redirects are never followed.
        s.Post("/nunca", [this](const httplib::Request &, httplib::Response &) { ++m_seguiu; });
        s.Get("/nunca", [this](const httplib::Request &, httplib::Response &) { ++m_seguiu; });
        // A 5 MiB body, which the client reports as ERRO.
        s.Get("/grande", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(std::string(5 * 1024 * 1024, 'x'), "text/plain");
        });
        s.Get("/goteja", [this](const httplib::Request &, httplib::Response &res) {
            // The declared length is 1000 and each call sleeps 20 ms before writing one byte, so
            // the whole body needs at least 20 s. No single gap is long, so only a limit on total
            // time can stop the read early.
            res.set_content_provider(1000, "text/plain", [this](size_t, size_t, httplib::DataSink &sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ++m_gotas;
                return sink.write("x", 1);
            });
        });
        // The 100 ms delay keeps the asynchronous reply from arriving before OpenRestUrlAsync
        // returns. The non-ASCII text checks that the content comes back decoded intact.
        s.Get("/lento", [](const httplib::Request &, httplib::Response &res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            res.set_content("[00]explicação", "text/plain");
        });
        // The base URL is read only after the server has started. A failed start aborts the test
        // before any request is made.
        ASSERT_TRUE(m_server.start());
        m_base = m_server.baseUrl();
    }

    TClass_RestLib &Rest() { return m_rest; }

    TClass_RestLib m_rest;
    std::atomic<int> m_gotas{0}; // bytes /goteja has sent
    LocalServer m_server;
    QString m_base;
    std::string m_autorizacao, m_caminho, m_corpo, m_contentType;
    std::atomic<int> m_seguiu{0};
};

TEST_F(RestLibTest, GetJoinsThePathAndSendsTheBearerToken)
{
    // The URL is the base plus the prefix plus the suffix: "Ai/v5/K/" + "1/MTIz" gives the path
    // /Ai/v5/K/1/MTIz. The token goes out with a "Bearer " prefix.
    EXPECT_EQ(Rest().GetResponseAsString(m_base, QStringLiteral("Ai/v5/K/"), 120000, QStringLiteral("tok.en"),
                                         QStringLiteral("1/MTIz")),
              QStringLiteral("OK"));
    EXPECT_EQ(m_caminho, "/Ai/v5/K/1/MTIz");
    EXPECT_EQ(m_autorizacao, "Bearer tok.en");
    // The result word is unwrapped first, as for every text GET.
    EXPECT_EQ(Rest().GetResponseAsObjStr(m_base, QStringLiteral("Ai/v5/K/x")), QStringLiteral("OK"));
    // Without a token the header is absent, and get_header_value then yields an empty string that
    // overwrites the earlier value.
    EXPECT_EQ(m_autorizacao, "");
}

TEST_F(RestLibTest, FailuresOfTheTextGetsAreErro)
{
    // The tests use this loopback address as one where the connection fails.
    const QString morto = QStringLiteral("http://127.0.0.1:1/");
    // HTTP errors and a failed connection alike become "ERRO" for every text GET. The array form
    // instead returns an empty array.
    EXPECT_EQ(Rest().GetResponseAsString(m_base, QStringLiteral("status/500")), QStringLiteral("ERRO"));
    EXPECT_EQ(Rest().GetResponseAsString(m_base, QStringLiteral("status/404")), QStringLiteral("ERRO"));
    EXPECT_EQ(Rest().GetResponseAsString(morto, QStringLiteral("x")), QStringLiteral("ERRO"));
    EXPECT_EQ(Rest().GetNETResponseAsObjStr(m_base, QStringLiteral("status/500")), QStringLiteral("ERRO"));
    EXPECT_EQ(Rest().GetResponseAsObjStr(m_base, QStringLiteral("status/500")), QStringLiteral("ERRO"));
    EXPECT_EQ(Rest().GetResponseAsJsonArray(m_base, QStringLiteral("status/500")), ordered_json::array());
    EXPECT_EQ(Rest().GetResponseAsJsonArray(morto, QStringLiteral("x")), ordered_json::array());
}

TEST_F(RestLibTest, BodiesAreBoundedInSizeAndTime)
{
    EXPECT_EQ(Rest().GetResponseAsString(m_base, QStringLiteral("grande")), QStringLiteral("ERRO"));
    // 1000 bytes at 20 ms each never pause for long, but take far longer than allowed.
    EXPECT_EQ(Rest().GetResponseAsString(m_base, QStringLiteral("goteja"), 200), QStringLiteral("ERRO"));
    EXPECT_LT(m_gotas.load(), 1000) << "the client waited for the whole body";
}

TEST_F(RestLibTest, StatusCodeGetKeepsJsonBodiesOnly)
{
    QString corpo;
    // "status/" plus "400" gives /status/400. The status is returned, and the JSON body is kept as
    // received, quotes included.
    EXPECT_EQ(Rest().GetResponseAsStringWithStatuscode(m_base, QStringLiteral("status/"), corpo, QString(),
                                                       QStringLiteral("400")),
              400);
    EXPECT_EQ(corpo, QStringLiteral(R"("recusado")"));
    EXPECT_EQ(Rest().GetResponseAsStringWithStatuscode(m_base, QStringLiteral("status/200"), corpo), 200);
    // The 200 body texto is not JSON, so corpo is set to empty rather than left holding the
    // previous "recusado".
    EXPECT_EQ(corpo, QString());
    // A failed connection throws AppError instead of returning a status code.
    EXPECT_THROW(
        Rest().GetResponseAsStringWithStatuscode(QStringLiteral("http://127.0.0.1:1/"), QStringLiteral("x"), corpo),
        AppError);
}

TEST_F(RestLibTest, BodyCallsKeepPlainTextBodiesAsTheyCame)
{
    QString corpo;
    // Unlike the call above, these calls keep a non-JSON body as it came.
    EXPECT_EQ(Rest().GetBodyWithStatuscode(m_base, QStringLiteral("status/200"), corpo), 200);
    EXPECT_EQ(corpo, QStringLiteral("texto"));
    EXPECT_EQ(Rest().GetBodyWithStatuscode(m_base, QStringLiteral("status/400"), corpo), 400);
    EXPECT_EQ(corpo, QStringLiteral(R"("recusado")"));
    EXPECT_EQ(Rest().POSTNETObjectBodyWithStatuscode(m_base, ordered_json::object(), corpo, QString(),
                                                     QStringLiteral("status/202")),
              202);
    EXPECT_EQ(corpo, QStringLiteral(R"("chave-123")"));
    EXPECT_THROW(Rest().GetBodyWithStatuscode(QStringLiteral("http://127.0.0.1:1/"), QStringLiteral("x"), corpo),
                 AppError);
}

TEST_F(RestLibTest, PostSendsTheRenamedBodyAndMasksSecretsInTheLog)
{
    // ordered_json keeps key order, so the body sent can be compared byte for byte. Only unitValue
    // is renamed to unit.
    const ordered_json objeto = {{"sessionId", "s-1"}, {"ecuChallenge", "QUJDREVGR0hJSg=="}, {"unitValue", "V"}};
    DebugCapture log;
    QString corpo;
    EXPECT_EQ(
        Rest().POSTNETObjectWithStatuscode(m_base, objeto, corpo, QStringLiteral("tk"), QStringLiteral("status/201")),
        201);
    EXPECT_EQ(corpo, QStringLiteral(R"("chave-123")"));
    EXPECT_EQ(m_corpo, R"({"sessionId":"s-1","ecuChallenge":"QUJDREVGR0hJSg==","unit":"V"})");
    EXPECT_EQ(m_contentType, "application/json");
    EXPECT_EQ(m_autorizacao, "Bearer tk");
    // The logged body shows ecuChallenge as its first six characters plus its length (16), while
    // sessionId and unit appear in full. The body line and the status line are the only two lines
    // captured.
    EXPECT_EQ(
        log.lines(),
        QStringList(
            {QStringLiteral(
                 R"x(POSTNETObject Body: {"sessionId":"s-1","ecuChallenge":"QUJDRE... (16 caracteres)","unit":"V"})x"),
             QStringLiteral("POSTNETObject Status Code: 201")}));
}

TEST_F(RestLibTest, PostAnswerDependsOnTheStatusAndRedirectsAreNotFollowed)
{
    const ordered_json relatorio = {{"vin", "9BW"}};
    // 200, 201, 202 and 302 all return the body. 204, 400 and 500 return an empty string. /nunca
    // stays unvisited after the 302.
    const struct
    {
        int status;
        const char *esperado;
    } casos[] = {{200, R"("chave-123")"},
                 {201, R"("chave-123")"},
                 {202, R"("chave-123")"},
                 {302, R"("chave-123")"},
                 {204, ""},
                 {400, ""},
                 {500, ""}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(Rest().POSTNETObject(m_base, relatorio, QStringLiteral("status/") + QString::number(c.status)),
                  QString::fromUtf8(c.esperado));
    }
    EXPECT_EQ(m_seguiu, 0);
    // Unlike POSTValues, a failed connection here throws instead of returning a value.
    EXPECT_THROW(Rest().POSTNETObject(QStringLiteral("http://127.0.0.1:1/"), relatorio, QStringLiteral("x")), AppError);
}

TEST_F(RestLibTest, PostValuesPassesKnownCodesAndFoldsTheRest)
{
    // Rows show 200, 201, 202, 400 and 404 passed through unchanged. Every other status, and a
    // failed connection, becomes 999.
    const struct
    {
        QString servidor;
        int status;
        int esperado;
    } casos[] = {
        {m_base, 200, 200}, {m_base, 201, 201}, {m_base, 202, 202},
        {m_base, 400, 400}, {m_base, 404, 404}, {m_base, 500, 999},
        {m_base, 302, 999}, {m_base, 204, 999}, {QStringLiteral("http://127.0.0.1:1/"), 200, 999},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.status);
        QString corpo;
        EXPECT_EQ(Rest().POSTValues(c.servidor, QStringLiteral("status/"), corpo, QString::number(c.status)),
                  c.esperado);
    }
    // The last request that reached the server (the 204 row) arrived with an empty body.
    EXPECT_EQ(m_corpo, "");
    EXPECT_EQ(m_seguiu, 0);
}

// Runs the event loop until the condition holds or two seconds pass.
template <typename F>
bool Espera(F &&condicao)
{
    QElapsedTimer t;
    t.start();
    // Polls about every millisecond and lets queued events run for up to 10 ms, so replies posted
    // to this thread get delivered. The condition is checked once more after the loop, so it still
    // counts if it became true right at the two-second limit.
    while (!condicao() && t.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return condicao();
}

TEST_F(RestLibTest, AsyncCompletionArrivesOnTheUiThread)
{
    QObject receptor;
    bool chegou = false;
    TRestAsyncResponse resposta;
    QThread *thread = nullptr;
    // The callback captures locals by reference and is bound to receptor, which outlives the wait.
    Rest().OpenRestUrlAsync(
        m_base + QStringLiteral("lento"), QStringLiteral("t"),
        [&](const TRestAsyncResponse &r) {
            chegou = true;
            resposta = r;
            thread = QThread::currentThread();
        },
        &receptor);
    EXPECT_FALSE(chegou);
    ASSERT_TRUE(Espera([&] { return chegou; }));
    // The completion must run on the application's main thread, not on the worker that made the
    // request.
    EXPECT_EQ(thread, QCoreApplication::instance()->thread());
    EXPECT_EQ(resposta.StatusCode, 200);
    EXPECT_EQ(resposta.Content, QStringLiteral("[00]explicação"));
}

TEST_F(RestLibTest, AsyncCompletionIsDroppedWhenTheReceiverIsGone)
{
    int chamadas = 0;
    auto receptor = std::make_unique<QObject>();
    Rest().OpenRestUrlAsync(
        m_base + QStringLiteral("lento"), QString(), [&](const TRestAsyncResponse &) { ++chamadas; }, receptor.get());
    // The receiver is destroyed while /lento is still sleeping, before any reply exists.
    receptor.reset();
    // The answer is computed and posted; delivering it must not call into the gone screen.
    QThreadPool::globalInstance()->waitForDone(5000);
    // Flushes everything posted by the finished worker; the dropped completion must not have run.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(chamadas, 0);

    // A live receiver still gets its completion, and a 503 is reported in StatusCode rather than
    // as a failure.
    QObject vivo;
    Rest().OpenRestUrlAsync(
        m_base + QStringLiteral("status/503"), QString(), [&](const TRestAsyncResponse &r) { chamadas = r.StatusCode; },
        &vivo);
    EXPECT_TRUE(Espera([&] { return chamadas != 0; }));
    EXPECT_EQ(chamadas, 503);
}

} // namespace
