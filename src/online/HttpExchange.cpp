/*
 * Performs blocking GET, HEAD and POST requests over cpp-httplib. Get loops over redirects, and
 * each hop calls Envia with whatever remains of the overall deadline. Envia splits the URL and
 * builds a plain or TLS client with every timeout capped by that remainder. It streams the body
 * through handlers that enforce the size cap, the deadline, the sink and progress. Meanwhile a
 * Watchdog thread stops the client when the deadline passes or when AbortAll runs. Watchdogs
 * register in one process-wide registry guarded by a mutex, and the abort flag set there is never
 * cleared.
 */
#include "HttpExchange.h"

#include <QElapsedTimer>
#include <QUrl>

#include <httplib.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

// Filled by SeparaUrl; path is everything from the first slash after the authority, query
// included.
struct UrlParts
{
    bool https = false;
    QString scheme;
    std::string host;
    int port = 0;
    std::string path;
};

// Splits an absolute http(s) URL. The path is kept as given (cpp-httplib only percent-encodes
// what cannot go on a request line); control characters are refused so that no name from
// outside can add header lines.
bool SeparaUrl(const QString &_Url, UrlParts &_Partes, QString &_Erro)
{
    const qsizetype sep = _Url.indexOf(QStringLiteral("://"));
    // A missing "://" or an empty scheme, as in "://host", gives a position of zero or below.
    if (sep <= 0) {
        _Erro = QStringLiteral("URL inválida");
        return false;
    }
    _Partes.scheme = _Url.left(sep).toLower();
    if (_Partes.scheme != QLatin1String("http") && _Partes.scheme != QLatin1String("https")) {
        _Erro = QStringLiteral("esquema não suportado: ") + _Partes.scheme;
        return false;
    }
    _Partes.https = _Partes.scheme == QLatin1String("https");
    const QString resto = _Url.mid(sep + 3);
    const qsizetype barra = resto.indexOf(QLatin1Char('/'));
    const QString autoridade = barra < 0 ? resto : resto.left(barra);
    const QString caminho = barra < 0 ? QStringLiteral("/") : resto.mid(barra);
    // The whole URL is scanned, path included, because the path goes raw onto the request line.
    for (const QChar c : _Url) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            _Erro = QStringLiteral("URL com caractere de controle");
            return false;
        }
    }
    // QUrl checks only the scheme and authority; credentials such as "user:pw@host" are refused.
    const QUrl url(_Partes.scheme + QStringLiteral("://") + autoridade, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) {
        _Erro = QStringLiteral("URL inválida");
        return false;
    }
    _Partes.host = url.host().toStdString();
    // A port left out falls back to 443 for https and 80 for http.
    _Partes.port = url.port(_Partes.https ? 443 : 80);
    _Partes.path = caminho.toUtf8().toStdString();
    return true;
}

class Watchdog;

// The exchanges in flight, for AbortAll; once it has run no new one starts.
struct Vigias
{
    std::mutex mutex;
    std::set<Watchdog *> ativos;
    bool abortado = false;
};

Vigias &TodosOsVigias()
{
    // A function-local static, built on first use; C++ makes that first construction thread-safe.
    static Vigias vigias;
    return vigias;
}

