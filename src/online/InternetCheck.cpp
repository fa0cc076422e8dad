#include "InternetCheck.h"

#include <httplib.h>

#include <QUrl>

InternetCheck::InternetCheck(QString _Url) : FUrl(std::move(_Url))
{
}

bool InternetCheck::Online(bool _UsarLembrado)
{
    if (_UsarLembrado && FLembrado)
        return true;
    try {
        const QUrl url(FUrl);
        if (!url.isValid() || url.host().isEmpty())
            return false;
        const std::string base = (url.scheme() + QStringLiteral("://") + url.authority()).toStdString();
        httplib::Client cliente(base);
        cliente.set_connection_timeout(10, 0);
        cliente.set_read_timeout(10, 0);
        const std::string caminho = url.path().isEmpty() ? std::string("/") : url.path().toStdString();
        const auto resposta = cliente.Get(caminho, httplib::Headers{{"Cache-Control", "no-cache"}});
        const bool online = static_cast<bool>(resposta);
        if (online)
            FLembrado = true;
        return online;
    } catch (...) {
        return false;
    }
}
