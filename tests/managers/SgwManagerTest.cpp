// The security-gateway service's client against the stand-in started on free ports: the
// two-level login with the web page, the certificate, the signed challenge and the report,
// each refusal form, the renewal of an expired owner token, and what the log may show.

#include "DebugCapture.h"
#include "GatewayService.h"
#include "GatewayStandIn.h"
#include "RecordingDialogs.h"
#include "ServiceStubProcess.h"
#include "TClassSgwManager.h"
#include "TClass_RestLib.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Result = GatewayLogin::Result;

class SgwManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(gateway.Start(dir.path(), [this] { return now; })) << gateway.Error().toStdString();
    }

    // An ASSERT inside a void helper ends only the helper. The failure is recorded, but the
    // calling test goes on.
    void WriteRules(const QByteArray &rules) { ASSERT_TRUE(gateway.Rules(rules)); }

    // One login; the result it delivered (the test fails on none or on two).
    std::optional<Result> Login(quint32 serial = 1234, const QString &id = QStringLiteral("ab-12.CD"))
    {
        // count records every delivery, so a second callback arriving during the wait is caught by
        // EXPECT_LE below.
        int count = 0;
        std::optional<Result> result;
        manager->Login(serial, id, [&](Result r, const QString &erro) {
            ++count;
            result = r;
            lastError = erro;
        });
        // The calls run off this thread: their answers arrive through the event loop.
        QElapsedTimer t;
        t.start();
        // Polls in 10 ms slices and stops as soon as a result is set. After 15 s it gives up and
        // returns nullopt, which fails the caller's comparison with any Result.
        while (!result && t.elapsed() < 15000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // One more pass after the first result, so a duplicate callback queued right behind it is
        // delivered and counted.
        QCoreApplication::processEvents();
        EXPECT_LE(count, 1);
        return result;
    }

    void ReadVehicle()
    {
        // A fixed vehicle identity for the later calls; the VIN is also one of the strings the log
        // test requires never to appear.
        manager->SetSGW_VIN(QStringLiteral("9BWZZZ377VT004251"));
        manager->SetSGW_NrSerieSGW(QStringLiteral("SGW-00918273"));
        manager->SetSGW_EcuCanID(QStringLiteral("18DA10F1"));
        manager->SetSGW_CertStoreUUID(QStringLiteral("5b0c8a2e-9d41"));
        manager->SetSGW_NrSerieECU(QStringLiteral("BGW3-0044781"));
        manager->SetSGW_ECUPolicy(QStringLiteral("POLICY-2"));
    }

    // Logged in through the web page, the vehicle read.
    void LoggedIn()
    {
        // Answer 1 goes on at the login's dialog. Answer 2 logs out, as the test of going on
        // shows.
        dialogs.resultAnswers = {1};
        ASSERT_EQ(Login(), Result::LoggedIn);
        ReadVehicle();
    }

    QTemporaryDir dir;
    QDateTime now = QDateTime::currentDateTimeUtc();
    GatewayStandIn gateway;
    ServiceStubProcess &stub = gateway.stub;
    const QString &base = gateway.base;
    const QStringList &pages = gateway.pages;
    std::unique_ptr<TClassSgwManager> &manager = gateway.sgw;
    RecordingDialogs dialogs;
    QString lastError;
};

