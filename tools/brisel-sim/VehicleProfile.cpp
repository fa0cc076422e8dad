/*
 * Reads a vehicle description from JSON into VehicleProfile and evaluates the time curves of its
 * live values. Parsing goes through Node, which pairs each JSON value with its path, so every
 * failed check (unknown member, wrong type, number out of range, bad hex) throws ConfigError
 * naming where it failed. Curve, Parameter, Fault, Step, Tests and System each build one struct
 * from one JSON object, and FromJson walks the root through them, prefixing any error with the
 * origin that FromFile or the caller gives. After loading, Find, FindSystem and Merge look systems
 * up and combine profiles, matching by system id and program model.
 */
#include "VehicleProfile.h"

#include <algorithm>

#include "ConfigError.h"
#include "ScannerFiles.h"

#include <QFile>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <cmath>
#include <numbers>

using nlohmann::json;

// ---- curves ---------------------------------------------------------------------------

double ValueCurve::Number(qint64 tMs) const
{
    // Negative times count as zero, and a period of zero or less counts as 1 ms, so the modulo and
    // divisions below never divide by zero.
    const qint64 t = std::max<qint64>(tMs, 0);
    const qint64 period = std::max<qint64>(periodMs, 1);
    switch (kind) {
    case Kind::Constant:
        return a;
    case Kind::Sine:
        // A cosine shape that starts at a, reaches b halfway through the period and comes back to
        // a. With a=0, b=100 and period=1000: t=250 gives cos(pi/2)=0, so 0.5 and 50; t=500 gives
        // cos(pi)=-1, so 100.
        return a + (b - a) * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(t % period) / double(period)));
    case Kind::Ramp:
        // With a=10, b=20 and period=1000: t=300 gives 13, and any t of 1000 or more stays at 20.
        return t >= period ? b : a + (b - a) * double(t) / double(period);
    case Kind::Steps:
        // The index is (t / period) modulo the count. With values {1,2,3}, period 500 and t=1700:
        // 1700/500=3, 3 mod 3=0, so the result is 1. An empty list gives 0.
        return values.empty() ? 0 : values[size_t((t / period) % qint64(values.size()))];
    case Kind::Texts:
        // A texts curve has no number; Text gives its value.
        return 0;
    }
    return 0;
}

QString ValueCurve::Text(qint64 tMs) const
{
    if (texts.isEmpty())
        return {};
    const qint64 period = std::max<qint64>(periodMs, 1);
    // The index works as for steps. With texts {"A","B"}, period 1000 and t=2500: 2 mod 2=0, so
    // the result is "A". Negative times read the first text.
    return texts[qsizetype((std::max<qint64>(tMs, 0) / period) % texts.size())];
}

