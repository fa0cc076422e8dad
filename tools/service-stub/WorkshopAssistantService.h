#pragma once

#include <QByteArray>
#include <QString>

namespace servicestub {

// The workshop-assistant web service as the stand-in plays it (below "/tuvoradiagapi/" on the
// auth port): the login answers for any serial number with a token and that serial, and the
// company, its phones and its address are one sample workshop, for a bearer token only.
// Refusals, slow or unreadable answers and another scanner's login are configured as rules.
class WorkshopAssistantService
{
public:
    static constexpr const char *kPrefix = "/tuvoradiagapi/";

    struct Answer
    {
        int status = 404;
        QByteArray body = "VAZIO";
        QByteArray contentType = "text/plain";
    };

    static bool Serves(const QString &_Path) { return _Path.startsWith(QLatin1String(kPrefix)); }
    static Answer Handle(const QString &_Method, const QString &_Path, const QByteArray &_Authorization);
    // The token the login hands out for a serial number given as Base64 text.
    static QByteArray Token(const QByteArray &_SerialB64);
};

} // namespace servicestub
