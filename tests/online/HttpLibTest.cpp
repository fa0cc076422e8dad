// The downloader against a local server: the old file survives every failure, downloads are
// bounded in time and size, TLS is verified.

#include "QtPrinters.h"
#include "DebugCapture.h"
#include "HttpExchange.h"
#include "InternetCheck.h"
#include "LocalServer.h"
#include "TClassHttpLib.h"
#include "TClass_RestLib.h"
#include "TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <future>
#include <cstdlib>
#include <cstdio>
#include <thread>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Builds n deterministic bytes in which byte i is semente + (i * 7) % 61. This lets each route's
// body be recognised by its seed. With 'A', byte 0 is 'A', byte 1 is 'A' + 7 = 'H', and byte 9 is
// 'A' + 63 % 61 = 'C'.
std::string Conteudo(size_t n, char semente)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char(semente + (i * 7) % 61);
    return s;
}

// kNovo is the body /files/data.bin serves and what every successful download must leave in the
// target. kAntigo is what SetUp writes into the target and what every failed or interrupted
// download must leave there unchanged.
const std::string kNovo = Conteudo(200000, 'A');
const QByteArray kAntigo = QByteArrayLiteral("old copy that must survive");
// Bytes /files/drip.bin has sent so far.
std::atomic<int> gotas{0};

// The routes every download test uses.
void Rotas(httplib::Server &s)
{
    // Serves the whole of kNovo with its length known, so HEAD, GetFileSize and the progress total
    // all see 200000.
    s.Get("/files/data.bin",
          [](const httplib::Request &, httplib::Response &res) { res.set_content(kNovo, "application/octet-stream"); });
    // Announces 100000 bytes and stops after half of them.
    s.Get("/files/truncated.bin", [](const httplib::Request &, httplib::Response &res) {
        // The provider is called with the offset reached so far. At offset 0 it writes 50000 bytes
        // seeded 'B'. At offset 50000 it returns false, which ends the response though 100000 were
        // announced. The client therefore sees a short body rather than an error status.
        res.set_content_provider(100000, "application/octet-stream",
                                 [](size_t offset, size_t, httplib::DataSink &sink) {
                                     if (offset >= 50000)
                                         return false;
                                     const std::string metade = Conteudo(50000, 'B');
                                     return sink.write(metade.data(), metade.size());
                                 });
    });
    // One byte every 20 ms: never silent for long, but slow past any short deadline.
    s.Get("/files/drip.bin", [](const httplib::Request &, httplib::Response &res) {
        // Each call sleeps 20 ms and then writes a single byte, so the full 1000 bytes would take
        // about 20 s. gotas counts the bytes written, so the test can show that the download
        // stopped early rather than running to the end.
        res.set_content_provider(1000, "application/octet-stream", [](size_t, size_t, httplib::DataSink &sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++gotas;
            return sink.write("x", 1);
        });
    });
    // HEAD announces 10 bytes, GET sends far more.
    s.Get("/files/liar.bin", [](const httplib::Request &req, httplib::Response &res) {
        // This GET handler also answers HEAD requests, which is why it checks the method. HEAD
        // announces 10 bytes while GET sends kNovo's 200000, so a client that bounds the body by
        // the announced size plus a margin must stop.
        res.set_content(req.method == "HEAD" ? std::string(10, 'h') : kNovo, "application/octet-stream");
    });
    // A relative redirect on the same server, from /moved/data.bin to /files/data.bin.
    s.Get("/moved/data.bin",
          [](const httplib::Request &, httplib::Response &res) { res.set_redirect("/files/data.bin"); });
}

