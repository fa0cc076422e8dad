/*
 * Turns the JSON text of a database source into an MnuSource and collects every problem it finds
 * instead of stopping at the first. parse() has nlohmann::json parse the text, keeping member
 * order, then hands the root to Reader. Reader walks each top-level section in a fixed order and
 * fills the matching MnuSource lists. All of Reader's helpers share one ErrorList. Each reports a
 * wrong type or missing required member under the item's JSON path, then returns a neutral value
 * (0, empty text, empty list) so the walk goes on. Only a source with no reported problem is
 * returned.
 */
#include "SourceReader.h"

#include "ErrorList.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <cctype>
#include <initializer_list>

namespace mnutool {

namespace {

using Json = nlohmann::ordered_json;

// Reader holds no state apart from the ErrorList that every helper reports into. The paths it
// builds start at "$" for the root.
class Reader
{
public:
    explicit Reader(ErrorList &errors) : m_errors(errors) {}

    MnuSource source(const Json &root)
    {
        MnuSource s;
        // A non-object root yields an empty source with one error.
        if (!root.is_object()) {
            fail("$", "the source must be a JSON object");
            return s;
        }
        // Any other top-level member is reported, so a misspelt section name fails instead of
        // being skipped.
        keys(root, "$",
             {"format",
              "release",
              "acronyms",
              "adapters",
              "adapterGroups",
              "userMessages",
              "parameters",
              "parameterStates",
              "parameterGroups",
              "visualGraphGroups",
              "adjustments",
              "actuators",
              "adjustmentCommands",
              "actuatorCommands",
              "adjustmentGroups",
              "actuatorGroups",
              "faultGroups",
              "faultMessages",
              "faultStates",
              "faultTitles",
              "requestedInformation",
              "ecuInfoTypes",
              "aiReferenceGroups",
              "variablePids",
              "systems",
              "passenger",
              "heavy"});
        // An absent release is taken as 115 without complaint. integer() only reports a missing
        // key when no fallback is given.
        s.release = integer(root, "release", "$", 115);
        // Passenger manufacturers go to categories[0] and heavy ones to categories[1].
        each(root, "passenger", "$",
             [&](const Json &v, const std::string &p) { s.categories[0].push_back(manufacturer(v, p)); });
        each(root, "heavy", "$",
             [&](const Json &v, const std::string &p) { s.categories[1].push_back(manufacturer(v, p)); });
        each(root, "acronyms", "$", [&](const Json &v, const std::string &p) {
            keys(v, p, {"sigla", "name"});
            s.acronyms.push_back({string(v, "sigla", p), localText(v, "name", p)});
        });
        each(root, "adapters", "$", [&](const Json &v, const std::string &p) {
            keys(v, p, {"id", "name", "programming", "picture"});
            Adapter a;
            a.id = integer(v, "id", p);
            a.name = string(v, "name", p);
            a.programming = programming(v, p);
            // An adapter without a picture gets an empty name.
            a.picture = string(v, "picture", p, "");
            s.adapters.push_back(a);
        });
        each(root, "adapterGroups", "$", [&](const Json &v, const std::string &p) {
            keys(v, p, {"id", "adapters"});
            AdapterGroup g;
            g.id = integer(v, "id", p);
            const std::vector<std::int64_t> ids = integers(v, "adapters", p);
            // The wrong count is reported, but whatever IDs exist are still copied. A single
            // listed ID fills adapter1 and leaves adapter2 at its default.
            if (ids.size() != 2)
                fail(p + ".adapters", "must list exactly two adapter IDs (0 stands for the OBD cable)");
            if (ids.size() > 0)
                g.adapter1 = ids[0];
            if (ids.size() > 1)
                g.adapter2 = ids[1];
            s.adapterGroups.push_back(g);
        });
        idTexts(root, "userMessages", s.userMessages);
        each(root, "parameters", "$", [&](const Json &v, const std::string &p) {
            // "formula" documents the scaling for people and the simulator; the files do not hold it.
            keys(v, p, {"id", "title", "unit", "formula"});
            // The unit is optional, so a parameter without one gets an empty text.
            s.parameters.push_back({integer(v, "id", p), localText(v, "title", p), localText(v, "unit", p, true)});
        });
        idTexts(root, "parameterStates", s.parameterStates);
        each(root, "parameterGroups", "$", [&](const Json &v, const std::string &p) {
            keys(v, p, {"id", "parameters"});
            ParameterGroup g;
            g.id = integer(v, "id", p);
            // Each entry is either an object with an optional numeric (default 1) or a bare
            // parameter ID, which also gets numeric 1.
            each(v, "parameters", p, [&](const Json &e, const std::string &ep) {
                if (e.is_object()) {
                    keys(e, ep, {"parameter", "numeric"});
                    g.parameters.push_back({integer(e, "parameter", ep), integer(e, "numeric", ep, 1)});
                } else {
                    g.parameters.push_back({asInteger(e, ep), 1});
                }
            });
            s.parameterGroups.push_back(g);
        });
        each(root, "visualGraphGroups", "$", [&](const Json &v, const std::string &p) {
            keys(v, p, {"id", "parameters"});
            VisualGraphGroup g;
            g.id = integer(v, "id", p);
            each(v, "parameters", p, [&](const Json &e, const std::string &ep) {
                keys(e, ep, {"parameter", "min", "max"});
                g.parameters.push_back({integer(e, "parameter", ep), number(e, "min", ep), number(e, "max", ep)});
            });
            s.visualGraphGroups.push_back(g);
        });
        idTexts(root, "adjustments", s.adjustments);
        idTexts(root, "actuators", s.actuators);
        commands(root, "adjustmentCommands", s.adjustmentCommands);
        commands(root, "actuatorCommands", s.actuatorCommands);
        // Both kinds share StepGroup and differ only in list key, item key and start key. The true
        // flag lets adjustment steps carry dataEntry.
        stepGroups(root, "adjustmentGroups", "adjustments", "adjustment", "startsAdjusting", true, s.adjustmentGroups);
        stepGroups(root, "actuatorGroups", "actuators", "actuator", "startsActive", false, s.actuatorGroups);
        each(root, "faultGroups", "$", [&](const Json &v, const std::string &p) {
            keys(v, p, {"id", "faults"});
            FaultGroup g;
            g.id = integer(v, "id", p);
            each(v, "faults", p, [&](const Json &e, const std::string &ep) {
                keys(e, ep, {"scannerId", "code", "hex", "title"});
                g.faults.push_back({integer(e, "scannerId", ep), string(e, "code", ep), string(e, "hex", ep),
                                    integer(e, "title", ep)});
            });
            s.faultGroups.push_back(g);
        });
        idTexts(root, "faultMessages", s.faultMessages);
        idTexts(root, "faultStates", s.faultStates);
        idTexts(root, "faultTitles", s.faultTitles);
        each(root, "requestedInformation", "$", [&](const Json &v, const std::string &p) {
            keys(v, p, {"id", "question", "option1", "option2"});
            Question q;
            q.id = integer(v, "id", p);
            q.text = localText(v, "question", p);
            // An absent option keeps the Question's default ID and gets empty text.
            option(v, "option1", p, q.option1, q.option1Text);
            option(v, "option2", p, q.option2, q.option2Text);
            s.questions.push_back(q);
        });
        idTexts(root, "ecuInfoTypes", s.ecuInfoTypes);
        each(root, "aiReferenceGroups", "$", [&](const Json &v, const std::string &p) {
            keys(v, p, {"id", "values"});
            AiGroup g;
            g.id = integer(v, "id", p);
            each(v, "values", p, [&](const Json &e, const std::string &ep) {
                keys(e, ep, {"parameter", "min", "max"});
                g.values.push_back({integer(e, "parameter", ep), number(e, "min", ep), number(e, "max", ep)});
            });
            s.aiGroups.push_back(g);
        });
        // A missing list gives an empty vector without error.
        s.variablePids = integers(root, "variablePids", "$");
        each(root, "systems", "$", [&](const Json &v, const std::string &p) {
            keys(v, p, {"id", "variants"});
            SystemInfo sys;
            sys.id = integer(v, "id", p);
            each(v, "variants", p, [&](const Json &e, const std::string &ep) {
                keys(e, ep,
                     {"model", "modelFlx", "faultGroup", "genericFaultGroup", "parameterGroup", "visualGraphGroup",
                      "actuatorGroup", "adjustmentGroup", "aiReferenceGroup", "questions", "connector"});
                SystemVariant sv;
                // model and the group references default to 0 when absent, while modelFlx is
                // required.
                sv.model = integer(e, "model", ep, 0);
                sv.modelFlx = integer(e, "modelFlx", ep);
                sv.faultGroup = integer(e, "faultGroup", ep, 0);
                sv.genericFaultGroup = integer(e, "genericFaultGroup", ep, 0);
                sv.parameterGroup = integer(e, "parameterGroup", ep, 0);
                sv.visualGraphGroup = integer(e, "visualGraphGroup", ep, 0);
                sv.actuatorGroup = integer(e, "actuatorGroup", ep, 0);
                sv.adjustmentGroup = integer(e, "adjustmentGroup", ep, 0);
                sv.aiGroup = integer(e, "aiReferenceGroup", ep, 0);
                sv.questions = integers(e, "questions", ep);
                sv.connector = string(e, "connector", ep, "");
                sys.variants.push_back(sv);
            });
            s.systems.push_back(sys);
        });
        return s;
    }

private:
    // Every message has the form "path: problem", for example "$.adapters[0]{id=3}.name: is
    // missing".
    void fail(const std::string &path, const std::string &what) { m_errors.add(path + ": " + what); }