const VehicleParameter *VehicleSystem::Parameter(quint16 id) const
{
    // Linear search that returns the first parameter with the id, so a later duplicate is never
    // reached.
    for (const VehicleParameter &p : parameters) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

const VehicleSystem *VehicleProfile::Find(quint32 system, quint16 modelFlx) const
{
    for (const VehicleSystem &s : systems) {
        // A system of 0 matches every system, but modelFlx must match exactly; the first match in
        // list order wins.
        if ((system == 0 || s.system == system) && s.modelFlx == modelFlx)
            return &s;
    }
    return nullptr;
}

const VehicleSystem *VehicleProfile::FindSystem(quint32 system) const
{
    // Ignores the program model and returns the first system listed with this id.
    for (const VehicleSystem &s : systems) {
        if (s.system == system)
            return &s;
    }
    return nullptr;
}

void VehicleProfile::Merge(const VehicleProfile &other)
{
    for (const VehicleSystem &s : other.systems) {
        // A system already held under the same id and model keeps this profile's version. Parsed
        // systems are never 0, so Find matches the id exactly here.
        if (!Find(s.system, s.modelFlx))
            systems.push_back(s);
    }
    for (const auto &file : other.files) {
        // Files match by exact name, and this profile's file is kept over the other's.
        const bool known =
            std::any_of(files.begin(), files.end(), [&](const auto &f) { return f.first == file.first; });
        if (!known)
            files.push_back(file);
    }
}

// ---- reading ----------------------------------------------------------------------------

namespace {

// A JSON value with its path, for messages such as `$.systems[0].faults[2].bytes: ...`.
class Node
{
public:
    // Holds a reference to the JSON value, so a Node, and every copy of it, must not outlive the
    // document it was made from.
    Node(const json &v, QString path) : m_v(v), m_path(std::move(path)) {}

    // Every check ends here, and the message starts with the path, as in "$.systems[0].name:
    // expected a text".
    [[noreturn]] void Fail(const QString &why) const { throw ConfigError(m_path + QStringLiteral(": ") + why); }

    bool Has(const char *key) const { return m_v.is_object() && m_v.contains(key); }
    Node operator[](const char *key) const
    {
        // A missing member fails instead of giving an empty node, so optional members must be
        // tested with Has first.
        if (!Has(key))
            Fail(QStringLiteral("missing member \"%1\"").arg(QLatin1String(key)));
        return Node(m_v.at(key), m_path + QLatin1Char('.') + QLatin1String(key));
    }
    std::vector<Node> Items() const
    {
        if (!m_v.is_array())
            Fail(QStringLiteral("expected a list"));
        std::vector<Node> out;
        for (size_t i = 0; i < m_v.size(); ++i)
            out.emplace_back(m_v[i], m_path + QStringLiteral("[%1]").arg(i));
        return out;
    }
    void OnlyMembers(std::initializer_list<const char *> known) const
    {
        if (!m_v.is_object())
            Fail(QStringLiteral("expected an object"));
        // Any key not in the list fails, so a misspelt member is reported instead of being ignored
        // silently.
        for (const auto &[key, value] : m_v.items()) {
            bool ok = false;
            for (const char *k : known)
                ok = ok || key == k;
            if (!ok)
                Fail(QStringLiteral("unknown member \"%1\"").arg(QString::fromStdString(key)));
        }
    }
    qint64 Int(qint64 min, qint64 max) const
    {
        // Only JSON integers pass, so 3.5 is rejected. Both bounds are inclusive.
        if (!m_v.is_number_integer())
            Fail(QStringLiteral("expected a whole number"));
        const qint64 v = m_v.get<qint64>();
        if (v < min || v > max)
            Fail(QStringLiteral("expected %1 to %2, got %3").arg(min).arg(max).arg(v));
        return v;
    }
    double Real() const
    {
        if (!m_v.is_number())
            Fail(QStringLiteral("expected a number"));
        return m_v.get<double>();
    }
    bool Bool() const
    {
        if (!m_v.is_boolean())
            Fail(QStringLiteral("expected true or false"));
        return m_v.get<bool>();
    }
    // ISO 8859-1 text without zero characters, at most maxLength characters.
    QString Text(int maxLength = 200) const
    {
        if (!m_v.is_string())
            Fail(QStringLiteral("expected a text"));
        const QString s = QString::fromStdString(m_v.get<std::string>());
        if (s.size() > maxLength)
            Fail(QStringLiteral("expected at most %1 characters, got %2").arg(maxLength).arg(s.size()));
        // Each character must lie in U+0001..U+00FF so that it maps to one Latin-1 byte on the
        // wire. "é" (U+00E9) passes; "€" (U+20AC) fails and is named as U+20ac.
        for (const QChar c : s) {
            if (c.unicode() == 0 || c.unicode() > 0xFF)
                Fail(QStringLiteral("character U+%1 cannot be sent as one byte")
                         .arg(c.unicode(), 4, 16, QLatin1Char('0')));
        }
        return s;
    }
    // "03 00": bytes in hex.
    QByteArray Bytes(int minCount, int maxCount) const
    {
        // The hex goes through Text first, so it is limited to 200 characters. "03 00" gives the
        // bytes 03 and 00, while "0300" fails the pattern because pairs must be separated by
        // single spaces. An empty text skips the pattern and yields zero bytes, which then fails
        // whenever minCount is above 0.
        const QString t = Text();
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{2}( [0-9A-Fa-f]{2})*$"));
        if (!t.isEmpty() && !hex.match(t).hasMatch())
            Fail(QStringLiteral("expected bytes in hex such as \"03 00\", got \"%1\"").arg(t));
        const QByteArray b = QByteArray::fromHex(t.toLatin1());
        if (b.size() < minCount || b.size() > maxCount)
            Fail(QStringLiteral("expected %1 to %2 bytes, got %3").arg(minCount).arg(maxCount).arg(b.size()));
        return b;
    }
    // One byte in hex ("8F") or a whole number.
    quint8 Byte() const
    {
        // An integer is range-checked to 0..255, and a text must hold exactly one hex byte, so 143
        // and "8F" give the same value.
        if (m_v.is_number_integer())
            return quint8(Int(0, 255));
        return quint8(Bytes(1, 1).at(0));
    }
    const json &Raw() const { return m_v; }

private:
    const json &m_v;
    QString m_path;
};

ValueCurve Curve(const Node &n)
{
    // The list accepts the members of every kind, so a member that belongs to another kind, such
    // as "max" on a constant, is accepted and ignored. Only the members the chosen kind reads are
    // required.
    n.OnlyMembers({"kind", "value", "min", "max", "from", "to", "periodMs", "durationMs", "values"});
    ValueCurve c;
    const QString kind = n["kind"].Text();
    if (kind == QLatin1String("constant")) {
        c.kind = ValueCurve::Kind::Constant;
        c.a = n["value"].Real();
    } else if (kind == QLatin1String("sine")) {
        c.kind = ValueCurve::Kind::Sine;
        c.a = n["min"].Real();
        c.b = n["max"].Real();
        c.periodMs = n["periodMs"].Int(1, 86400000);
    } else if (kind == QLatin1String("ramp")) {
        c.kind = ValueCurve::Kind::Ramp;
        c.a = n["from"].Real();
        c.b = n["to"].Real();
        c.periodMs = n["durationMs"].Int(1, 86400000);
    } else if (kind == QLatin1String("steps")) {
        c.kind = ValueCurve::Kind::Steps;
        for (const Node &v : n["values"].Items())
            c.values.push_back(v.Real());
        // Steps and texts need at least one value, so Number and Text never reach their empty
        // branches for a parsed profile.
        if (c.values.empty())
            n.Fail(QStringLiteral("steps need at least one value"));
        c.periodMs = n["periodMs"].Int(1, 86400000);
    } else if (kind == QLatin1String("texts")) {
        c.kind = ValueCurve::Kind::Texts;
        for (const Node &v : n["values"].Items())
            c.texts << v.Text(60);
        if (c.texts.isEmpty())
            n.Fail(QStringLiteral("texts need at least one value"));
        c.periodMs = n["periodMs"].Int(1, 86400000);
    } else {
        n.Fail(QStringLiteral("unknown curve kind \"%1\" (known: constant, sine, ramp, steps, texts)").arg(kind));
    }
    return c;
}

VehicleParameter Parameter(const Node &n)
{
    n.OnlyMembers({"id", "format", "curve", "note"});
    VehicleParameter p;
    p.id = quint16(n["id"].Int(1, 65535));
    p.format = n["format"].Byte();
    p.curve = Curve(n["curve"]);
    // The format and the curve kind are checked in both directions: format 6F with a numeric curve
    // fails, and so does a texts curve with any other format.
    const bool text = p.format == 0x6F;
    if (text != (p.curve.kind == ValueCurve::Kind::Texts))
        n.Fail(QStringLiteral("format 6F goes with a \"texts\" curve, and only it"));
    return p;
}

VehicleFault Fault(const Node &n)
{
    n.OnlyMembers({"form", "bytes", "status", "message", "page", "persistent", "note"});
    VehicleFault f;
    const QString form = n["form"].Text();
    if (form == QLatin1String("new")) {
        f.form = VehicleFault::Form::New;
        f.bytes = n["bytes"].Bytes(1, 8);
    } else if (form == QLatin1String("newExt")) {
        f.form = VehicleFault::Form::NewExt;
        f.bytes = n["bytes"].Bytes(1, 8);
    } else if (form == QLatin1String("generic")) {
        f.form = VehicleFault::Form::Generic;
        f.bytes = n["bytes"].Bytes(1, 1);
    } else if (form == QLatin1String("reserved")) {
        f.form = VehicleFault::Form::Reserved;
        f.bytes = n["bytes"].Bytes(2, 2);
    } else if (form == QLatin1String("oldKnown")) {
        f.form = VehicleFault::Form::OldKnown;
        f.bytes = n["bytes"].Bytes(1, 1);
    } else {
        n.Fail(QStringLiteral("unknown fault form \"%1\" (known: new, newExt, generic, reserved, oldKnown)").arg(form));
    }
    // Status, message, page and persistent are optional and otherwise keep the struct's defaults
    // of 0 and false. The page is accepted on any form.
    if (n.Has("status"))
        f.status = n["status"].Byte();
    if (n.Has("message")) {
        // The width of the message follows the form read above: up to 65535 for NewExt, one byte
        // for every other form.
        if (f.form == VehicleFault::Form::NewExt)
            f.message = quint16(n["message"].Int(0, 65535));
        else
            f.message = n["message"].Byte();
    }
    if (n.Has("page"))
        f.page = quint8(n["page"].Int(0, 255));
    if (n.Has("persistent"))
        f.persistent = n["persistent"].Bool();
    return f;
}

TestStep Step(const Node &n)
{
    TestStep s;
    // The step kind is taken from the first of these members present, in this order. OnlyMembers
    // then rejects members of any other kind, so {"message":5,"waitMs":10} fails with unknown
    // member "waitMs".
    if (n.Has("message")) {
        n.OnlyMembers({"message", "buttons"});
        s.kind = TestStep::Kind::Message;
        s.textId = int(n["message"].Int(0, 65535));
        const auto buttons = n["buttons"].Items();
        if (buttons.empty() || buttons.size() > 2)
            n.Fail(QStringLiteral("a message takes one or two buttons"));
        // The first button is required; a missing second button is stored as 0.
        s.button1 = int(buttons[0].Int(1, 65535));
        s.button2 = buttons.size() > 1 ? int(buttons[1].Int(1, 65535)) : 0;
    } else if (n.Has("timedMessage")) {
        n.OnlyMembers({"timedMessage", "seconds"});
        s.kind = TestStep::Kind::TimedMessage;
        s.textId = int(n["timedMessage"].Int(0, 65535));
        // Whole seconds are stored as milliseconds: 3 becomes 3000.
        s.timeMs = int(n["seconds"].Int(0, 3600)) * 1000;
    } else if (n.Has("dataEntry")) {
        n.OnlyMembers({"dataEntry", "length"});
        s.kind = TestStep::Kind::DataEntry;
        s.textId = int(n["dataEntry"].Int(0, 65535));
        s.length = int(n["length"].Int(1, 250));
    } else if (n.Has("dataEntryNew")) {
        n.OnlyMembers({"dataEntryNew", "kind", "subkind", "length", "decimals", "preset"});
        s.kind = TestStep::Kind::DataEntryNew;
        s.textId = int(n["dataEntryNew"].Int(0, 65535));
        s.entryKind = int(n["kind"].Int(0, 255));
        s.entrySubkind = int(n["subkind"].Int(0, 255));
        s.length = int(n["length"].Int(1, 250));
        s.decimals = n.Has("decimals") ? int(n["decimals"].Int(0, 9)) : 0;
        s.preset = n.Has("preset") ? n["preset"].Text(200) : QString();
    } else if (n.Has("status")) {
        n.OnlyMembers({"status"});
        s.kind = TestStep::Kind::Status;
        s.textId = int(n["status"].Int(0, 65535));
    } else if (n.Has("waitMs")) {
        n.OnlyMembers({"waitMs"});
        s.kind = TestStep::Kind::Wait;
        s.timeMs = int(n["waitMs"].Int(0, 3600000));
    } else if (n.Has("end")) {
        n.OnlyMembers({"end"});
        s.kind = TestStep::Kind::End;
        s.code = n["end"].Byte();
        if (s.code != 0x43 && s.code != 0x45)
            n.Fail(QStringLiteral("a test ends with 43 or 45"));
    } else if (n.Has("refuse")) {
        n.OnlyMembers({"refuse"});
        s.kind = TestStep::Kind::Refuse;
        s.code = n["refuse"].Byte();
        // Accepts F4..FC but not F8, so F4..F7 and F9..FC.
        if (s.code < 0xF4 || s.code > 0xFC || s.code == 0xF8)
            n.Fail(QStringLiteral("a refusal is F4 to F7 or F9 to FC"));
    } else {
        n.Fail(
            QStringLiteral("unknown step (known: message, timedMessage, dataEntry, dataEntryNew, status, waitMs, end, "
                           "refuse)"));
    }
    return s;
}

std::vector<VehicleTest> Tests(const Node &n)
{
    std::vector<VehicleTest> out;
    for (const Node &t : n.Items()) {
        t.OnlyMembers({"id", "steps", "note"});
        VehicleTest test;
        // Test ids are range-checked but not checked for duplicates.
        test.id = quint16(t["id"].Int(1, 65535));
        for (const Node &s : t["steps"].Items())
            test.steps.push_back(Step(s));
        out.push_back(std::move(test));
    }
    return out;
}

VehicleSystem System(const Node &n)
{
    n.OnlyMembers({"system", "modelFlx", "name", "ecuCode", "ecuInfo", "communicates", "identifies", "parameters",
                   "faults", "autoSearch", "actuators", "adjustments", "ai", "gateway", "note"});
    VehicleSystem s;
    // The system id is limited to 1..65535 even though it is stored in 32 bits. Booleans that are
    // left out keep their defaults, so an ECU communicates and identifies unless the profile says
    // otherwise.
    s.system = quint32(n["system"].Int(1, 65535));
    s.modelFlx = quint16(n["modelFlx"].Int(0, 65535));
    s.name = n.Has("name") ? n["name"].Text() : QString();
    s.ecuCode = n.Has("ecuCode") ? n["ecuCode"].Text(200) : QString();
    if (n.Has("ecuInfo")) {
        for (const Node &i : n["ecuInfo"].Items()) {
            i.OnlyMembers({"id", "value"});
            // Type 0 is the line of the ECU code itself, which ecuCode gives.
            s.ecuInfo.emplace_back(int(i["id"].Int(1, 65535)), i["value"].Text(200));
        }
    }
    if (n.Has("communicates"))
        s.communicates = n["communicates"].Bool();
    if (n.Has("identifies"))
        s.identifies = n["identifies"].Bool();
    if (n.Has("autoSearch")) {
        const QString modo = n["autoSearch"].Text();
        // Only "silent" and "ends" are accepted; "ends" leaves autoSearchSilent false.
        if (modo != QLatin1String("silent") && modo != QLatin1String("ends"))
            n["autoSearch"].Fail(QStringLiteral("expected \"ends\" or \"silent\", got \"%1\"").arg(modo));
        s.autoSearchSilent = modo == QLatin1String("silent");
    }
    if (n.Has("parameters")) {
        for (const Node &p : n["parameters"].Items())
            s.parameters.push_back(Parameter(p));
    }
    if (n.Has("faults")) {
        for (const Node &f : n["faults"].Items())
            s.faults.push_back(Fault(f));
    }
    if (n.Has("actuators"))
        s.actuators = Tests(n["actuators"]);
    if (n.Has("adjustments"))
        s.adjustments = Tests(n["adjustments"]);
    if (n.Has("ai")) {
        const Node ai = n["ai"];
        ai.OnlyMembers({"available", "faults", "reports"});
        // Once "ai" is present, "available" is required; the fault list, the report list and each
        // fault's tips are optional. A report's classification must be 0..3.
        s.aiAvailable = ai["available"].Bool();
        if (ai.Has("faults")) {
            for (const Node &f : ai["faults"].Items()) {
                f.OnlyMembers({"text", "occurrence", "tips"});
                AiFault falha{f["text"].Text(200), f["occurrence"].Real(), {}};
                if (f.Has("tips"))
                    for (const Node &t : f["tips"].Items())
                        falha.tips << t.Text(200);
                s.aiFaults.push_back(falha);
            }
        }
        if (ai.Has("reports")) {
            for (const Node &r : ai["reports"].Items()) {
                r.OnlyMembers({"parameter", "classification", "min", "max"});
                s.aiReports.push_back({quint16(r["parameter"].Int(1, 65535)), int(r["classification"].Int(0, 3)),
                                       r["min"].Real(), r["max"].Real()});
            }
        }
    }
    if (n.Has("gateway")) {
        const Node g = n["gateway"];
        g.OnlyMembers({"serial", "ecuCanId", "certStoreUuid", "ecuSerial", "policy", "challenge", "track"});
        GatewayInfo &gw = s.gateway;
        // The gateway counts as present because the member exists; all seven of its members are
        // then required, and track must be exactly three bytes.
        gw.present = true;
        gw.serial = g["serial"].Text(120);
        gw.ecuCanId = g["ecuCanId"].Text(120);
        gw.certStoreUuid = g["certStoreUuid"].Text(120);
        gw.ecuSerial = g["ecuSerial"].Text(120);
        gw.policy = g["policy"].Text(120);
        gw.challenge = g["challenge"].Text(240);
        gw.track = g["track"].Bytes(3, 3);
    }
    return s;
}

} // namespace

VehicleProfile VehicleProfile::FromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ConfigError(QStringLiteral("cannot read vehicle \"%1\": %2").arg(path, file.errorString()));
    // Open failures are reported with Qt's error string. The origin 'vehicle "path"' starts every
    // later message.
    return FromJson(file.readAll(), QStringLiteral("vehicle \"%1\"").arg(path));
}

