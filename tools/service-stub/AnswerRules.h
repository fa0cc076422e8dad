#pragma once

#include "StubOptions.h"

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

namespace servicestub {

// Configured answers: the first rule that matches a request's service, method and path
// answers it instead of the stand-in's own behaviour. The rule file is read again whenever
// it changes, so a test can change the answers while the stand-in runs.
//
// A rule: {"service": "auth", "method": "GET", "path": "/Ai/v5/K/*", "status": 200,
//          "body": "text" | "json": <any JSON>, "contentType": "...", "delayMs": 0,
//          "truncate": false, "times": N}
// "service" and "method" are optional (any); a path ending in "*" matches by prefix; "times"
// limits how many requests the rule answers (counted since the file was last read);
// "truncate" announces the whole body but sends half of it and closes the connection.
class AnswerRules
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType;
        int delayMs = 0;
        bool truncate = false;
        // No status or body of its own: the stand-in answers as usual, after the delay and
        // cut short when "truncate" is set.
        bool passthrough = false;
    };

    // _File may be empty: no rules.
    explicit AnswerRules(QString _File);

    // The configured answer for a request, or nothing. Thread-safe.
    std::optional<Answer> Match(Service _Service, const QString &_Method, const QString &_Path);
    // Empty when the file reads, else why not (then no rules apply).
    QString Error();

    // The rules of a JSON text; empty on success, else the reason.
    struct Rule
    {
        std::optional<Service> service;
        QString method;
        QString path;
        bool prefix = false;
        int times = -1;
        int used = 0;
        Answer answer;
    };
    static QString Parse(const QByteArray &_Json, std::vector<Rule> &_Rules);

private:
    void ReloadIfChanged();

    QString FFile;
    std::mutex FMutex;
    std::filesystem::file_time_type FStamp{};
    std::uintmax_t FSize = 0;
    bool FLoaded = false;
    QString FError;
    std::vector<Rule> FRules;
};

} // namespace servicestub
