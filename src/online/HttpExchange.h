#pragma once

#include "HttpOptions.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

// One HTTP exchange as it arrived, or why none did.
struct HttpReply
{
    // True when a complete answer arrived (whatever its status).
    bool completa = false;
    int status = 0;
    QByteArray corpo;
    // The announced Content-Length, -1 when none was announced.
    qint64 tamanhoAnunciado = -1;
    // The Location header of a redirect.
    QByteArray location;
    // Empty when complete; otherwise what went wrong, for the log.
    QString erro;

    bool Sucesso() const { return completa && status >= 200 && status <= 299; }
};

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// Blocking HTTP(S) requests on cpp-httplib, the same rules for every client of the program:
// - TLS 1.2 or later; the server's certificate and host name are always verified against
//   the system CAs plus the optional extra CA file.
// - the connection, each read and the whole exchange are bounded in time; bodies are bounded
//   in size (a body over the cap fails the exchange instead of filling memory or disk);
// - a GET follows at most a few redirects and never one that leaves https;
//   POST and HEAD never follow redirects.
// No event loop runs: callable from any thread, one exchange per object at a time.
class HttpExchange
{
public:
    // Receives the bytes of a 2xx body as they arrive; false aborts the exchange.
    using Sink = std::function<bool(const char *data, size_t size)>;
    // Bytes received so far and the announced total (0 when unknown); false aborts.
    using Progress = std::function<bool(qint64 received, qint64 total)>;

    static constexpr int MaxRedirects = 5;

    explicit HttpExchange(HttpOptions _Opcoes = {});

    const HttpOptions &Opcoes() const { return FOpcoes; }

    // GET of the URL. With a sink, a 2xx body goes to the sink instead of corpo (the size cap
    // still applies); other bodies are kept in corpo.
    HttpReply Get(const QString &_Url, const HttpHeaders &_Headers = {}, const Sink &_Sink = {},
                  const Progress &_Progress = {});
    HttpReply Head(const QString &_Url, const HttpHeaders &_Headers = {});
    HttpReply Post(const QString &_Url, const QByteArray &_Corpo, const QByteArray &_ContentType,
                   const HttpHeaders &_Headers = {});

    // For the program's exit: every exchange in flight, in any thread, ends now as cancelled,
    // and later ones fail at once, so that nothing waits for a slow service's time-out.
    static void AbortAll();

private:
    HttpReply Envia(const QString &_Metodo, const QString &_Url, const HttpHeaders &_Headers, const QByteArray &_Corpo,
                    const QByteArray &_ContentType, const Sink &_Sink, const Progress &_Progress, qint64 _RestanteMs);

    HttpOptions FOpcoes;
};