// Stops a client's exchange when the deadline passes, even in the middle of a read, or at
// once when every exchange is aborted.
class Watchdog
{
public:
    Watchdog(httplib::ClientImpl &_Cliente, qint64 _Ms)
    {
        {
            Vigias &v = TodosOsVigias();
            std::lock_guard<std::mutex> trava(v.mutex);
            // The flag is read under the registry lock that AbortAll takes. An exchange either
            // registers in time to be aborted or sees the flag already set.
            FAbortado = v.abortado;
            v.ativos.insert(this);
        }
        // The thread waits up to _Ms for the end or an abort. On a timeout it marks expiry and
        // stops the client. On an abort it stops the client only if the exchange has not ended.
        // The lock is released first, so the destructor and Aborta are not held up while the
        // client stops.
        FThread = std::thread([this, &_Cliente, _Ms] {
            std::unique_lock<std::mutex> trava(FMutex);
            if (!FFim.wait_for(trava, std::chrono::milliseconds(_Ms), [this] { return FEncerrado || FAbortado; })) {
                FExpirou = true;
                trava.unlock();
                _Cliente.stop();
            } else if (FAbortado && !FEncerrado) {
                trava.unlock();
                _Cliente.stop();
            }
        });
    }
    // The watchdog leaves the registry first, so AbortAll no longer reaches it. It then signals
    // the end and joins, because the thread uses this object and the client.
    ~Watchdog()
    {
        {
            Vigias &v = TodosOsVigias();
            std::lock_guard<std::mutex> trava(v.mutex);
            v.ativos.erase(this);
        }
        {
            std::lock_guard<std::mutex> trava(FMutex);
            FEncerrado = true;
        }
        FFim.notify_all();
        FThread.join();
    }
    bool Expirou() const
    {
        std::lock_guard<std::mutex> trava(FMutex);
        return FExpirou;
    }
    bool Abortado() const
    {
        std::lock_guard<std::mutex> trava(FMutex);
        return FAbortado;
    }
    // Called with the registry locked.
    void Aborta()
    {
        {
            // Lock order is always the registry first, then the watchdog's own mutex; nothing
            // takes them the other way round.
            std::lock_guard<std::mutex> trava(FMutex);
            FAbortado = true;
        }
        FFim.notify_all();
    }

private:
    mutable std::mutex FMutex;
    std::condition_variable FFim;
    bool FEncerrado = false;
    bool FExpirou = false;
    bool FAbortado = false;
    std::thread FThread;
};

bool EhRedirecionamento(int _Status)
{
    // 300 and 304 are not in the list, so they return as final answers.
    return _Status == 301 || _Status == 302 || _Status == 303 || _Status == 307 || _Status == 308;
}

std::chrono::milliseconds Ms(qint64 _Ms)
{
    // Never zero or negative: a remainder of 0 or less becomes 1 ms.
    return std::chrono::milliseconds(qMax<qint64>(1, _Ms));
}

} // namespace

HttpExchange::HttpExchange(HttpOptions _Opcoes) : FOpcoes(std::move(_Opcoes))
{
}

HttpReply HttpExchange::Get(const QString &_Url, const HttpHeaders &_Headers, const Sink &_Sink,
                            const Progress &_Progress)
{
    // One clock for all hops, so redirects share the deadline.
    QElapsedTimer relogio;
    relogio.start();
    QString url = _Url;
    HttpHeaders cabecalhos = _Headers;
    for (int salto = 0;; ++salto) {
        // With a deadline of 60000 ms and a first hop that took 45000 ms, the next hop gets 15000
        // ms.
        const qint64 restante = FOpcoes.deadlineMs - relogio.elapsed();
        if (restante <= 0) {
            HttpReply r;
            r.erro = QStringLiteral("prazo esgotado");
            return r;
        }
        HttpReply r = Envia(QStringLiteral("GET"), url, cabecalhos, {}, {}, _Sink, _Progress, restante);
        // Failures and non-redirect answers go back as they are.
        if (!r.completa || !EhRedirecionamento(r.status))
            return r;
        const QUrl atual(url);
        const QUrl destino = atual.resolved(QUrl(QString::fromUtf8(r.location)));
        const QString esquema = destino.scheme().toLower();
        HttpReply falha;
        falha.status = r.status;
        if (r.location.isEmpty()) {
            falha.erro = QStringLiteral("redirecionamento sem destino");
            return falha;
        }
        // salto counts the redirects already followed. With MaxRedirects at 5, a redirect
        // answering the sixth request fails, so at most five are followed.
        if (salto >= MaxRedirects) {
            falha.erro = QStringLiteral("redirecionamentos demais");
            return falha;
        }
        // Any hop may go to https, but http is allowed only from http; a redirect from https to
        // http is refused.
        if (esquema != QLatin1String("https")
            && !(esquema == QLatin1String("http") && atual.scheme().toLower() == QLatin1String("http"))) {
            falha.erro = QStringLiteral("redirecionamento recusado: ") + destino.toString();
            return falha;
        }
        // A bearer token is for the server it was given for, not for wherever that one points.
        const int padrao = esquema == QLatin1String("https") ? 443 : 80;
        if (destino.host() != atual.host()
            || destino.port(padrao) != atual.port(atual.scheme().toLower() == QLatin1String("https") ? 443 : 80)
            || esquema != atual.scheme().toLower()) {
            cabecalhos.removeIf([](const QPair<QByteArray, QByteArray> &h) {
                return h.first.compare("Authorization", Qt::CaseInsensitive) == 0;
            });
        }
        // Fully encoded, so the next SeparaUrl receives an already-escaped path.
        url = destino.toString(QUrl::FullyEncoded);
    }
}