// Each test gets a fresh temporary folder, a local server carrying every route from Rotas, and a
// db/ folder whose data.bin already holds kAntigo.
class HttpLibTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp skips the test body, so no test runs against a folder or server
        // that is missing.
        ASSERT_TRUE(m_dir.isValid());
        Rotas(m_server.server());
        ASSERT_TRUE(m_server.start());
        // Ends in '/' because GetFile is handed the folder and the tests join file names to it
        // directly.
        m_pasta = m_dir.path() + QStringLiteral("/db/");
        QDir().mkpath(m_pasta);
        // QFile closes when it leaves SetUp, so kAntigo is on disk before the test body reads or
        // replaces it.
        QFile f(m_pasta + QStringLiteral("data.bin"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kAntigo);
    }

    // The downloader is given this folder URL and the remote name separately. Failure log lines
    // start with "GetFile - " plus this URL plus the remote name.
    QString Url() const { return m_server.baseUrl() + QStringLiteral("files/"); }

    // Returns "<missing>" when the file cannot be opened, so a missing file never compares equal
    // to kAntigo, kNovo or an empty body.
    static QByteArray Le(const QString &nome)
    {
        QFile f(nome);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QByteArray Destino() const { return Le(m_pasta + QStringLiteral("data.bin")); }
    // Checks whether the working copy data_new.bin is left behind. Only the killed-process test
    // expects one to remain.
    bool SobrouTrabalho() const { return QFileInfo::exists(m_pasta + QStringLiteral("data_new.bin")); }

    QTemporaryDir m_dir;
    LocalServer m_server;
    QString m_pasta;
};

// The working name puts "_new" before the last extension only: "x.json.temp" becomes
// "x.json_new.temp", and a name with no dot just gets the suffix.
TEST_F(HttpLibTest, WorkingNameKeepsTheLastExtension)
{
    EXPECT_EQ(TClassHttpLib::NomeTrabalho(QStringLiteral("x.json.temp")), QStringLiteral("x.json_new.temp"));
    EXPECT_EQ(TClassHttpLib::NomeTrabalho(QStringLiteral("M000.MNU")), QStringLiteral("M000_new.MNU"));
    EXPECT_EQ(TClassHttpLib::NomeTrabalho(QStringLiteral("spctrl")), QStringLiteral("spctrl_new"));
}

TEST_F(HttpLibTest, DownloadReplacesTheTargetAndReportsProgress)
{
    TClassHttpLib http;
    qint64 ultimo = -1;
    bool crescente = true;
    // Each notification must carry a received count that never goes down and a total equal to
    // kNovo's size. Returning true lets the download go on; the cancel test shows that false stops
    // it.
    http.SetProgresso([&](qint64 recebidos, qint64 total) {
        crescente = crescente && recebidos >= ultimo && total == qint64(kNovo.size());
        ultimo = recebidos;
        return true;
    });
    // The size is read from the server before any download, so it reports the announced length.
    EXPECT_EQ(http.GetFileSize(Url(), QStringLiteral("data.bin")), qint64(kNovo.size()));
    // An empty local name means the file is stored under the remote name, data.bin, over the old
    // copy.
    ASSERT_TRUE(http.GetFile(Url(), m_pasta, QString(), QStringLiteral("data.bin")));
    EXPECT_EQ(Destino(), QByteArray::fromStdString(kNovo));
    EXPECT_FALSE(SobrouTrabalho());
    EXPECT_TRUE(crescente);
    EXPECT_EQ(ultimo, qint64(kNovo.size()));
    // The percentage is 100 after the last notification.
    EXPECT_EQ(http.Percentual(), 100);
}

TEST_F(HttpLibTest, DownloadUnderAnotherNameCreatesTheMissingFolder)
{
    TClassHttpLib http;
    const QString nova = m_dir.path() + QStringLiteral("/nova/");
    // DebugCapture collects the debug output written while it lives. The test looks in it for the
    // line that reports the folder was created.
    DebugCapture log;
    ASSERT_TRUE(http.GetFile(Url(), nova, QStringLiteral("data.bin.temp"), QStringLiteral("data.bin")));
    EXPECT_TRUE(log.contains(QStringLiteral("Diretorio não existia: ") + nova));
    EXPECT_EQ(Le(nova + QStringLiteral("data.bin.temp")), QByteArray::fromStdString(kNovo));
}

