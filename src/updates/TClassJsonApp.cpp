/*
 * Reads the server's update descriptors from JSON into TClassJsonApp and TClassJsonAppManager, and
 * picks a companion-tool version for a serial number. LoadApp and LoadAppManager read a file
 * capped at kMaxBytes and pass the bytes to ParseApp or ParseAppManager. These parse without
 * exceptions and check every member through ReadApp and ReadIntegers, so any bad member rejects
 * the whole descriptor. GetVersion walks the parsed list in order and asks each entry's
 * GetSerialEnabled.
 */
#include "TClassJsonApp.h"

#include "SafeFileName.h"
#include "VersionText.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

using json = nlohmann::ordered_json;

// Searches linearly in document order, which ordered_json keeps. If an object has both "FileName"
// and "fileName", the one written first is returned. Gives null when the member is absent.
const json *Member(const json &_Obj, const char *_Name)
{
    const QString nome = QString::fromLatin1(_Name);
    for (auto it = _Obj.begin(); it != _Obj.end(); ++it)
        if (QString::fromStdString(it.key()).compare(nome, Qt::CaseInsensitive) == 0)
            return &it.value();
    return nullptr;
}

// A missing or non-string member clears *_Ok, but nothing ever sets it back to true. Several calls
// can therefore share one flag and be checked once at the end.
QString Text(const json &_Obj, const char *_Name, bool *_Ok)
{
    const json *v = Member(_Obj, _Name);
    if (!v || !v->is_string()) {
        *_Ok = false;
        return {};
    }
    return QString::fromStdString(v->get<std::string>());
}

// A SHA-256 digest is 32 bytes, so its hex form is exactly 64 digits.
bool IsHex64(const QString &_Text)
{
    return _Text.size() == 64 && std::all_of(_Text.begin(), _Text.end(), [](QChar c) {
               return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                      || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                      || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
           });
}

// "sha256" is optional. When present it is lowercased before the check, so it compares equal to
// the lowercase hex that Sha256 produces.
bool ReadApp(const json &_Obj, TClassJsonApp &_App)
{
    if (!_Obj.is_object())
        return false;
    bool ok = true;
    _App.FFileName = Text(_Obj, "fileName", &ok);
    _App.FVersao = Text(_Obj, "versao", &ok);
    if (!ok || !SafeFileName::IsSafe(_App.FFileName) || !VersionText::IsValid(_App.FVersao))
        return false;
    if (const json *h = Member(_Obj, "sha256")) {
        if (!h->is_string())
            return false;
        _App.FSha256 = QString::fromStdString(h->get<std::string>()).toLower();
        if (!IsHex64(_App.FSha256))
            return false;
    }
    return true;
}

// A missing or null member counts as an empty list and succeeds. Any element that is not an
// integer fails the whole list.
bool ReadIntegers(const json &_Obj, const char *_Name, std::vector<qint64> &_Out)
{
    const json *v = Member(_Obj, _Name);
    if (!v || v->is_null())
        return true;
    if (!v->is_array())
        return false;
    for (const json &n : *v) {
        if (!n.is_number_integer())
            return false;
        _Out.push_back(n.get<qint64>());
    }
    return true;
}

// The size is checked before reading, so a file over kMaxBytes is refused without being loaded.
QByteArray ReadBounded(const QString &_File, bool *_Ok)
{
    QFile f(_File);
    *_Ok = f.open(QIODevice::ReadOnly) && f.size() <= JsonAppDescriptor::kMaxBytes;
    return *_Ok ? f.readAll() : QByteArray();
}

} // namespace

// The order of the checks decides. An explicit enable beats an explicit disable, and both beat any
// range. Example: with FRangeEnabled {100..200}, serial 150 is enabled. With {0..0},{100..200} it
// is not, because the 0..0 entry ends the scan first.
bool TClassJsonAppVersions::GetSerialEnabled(qint64 _serial) const
{
    if (std::find(FSerialEnabled.begin(), FSerialEnabled.end(), _serial) != FSerialEnabled.end())
        return true;
    if (std::find(FSerialDisabled.begin(), FSerialDisabled.end(), _serial) != FSerialDisabled.end())
        return false;
    for (const TClassRange &r : FRangeEnabled) {
        // A 0..0 range closes the list: nobody is enabled by a range after it.
        if (r.FRangeStart == 0 && r.FRangeEnd == 0)
            return false;
        if (r.FRangeStart <= _serial && _serial <= r.FRangeEnd)
            return true;
    }
    return false;
}