HttpReply HttpExchange::Head(const QString &_Url, const HttpHeaders &_Headers)
{
    // A single exchange with the whole deadline; a 3xx comes back with its Location and is not
    // followed.
    return Envia(QStringLiteral("HEAD"), _Url, _Headers, {}, {}, {}, {}, FOpcoes.deadlineMs);
}

HttpReply HttpExchange::Post(const QString &_Url, const QByteArray &_Corpo, const QByteArray &_ContentType,
                             const HttpHeaders &_Headers)
{
    return Envia(QStringLiteral("POST"), _Url, _Headers, _Corpo, _ContentType, {}, {}, FOpcoes.deadlineMs);
}

HttpReply HttpExchange::Envia(const QString &_Metodo, const QString &_Url, const HttpHeaders &_Headers,
                              const QByteArray &_Corpo, const QByteArray &_ContentType, const Sink &_Sink,
                              const Progress &_Progress, qint64 _RestanteMs)
{
    HttpReply resposta;
    UrlParts partes;
    // A rejected URL returns with completa false, status 0 and the reason in erro.
    if (!SeparaUrl(_Url, partes, resposta.erro))
        return resposta;

    std::unique_ptr<httplib::ClientImpl> cliente;
    httplib::SSLClient *ssl = nullptr;
    if (partes.https) {
        auto c = std::make_unique<httplib::SSLClient>(partes.host, partes.port);
        if (!c->is_valid()) {
            resposta.erro = QStringLiteral("TLS indisponível");
            return resposta;
        }
        SSL_CTX *ctx = c->ssl_context();
        // An unreadable extra CA file fails the exchange rather than going on with fewer trusted
        // CAs.
        SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
        SSL_CTX_set_default_verify_paths(ctx);
        if (!FOpcoes.extraCaFile.isEmpty()
            && SSL_CTX_load_verify_locations(ctx, FOpcoes.extraCaFile.toLocal8Bit().constData(), nullptr) != 1) {
            resposta.erro = QStringLiteral("CA adicional ilegível: ") + FOpcoes.extraCaFile;
            return resposta;
        }
        // The raw pointer is kept only to read the verification result later; cliente owns the
        // object.
        ssl = c.get();
        cliente = std::move(c);
    } else {
        cliente = std::make_unique<httplib::ClientImpl>(partes.host, partes.port);
    }
    // Verification of the certificate and host name is the library's default; it is never
    // switched off.
    cliente->set_connection_timeout(Ms(qMin(FOpcoes.connectTimeoutMs, _RestanteMs)));
    cliente->set_read_timeout(Ms(qMin(FOpcoes.readTimeoutMs, _RestanteMs)));
    cliente->set_write_timeout(Ms(qMin(FOpcoes.readTimeoutMs, _RestanteMs)));
    // Redirects are left to Get's own rules; without keep-alive, each exchange uses its own
    // connection.
    cliente->set_follow_location(false);
    cliente->set_keep_alive(false);

    const bool head = _Metodo == QLatin1String("HEAD");
    const qint64 limite = FOpcoes.maxBodyBytes;
    QElapsedTimer relogio;
    relogio.start();

    httplib::Request req;
    req.method = _Metodo.toStdString();
    req.path = partes.path;
    // Caller headers go into a multimap, so repeated names are all sent.
    for (const auto &h : _Headers)
        req.headers.emplace(h.first.toStdString(), h.second.toStdString());
    // Sizes and progress count the bytes as sent.
    if (!req.has_header("Accept-Encoding"))
        req.headers.emplace("Accept-Encoding", "identity");
    if (!_ContentType.isEmpty())
        req.headers.emplace("Content-Type", _ContentType.toStdString());
    req.body = _Corpo.toStdString();

    bool excedeu = false;
    bool cancelado = false;
    bool expirou = false;
    int status = 0;
    qint64 recebidos = 0;
    const auto tamanhoDe = [](const httplib::Response &r) -> qint64 {
        if (!r.has_header("Content-Length"))
            return -1;
        bool ok = false;
        const qint64 n = QByteArray::fromStdString(r.get_header_value("Content-Length")).toLongLong(&ok);
        // A missing, unparseable or negative length gives -1.
        return ok && n >= 0 ? n : -1;
    };
    // Not called for HEAD, whose answer is read from the response afterwards.
    req.response_handler = [&](const httplib::Response &r) {
        status = r.status;
        resposta.tamanhoAnunciado = tamanhoDe(r);
        // The check fails before any body byte is read; -1 never exceeds the cap, so a body of
        // unannounced size is bounded per chunk below.
        if (resposta.tamanhoAnunciado > limite) {
            excedeu = true;
            return false;
        }
        return true;
    };
    if (!head) {
        req.content_receiver = [&](const char *dados, size_t n, uint64_t, uint64_t) {
            // The chunk that crosses the cap is counted first. With a 4 MiB cap, 4 MiB minus 100
            // bytes already received and a chunk of 200 bytes, the exchange aborts and that chunk
            // is neither stored nor sunk.
            recebidos += qint64(n);
            if (recebidos > limite) {
                excedeu = true;
                return false;
            }
            // The deadline is also checked per chunk, so a steady trickle of data cannot outlast
            // it.
            if (relogio.elapsed() > _RestanteMs) {
                expirou = true;
                return false;
            }
            // Only a 2xx body goes to the sink; other bodies stay in corpo for the caller.
            if (_Sink && status >= 200 && status <= 299) {
                if (!_Sink(dados, n)) {
                    cancelado = true;
                    return false;
                }
            } else {
                resposta.corpo.append(dados, qsizetype(n));
            }
            // An unknown total (-1) is passed as 0.
            if (_Progress && !_Progress(recebidos, qMax<qint64>(0, resposta.tamanhoAnunciado))) {
                cancelado = true;
                return false;
            }
            return true;
        };
    }

    httplib::Response res;
    httplib::Error erro = httplib::Error::Success;
    bool ok = false;
    {
        // The watchdog is scoped, and its destructor joins its thread before the flags are read.
        // An exchange starting after AbortAll returns as cancelled without sending.
        Watchdog vigia(*cliente, _RestanteMs);
        if (vigia.Abortado()) {
            resposta.erro = QStringLiteral("cancelado");
            return resposta;
        }
        ok = cliente->send(req, res, erro);
        expirou = expirou || vigia.Expirou();
        cancelado = cancelado || vigia.Abortado();
    }
    // A read time-out shortened to the deadline is the deadline too.
    if (!ok && relogio.elapsed() >= _RestanteMs)
        expirou = true;
    // The status seen by the response handler comes first, so a body cut for its size still
    // reports, for example, 200 alongside the error.
    resposta.status = status ? status : (res.status > 0 ? res.status : 0);
    if (head)
        resposta.tamanhoAnunciado = tamanhoDe(res);
    // A Location is read only from a complete answer.
    if (ok && !expirou && !cancelado) {
        resposta.completa = true;
        resposta.location = QByteArray::fromStdString(res.get_header_value("Location"));
        return resposta;
    }
    // A stop by the watchdog or a handler makes send fail with a generic library error. The flags
    // are checked first so that erro names the real cause: size, then time, then cancel, then
    // certificate.
    if (excedeu)
        resposta.erro = QStringLiteral("resposta acima do limite de %1 bytes").arg(limite);
    else if (expirou)
        resposta.erro = QStringLiteral("prazo esgotado");
    else if (cancelado)
        resposta.erro = QStringLiteral("cancelado");
    else if (erro == httplib::Error::SSLServerVerification && ssl)
        resposta.erro = QStringLiteral("certificado recusado: ")
                        + QString::fromUtf8(X509_verify_cert_error_string(ssl->get_openssl_verify_result()));
    else
        resposta.erro = QString::fromStdString(httplib::to_string(erro));
    return resposta;
}

void HttpExchange::AbortAll()
{
    Vigias &v = TodosOsVigias();
    std::lock_guard<std::mutex> trava(v.mutex);
    // The flag stays set from here on: exchanges already registered are stopped, and later ones
    // return as cancelled at once.
    v.abortado = true;
    for (Watchdog *w : v.ativos)
        w->Aborta();
}