    void keys(const Json &obj, const std::string &path, std::initializer_list<const char *> allowed)
    {
        if (!obj.is_object()) {
            fail(path, "must be an object");
            return;
        }
        // Each member not in allowed is reported under its own path, but the object is still read.
        for (const auto &[k, v] : obj.items()) {
            bool known = false;
            for (const char *a : allowed)
                known = known || k == a;
            if (!known)
                fail(path + "." + k, "unknown member");
        }
    }

    template <typename F>
    void each(const Json &obj, const char *key, const std::string &path, F f)
    {
        // A missing list is allowed and gives no items, but a present list that is not an array is
        // an error.
        if (!obj.is_object() || !obj.contains(key))
            return;
        const Json &list = obj.at(key);
        const std::string p = path + "." + key;
        if (!list.is_array()) {
            fail(p, "must be an array");
            return;
        }
        // Each item's path is its index plus a label, for example $.adapters[2]{id=7}, so a
        // message names the item and not only its position.
        for (std::size_t i = 0; i < list.size(); ++i)
            f(list[i], p + "[" + std::to_string(i) + "]" + label(list[i]));
    }

    // A readable hint of the item in a path: its ID, code or acronym.
    static std::string label(const Json &v)
    {
        if (!v.is_object())
            return {};
        // The first of these keys that holds a number or a text wins. A text is shown unquoted and
        // a number through dump(), so {"code": "P0100"} gives {code=P0100}.
        for (const char *k : {"id", "code", "sigla", "system", "parameter", "adjustment", "actuator"})
            if (v.contains(k) && (v[k].is_number() || v[k].is_string()))
                return std::string("{") + k + "=" + (v[k].is_string() ? v[k].get<std::string>() : v[k].dump()) + "}";
        return {};
    }

