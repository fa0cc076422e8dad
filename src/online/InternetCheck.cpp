#include "InternetCheck.h"

#include "HttpExchange.h"

#include <QUrl>

InternetCheck::InternetCheck(QString _Url) : FUrl(std::move(_Url))
{
}

bool InternetCheck::Online(bool _UsarLembrado)
{
    if (_UsarLembrado && FLembrado)
        return true;
    const QUrl url(FUrl);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    // Any answer at all means the network is there. Through HttpExchange, so that the
    // program's exit does not wait for a check still out.
    HttpOptions opcoes;
    opcoes.deadlineMs = 20000;
    const HttpReply resposta = HttpExchange(opcoes).Get(FUrl, {{"Cache-Control", "no-cache"}});
    // A body cut for its size still came from the network.
    const bool online = resposta.completa || resposta.status > 0;
    if (online)
        FLembrado = true;
    return online;
}