VehicleProfile VehicleProfile::FromJson(const QByteArray &text, const QString &origin)
{
    json doc;
    try {
        // Comments in the file are allowed, and with exceptions enabled a syntax error throws here
        // instead of giving a discarded value.
        doc = json::parse(text.begin(), text.end(), nullptr, true, /*ignore_comments=*/true);
    } catch (const json::exception &e) {
        QString why = QString::fromUtf8(e.what());
        why.remove(QRegularExpression(QStringLiteral("^\\[[^\\]]*\\] ")));
        throw ConfigError(origin + QStringLiteral(" is not valid JSON: ") + why);
    }
    try {
        // The root path is "$", so member paths read like "$.systems[0].faults[2].bytes".
        const Node root(doc, QStringLiteral("$"));
        root.OnlyMembers({"description", "vin", "livePeriodMs", "systems", "scannerFiles"});
        VehicleProfile v;
        v.description = root.Has("description") ? root["description"].Text(400) : QString();
        v.vin = root.Has("vin") ? root["vin"].Text(40) : QString();
        if (root.Has("livePeriodMs"))
            v.livePeriodMs = int(root["livePeriodMs"].Int(10, 60000));
        for (const Node &s : root["systems"].Items())
            v.systems.push_back(System(s));
        // "systems" is required and must not be empty.
        if (v.systems.empty())
            root.Fail(QStringLiteral("a vehicle needs at least one system"));
        if (root.Has("scannerFiles")) {
            // Parsed again keeping the members' order: the file shows them as written.
            const auto ordered = nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr, true, true);
            const auto &files = ordered.at("scannerFiles");
            if (!files.is_object())
                root["scannerFiles"].Fail(QStringLiteral("expected an object: file name -> contents"));
            for (const auto &[name, body] : files.items()) {
                const QString fileName = QString::fromStdString(name);
                // Each name must pass ScannerFiles::ValidName; the error names the file, under the
                // path of "scannerFiles".
                if (!ScannerFiles::ValidName(fileName))
                    root["scannerFiles"].Fail(QStringLiteral("\"%1\" is not a plain file name").arg(fileName));
                // Each JSON body is turned into record-file bytes by ScannerFiles::RecordFile and
                // stored under its name, in the order of the text.
                v.files.emplace_back(fileName, ScannerFiles::RecordFile(body));
            }
        }
        return v;
    } catch (const ConfigError &e) {
        // Node messages already carry the JSON path; this adds the origin in front, as in 'vehicle
        // "car.json": $.systems[0].system: expected 1 to 65535, got 0'.
        throw ConfigError(origin + QStringLiteral(": ") + e.message());
    }
}