    std::int64_t asInteger(const Json &v, const std::string &path)
    {
        // An unsigned JSON integer above INT64_MAX is refused before get<std::int64_t>. Fractions
        // and texts fail as not whole.
        if (v.is_number_integer()) {
            if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
                fail(path, "number is out of range");
                return 0;
            }
            return v.get<std::int64_t>();
        }
        fail(path, "must be a whole number");
        return 0;
    }

    std::int64_t integer(const Json &obj, const char *key, const std::string &path,
                         std::optional<std::int64_t> fallback = std::nullopt)
    {
        // With a fallback, absence is silent and the fallback is returned. Without one, absence is
        // an error and 0 is returned.
        if (!obj.is_object() || !obj.contains(key)) {
            if (!fallback)
                fail(path + "." + key, "is missing");
            return fallback.value_or(0);
        }
        return asInteger(obj.at(key), path + "." + key);
    }

    std::vector<std::int64_t> integers(const Json &obj, const char *key, const std::string &path)
    {
        std::vector<std::int64_t> out;
        if (!obj.is_object() || !obj.contains(key))
            return out;
        const Json &list = obj.at(key);
        if (!list.is_array()) {
            fail(path + "." + key, "must be an array of whole numbers");
            return out;
        }
        // Each bad element is reported with its index and stored as 0, so the list keeps its
        // length.
        for (std::size_t i = 0; i < list.size(); ++i)
            out.push_back(asInteger(list[i], path + "." + key + "[" + std::to_string(i) + "]"));
        return out;
    }

