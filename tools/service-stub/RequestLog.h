#pragma once

#include "StubOptions.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <mutex>

namespace servicestub {

// One JSON line per answered request, written and flushed at once so that a test can read
// the file while the stand-in runs:
// {"service":"update","method":"GET","path":"/briselv6/...","status":200,"bytes":1234,
//  "authorization":"Bearer eyJhbG... (812 caracteres)","body":"..."}
// "authorization" (its credential masked) and "body" (requests with a body, first 64 KiB)
// only when present.
class RequestLog
{
public:
    // Empty: no log; "-": standard output.
    explicit RequestLog(const QString &_Target);
    ~RequestLog();
    RequestLog(const RequestLog &) = delete;
    RequestLog &operator=(const RequestLog &) = delete;

    bool Ok() const { return FOk; }
    void Add(Service _Service, const std::string &_Method, const std::string &_Path, int _Status, qint64 _Bytes,
             const std::string &_Authorization, const std::string &_Body);
    // "Bearer abcdef... (40 caracteres)": the scheme and what the log may show of the credential.
    static std::string MaskedAuthorization(const std::string &_Authorization);

private:
    std::FILE *FFile = nullptr;
    bool FOwned = false;
    bool FOk = true;
    std::mutex FMutex;
};

} // namespace servicestub