TEST_F(SgwManagerTest, UnlockSequenceSucceedsAndLeavesNoSecretInFullInTheLog)
{
    DebugCapture log;
    LoggedIn();
    // Serial 1234 goes as 001234; the identifier keeps only ".", digits and capitals.
    const QStringList gets = stub.Paths("GET");
    ASSERT_FALSE(gets.isEmpty());
    const QStringList owner = gets.first().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Split without empty parts, the owner path has six segments, and its last three are base64.
    // For example, serial 1234 gives "001234", and "ab-12.CD" loses 'a', 'b' and '-' to become
    // "12.CD".
    ASSERT_EQ(owner.size(), 6);
    EXPECT_EQ(QByteArray::fromBase64(owner[3].toLatin1()), "001234");
    EXPECT_EQ(QByteArray::fromBase64(owner[4].toLatin1()), "12.CD");
    // The decoded stamp starts with the build key, holds `now` in UTC as 14 digits at offsets 21
    // to 34, then the padded serial at offsets 35 to 40.
    const QByteArray stamp = QByteArray::fromBase64(owner[5].toLatin1());
    EXPECT_TRUE(stamp.startsWith(TClassSgwManager::kChaveBuild));
    EXPECT_EQ(stamp.mid(21, 14), now.toString(QStringLiteral("yyyyMMddhhmmss")).toLatin1());
    EXPECT_EQ(stamp.mid(35, 6), "001234");
    ASSERT_EQ(pages.size(), 1);
    // The web page's address carries the serial unpadded ("1234"), unlike the owner call, followed
    // by the filtered identifier and one more base64 segment.
    EXPECT_TRUE(pages[0].endsWith(QStringLiteral("Login/v2/Index/") + QString::fromLatin1(QByteArray("1234").toBase64())
                                  + "/" + QString::fromLatin1(QByteArray("12.CD").toBase64()) + "/"
                                  + QString::fromLatin1(QByteArray("4242").toBase64()) + "/sgw"));
    EXPECT_TRUE(dialogs.called(QStringLiteral("Information Atencao/msgAcessarSiteSGW")));
    EXPECT_TRUE(manager->GetIsLoggedIn());

    ASSERT_EQ(manager->GetDiagCert(), Result::DiagCertOk) << manager->GetLastErrorMessage().toStdString();
    const auto &cert = manager->GetDiagCertResponse();
    ASSERT_TRUE(cert.has_value());
    EXPECT_EQ(cert->certificate, servicestub::GatewayService::Certificate(cert->sessionID));

    const QByteArray challenge = QByteArray::fromHex("C1A2B3C4D5E6F708192A3B4C5D6E7F80FF00");
    manager->SetChallengeRequest(challenge);
    ASSERT_EQ(manager->GetChallengeResponse(), Result::ChallengeOk) << manager->GetLastErrorMessage().toStdString();
    EXPECT_EQ(manager->GetChallengeResponseBytes(), servicestub::GatewayService::Sign(challenge));
    const QByteArray signedChallenge = manager->GetChallengeResponseBytes();

    ASSERT_EQ(manager->SendTrackResponse(QStringLiteral("6703A1")), Result::TrackResponseOk);
    bool sawTrack = false;
    QString token;
    // Each recorded request is a JSON object; the test reads its path, body and authorization
    // fields, defaulting when a field is absent.
    for (const auto &r : stub.Requests()) {
        if (r.value("path", std::string()) == "/SGW/v1/TrackResponse") {
            const auto body = nlohmann::json::parse(r.value("body", std::string("{}")));
            EXPECT_TRUE(body.value("ecuResult", false));
            EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(body.value("ecuResponse", std::string()))),
                      "6703A1");
            sawTrack = true;
        }
        // The stand-in's log shows only the token's first characters and its length.
        if (r.value("path", std::string()) == "/AuthGigya/v1/GetAuth")
            token = QString::fromStdString(r.value("authorization", std::string())).mid(7);
    }
    EXPECT_TRUE(sawTrack);
    // The logged form is shortened to a prefix, then "... (" and the length, so the full token
    // can't be taken from here.
    ASSERT_TRUE(token.contains(QStringLiteral("... ("))) << token.toStdString();
    // What only the token in full shows: its whole header segment (the stand-in's tokens are
    // unsigned JWTs).
    const QString tokenHeader = QString::fromLatin1(
        QByteArray(R"({"alg":"none","typ":"JWT"})").toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        + ".");

    const QString all = log.lines().join(QLatin1Char('\n'));
    for (const QString &secret :
         {tokenHeader, QString::fromLatin1(cert->certificate), QString::fromLatin1(cert->certificate.toBase64()),
          QString::fromLatin1(signedChallenge), QString::fromLatin1(challenge.toBase64()),
          QStringLiteral("9BWZZZ377VT004251")}) {
        // None of these may appear: the full token, the certificate raw or in base64, the signed
        // challenge, the challenge in base64, or the VIN.
        EXPECT_FALSE(all.contains(secret)) << secret.toStdString();
    }
    EXPECT_TRUE(log.anyStartsWith(QStringLiteral("GetDiagCert - Token Kest: ") + token.left(6)));
}

