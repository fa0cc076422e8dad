/*
 * Serves configured answers from a rules file that is read again whenever its time stamp or size
 * changes. Parse turns the file's JSON into Rule entries, and ReloadIfChanged rebuilds them under
 * the caller's lock. Match returns the answer of the first rule in file order that fits the
 * service, method and path and still has uses left.
 */
#include "AnswerRules.h"

#include <QFile>

#include <nlohmann/json.hpp>

namespace servicestub {

using json = nlohmann::json;

AnswerRules::AnswerRules(QString _File) : FFile(std::move(_File))
{
}

QString AnswerRules::Parse(const QByteArray &_Json, std::vector<Rule> &_Rules)
{
    json doc;
    try {
        doc = json::parse(_Json.constData(), _Json.constData() + _Json.size());
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    // The file may be a bare array or an object holding the array under "rules".
    const json *rules = doc.is_array() ? &doc : (doc.is_object() && doc.contains("rules") ? &doc["rules"] : nullptr);
    if (!rules || !rules->is_array())
        return QStringLiteral("expected an array of rules or {\"rules\": [...]}");
    std::vector<Rule> parsed;
    try {
        for (const json &r : *rules) {
            Rule rule;
            // A rule without "service" fits every service; an unknown name rejects the whole file.
            if (r.contains("service")) {
                rule.service = ServiceByName(QString::fromStdString(r.at("service").get<std::string>()));
                if (!rule.service)
                    return QStringLiteral("unknown service: ") + QString::fromStdString(r.at("service").dump());
            }
            // The method is stored upper-cased, so "get" fits a request method "GET"; an empty
            // method fits any.
            rule.method = QString::fromStdString(r.value("method", std::string())).toUpper();
            // "path" is required: at throws when it is missing, and the catch below turns that
            // into the error text.
            rule.path = QString::fromStdString(r.at("path").get<std::string>());
            if (rule.path.endsWith(QLatin1Char('*'))) {
                rule.prefix = true;
                rule.path.chop(1);
            }
            // times -1 means no limit on uses.
            rule.times = r.value("times", -1);
            Answer &a = rule.answer;
            a.status = r.value("status", 200);
            a.delayMs = r.value("delayMs", 0);
            a.truncate = r.value("truncate", false);
            if (r.contains("json")) {
                a.body = QByteArray::fromStdString(r.at("json").dump());
                a.contentType = "application/json";
            } else if (r.contains("body")) {
                a.body = QByteArray::fromStdString(r.at("body").get<std::string>());
                a.contentType = "text/plain";
            } else if (!r.contains("status")) {
                a.passthrough = true;
            }
            if (r.contains("contentType"))
                a.contentType = QByteArray::fromStdString(r.at("contentType").get<std::string>());
            parsed.push_back(std::move(rule));
        }
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    // The caller's rules are replaced only after every entry has parsed.
    _Rules = std::move(parsed);
    return {};
}

void AnswerRules::ReloadIfChanged()
{
    if (FFile.isEmpty())
        return;
    std::error_code ec;
    const std::filesystem::path path(FFile.toStdU16String());
    const auto stamp = std::filesystem::last_write_time(path, ec);
    // A file whose stamp cannot be read leaves ec set, so a reload is tried on each call until it
    // succeeds.
    const auto size = ec ? 0 : std::filesystem::file_size(path, ec);
    if (FLoaded && !ec && stamp == FStamp && size == FSize)
        return;
    FLoaded = true;
    FStamp = stamp;
    FSize = size;
    // A reload clears the old rules first, so a broken file leaves no rules in force and every use
    // count starts again at 0.
    FRules.clear();
    QFile f(FFile);
    if (!f.open(QIODevice::ReadOnly)) {
        FError = QStringLiteral("cannot read ") + FFile + QStringLiteral(": ") + f.errorString();
        return;
    }
    FError = Parse(f.readAll(), FRules);
}

QString AnswerRules::Error()
{
    std::lock_guard lock(FMutex);
    ReloadIfChanged();
    return FError;
}

std::optional<AnswerRules::Answer> AnswerRules::Match(Service _Service, const QString &_Method, const QString &_Path)
{
    std::lock_guard lock(FMutex);
    ReloadIfChanged();
    for (Rule &r : FRules) {
        if (r.service && *r.service != _Service)
            continue;
        if (!r.method.isEmpty() && r.method != _Method)
            continue;
        if (r.prefix ? !_Path.startsWith(r.path) : _Path != r.path)
            continue;
        if (r.times >= 0 && r.used >= r.times)
            continue;
        ++r.used;
        return r.answer;
    }
    return std::nullopt;
}

} // namespace servicestub
