#pragma once

#include "AiAnswers.h"
#include "AnswerRules.h"
#include "GatewayService.h"
#include "RequestLog.h"
#include "StubOptions.h"
#include "UpdateTree.h"
#include "WorkshopAssistantService.h"

#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace servicestub {

// The stand-in for the maker's servers: the update server's folders and the four portal
// services, each on its own port of 127.0.0.1, over HTTP or (with a certificate) HTTPS.
class ServiceStub
{
public:
    explicit ServiceStub(StubOptions _Options);
    ~ServiceStub();

    // Binds every port and starts serving; false with the reason when a port or the
    // certificate is refused.
    bool Start(QString &_Erro);
    void Stop();

    int Port(Service _Service) const { return FPorts[static_cast<std::size_t>(_Service)]; }
    bool Https() const { return !FOptions.cert.isEmpty(); }
    const UpdateTree &Tree() const { return FTree; }
    // The first line the executable prints: {"update":9000,...,"scheme":"http"}.
    QByteArray PortsLine() const;

private:
    void Handle(Service _Service, const httplib::Request &_Req, httplib::Response &_Res);
    // The stand-in's own answers; the number of body bytes sent.
    qint64 ServeUpdate(const httplib::Request &_Req, httplib::Response &_Res, bool _Truncate);
    qint64 ServePortal(Service _Service, const httplib::Request &_Req, httplib::Response &_Res);
    // The AI and report requests (a bearer token is required for the AI ones).
    std::optional<AiAnswers::Answer> ServeAi(Service _Service, const httplib::Request &_Req);

    StubOptions FOptions;
    UpdateTree FTree;
    AnswerRules FRules;
    RequestLog FLog;
    std::vector<std::unique_ptr<httplib::Server>> FServers;
    std::vector<std::thread> FThreads;
    std::array<int, 5> FPorts{};
    AiAnswers FAi;
    GatewayService FGateway;
};

} // namespace servicestub
