/*
 * Writes the request log. The constructor picks no output, standard output or a file opened for
 * appending. Add turns each request into one compact JSON line, masks its credential and writes it
 * under a mutex.
 */
#include "RequestLog.h"

#include "SecretText.h"

#include <nlohmann/json.hpp>

namespace servicestub {

RequestLog::RequestLog(const QString &_Target)
{
    if (_Target.isEmpty())
        return;
    // Standard output is not owned and so never closed; FOk stays true here, as it does when no
    // target is given.
    if (_Target == QLatin1String("-")) {
        FFile = stdout;
        return;
    }
    FFile = std::fopen(_Target.toLocal8Bit().constData(), "ab");
    FOwned = FFile != nullptr;
    FOk = FOwned;
}

RequestLog::~RequestLog()
{
    if (FOwned)
        std::fclose(FFile);
}

std::string RequestLog::MaskedAuthorization(const std::string &_Authorization)
{
    // The scheme stays readable; the credential shows only its first characters and length.
    const QString value = QString::fromStdString(_Authorization);
    // A space at position 0, or none at all, leaves no scheme, and the whole value is masked.
    const qsizetype blank = value.indexOf(QLatin1Char(' '));
    const QString scheme = blank > 0 ? value.left(blank + 1) : QString();
    return (scheme + SecretText::Mascara(value.mid(scheme.size()))).toStdString();
}

void RequestLog::Add(Service _Service, const std::string &_Method, const std::string &_Path, int _Status, qint64 _Bytes,
                     const std::string &_Authorization, const std::string &_Body)
{
    if (!FFile)
        return;
    nlohmann::ordered_json line;
    line["service"] = ServiceName(_Service);
    line["method"] = _Method;
    line["path"] = _Path;
    line["status"] = _Status;
    line["bytes"] = _Bytes;
    if (!_Authorization.empty())
        line["authorization"] = MaskedAuthorization(_Authorization);
    if (!_Body.empty())
        line["body"] = _Body.substr(0, 64 * 1024);
    // Bodies are not always UTF-8: replace what is not.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Only the write is locked, so building lines runs in parallel on the server threads.
    std::lock_guard lock(FMutex);
    std::fprintf(FFile, "%s\n", text.c_str());
    std::fflush(FFile);
}

} // namespace servicestub