TEST_F(HttpLibTest, FailedDownloadsLeaveTheOldFile)
{
    // motivo is the expected text right after "GetFile - URL: ". The truncated case leaves it
    // empty, so any reason after that prefix matches.
    struct Caso
    {
        const char *nome;
        QString remoto;
        TClassHttpLib::Limites limites;
        const char *motivo;
    };
    // A 300 ms deadline against a drip that would take about 20 s. A 1000-byte margin against a
    // body some 200000 bytes larger than HEAD announced.
    TClassHttpLib::Limites rapido;
    rapido.deadlineMs = 300;
    TClassHttpLib::Limites margemPequena;
    margemPequena.margemBytes = 1000;
    const Caso casos[] = {
        {"404", QStringLiteral("missing.bin"), {}, "status 404"},
        {"truncated body", QStringLiteral("truncated.bin"), {}, ""},
        {"slow drip past the deadline", QStringLiteral("drip.bin"), rapido, "prazo esgotado"},
        {"body larger than HEAD announced", QStringLiteral("liar.bin"), margemPequena, "resposta acima do limite"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TClassHttpLib http(c.limites);
        DebugCapture log;
        // gotas is global and bumped on the server's thread, so it is reset before each case.
        gotas = 0;
        EXPECT_FALSE(http.GetFile(Url(), m_pasta, QStringLiteral("data.bin"), c.remoto));
        // Only the drip case checks the count: fewer than 1000 bytes sent means the client broke
        // off the body instead of reading all of it.
        if (c.remoto == QStringLiteral("drip.bin")) {
            EXPECT_LT(gotas.load(), 1000) << "the deadline did not cut the body short";
        }
        // Whatever the cause of failure, the target still holds kAntigo and no working copy is
        // left.
        EXPECT_EQ(Destino(), kAntigo);
        EXPECT_FALSE(SobrouTrabalho());
        EXPECT_TRUE(log.anyStartsWith(QStringLiteral("GetFile - ") + Url() + c.remoto + QStringLiteral(": ")
                                      + QString::fromUtf8(c.motivo)))
            << log.lines().join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(HttpLibTest, CancelAfterTheLastByteLeavesTheOldFile)
{
    // The last notification comes when the new copy is complete but not yet in place.
    TClassHttpLib http;
    int completos = 0;
    // The callback counts notifications whose received count equals the total. The first one gives
    // completos 1 and returns true. The second gives 2 and returns false, which cancels at the
    // moment the new copy is complete but not yet renamed.
    http.SetProgresso([&](qint64 recebidos, qint64 total) {
        completos += recebidos == total;
        return completos < 2;
    });
    EXPECT_FALSE(http.GetFile(Url(), m_pasta, QString(), QStringLiteral("data.bin")));
    // Exactly two means no further notification came after the cancel.
    EXPECT_EQ(completos, 2);
    EXPECT_EQ(Destino(), kAntigo);
    EXPECT_FALSE(SobrouTrabalho());
}

TEST_F(HttpLibTest, ProcessKilledBeforeTheRenameLeavesTheOldFile)
{
    // A fresh process downloads and stops itself when the new copy is complete but not in place.
    const std::string programa = HTTPLIB_DOWNLOAD_CHILD;
    const std::string url = Url().toStdString();
    const std::string pasta = m_pasta.toStdString();
    const std::string remoto = "data.bin";
    // argv points into the std::strings above, which outlive the spawn. const_cast is there
    // because posix_spawn takes non-const char pointers. The list ends with nullptr.
    char *argv[] = {const_cast<char *>(programa.c_str()), const_cast<char *>(url.c_str()),
                    const_cast<char *>(pasta.c_str()), const_cast<char *>(remoto.c_str()), nullptr};
    pid_t filho = -1;
    // posix_spawn returns 0 on success and an error number otherwise.
    ASSERT_EQ(::posix_spawn(&filho, programa.c_str(), nullptr, nullptr, argv, environ), 0) << programa;
    int estado = 0;
    // WUNTRACED makes waitpid also return when the child stops itself with SIGSTOP, not only when
    // it exits.
    ASSERT_EQ(::waitpid(filho, &estado, WUNTRACED), filho);
    // If the child exited instead (status 3 when the download ended without reaching that moment),
    // the folder shows nothing about an interrupted rename.
    if (!WIFSTOPPED(estado)) {
        ADD_FAILURE() << "child did not reach the rename; wait status " << estado;
        return;
    }
    EXPECT_EQ(Destino(), kAntigo);
    ::kill(filho, SIGKILL);
    ASSERT_EQ(::waitpid(filho, &estado, 0), filho);
    ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL) << "wait status " << estado;
    EXPECT_EQ(Destino(), kAntigo);
    // The complete new copy sits under its working name beside the untouched target.
    EXPECT_EQ(Le(m_pasta + QStringLiteral("data_new.bin")), QByteArray::fromStdString(kNovo));

    // The next attempt clears the leftover and completes.
    TClassHttpLib http;
    DebugCapture log;
    // A fresh downloader finds the leftover working copy, logs that it is deleting it, and then
    // downloads and renames normally.
    ASSERT_TRUE(http.GetFile(Url(), m_pasta, QString(), QStringLiteral("data.bin")));
    EXPECT_TRUE(
        log.contains(QStringLiteral("Arquivo já existia (apagando): ") + m_pasta + QStringLiteral("data_new.bin")));
    EXPECT_EQ(Destino(), QByteArray::fromStdString(kNovo));
    EXPECT_FALSE(SobrouTrabalho());
}

// Each local name either leaves the folder or contains a separator or drive prefix, and each one
// is refused. The check also makes sure nothing was written one level up and the target kept
// kAntigo.
TEST_F(HttpLibTest, NamesThatLeaveTheFolderAreRefused)
{
    TClassHttpLib http;
    for (const QString &nome : {QStringLiteral("../data.bin"), QStringLiteral("sub/data.bin"),
                                QStringLiteral("C:data.bin"), QStringLiteral(".."), QStringLiteral("a\\b")}) {
        SCOPED_TRACE(nome.toStdString());
        EXPECT_FALSE(http.GetFile(Url(), m_pasta, nome, QStringLiteral("data.bin")));
    }
    EXPECT_FALSE(QFileInfo::exists(m_dir.path() + QStringLiteral("/data.bin")));
    EXPECT_EQ(Destino(), kAntigo);
}

TEST_F(HttpLibTest, SizeOfAMissingFileIsZero)
{
    TClassHttpLib http;
    // A missing remote file and an unreachable port both give 0, so 0 does not tell the two apart.
    EXPECT_EQ(http.GetFileSize(Url(), QStringLiteral("missing.bin")), 0);
    EXPECT_EQ(http.GetFileSize(QStringLiteral("http://127.0.0.1:1/"), QStringLiteral("data.bin")), 0);
}

TEST_F(HttpLibTest, PlainRedirectIsFollowed)
{
    TClassHttpLib http;
    // The moved/ folder URL leads to the redirect route, which sends the client on to
    // files/data.bin.
    ASSERT_TRUE(
        http.GetFile(m_server.baseUrl() + QStringLiteral("moved/"), m_pasta, QString(), QStringLiteral("data.bin")));
    EXPECT_EQ(Destino(), QByteArray::fromStdString(kNovo));
}

TEST(HttpExchangeTest, SilentServerIsCutAtTheDeadline)
{
    // Nothing arrives at all: only the deadline can end the wait before the read time-out.
    // The server answers only after the client has given up, or after 20 s (the reply then
    // arrives complete and the test fails).
    std::promise<void> desistiu;
    // Shared so the handler, running on the server's thread, can wait on the same completion the
    // test sets later.
    const std::shared_future<void> cliente = desistiu.get_future().share();
    std::atomic<bool> respondeu{false};
    LocalServer server;
    server.server().Get("/silencio", [&](const httplib::Request &, httplib::Response &res) {
        // The handler holds the reply until the test sets the promise, or at most 20 s.
        cliente.wait_for(std::chrono::seconds(20));
        respondeu = true;
        res.set_content("tarde", "text/plain");
    });
    ASSERT_TRUE(server.start());
    HttpOptions o;
    // The read time-out is far above the deadline, so only the 300 ms deadline can end the wait
    // this early.
    o.readTimeoutMs = 60000;
    o.deadlineMs = 300;
    const HttpReply r = HttpExchange(o).Get(server.baseUrl() + QStringLiteral("silencio"));
    // Checked before the promise is set, so it is true only if the client sat through the
    // handler's full 20 s wait.
    EXPECT_FALSE(respondeu) << "the client waited for the answer";
    // Releases the handler so the server can shut down without waiting out the 20 s.
    desistiu.set_value();
    EXPECT_FALSE(r.completa);
    EXPECT_EQ(r.erro, QStringLiteral("prazo esgotado"));
}

// At the program's exit nothing waits for a slow service: the exchange in flight ends as
// cancelled and later ones fail at once. In a child process, since the abort is for good.
TEST(HttpExchangeDeathTest, AbortAllEndsTheExchangeInFlightAndRefusesNewOnes)
{
    // The "threadsafe" death-test style re-runs the test binary for the child. The child starts
    // server and client threads, and the abort stays in effect for the rest of that process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::promise<void> desistiu;
            const std::shared_future<void> fim = desistiu.get_future().share();
            std::atomic<bool> chegou{false};
            std::atomic<bool> respondeu{false};
            LocalServer server;
            server.server().Get("/lento", [&](const httplib::Request &, httplib::Response &res) {
                // Tells the main thread that the request is in flight before it calls AbortAll.
                // The loop below spins on this flag.
                chegou = true;
                // Blocks until the child sets the promise, after reading respondeu, or at most 20
                // s.
                fim.wait_for(std::chrono::seconds(20));
                respondeu = true;
                res.set_content("tarde", "text/plain");
            });
            if (!server.start())
                std::_Exit(2);
            HttpOptions o;
            o.readTimeoutMs = 60000;
            o.deadlineMs = 60000;
            const QString url = server.baseUrl() + QStringLiteral("lento");
            HttpReply r;
            std::thread t([&] { r = HttpExchange(o).Get(url); });
            while (!chegou)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            HttpExchange::AbortAll();
            t.join();
            const bool esperou = respondeu;
            desistiu.set_value();
            const HttpReply depois = HttpExchange(o).Get(url);
            std::fprintf(stderr, "esperou=%d completa=%d erro=%s depois=%s\n", int(esperou), int(r.completa),
                         qPrintable(r.erro), qPrintable(depois.erro));
            std::_Exit(!esperou && !r.completa && r.erro == QStringLiteral("cancelado")
                               && depois.erro == QStringLiteral("cancelado")
                           ? 0
                           : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(InternetCheckTest, AnyAnswerIsOnlineAndNoAnswerIsNot)
{
    LocalServer server;
    server.server().Get("/", [](const httplib::Request &, httplib::Response &res) { res.set_content("ok", "text/plain"); });
    server.server().Get("/grande", [](const httplib::Request &, httplib::Response &res) {
        // A 5 MiB body still counts as online, so the check does not depend on how large the
        // answer is.
        res.set_content(std::string(size_t(5 * HttpOptions::MiB), 'x'), "text/plain");
    });
    ASSERT_TRUE(server.start());
    const struct
    {
        QString url;
        bool online;
    } casos[] = {{server.baseUrl(), true},
                 {server.baseUrl() + QStringLiteral("nada"), true}, // a 404 is an answer
                 {server.baseUrl() + QStringLiteral("grande"), true},
                 {QStringLiteral("http://127.0.0.1:1/"), false},
                 {QStringLiteral("sem-esquema"), false}};
    for (const auto &c : casos) {
        InternetCheck verificacao(c.url);
        // Any HTTP answer counts as online, even a 404. A refused port, or a URL with no scheme,
        // does not.
        EXPECT_EQ(verificacao.Online(false), c.online) << c.url.toStdString();
    }
}

TEST(HttpExchangeTest, RedirectLoopsAndUrlsWithControlCharactersFail)
{
    LocalServer server;
    // The route redirects to itself, so only the client's redirect limit can end the chain.
    server.server().Get("/loop", [](const httplib::Request &, httplib::Response &res) { res.set_redirect("/loop"); });
    ASSERT_TRUE(server.start());
    HttpExchange http;
    const HttpReply laco = http.Get(server.baseUrl() + QStringLiteral("loop"));
    EXPECT_FALSE(laco.completa);
    EXPECT_EQ(laco.erro, QStringLiteral("redirecionamentos demais"));
    // The CR LF would start a new header line, so the URL is refused before anything is sent.
    const HttpReply injecao = http.Get(server.baseUrl() + QStringLiteral("x\r\nX-Injected: 1"));
    EXPECT_FALSE(injecao.completa);
    EXPECT_EQ(injecao.erro, QStringLiteral("URL com caractere de controle"));
    // A scheme other than http or https does not complete.
    EXPECT_FALSE(http.Get(QStringLiteral("ftp://127.0.0.1/x")).completa);
}

TEST(HttpExchangeTest, BearerTokenStaysWithItsServer)
{
    LocalServer outro;
    std::string visto = "<nada>";
    outro.server().Get("/alvo", [&](const httplib::Request &req, httplib::Response &res) {
        // get_header_value gives an empty string when the header is absent. visto starts as
        // "<nada>", so a final value of "" proves the request arrived without the token.
        visto = req.get_header_value("Authorization");
        res.set_content("ok", "text/plain");
    });
    ASSERT_TRUE(outro.start());
    LocalServer server;
    std::string local;
    const std::string fora = (outro.baseUrl() + QStringLiteral("alvo")).toStdString();
    // The other server listens on a different port, so this redirect leaves the origin the token
    // was given for.
    server.server().Get("/fora", [fora](const httplib::Request &, httplib::Response &res) { res.set_redirect(fora); });
    // A same-server redirect, after which the token is expected to be sent again.
    server.server().Get("/dentro", [](const httplib::Request &, httplib::Response &res) { res.set_redirect("/aqui"); });
    server.server().Get("/aqui", [&](const httplib::Request &req, httplib::Response &res) {
        local = req.get_header_value("Authorization");
        res.set_content("ok", "text/plain");
    });
    ASSERT_TRUE(server.start());
    const HttpHeaders token{{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer segredo")}};
    HttpExchange http;
    EXPECT_TRUE(http.Get(server.baseUrl() + QStringLiteral("fora"), token).Sucesso());
    EXPECT_EQ(visto, "");
    EXPECT_TRUE(http.Get(server.baseUrl() + QStringLiteral("dentro"), token).Sucesso());
    EXPECT_EQ(local, "Bearer segredo");
}

// HTTPS: the test CA is trusted only where the client is told so.
class HttpsTest : public ::testing::Test
{
protected:
    // The certificates are made once for the whole suite and freed in TearDownTestSuite.
    static void SetUpTestSuite() { s_certs = new TestCertificates; }
    static void TearDownTestSuite()
    {
        delete s_certs;
        s_certs = nullptr;
    }
    // Every test stops at once if the certificates could not be made, and the failure shows their
    // error text.
    void SetUp() override { ASSERT_TRUE(s_certs->valid()) << s_certs->error().toStdString(); }

    // Registers /ok, starts the server and fetches it, trusting ca in addition to the defaults.
    // EXPECT rather than ASSERT is used because gtest's ASSERT macros need a void function.
    static HttpReply Busca(LocalServer &server, const QString &ca, const QString &host = QStringLiteral("127.0.0.1"))
    {
        server.server().Get(
            "/ok", [](const httplib::Request &, httplib::Response &res) { res.set_content("ok", "text/plain"); });
        EXPECT_TRUE(server.start());
        HttpOptions o;
        o.extraCaFile = ca;
        return HttpExchange(o).Get(server.baseUrl(host) + QStringLiteral("ok"));
    }

    static TestCertificates *s_certs;
};

TestCertificates *HttpsTest::s_certs = nullptr;

TEST_F(HttpsTest, TrustedCertificateForTheHostSucceeds)
{
    // The server certificate must be accepted under both the IP address and the host name.
    for (const QString &host : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}) {
        SCOPED_TRACE(host.toStdString());
        LocalServer server(s_certs->serverCertFile(), s_certs->serverKeyFile());
        const HttpReply r = Busca(server, s_certs->caFile(), host);
        EXPECT_TRUE(r.Sucesso()) << r.erro.toStdString();
        EXPECT_EQ(r.corpo, QByteArray("ok"));
    }
}

TEST_F(HttpsTest, UntrustedOrMismatchedCertificatesFail)
{
    struct Caso
    {
        const char *nome;
        QString cert, key, ca;
    };
    // The three cases are the CA not given to the client, a certificate from another CA, and a
    // certificate for another host. Each must fail with an error starting "certificado recusado".
    const Caso casos[] = {
        {"test CA not trusted", s_certs->serverCertFile(), s_certs->serverKeyFile(), QString()},
        {"signed by another CA", s_certs->untrustedCertFile(), s_certs->untrustedKeyFile(), s_certs->caFile()},
        {"issued for another host", s_certs->wrongHostCertFile(), s_certs->wrongHostKeyFile(), s_certs->caFile()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        LocalServer server(c.cert, c.key);
        const HttpReply r = Busca(server, c.ca);
        EXPECT_FALSE(r.completa);
        EXPECT_TRUE(r.erro.startsWith(QStringLiteral("certificado recusado"))) << r.erro.toStdString();
    }
}

TEST_F(HttpsTest, RestClientTrustsOnlyWhatItIsGiven)
{
    LocalServer server(s_certs->serverCertFile(), s_certs->serverKeyFile());
    server.server().Get("/ok", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(R"({"result":["S"]})", "application/json");
    });
    ASSERT_TRUE(server.start());
    TClass_RestLib rest;
    // Without the test CA the REST client yields "ERRO". Once the CA file is passed in its
    // options, it yields the first element of "result".
    EXPECT_EQ(rest.GetResponseAsString(server.baseUrl(), QStringLiteral("ok")), QStringLiteral("ERRO"));
    HttpOptions confia;
    confia.extraCaFile = s_certs->caFile();
    rest.SetOpcoes(confia);
    EXPECT_EQ(rest.GetResponseAsString(server.baseUrl(), QStringLiteral("ok")), QStringLiteral("S"));
    rest.SetOpcoes(HttpOptions());
}

TEST_F(HttpsTest, DownloadOverHttpsAndNoRedirectDownToHttp)
{
    LocalServer plain;
    // A plain HTTP server with the same routes, used as the insecure target of the redirect below.
    Rotas(plain.server());
    ASSERT_TRUE(plain.start());
    LocalServer server(s_certs->serverCertFile(), s_certs->serverKeyFile());
    Rotas(server.server());
    const std::string inseguro = (plain.baseUrl() + QStringLiteral("files/data.bin")).toStdString();
    // An HTTPS route that redirects to the plain HTTP copy of data.bin.
    server.server().Get("/down/data.bin",
                        [inseguro](const httplib::Request &, httplib::Response &res) { res.set_redirect(inseguro); });
    ASSERT_TRUE(server.start());

    QTemporaryDir dir;
    TClassHttpLib::Limites limites;
    limites.extraCaFile = s_certs->caFile();
    TClassHttpLib http(limites);
    // Passing the test CA through the download limits lets the HTTPS download succeed with the
    // full size.
    ASSERT_TRUE(http.GetFile(server.baseUrl() + QStringLiteral("files/"), dir.path() + QLatin1Char('/'), QString(),
                             QStringLiteral("data.bin")));
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("data.bin"))).size(), qint64(kNovo.size()));

    DebugCapture log;
    // Moving from HTTPS down to HTTP is refused and logged, and the local file x.bin is never
    // created.
    EXPECT_FALSE(http.GetFile(server.baseUrl() + QStringLiteral("down/"), dir.path() + QLatin1Char('/'),
                              QStringLiteral("x.bin"), QStringLiteral("data.bin")));
    EXPECT_TRUE(log.anyStartsWith(QStringLiteral("GetFile - ") + server.baseUrl()
                                  + QStringLiteral("down/data.bin: redirecionamento recusado")))
        << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x.bin"))));
}

} // namespace
