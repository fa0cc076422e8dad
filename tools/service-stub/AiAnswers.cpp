/*
 * Builds the answers for fault-code explanations, cloud texts and diagnostic reports from the
 * request alone. Both text answers use Explain, which looks a code up in a short table or else
 * words a general sentence from its first letter. They wrap the result as a JSON object with one
 * "value" field behind a "[00]" mark. Reports are held in memory under keys counted up from 1,
 * guarded by one mutex, and rendered as an HTML page on request; the static answers touch no
 * shared state.
 */
#include "AiAnswers.h"

#include <QRegularExpression>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace servicestub {

namespace {

QString Decode(const QString &_B64)
{
    // Each request segment is Base64 of UTF-8 text.
    return QString::fromUtf8(QByteArray::fromBase64(_B64.toLatin1()));
}

std::string Value(const QString &_Text)
{
    // The text is carried as {"value": text}, and dump escapes the quotes and line breaks in it.
    return nlohmann::json{{"value", _Text.toStdString()}}.dump();
}

QString Escape(const std::string &_Text)
{
    return QString::fromStdString(_Text).toHtmlEscaped();
}

} // namespace

QString AiAnswers::Explain(const QString &_Code, int _Language)
{
    // Language 2 gives English; any other number gives Portuguese.
    const bool en = _Language == 2;
    struct Known
    {
        const char *code, *pt, *en;
    };
    static const Known known[] = {
        {"P0300", "falhas de combustão em vários cilindros. Verifique velas, cabos e bobinas e meça a pressão de combustível",
         "misfires on several cylinders. Check plugs, leads and coils and measure the fuel pressure"},
        {"P0171", "mistura pobre no banco 1. Procure entradas falsas de ar e verifique o sensor MAF e a pressão de combustível",
         "a lean mixture on bank 1. Look for air leaks and check the MAF sensor and the fuel pressure"},
        {"P0087", "pressão do tubo distribuidor abaixo do esperado. Verifique filtro, bomba de baixa e o regulador",
         "rail pressure below target. Check the filter, the lift pump and the regulator"},
        {"P0299", "pressão de turbo abaixo do esperado. Verifique mangueiras, válvula wastegate e o atuador",
         "boost below target. Check the hoses, the wastegate and its actuator"},
        {"P0530", "falha no circuito do sensor de pressão do ar-condicionado. Verifique conector e alimentação de 5 V",
         "a fault in the A/C pressure sensor circuit. Check the connector and its 5 V supply"},
        {"U0100", "perda de comunicação com a central do motor. Verifique a rede CAN e as alimentações",
         "lost communication with the engine ECU. Check the CAN wiring and the supplies"},
        {"U0121", "perda de comunicação com o módulo ABS. Verifique a rede CAN e o conector do módulo",
         "lost communication with the ABS module. Check the CAN wiring and the module's connector"},
    };
    for (const Known &k : known) {
        // Known codes match without regard to case: "p0171" in English becomes "The code P0171
        // indicates a lean mixture on bank 1. ...".
        if (_Code.compare(QLatin1String(k.code), Qt::CaseInsensitive) == 0)
            return (en ? QStringLiteral("The code %1 indicates ") : QStringLiteral("O código %1 indica "))
                .arg(_Code.toUpper())
                + QString::fromUtf8(en ? k.en : k.pt) + QLatin1Char('.');
    }
    static const std::map<QChar, std::pair<const char *, const char *>> sistemas{
        {QLatin1Char('P'), {"do trem de força (motor e transmissão)", "of the powertrain (engine and transmission)"}},
        {QLatin1Char('B'), {"da carroceria", "of the body"}},
        {QLatin1Char('C'), {"do chassi (freios, suspensão, direção)", "of the chassis (brakes, suspension, steering)"}},
        {QLatin1Char('U'), {"da rede de comunicação", "of the communication network"}},
    };
    // Other codes are described by their first letter, upper-cased; an empty code or an unknown
    // letter leaves the system words empty.
    const auto s = _Code.isEmpty() ? sistemas.end() : sistemas.find(_Code.at(0).toUpper());
    const QString sistema = s == sistemas.end() ? QString() : QString::fromUtf8(en ? s->second.second : s->second.first);
    return en ? QStringLiteral("The code %1 is a fault %2. Read the live data of the system and check its wiring.")
                    .arg(_Code.toUpper(), sistema)
              : QStringLiteral("O código %1 é uma falha %2. Leia os parâmetros do sistema e verifique a fiação.")
                    .arg(_Code.toUpper(), sistema);
}