const TClassJsonAppVersions *TClassJsonAppManager::GetVersion(qint64 _serial) const
{
    for (const TClassJsonAppVersions &v : FAppVersions)
        if (v.GetSerialEnabled(_serial))
            return &v;
    // This fallback ignores the serial lists and FTipoVersao; the first version text starting with
    // '4' wins.
    for (const TClassJsonAppVersions &v : FAppVersions)
        if (v.FVersao.startsWith(QLatin1Char('4')))
            return &v;
    return nullptr;
}

namespace JsonAppDescriptor {

std::optional<TClassJsonApp> ParseApp(const QByteArray &_Json)
{
    // The null callback and the false flag make a malformed text come back as a discarded value
    // instead of throwing.
    const json j = json::parse(_Json.begin(), _Json.end(), nullptr, false);
    TClassJsonApp app;
    if (j.is_discarded() || !ReadApp(j, app))
        return std::nullopt;
    return app;
}

std::optional<TClassJsonAppManager> ParseAppManager(const QByteArray &_Json)
{
    const json j = json::parse(_Json.begin(), _Json.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;
    const json *lista = Member(j, "appVersions");
    if (!lista || !lista->is_array())
        return std::nullopt;
    TClassJsonAppManager m;
    // One invalid entry rejects the whole list, not just that entry.
    for (const json &e : *lista) {
        TClassJsonAppVersions v;
        if (!ReadApp(e, v) || !ReadIntegers(e, "serialDisabled", v.FSerialDisabled)
            || !ReadIntegers(e, "serialEnabled", v.FSerialEnabled))
            return std::nullopt;
        if (const json *ranges = Member(e, "rangeEnabled"); ranges && !ranges->is_null()) {
            if (!ranges->is_array())
                return std::nullopt;
            for (const json &r : *ranges) {
                // A range that is not an object, or that lacks either bound, rejects the list. The
                // bounds are stored as given.
                const json *ini = r.is_object() ? Member(r, "rangeStart") : nullptr;
                const json *fim = r.is_object() ? Member(r, "rangeEnd") : nullptr;
                if (!ini || !fim || !ini->is_number_integer() || !fim->is_number_integer())
                    return std::nullopt;
                v.FRangeEnabled.push_back({ini->get<qint64>(), fim->get<qint64>()});
            }
        }
        // A missing "tipoVersao" keeps tveNew. A present one must be exactly "tveNew" or "tveOld",
        // case included; anything else rejects the list, including a value that is not a string.
        if (const json *tipo = Member(e, "tipoVersao")) {
            const QString t = tipo->is_string() ? QString::fromStdString(tipo->get<std::string>()) : QString();
            if (t == QLatin1String("tveNew"))
                v.FTipoVersao = TTipoVersaoEnum::tveNew;
            else if (t == QLatin1String("tveOld"))
                v.FTipoVersao = TTipoVersaoEnum::tveOld;
            else
                return std::nullopt;
        }
        m.FAppVersions.push_back(std::move(v));
    }
    return m;
}

// Parsing is tried only when the file was opened and is within the cap.
std::optional<TClassJsonApp> LoadApp(const QString &_File)
{
    bool ok = false;
    const QByteArray bytes = ReadBounded(_File, &ok);
    return ok ? ParseApp(bytes) : std::nullopt;
}

std::optional<TClassJsonAppManager> LoadAppManager(const QString &_File)
{
    bool ok = false;
    const QByteArray bytes = ReadBounded(_File, &ok);
    return ok ? ParseAppManager(bytes) : std::nullopt;
}

} // namespace JsonAppDescriptor