    double number(const Json &obj, const char *key, const std::string &path)
    {
        if (!obj.contains(key)) {
            fail(path + "." + key, "is missing");
            return 0;
        }
        if (!obj.at(key).is_number()) {
            fail(path + "." + key, "must be a number");
            return 0;
        }
        // Whole numbers are accepted too and converted to double.
        return obj.at(key).get<double>();
    }

    std::string string(const Json &obj, const char *key, const std::string &path,
                       std::optional<std::string> fallback = std::nullopt)
    {
        if (!obj.is_object() || !obj.contains(key)) {
            if (!fallback)
                fail(path + "." + key, "is missing");
            return fallback.value_or("");
        }
        // A value that is present but not a string is an error even when a fallback exists.
        if (!obj.at(key).is_string()) {
            fail(path + "." + key, "must be a text");
            return {};
        }
        return obj.at(key).get<std::string>();
    }

    // A text or an object of texts by language code; a missing language repeats the English text.
    LocalText localText(const Json &obj, const char *key, const std::string &path, bool optional = false)
    {
        const std::string p = path + "." + key;
        // An optional missing text becomes an empty text without error.
        if (!obj.is_object() || !obj.contains(key)) {
            if (!optional)
                fail(p, "is missing");
            return LocalText(std::string());
        }
        const Json &v = obj.at(key);
        // A plain string goes to LocalText as it is, and perLanguage is not filled here.
        if (v.is_string())
            return LocalText(v.get<std::string>());
        if (!v.is_object()) {
            fail(p, "must be a text or an object of texts by language");
            return LocalText(std::string());
        }
        LocalText t;
        t.perLanguage.resize(kLanguageCount);
        // given marks the languages the object named, so the repeat step below fills only the
        // others.
        std::vector<bool> given(kLanguageCount, false);
        for (const auto &[code, text] : v.items()) {
            int lang = -1;
            for (int i = 0; i < kLanguageCount; ++i)
                if (code == kLanguageCodes[i])
                    lang = i;
            // Unknown codes and non-text values are reported and skipped, and the remaining
            // languages are still read.
            if (lang < 0) {
                fail(p + "." + code, "unknown language (pt-BR, es, en, it, pt-PT, de, fr)");
                continue;
            }
            if (!text.is_string()) {
                fail(p + "." + code, "must be a text");
                continue;
            }
            t.perLanguage[lang] = text.get<std::string>();
            given[lang] = true;
        }
        // Slot 2 is the text this code copies into every language the object left out.
        constexpr int english = 2;
        for (int i = 0; i < kLanguageCount; ++i) {
            if (given[i])
                continue;
            // Without that text there is nothing to copy. One message is given for the first
            // missing language and the loop stops.
            if (!given[english]) {
                fail(p, std::string("has no text in ") + kLanguageCodes[i] + " and no English text to repeat");
                break;
            }
            t.perLanguage[i] = t.perLanguage[english];
        }
        return t;
    }

