/*
 * Loads and checks ScannerProfile values. A table maps each profile-file field name to the kind of
 * value it takes and to the setter that stores it, and both JSON loading and the command line's
 * Set go through that table. A value is first converted to its field's kind by fromJson or
 * fromText. The setter then checks its range or form and throws ConfigError, which FromJson
 * prefixes with the source and the field name. Unknown names are refused, and FromJson lists the
 * known ones.
 */
#include "ScannerProfile.h"

#include "ConfigError.h"

#include <QFile>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <variant>

namespace {

using Value = std::variant<qint64, bool, QString>;

// TextOrNull lets JSON null through as empty text, which setClock takes as the wall clock.
enum class Kind { Integer, Boolean, Text, TextOrNull };

// One settable field: how the profile file and the command line name it, what type of
// value it takes, and how it is stored.
struct Field
{
    const char *name;
    Kind kind;
    // The setter expects the Value alternative that matches `kind`; std::get throws
    // std::bad_variant_access otherwise.
    void (*set)(ScannerProfile &, const Value &);
};

qint64 integer(const Value &v)
{
    return std::get<qint64>(v);
}

const QString &text(const Value &v)
{
    return std::get<QString>(v);
}

// This order is the order of FieldNames and of the error listing for unknown fields. Only "clock"
// accepts null.
const Field kFields[] = {
    {"description", Kind::Text, [](ScannerProfile &p, const Value &v) { p.setDescription(text(v)); }},
    {"model", Kind::Integer, [](ScannerProfile &p, const Value &v) { p.setModel(integer(v)); }},
    {"firmware", Kind::Text, [](ScannerProfile &p, const Value &v) { p.setFirmware(text(v)); }},
    {"servicePack", Kind::Integer, [](ScannerProfile &p, const Value &v) { p.setServicePack(integer(v)); }},
    {"language", Kind::Integer, [](ScannerProfile &p, const Value &v) { p.setLanguage(integer(v)); }},
    {"identifier", Kind::Text, [](ScannerProfile &p, const Value &v) { p.setIdentifier(text(v)); }},
    {"serial", Kind::Integer, [](ScannerProfile &p, const Value &v) { p.setSerial(integer(v)); }},
    {"databaseDate", Kind::Text, [](ScannerProfile &p, const Value &v) { p.setDatabaseDate(text(v)); }},
    {"clock", Kind::TextOrNull, [](ScannerProfile &p, const Value &v) { p.setClock(text(v)); }},
    {"canFd", Kind::Boolean, [](ScannerProfile &p, const Value &v) { p.setCanFd(std::get<bool>(v)); }},
    {"packageVersion", Kind::Text, [](ScannerProfile &p, const Value &v) { p.setPackageVersion(text(v)); }},
    {"diagnostics", Kind::Integer, [](ScannerProfile &p, const Value &v) { p.setDiagnostics(integer(v)); }},
    {"ecuCode", Kind::Text, [](ScannerProfile &p, const Value &v) { p.setEcuCode(text(v)); }},
};

const Field *findField(const QString &name)
{
    for (const Field &f : kFields) {
        // Exact, case-sensitive match.
        if (name == QLatin1String(f.name))
            return &f;
    }
    return nullptr;
}

QString quoted(const QString &s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}

void checkRange(qint64 v, qint64 min, qint64 max)
{
    // For example, a model of 16 gives "expected 0 to 15, got 16".
    if (v < min || v > max)
        throw ConfigError(QStringLiteral("expected %1 to %2, got %3").arg(min).arg(max).arg(v));
}

// Text that goes into a frame as ISO 8859-1 bytes ended by 00.
void checkFrameText(const QString &s, int maxLength)
{
    // Counts UTF-16 units, and the length is checked before the characters.
    if (s.size() > maxLength)
        throw ConfigError(QStringLiteral("expected at most %1 characters, got %2").arg(maxLength).arg(s.size()));
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        // For example, U+00E9 passes, while U+20AC fails with "U+20AC at position n", where the
        // position counts from 1.
        if (c == 0 || c > 0xFF) {
            throw ConfigError(QStringLiteral("expected ISO 8859-1 characters other than NUL, got U+%1 at position %2")
                                  .arg(QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper())
                                  .arg(i + 1));
        }
    }
}

