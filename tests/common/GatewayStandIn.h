#pragma once

// The security-gateway service stand-in on free ports with its answer rules, and the service
// client talking to it. The client's web login page is "opened" by fetching it, which is how
// the stand-in learns that the technician logged in; the pages asked for are kept.

#include "ServiceStubProcess.h"
#include "TClassSgwManager.h"
#include "TClass_RestLib.h"

#include <httplib.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class GatewayStandIn
{
public:
    // Starts the stand-in with its rules file in _Folder; Error() says why it did not.
    bool Start(const QString &_Folder, TClassSgwManager::TAgoraUtc _AgoraUtc = {})
    {
        m_answers = _Folder + QStringLiteral("/gateway-answers.json");
        if (!Rules("[]") || !stub.Start({QStringLiteral("--answers"), m_answers}))
            return false;
        base = stub.BaseUrl("sgw");
        NewClient(std::move(_AgoraUtc));
        return true;
    }
    // A new client (nobody logged in) in place of the one before.
    void NewClient(TClassSgwManager::TAgoraUtc _AgoraUtc = {})
    {
        sgw = std::make_unique<TClassSgwManager>(
            rest, base, base,
            [this](const QString &_Url) {
                pages << _Url;
                const QUrl u(_Url);
                httplib::Client c("127.0.0.1", u.port());
                const auto r = c.Get(u.path().toStdString());
                return r && r->status == 200;
            },
            std::move(_AgoraUtc));
    }
    // The stand-in's rules (a JSON array), read again at its next request.
    bool Rules(const QByteArray &_Rules)
    {
        QFile f(m_answers);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        return f.write("{\"rules\": " + _Rules + "}") > 0;
    }
    QString Error() const { return stub.Error(); }
    // Service calls that reached the stand-in with _Method on a path containing _Path.
    int Requests(const char *_Method, const QString &_Path) const
    {
        return int(stub.Paths(_Method).filter(_Path).size());
    }

    ServiceStubProcess stub;
    QString base;
    TClass_RestLib rest;
    std::unique_ptr<TClassSgwManager> sgw;
    QStringList pages;

private:
    QString m_answers;
};