    std::array<std::uint8_t, 8> programming(const Json &obj, const std::string &path)
    {
        std::array<std::uint8_t, 8> bytes{};
        // The default is 16 zero digits, so an adapter without programming gets eight zero bytes
        // without error.
        std::string text = string(obj, "programming", path, "0X0000000000000000");
        std::string digits;
        for (char c : text)
            if (c != ' ')
                digits.push_back(c);
        // Spaces are dropped and an optional 0x or 0X prefix is cut, so "0x01 02 03 04 05 06 07
        // 08" leaves exactly 16 digits.
        if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
            digits = digits.substr(2);
        bool ok = digits.size() == 16;
        for (char c : digits)
            ok = ok && std::isxdigit(static_cast<unsigned char>(c));
        if (!ok) {
            fail(path + ".programming", "must be 16 hexadecimal digits (the eight bytes in file order)");
            return bytes;
        }
        // Digit pairs go to bytes in reading order, so the first pair becomes bytes[0].
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<std::uint8_t>(std::stoi(digits.substr(2 * i, 2), nullptr, 16));
        return bytes;
    }

    std::uint64_t crc(const Json &obj, const std::string &path)
    {
        if (!obj.contains("crc"))
            return 0;
        const Json &v = obj.at("crc");
        // Non-negative integers are taken directly, while negative ones fall through to the error.
        if (v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0))
            return v.get<std::uint64_t>();
        if (v.is_string()) {
            std::string t = v.get<std::string>();
            // A text needs the 0x prefix and 1 to 16 digits (size 3 to 18), so every accepted
            // value fits 64 bits. For example, "0x1F" gives 31.
            if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X') && t.size() <= 18) {
                bool ok = true;
                for (std::size_t i = 2; i < t.size(); ++i)
                    ok = ok && std::isxdigit(static_cast<unsigned char>(t[i]));
                if (ok)
                    return std::stoull(t.substr(2), nullptr, 16);
            }
        }
        fail(path + ".crc", "must be an unsigned 64-bit number or \"0x\" and up to 16 hexadecimal digits");
        return 0;
    }

    // Reads one manufacturer with its model groups, models and system associations. Each level
    // checks for unknown members and extends the path for its own items.
    Manufacturer manufacturer(const Json &v, const std::string &p)
    {
        keys(v, p, {"id", "name", "modelGroups"});
        Manufacturer m;
        m.id = integer(v, "id", p);
        m.name = localText(v, "name", p);
        each(v, "modelGroups", p, [&](const Json &gv, const std::string &gp) {
            keys(gv, gp, {"id", "name", "models"});
            ModelGroup g;
            g.id = integer(gv, "id", gp);
            g.name = localText(gv, "name", gp);
            each(gv, "models", gp, [&](const Json &mv, const std::string &mp) {
                keys(mv, mp, {"id", "name", "systems"});
                Model mo;
                mo.id = integer(mv, "id", mp);
                mo.name = localText(mv, "name", mp);
                each(mv, "systems", mp, [&](const Json &sv, const std::string &sp) {
                    keys(sv, sp,
                         {"system", "name", "acronym", "years", "modelCF", "adapterGroup", "modelFlx",
                          "requestedInformation", "autoSearchFaults", "crc"});
                    SystemAssoc a;
                    a.system = integer(sv, "system", sp);
                    a.name = localText(sv, "name", sp);
                    a.sigla = string(sv, "acronym", sp);
                    a.years = string(sv, "years", sp, "");
                    a.modelCF = integer(sv, "modelCF", sp, 0);
                    a.adapterGroup = integer(sv, "adapterGroup", sp, 0);
                    a.modelFlx = integer(sv, "modelFlx", sp);
                    a.requestedInfo = integer(sv, "requestedInformation", sp, 0);
                    a.autoSearchDtcCount = integer(sv, "autoSearchFaults", sp, 0);
                    a.crc = crc(sv, sp);
                    mo.systems.push_back(a);
                });
                g.models.push_back(mo);
            });
            m.groups.push_back(g);
        });
        return m;
    }

    void idTexts(const Json &root, const char *key, std::vector<IdText> &out)
    {
        each(root, key, "$", [&](const Json &v, const std::string &p) {
            keys(v, p, {"id", "text"});
            out.push_back({integer(v, "id", p), localText(v, "text", p)});
        });
    }

    void commands(const Json &root, const char *key, std::vector<Command> &out)
    {
        each(root, key, "$", [&](const Json &v, const std::string &p) {
            keys(v, p, {"id", "on", "off", "add"});
            out.push_back({integer(v, "id", p), localText(v, "on", p, true), localText(v, "off", p, true),
                           localText(v, "add", p, true)});
        });
    }

    // A missing option leaves id untouched and clears the text. A present option needs both id and
    // text.
    void option(const Json &v, const char *key, const std::string &p, std::int64_t &id, LocalText &text)
    {
        if (!v.contains(key)) {
            text = LocalText(std::string());
            return;
        }
        const std::string op = p + "." + key;
        keys(v.at(key), op, {"id", "text"});
        id = integer(v.at(key), "id", op);
        text = localText(v.at(key), "text", op);
    }

    void stepGroups(const Json &root, const char *key, const char *listKey, const char *itemKey, const char *startsKey,
                    bool adjustments, std::vector<StepGroup> &out)
    {
        each(root, key, "$", [&](const Json &v, const std::string &p) {
            keys(v, p, {"id", listKey});
            StepGroup g;
            g.id = integer(v, "id", p);
            each(v, listKey, p, [&](const Json &e, const std::string &ep) {
                // Only adjustment steps may have dataEntry. For actuators it is an unknown member
                // and stored as 0.
                if (adjustments)
                    keys(e, ep, {itemKey, "command", startsKey, "waitExitCommand", "dataEntry", "parameters"});
                else
                    keys(e, ep, {itemKey, "command", startsKey, "waitExitCommand", "parameters"});
                GroupStep st;
                st.item = integer(e, itemKey, ep);
                st.command = integer(e, "command", ep);
                // The start key differs by kind, but both kinds fill startsActive, defaulting to
                // 0.
                st.startsActive = integer(e, startsKey, ep, 0);
                st.waitExitCommand = integer(e, "waitExitCommand", ep, 0);
                st.dataEntry = adjustments ? integer(e, "dataEntry", ep, 0) : 0;
                st.parameters = integers(e, "parameters", ep);
                g.steps.push_back(st);
            });
            out.push_back(g);
        });
    }

    ErrorList &m_errors;
};

} // namespace

std::optional<MnuSource> SourceReader::parse(const std::string &json, std::vector<std::string> &errors)
{
    Json root;
    try {
        // A syntax error stops here with one message, and nothing else is checked.
        root = Json::parse(json);
    } catch (const Json::parse_error &e) {
        errors.push_back(std::string("not valid JSON: ") + e.what());
        return std::nullopt;
    }
    ErrorList list;
    Reader reader(list);
    MnuSource source = reader.source(root);
    // Any problem discards the whole source. Every message is appended after what errors already
    // held.
    if (!list.empty()) {
        errors.insert(errors.end(), list.messages().begin(), list.messages().end());
        return std::nullopt;
    }
    return source;
}

std::optional<MnuSource> SourceReader::readFile(const QString &path, std::vector<std::string> &errors)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errors.push_back("cannot read: " + file.errorString().toStdString());
        return std::nullopt;
    }
    // The file's bytes go to the JSON parser as they are.
    const QByteArray bytes = file.readAll();
    return parse(bytes.toStdString(), errors);
}

} // namespace mnutool