AiAnswers::Answer AiAnswers::Explanation(const QString &_Key)
{
    const QStringList parts = _Key.split(QLatin1Char('/'));
    bool ok = false;
    // The key is the language followed by five Base64 segments; only the last, the code, is used.
    const int language = parts.value(0).toInt(&ok);
    // A wrong segment count or a language that is not a number gets status 400.
    if (parts.size() != 6 || !ok)
        return {400, "\"ERRO\"", "application/json"};
    const QString code = Decode(parts[5]);
    // An empty code gets the "[98]" mark and no text.
    if (code.isEmpty())
        return {200, Value(QStringLiteral("[98]")), "application/json"};
    // A real line break: the JSON text carries it as backslash and n, which the program reads.
    const QString text = QStringLiteral("[00]") + Explain(code, language) + QLatin1Char('\n')
                         + (language == 2 ? QStringLiteral("Confirm with a test before replacing parts.")
                                          : QStringLiteral("Confirme com um teste antes de trocar peças."));
    return {200, Value(text), "application/json"};
}

AiAnswers::Answer AiAnswers::CloudText(const QString &_Key)
{
    const QStringList parts = _Key.split(QLatin1Char('/'));
    // A language that is not a number reads as 0, so the text is Portuguese.
    const int language = parts.value(0).toInt();
    // The pattern needs upper-case letters and hex digits, so "P0A1F" is found and "p0300" is not.
    static const QRegularExpression codigo(QStringLiteral("[PBCU][0-9A-F]{4}"));
    QStringList codes;
    // Segment 0 is the language. Every later segment is decoded and searched, and each code is
    // kept once, in the order first seen.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        auto it = codigo.globalMatch(Decode(parts[i]));
        while (it.hasNext()) {
            const QString c = it.next().captured();
            if (!codes.contains(c))
                codes << c;
        }
    }
    // With no code found, the answer is the bare JSON string "VAZIO".
    if (codes.isEmpty())
        return {200, "\"VAZIO\"", "application/json"};
    QStringList lines;
    for (const QString &c : codes)
        lines << Explain(c, language);
    // This service's text holds its line breaks written as backslash and n.
    return {200, Value(QStringLiteral("[00]") + lines.join(QStringLiteral("\\n"))), "application/json"};
}

AiAnswers::Answer AiAnswers::CreateReport(const std::string &_Body)
{
    // Parsing without exceptions yields a discarded value on bad JSON, which fails the object test
    // below.
    const nlohmann::json report = nlohmann::json::parse(_Body, nullptr, false);
    if (!report.is_object() || !report.contains("faults") || !report["faults"].is_array())
        return {400, "\"\"", "application/json"};
    std::lock_guard<std::mutex> lock(FMutex);
    // Keys run REPORT-1, REPORT-2 and on, and the body is stored exactly as received.
    const std::string key = "REPORT-" + std::to_string(++FCount);
    FReports[key] = _Body;
    return {200, "\"" + key + "\"", "application/json"};
}

AiAnswers::Answer AiAnswers::GetReport(const QString &_Key)
{
    std::string body;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        const auto it = FReports.find(_Key.toStdString());
        if (it == FReports.end())
            return {404, "<!DOCTYPE html><html><body><h1>Relatório não encontrado</h1></body></html>",
                    "text/html; charset=utf-8"};
        // The body is copied out, so the page is built after the lock is released.
        body = it->second;
    }
    const nlohmann::json r = nlohmann::json::parse(body, nullptr, false);
    // Each header field is shown as its JSON text, so a string keeps its quotes and a number its
    // digits; a missing field shows empty.
    const auto s = [&r](const char *_K) { return r.contains(_K) ? Escape(r[_K].dump()) : QString(); };
    QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head><body>"
                                  "<h1>Relatório de diagnóstico %1</h1><p>%2 %3 %4 — %5</p><p>VIN %6 · %7</p>"
                                  "<h2>Falhas</h2><ul>")
                       .arg(_Key.toHtmlEscaped(), s("manufacturer"), s("model"), s("engine"), s("system"), s("vin"),
                            s("dateTime"));
    // A stored report passed CreateReport's test, so "faults" is present and is an array.
    for (const auto &f : r["faults"])
        html += QStringLiteral("<li>%1 — %2 (%3)</li>")
                    .arg(Escape(f.value("code", "")), Escape(f.value("description", "")), Escape(f.value("status", "")));
    html += QStringLiteral("</ul><h2>Parâmetros</h2><ul>");
    // Parameters are optional. Each line takes four texts and then a class number, which is 0 when
    // "color" is missing.
    if (r.contains("sagEnValues") && r["sagEnValues"].is_array())
        for (const auto &v : r["sagEnValues"])
            html += QStringLiteral("<li>%1: %2 a %3 %4 (classe %5)</li>")
                        .arg(Escape(v.value("parameter", "")), Escape(v.value("rangeInf", "")),
                             Escape(v.value("rangeSup", "")), Escape(v.value("unit", "")))
                        .arg(v.value("color", 0));
    html += QStringLiteral("</ul><h2>Assistente</h2><pre>%1</pre></body></html>").arg(Escape(r.value("tuvOraInstruction", "")));
    return {200, html.toStdString(), "text/html; charset=utf-8"};
}

} // namespace servicestub