// "dd/mm/yy" and "dd/mm/yy hh:mm:ss": two-digit years are 2000..2099 (the scanner sends yy).
std::optional<QDateTime> parseDayTime(const QString &s, bool withTime)
{
    static const QRegularExpression dateOnly(QStringLiteral("^(\\d\\d)/(\\d\\d)/(\\d\\d)$"));
    static const QRegularExpression dateTime(QStringLiteral("^(\\d\\d)/(\\d\\d)/(\\d\\d) (\\d\\d):(\\d\\d):(\\d\\d)$"));
    const auto m = (withTime ? dateTime : dateOnly).match(s);
    if (!m.hasMatch())
        return std::nullopt;
    // Captures are in day/month/year order. For example, "14/05/25" becomes 2025-05-14, and
    // "31/02/25" is an invalid date that yields nullopt.
    const QDate date(2000 + m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    const QTime time =
        withTime ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()) : QTime(0, 0);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

QString jsonText(const nlohmann::json &v)
{
    return QString::fromStdString(v.dump());
}

// A JSON value as the field's kind; throws when the type is wrong.
Value fromJson(const Field &f, const nlohmann::json &v)
{
    switch (f.kind) {
    case Kind::Integer:
        // In nlohmann, is_number_integer is also true for unsigned values, so unsigned is tested
        // first. For example, 18446744073709551615 becomes 9223372036854775807, which then fails
        // every range check.
        if (v.is_number_unsigned()) {
            // Beyond qint64 is out of every range: let the setter say so with a clamped value.
            const auto u = v.get<std::uint64_t>();
            return qint64(std::min<std::uint64_t>(u, std::uint64_t(std::numeric_limits<qint64>::max())));
        }
        if (v.is_number_integer())
            return qint64(v.get<std::int64_t>());
        throw ConfigError(QStringLiteral("expected an integer, got ") + jsonText(v));
    case Kind::Boolean:
        if (v.is_boolean())
            return v.get<bool>();
        throw ConfigError(QStringLiteral("expected true or false, got ") + jsonText(v));
    case Kind::TextOrNull:
        if (v.is_null())
            return QString();
        // A value that is not null must then be a string.
        [[fallthrough]];
    case Kind::Text:
        if (v.is_string())
            return QString::fromStdString(v.get<std::string>());
        throw ConfigError(QStringLiteral("expected a string, got ") + jsonText(v));
    }
    // Reached only for a Kind outside its enumerators.
    return {};
}

// Command-line text as the field's kind.
Value fromText(const Field &f, const QString &s)
{
    switch (f.kind) {
    case Kind::Integer: {
        bool ok = false;
        const qint64 v = s.toLongLong(&ok, 10);
        // Stray characters or a value beyond qint64 leave ok false.
        if (!ok)
            throw ConfigError(QStringLiteral("expected an integer, got ") + quoted(s));
        return v;
    }
    case Kind::Boolean:
        // Only these four spellings are accepted, with case significant.
        if (s == QLatin1String("1") || s == QLatin1String("true"))
            return true;
        if (s == QLatin1String("0") || s == QLatin1String("false"))
            return false;
        throw ConfigError(QStringLiteral("expected 0 or 1, got ") + quoted(s));
    case Kind::Text:
    case Kind::TextOrNull:
        // Passed through as typed. An empty text for "clock" means the wall clock.
        return s;
    }
    return {};
}

} // namespace

ScannerProfile ScannerProfile::FromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ConfigError(QStringLiteral("cannot read profile %1: %2").arg(quoted(path), file.errorString()));
    return FromJson(file.readAll(), QStringLiteral("profile ") + quoted(path));
}

ScannerProfile ScannerProfile::FromJson(const QByteArray &json, const QString &origin)
{
    nlohmann::json doc;
    try {
        // Exceptions on, and comments in the file allowed.
        doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, true, /*ignore_comments=*/true);
    } catch (const nlohmann::json::exception &e) {
        // Drop the library's "[json.exception.parse_error.101] " tag; keep line and column.
        QString why = QString::fromUtf8(e.what());
        why.remove(QRegularExpression(QStringLiteral("^\\[[^\\]]*\\] ")));
        throw ConfigError(origin + QStringLiteral(" is not valid JSON: ") + why);
    }
    // Arrays and scalars are refused before any field is looked at.
    if (!doc.is_object())
        throw ConfigError(origin + QStringLiteral(": expected a JSON object with the profile fields"));

    ScannerProfile p;
    // The first bad field ends loading, and the partly filled profile is discarded.
    for (const auto &[key, value] : doc.items()) {
        const QString name = QString::fromStdString(key);
        const Field *f = findField(name);
        if (!f) {
            throw ConfigError(origin
                              + QStringLiteral(": unknown field %1 (known: %2)")
                                    .arg(quoted(name), FieldNames().join(QStringLiteral(", "))));
        }
        try {
            // For example, "model": 20 gives origin + ": field \"model\": expected 0 to 15, got
            // 20".
            f->set(p, fromJson(*f, value));
        } catch (const ConfigError &e) {
            throw ConfigError(origin + QStringLiteral(": field %1: ").arg(quoted(name)) + e.message());
        }
    }
    return p;
}

