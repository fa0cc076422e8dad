#pragma once

#include <QString>

#include <optional>
#include <vector>

// The update descriptors the server publishes. Member names are matched without regard to
// case. "sha256" (hex SHA-256 of the archive) is ours: when present the archive is checked
// against it before anything is unpacked.

// "update_Orva6.json" (the program) and "autoupdate.json" (the external updater).
struct TClassJsonApp
{
    QString FFileName;
    QString FVersao;
    QString FSha256;
};

struct TClassRange
{
    qint64 FRangeStart = 0;
    qint64 FRangeEnd = 0;
};

enum class TTipoVersaoEnum { tveNew, tveOld };

struct TClassJsonAppVersions : TClassJsonApp
{
    std::vector<TClassRange> FRangeEnabled;
    std::vector<qint64> FSerialDisabled;
    std::vector<qint64> FSerialEnabled;
    TTipoVersaoEnum FTipoVersao = TTipoVersaoEnum::tveNew;

    bool GetSerialEnabled(qint64 _serial) const;
};

// "update_bside.json": the companion tool's versions.
struct TClassJsonAppManager
{
    std::vector<TClassJsonAppVersions> FAppVersions;

    // The first entry enabled for _serial, else the first whose version begins with "4",
    // else none.
    const TClassJsonAppVersions *GetVersion(qint64 _serial) const;
};

namespace JsonAppDescriptor {

// Largest descriptor read.
inline constexpr qint64 kMaxBytes = 256 * 1024;

// Any failure (missing file, invalid JSON, wrong shape, a "fileName" that is not a plain
// name, a version that is not digits and dots) gives none.
std::optional<TClassJsonApp> LoadApp(const QString &_File);
std::optional<TClassJsonAppManager> LoadAppManager(const QString &_File);
std::optional<TClassJsonApp> ParseApp(const QByteArray &_Json);
std::optional<TClassJsonAppManager> ParseAppManager(const QByteArray &_Json);

} // namespace JsonAppDescriptor
