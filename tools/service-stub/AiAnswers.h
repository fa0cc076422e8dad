#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <mutex>
#include <string>

namespace servicestub {

// The stand-in's AI and report answers, built by rules from what the request carries: an
// explanation of a fault code from its system letter and a few known codes, a cloud text from
// the codes of a request key, and reports kept under a key and shown as a page.
class AiAnswers
{
public:
    struct Answer
    {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
    };

    // GET /Ai/v1/K/Dtc/<language>/<B64 serial>/<B64 system>/<B64 model>/<B64 title>/<B64 code>
    static Answer Explanation(const QString &_Key);
    // GET /Ai/v5/K/<language>/<B64 segments...>: a text over every fault code among the segments.
    static Answer CloudText(const QString &_Key);
    // POST /Report/v1/CreateReport: a report object with a "faults" array gets a new key.
    Answer CreateReport(const std::string &_Body);
    // GET /Report/v1/GetReport/<key>: the kept report as a page.
    Answer GetReport(const QString &_Key);

    // What the stand-in says of one fault code, in the request's language (English for 2,
    // Portuguese otherwise).
    static QString Explain(const QString &_Code, int _Language);

private:
    std::mutex FMutex;
    int FCount = 0;
    std::map<std::string, std::string> FReports;
};

} // namespace servicestub
