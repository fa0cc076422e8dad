#include "ServiceStub.h"

#include <httplib.h>

#include <QDateTime>
#include <QFile>

#include <nlohmann/json.hpp>

#include <chrono>

namespace servicestub {

namespace {

std::string Base64Url(const QByteArray &_Bytes)
{
    return _Bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

// An unsigned token that expires in a day: enough for the clients, which only read claims.
std::string Token()
{
    const qint64 exp = QDateTime::currentSecsSinceEpoch() + 86400;
    const QByteArray payload = QByteArray("{\"sub\":\"service-stub\",\"exp\":") + QByteArray::number(exp) + "}";
    return Base64Url(R"({"alg":"none","typ":"JWT"})") + "." + Base64Url(payload) + "." + Base64Url("service-stub");
}

// Sends the first half of _Body after announcing all of it, then drops the connection.
void SetTruncated(httplib::Response &_Res, std::string _Body, const std::string &_Type)
{
    // Shared ownership keeps the body alive for the provider, which httplib calls after this
    // function returns.
    auto body = std::make_shared<std::string>(std::move(_Body));
    _Res.set_content_provider(body->size(), _Type, [body](size_t offset, size_t length, httplib::DataSink &sink) {
        const size_t half = body->size() / 2;
        // Returning false before the announced length is reached ends the response short. For a
        // 10-byte body, Content-Length says 10, bytes 0 to 4 go out, and the call at offset 5
        // stops it.
        if (offset >= half)
            return false;
        sink.write(body->data() + offset, std::min(length, half - offset));
        return true;
    });
}

} // namespace

// Members are built in declaration order, FOptions first, so the tree, the rules and the log read
// the options after they have been moved in.
ServiceStub::ServiceStub(StubOptions _Options)
    : FOptions(std::move(_Options)), FTree(FOptions), FRules(FOptions.answers), FLog(FOptions.log)
{
}

ServiceStub::~ServiceStub()
{
    Stop();
}

QByteArray ServiceStub::PortsLine() const
{
    // Before Start every port reads 0; after it, the ports actually bound, including those picked
    // for a 0 option.
    nlohmann::ordered_json line;
    for (Service s : kServices)
        line[ServiceName(s)] = Port(s);
    line["scheme"] = Https() ? "https" : "http";
    return QByteArray::fromStdString(line.dump());
}

bool ServiceStub::Start(QString &_Erro)
{
    // The log and the rules are checked before any port is bound, so their failures leave nothing
    // listening.
    if (!FLog.Ok()) {
        _Erro = QStringLiteral("cannot open the request log: ") + FOptions.log;
        return false;
    }
    const QString rulesError = FRules.Error();
    if (!rulesError.isEmpty()) {
        _Erro = QStringLiteral("answers: ") + rulesError;
        return false;
    }
    for (Service s : kServices) {
        std::unique_ptr<httplib::Server> server;
        if (Https())
            server = std::make_unique<httplib::SSLServer>(FOptions.cert.toLocal8Bit().constData(),
                                                          FOptions.key.toLocal8Bit().constData());
        else
            server = std::make_unique<httplib::Server>();
        // With HTTPS, this fails when the certificate or key files cannot be loaded.
        if (!server->is_valid()) {
            _Erro = QStringLiteral("the certificate or key cannot be used: ") + FOptions.cert;
            return false;
        }
        // Without SO_REUSEPORT (httplib's default sets it): a second stand-in on a busy port
        // must fail instead of sharing the port with the first.
        server->set_socket_options([](socket_t sock) {
            int yes = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char *>(&yes), sizeof(yes));
        });
        // Every route of every method lands in Handle, which knows the service from the captured
        // s.
        const auto handler = [this, s](const httplib::Request &req, httplib::Response &res) { Handle(s, req, res); };
        server->Get(".*", handler);
        server->Post(".*", handler);
        server->Put(".*", handler);
        server->Delete(".*", handler);
        server->Options(".*", handler);
        const int wanted = FOptions.port(s);
        int port = wanted;
        // Port 0 lets the system pick: bind_to_any_port returns the chosen port, or a negative
        // value on failure.
        if (wanted == 0)
            port = server->bind_to_any_port("127.0.0.1");
        else if (!server->bind_to_port("127.0.0.1", wanted))
            port = -1;
        if (port <= 0) {
            _Erro = QStringLiteral("cannot listen on 127.0.0.1:%1 (%2)").arg(wanted).arg(QLatin1String(ServiceName(s)));
            return false;
        }
        // FPorts is indexed by the service's enum value, as Port reads it.
        FPorts[static_cast<std::size_t>(s)] = port;
        FServers.push_back(std::move(server));
    }
    // Threads start only after every port is bound, so a failed Start leaves no server listening;
    // each listen_after_bind blocks until stop is called.
    for (auto &server : FServers)
        FThreads.emplace_back([srv = server.get()] { srv->listen_after_bind(); });
    return true;
}

void ServiceStub::Stop()
{
    // Stopping all servers first makes each listen_after_bind return, so the joins do not wait
    // forever; a second Stop finds empty lists.
    for (auto &server : FServers)
        server->stop();
    for (auto &t : FThreads)
        if (t.joinable())
            t.join();
    FThreads.clear();
    FServers.clear();
}

void ServiceStub::Handle(Service _Service, const httplib::Request &_Req, httplib::Response &_Res)
{
    const QString path = QString::fromStdString(_Req.path);
    // Matching happens once per request, so a rule limited by times is used up here even when it
    // only passes through.
    const std::optional<AnswerRules::Answer> rule = FRules.Match(_Service, QString::fromStdString(_Req.method), path);
    if (rule && rule->delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(rule->delayMs));
    qint64 bytes = 0;
    // For a rule's own answer the logged bytes are the full body, even when truncate sends only
    // half.
    if (rule && !rule->passthrough) {
        _Res.status = rule->status;
        const std::string type = rule->contentType.isEmpty() ? "text/plain" : rule->contentType.toStdString();
        if (rule->truncate)
            SetTruncated(_Res, rule->body.toStdString(), type);
        else
            _Res.set_content(rule->body.toStdString(), type);
        bytes = rule->body.size();
    } else if (_Service == Service::Update) {
        bytes = ServeUpdate(_Req, _Res, rule && rule->truncate);
    } else {
        bytes = ServePortal(_Service, _Req, _Res);
    }
    // Logged after the answer is set, with the status the handler chose and the raw Authorization
    // header, which the log masks.
    FLog.Add(_Service, _Req.method, _Req.path, _Res.status, bytes, _Req.get_header_value("Authorization"), _Req.body);
}

qint64 ServiceStub::ServeUpdate(const httplib::Request &_Req, httplib::Response &_Res, bool _Truncate)
{
    // Other methods get 405 with no body.
    if (_Req.method != "GET" && _Req.method != "HEAD") {
        _Res.status = 405;
        return 0;
    }
    const UpdateTree::Answer a = FTree.Resolve(QString::fromStdString(_Req.path));
    switch (a.kind) {
    case UpdateTree::Answer::NotFound:
        _Res.status = 404;
        _Res.set_content("not found", "text/plain");
        // The length of "not found".
        return 9;
    case UpdateTree::Answer::Generated:
        _Res.status = 200;
        if (_Truncate)
            SetTruncated(_Res, a.content.toStdString(), a.contentType.toStdString());
        else
            _Res.set_content(a.content.toStdString(), a.contentType.toStdString());
        // Generated answers report their full size even when truncated.
        return a.content.size();
    case UpdateTree::Answer::File:
        break;
    }
    // Shared so the open file outlives this call and stays open while httplib pulls pieces.
    auto file = std::make_shared<QFile>(a.localPath);
    if (!file->open(QIODevice::ReadOnly)) {
        _Res.status = 500;
        return 0;
    }
    const qint64 size = file->size();
    // Content-Length announces the whole file; when truncated, e.g. 1,000,001 bytes, only the
    // first 500,000 go out.
    const qint64 sent = _Truncate ? size / 2 : size;
    _Res.status = 200;
    // Streamed from the file in pieces: large databases never sit in memory.
    _Res.set_content_provider(
        size_t(size), a.contentType.toStdString(), [file, sent](size_t offset, size_t length, httplib::DataSink &sink) {
            // Each call seeks to the offset httplib asks for and reads at most 256 KiB, never past
            // sent; reaching sent or a failed read returns false and ends the response.
            if (qint64(offset) >= sent || !file->seek(qint64(offset)))
                return false;
            const QByteArray piece = file->read(std::min<qint64>({qint64(length), sent - qint64(offset), 256 * 1024}));
            if (piece.isEmpty())
                return false;
            sink.write(piece.constData(), size_t(piece.size()));
            return true;
        });
    return sent;
}

qint64 ServiceStub::ServePortal(Service _Service, const httplib::Request &_Req, httplib::Response &_Res)
{
    std::string body;
    // The gateway answers every request on the sgw port, including its 404s.
    if (_Service == Service::Sgw) {
        const GatewayService::Answer a = FGateway.Handle(
            QString::fromStdString(_Req.method), QString::fromStdString(_Req.path),
            QByteArray::fromStdString(_Req.get_header_value("Authorization")), QByteArray::fromStdString(_Req.body));
        _Res.status = a.status;
        _Res.set_content(a.body.toStdString(), a.contentType.toStdString());
        return a.body.size();
    }
    if (_Service == Service::Auth && WorkshopAssistantService::Serves(QString::fromStdString(_Req.path))) {
        const WorkshopAssistantService::Answer a = WorkshopAssistantService::Handle(
            QString::fromStdString(_Req.method), QString::fromStdString(_Req.path),
            QByteArray::fromStdString(_Req.get_header_value("Authorization")));
        _Res.status = a.status;
        _Res.set_content(a.body.toStdString(), a.contentType.toStdString());
        return a.body.size();
    }
    // rfind(prefix, 0) == 0 is a prefix test.
    if (_Service == Service::General && _Req.method == "POST" && _Req.path.rfind("/v1/GER_CF_HIST_SW/v2/", 0) == 0) {
        body = R"({"result":["OK"]})";
    } else if (_Service == Service::General && _Req.method == "GET" && _Req.path.rfind("/loja/", 0) == 0) {
        // The maker's online store, for the program's "open the store" button.
        body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Loja Brisel</title></head>"
               "<body><h1>Loja Brisel</h1><p>Online store stand-in: service-stub.</p></body></html>";
        _Res.status = 200;
        _Res.set_content(body, "text/html; charset=utf-8");
        return qint64(body.size());
    } else if (_Service == Service::Auth && _Req.method == "POST" && _Req.path == "/Auth/v1/Login") {
        // A JSON string holding the token, sent with the shared 200 below.
        body = "\"" + Token() + "\"";
    } else if (const std::optional<AiAnswers::Answer> ai = ServeAi(_Service, _Req)) {
        _Res.status = ai->status;
        _Res.set_content(ai->body, ai->contentType);
        return qint64(ai->body.size());
    } else {
        _Res.status = 404;
        _Res.set_content("VAZIO", "text/plain");
        return 5;
    }
    // Shared ending for the two JSON replies above.
    _Res.status = 200;
    _Res.set_content(body, "application/json");
    return qint64(body.size());
}

std::optional<AiAnswers::Answer> ServiceStub::ServeAi(Service _Service, const httplib::Request &_Req)
{
    const QString path = QString::fromStdString(_Req.path);
    // The path after a prefix, e.g. "/Ai/v1/K/Dtc/P0300" gives "P0300".
    const auto resto = [&path](const char *_Prefixo) { return path.mid(qsizetype(qstrlen(_Prefixo))); };
    if (_Service == Service::Auth && _Req.method == "GET" && path.startsWith(QLatin1String("/Ai/"))) {
        // Any bearer value is accepted; only the scheme is checked. Other /Ai/ paths return
        // nothing and end as 404 in ServePortal.
        if (_Req.get_header_value("Authorization").rfind("Bearer ", 0) != 0)
            return AiAnswers::Answer{401, "\"ERRO\"", "application/json"};
        if (path.startsWith(QLatin1String("/Ai/v1/K/Dtc/")))
            return AiAnswers::Explanation(resto("/Ai/v1/K/Dtc/"));
        if (path.startsWith(QLatin1String("/Ai/v5/K/")))
            return AiAnswers::CloudText(resto("/Ai/v5/K/"));
        return std::nullopt;
    }
    // Reports go through the FAi member, while the AI texts use static calls.
    if (_Service == Service::Report && _Req.method == "POST" && path == QLatin1String("/Report/v1/CreateReport"))
        return FAi.CreateReport(_Req.body);
    if (_Service == Service::Report && _Req.method == "GET" && path.startsWith(QLatin1String("/Report/v1/GetReport/")))
        return FAi.GetReport(resto("/Report/v1/GetReport/"));
    return std::nullopt;
}

} // namespace servicestub