void ScannerProfile::Set(const QString &field, const QString &text)
{
    const Field *f = findField(field);
    if (!f)
        throw ConfigError(QStringLiteral("unknown field ") + quoted(field));
    // Unlike FromJson, the error carries no field or source prefix; the caller adds them.
    f->set(*this, fromText(*f, text));
}

QStringList ScannerProfile::FieldNames()
{
    QStringList names;
    for (const Field &f : kFields)
        names << QString::fromLatin1(f.name);
    return names;
}

QString ScannerProfile::identifier() const
{
    // setIdentifier always stores 8 bytes, so this gives 16 hex digits in four groups. For
    // example, bytes 88 77 66 55 44 33 22 11 become "8877-6655-4433-2211".
    const QString hex = QString::fromLatin1(m_identifier.toHex().toUpper());
    return hex.mid(0, 4) + QLatin1Char('-') + hex.mid(4, 4) + QLatin1Char('-') + hex.mid(8, 4) + QLatin1Char('-')
           + hex.mid(12, 4);
}

void ScannerProfile::setModel(qint64 v)
{
    checkRange(v, 0, 15);
    // After the check the value fits in int.
    m_model = int(v);
}

void ScannerProfile::setFirmware(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{4}$"));
    // Exactly four digits, so "625" and "06.25" are both refused.
    if (!digits.match(text).hasMatch())
        throw ConfigError(QStringLiteral("expected 4 decimal digits such as \"0625\", got ") + quoted(text));
    m_firmware = text;
}

void ScannerProfile::setServicePack(qint64 v)
{
    checkRange(v, 0, 65535);
    m_servicePack = quint16(v);
}

void ScannerProfile::setLanguage(qint64 v)
{
    checkRange(v, 0, 2);
    m_language = int(v);
}

void ScannerProfile::setIdentifier(const QString &text)
{
    // Either four dash-separated groups or 16 digits without dashes, in either letter case.
    static const QRegularExpression form(QStringLiteral("^[0-9A-Fa-f]{4}(-[0-9A-Fa-f]{4}){3}$|^[0-9A-Fa-f]{16}$"));
    if (!form.match(text).hasMatch())
        throw ConfigError(QStringLiteral("expected 16 hex digits such as \"8877-6655-4433-2211\", got ")
                          + quoted(text));
    // Dashes are removed before decoding, so both accepted forms give the same 8 bytes.
    m_identifier = QByteArray::fromHex(QString(text).remove(QLatin1Char('-')).toLatin1());
}

void ScannerProfile::setSerial(qint64 v)
{
    // The whole quint32 range.
    checkRange(v, 0, 4294967295LL);
    m_serial = quint32(v);
}

void ScannerProfile::setDatabaseDate(const QString &text)
{
    const auto d = parseDayTime(text, false);
    if (!d)
        throw ConfigError(QStringLiteral("expected a date \"dd/mm/yy\", got ") + quoted(text));
    // The date form has no time, so only the date is kept.
    m_databaseDate = d->date();
}

void ScannerProfile::setClock(const QString &text)
{
    // Empty text comes from JSON null or from an empty command-line value. Both mean the wall
    // clock, and so does "now".
    if (text.isEmpty() || text == QLatin1String("now")) {
        m_clock.reset();
        return;
    }
    const auto t = parseDayTime(text, true);
    if (!t)
        throw ConfigError(QStringLiteral("expected \"dd/mm/yy hh:mm:ss\" or \"now\", got ") + quoted(text));
    m_clock = t;
}

void ScannerProfile::setPackageVersion(const QString &text)
{
    // At most kMaxPackageVersion characters, each ISO 8859-1 and not NUL.
    checkFrameText(text, kMaxPackageVersion);
    m_packageVersion = text;
}

void ScannerProfile::setDiagnostics(qint64 v)
{
    checkRange(v, 0, 4294967295LL);
    m_diagnostics = quint32(v);
}

void ScannerProfile::setEcuCode(const QString &text)
{
    // Same rule as the package version, with the lower kMaxEcuCode limit.
    checkFrameText(text, kMaxEcuCode);
    m_ecuCode = text;
}