TEST_F(SgwManagerTest, RefusalsAndUnreachableAnswers)
{
    struct Case
    {
        const char *path;
        const char *method;
        int status;
        const char *step; // which call meets the answer
        Result expected;
        // With "json" the refusal goes in a JSON field; with "body" it is the plain response body.
        const char *form = "json"; // "body": the refusal in plain text
    };
    const Case cases[] = {
        {"/AuthKest/v1/Auth/*", "GET", 400, "login", Result::Error},
        {"/AuthKest/v1/Auth/*", "GET", 400, "login", Result::Error, "body"},
        {"/AuthKest/v1/Auth/*", "GET", 503, "login", Result::NoAccess},
        {"/AuthGigya/v1/GetAuth", "GET", 400, "login", Result::Error},
        {"/AuthGigya/v1/GetAuth", "GET", 500, "login", Result::NoAccess},
        {"/SGW/v2/Level3AuthDiagCert", "POST", 400, "cert", Result::Error},
        {"/SGW/v2/Level3AuthDiagCert", "POST", 500, "cert", Result::Error},
        {"/SGW/v1/Level3SignedChallenge", "POST", 400, "challenge", Result::Error},
        {"/SGW/v1/Level3SignedChallenge", "POST", 400, "challenge", Result::Error, "body"},
        {"/SGW/v1/Level3SignedChallenge", "POST", 502, "challenge", Result::NoAccess},
        {"/SGW/v1/TrackResponse", "POST", 400, "track", Result::Error},
        {"/SGW/v1/TrackResponse", "POST", 500, "track", Result::NoAccess},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.status) + " " + c.form);
        // Clears any login left by the previous case, so every case starts unauthenticated.
        manager->CleanAuth();
        WriteRules(QStringLiteral(R"([{"service":"sgw","method":"%1","path":"%2","status":%3,"%4":"Recusado %3"}])")
                       .arg(QLatin1String(c.method), QLatin1String(c.path))
                       .arg(c.status)
                       .arg(QLatin1String(c.form))
                       .toUtf8());
        const QString refusal = QStringLiteral("Recusado %1").arg(c.status);
        // A starting value that none of the three calls below returns, so a case matching no step
        // fails the final check.
        Result got = Result::OwnerOk; // no call answers this
        if (QLatin1String(c.step) == QLatin1String("login")) {
            dialogs.resultAnswers = {1};
            const auto r = Login();
            ASSERT_TRUE(r.has_value());
            got = *r;
            // The message is checked only for Error; NoAccess results carry no refusal text to
            // compare.
            if (got == Result::Error) {
                EXPECT_EQ(lastError, refusal);
            }
            EXPECT_FALSE(manager->GetIsLoggedIn());
        } else {
            // Logged in past the rule's path, then the call that meets it.
            LoggedIn();
            if (QLatin1String(c.step) != QLatin1String("cert")) {
                ASSERT_EQ(manager->GetDiagCert(), Result::DiagCertOk);
            }
            manager->SetChallengeRequest("CH");
            // Picks the one call that meets the rule's path.
            got = QLatin1String(c.step) == QLatin1String("cert")        ? manager->GetDiagCert()
                  : QLatin1String(c.step) == QLatin1String("challenge") ? manager->GetChallengeResponse()
                                                                        : manager->SendTrackResponse("7F2735");
            if (got == Result::Error) {
                EXPECT_EQ(manager->GetLastErrorMessage(), refusal);
            }
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(SgwManagerTest, ExpiredOwnerTokenIsRenewedOnceAndTheCallerStillGetsItsAnswer)
{
    LoggedIn();
    now = now.addSecs(2 * 3600); // past the stand-in's one-hour token
    EXPECT_FALSE(manager->GetIsLoggedIn());
    EXPECT_EQ(manager->GetDiagCert(), Result::Error);
    EXPECT_EQ(manager->GetLastErrorMessage(), QStringLiteral("Não existe autenticação ativa"));
    // The stand-in's tokens run on the real clock; the renewed one must be good at the moved one.
    const auto b64 = [](const QByteArray &b) {
        return b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    const QByteArray renewed = b64(R"({"alg":"none"})") + '.'
                               + b64(R"({"sub":"1234","exp":)" + QByteArray::number(now.toSecsSinceEpoch() + 3600)
                                     + '}')
                               + '.' + b64("sig");
    WriteRules(R"([{"service":"sgw","path":"/AuthKest/v1/Auth/*","times":1,"json":{"token":")" + renewed
               + R"(","authID":1}}])");
    dialogs.resultAnswers = {1};
    EXPECT_EQ(Login(), Result::LoggedIn);
    EXPECT_TRUE(manager->GetIsLoggedIn());
    // Two owner calls: the first login and the renewal.
    EXPECT_EQ(stub.Paths("GET").filter(QStringLiteral("/AuthKest/")).size(), 2);
    // The user known before is asked to go on, not sent to the web page again.
    EXPECT_EQ(pages.size(), 1);
    EXPECT_TRUE(dialogs.calls.last().startsWith(QStringLiteral("YesNo Atencao/")));
}

TEST_F(SgwManagerTest, TokenWithoutExpiryCountsAsExpired)
{
    const QByteArray token = "eyJhbGciOiJub25lIn0.eyJzdWIiOiJ4In0.c2ln"; // {"sub":"x"}, no "exp"
    WriteRules(R"([{"service":"sgw","path":"/AuthKest/v1/Auth/*","json":{"token":")" + token
               + R"(","authID":1}},
                   {"service":"sgw","path":"/AuthGigya/v1/GetAuth","json":{"username":"u","email":"e"}}])");
    dialogs.resultAnswers = {1};
    DebugCapture log;
    // A token without "exp" is refused before the user call or the web page.
    EXPECT_EQ(Login(), Result::NoAccess);
    EXPECT_FALSE(manager->GetIsLoggedIn());
    // Nothing more is asked with a login the service would refuse.
    EXPECT_FALSE(stub.Paths("GET").contains(QStringLiteral("/AuthGigya/v1/GetAuth")));
    EXPECT_TRUE(pages.isEmpty());
    const QString linhas = log.lines().join(QLatin1Char('\n'));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Token inválido ou expirado"))) << linhas.toStdString();
    // The invalid token itself must not be logged, even though the login fails.
    EXPECT_FALSE(linhas.contains(QString::fromLatin1(token))) << linhas.toStdString();
}

TEST_F(SgwManagerTest, AnswersNoToGoingOnLogsOutAndAWebLoginNotDoneIsReported)
{
    LoggedIn();
    // Answer 2 to the yes/no question logs out and calls the service's Logout.
    dialogs.resultAnswers = {2};
    EXPECT_EQ(Login(), Result::LoggedOut);
    EXPECT_FALSE(manager->GetIsLoggedIn());
    EXPECT_TRUE(stub.Paths("GET").contains(QStringLiteral("/AuthGigya/v1/Logout")));
    // The page opened, but the user never logged in there.
    WriteRules(R"([{"service":"sgw","path":"/Login/*","status":200,"body":"page"}])");
    dialogs.resultAnswers = {1};
    EXPECT_EQ(Login(), Result::WebLoginNeeded);
}

TEST_F(SgwManagerTest, ASlowServiceEndsTheCallAfterItsTimeOut)
{
    LoggedIn();
    // Time-out 400 ms against a 1500 ms delay. The bounds allow for scheduling but prove the call
    // ended well before the delay.
    manager->SetTimeout(400);
    WriteRules(R"([{"service":"sgw","path":"/SGW/v2/Level3AuthDiagCert","delayMs":1500}])");
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(manager->GetDiagCert(), Result::NoAccess);
    EXPECT_GE(elapsed.elapsed(), 300);
    EXPECT_LT(elapsed.elapsed(), 1400);
    EXPECT_FALSE(manager->GetDiagCertResponse().has_value());
    EXPECT_FALSE(manager->GetLastErrorMessage().isEmpty());
}

// The three calls off the window's thread: the manager changes only when the answer is
// handed back on the window's thread, however long the worker has been done.
TEST_F(SgwManagerTest, AnAnswerChangesTheManagerOnlyOnTheWindowsThread)
{
    LoggedIn();
    struct Step
    {
        const char *name;
        Result expected;
    };
    const Step steps[] = {{"cert", Result::DiagCertOk}, {"challenge", Result::ChallengeOk},
                          {"track", Result::TrackResponseOk}};
    // The one challenge used by both the challenge and track steps.
    manager->SetChallengeRequest(QByteArray::fromHex("C1A2B3C4D5E6F708"));
    for (const Step &st : steps) {
        SCOPED_TRACE(st.name);
        // Taken per step; the test expects the response bytes to differ from it after each
        // challenge and track answer.
        const QByteArray before = manager->GetChallengeResponseBytes();
        std::optional<Result> got;
        QThread *thread = nullptr;
        // Records the result and the thread that ran the callback.
        const auto fim = [&](Result r) {
            got = r;
            thread = QThread::currentThread();
        };
        const QString name = QLatin1String(st.name);
        if (name == QLatin1String("cert"))
            manager->GetDiagCert(fim);
        else if (name == QLatin1String("challenge"))
            manager->GetChallengeResponse(fim);
        else
            manager->SendTrackResponse(QStringLiteral("6703A1"), fim);
        // Long enough for the stand-in to answer; nothing is handed back without the loop.
        QThread::msleep(300);
        EXPECT_FALSE(got.has_value());
        if (name == QLatin1String("cert")) {
            EXPECT_FALSE(manager->GetDiagCertResponse().has_value());
        } else {
            EXPECT_EQ(manager->GetChallengeResponseBytes(), before);
        }
        QElapsedTimer t;
        t.start();
        while (!got && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(got, st.expected) << manager->GetLastErrorMessage().toStdString();
        // The callback must run on the application's main thread.
        EXPECT_EQ(thread, QCoreApplication::instance()->thread());
        if (name == QLatin1String("cert")) {
            EXPECT_TRUE(manager->GetDiagCertResponse().has_value());
        } else {
            EXPECT_NE(manager->GetChallengeResponseBytes(), before);
        }
    }
}

TEST_F(SgwManagerTest, TheManagerGoingAwayWithACallInFlightNeverAnswers)
{
    LoggedIn();
    // The delay is below the 800 ms wait, so the answer would arrive inside it if it were still
    // delivered.
    WriteRules(R"([{"service":"sgw","path":"/SGW/v2/Level3AuthDiagCert","delayMs":500}])");
    bool answered = false;
    manager->GetDiagCert([&](Result) { answered = true; });
    manager.reset();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 800)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(answered);
}

// The web-login message still open when the manager goes (the technician is in the
// browser): its later answer does nothing.
TEST_F(SgwManagerTest, AnAnswerToTheWebLoginMessageAfterTheManagerWentIsDropped)
{
    // Keeps the message's callback instead of answering, as if the message stayed open. Its
    // records lack the kind prefix that RecordingDialogs writes.
    class Held : public RecordingDialogs
    {
    public:
        void Information(const QString &t, const QString &m, Callback e = {}) override
        {
            calls << t + QLatin1Char('/') + m;
            held = std::move(e);
        }
        Callback held;
    } held;
    std::optional<Result> got;
    manager->Login(1234, QStringLiteral("ab-12.CD"), [&](Result r, const QString &) { got = r; });
    QElapsedTimer t;
    t.start();
    while (!held.held && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(held.held);
    EXPECT_EQ(held.calls, QStringList{QStringLiteral("Atencao/msgAcessarSiteSGW")});
    manager.reset();
    // The late answer "go on" is given after the manager is gone.
    held.held(1);
    t.restart();
    while (t.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(got.has_value());
    // The one user call came before the message; answering it late must send no further one.
    EXPECT_EQ(gateway.Requests("GET", QStringLiteral("/AuthGigya/v1/GetAuth")), 1);
}

} // namespace
