#include "UpdateTree.h"

#include "SafeFileName.h"
#include "TClassFileCrcControlManager.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace servicestub {

namespace {

const QString kList = QStringLiteral("FileCrcControl.json");
const QString kSpFile = QStringLiteral("spctrl.txt");
const QString kOficial = QStringLiteral("/briselv6/Oficial/");

// Returns the largest n among root/briselv6/Oficial/SPn folders, or -1 when there is none; with
// SP3 and SP12 present it gives 12.
int HighestServicePack(const QString &_Root)
{
    int best = -1;
    const QRegularExpression sp(QStringLiteral("^SP(\\d{1,9})$"));
    for (const QString &name :
         QDir(_Root + QStringLiteral("/briselv6/Oficial")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const auto m = sp.match(name);
        if (m.hasMatch())
            best = std::max(best, m.captured(1).toInt());
    }
    return best;
}

// Extensions are compared in lower case, so "LOGO.PNG" is image/png; unknown ones get
// application/octet-stream.
QByteArray TypeOf(const QString &_Name)
{
    const QString lower = _Name.toLower();
    if (lower.endsWith(QLatin1String(".json")))
        return "application/json";
    if (lower.endsWith(QLatin1String(".txt")))
        return "text/plain";
    if (lower.endsWith(QLatin1String(".png")))
        return "image/png";
    if (lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg")))
        return "image/jpeg";
    return "application/octet-stream";
}

} // namespace

UpdateTree::UpdateTree(const StubOptions &_Options)
{
    if (!_Options.root.isEmpty())
        FRoot = QFileInfo(_Options.root).absoluteFilePath();
    // An explicit pack of 0 or more wins; otherwise the highest one found is used, or 1 when none
    // is found, since max(1, -1) is 1.
    FServicePack = _Options.servicePack >= 0 ? _Options.servicePack : std::max(1, HighestServicePack(FRoot));
    const QString sp = kOficial + QStringLiteral("SP%1/").arg(FServicePack);
    if (!_Options.mnu.isEmpty()) {
        // The one database folder stands in for mnu/0 through mnu/6 of the chosen pack.
        for (int language = 0; language < 7; ++language)
            AddMount(sp + QStringLiteral("mnu/%1/").arg(language), _Options.mnu);
        AddMount(QStringLiteral("/briselv6/Homolog/mnu/0/"), _Options.mnu);
    }
    if (!_Options.swDiag.isEmpty()) {
        AddMount(sp + QStringLiteral("sw_diag/"), _Options.swDiag);
        AddMount(QStringLiteral("/briselv6/Homolog/sw_diag/"), _Options.swDiag);
    }
    if (!_Options.programPackages.isEmpty())
        AddMount(QStringLiteral("/Orva6/files/exe/"), _Options.programPackages);
    if (!_Options.adapters.isEmpty())
        AddMount(QStringLiteral("/briselv6/Comuns/adaptadores/"), _Options.adapters);
    if (!_Options.locations.isEmpty())
        AddMount(QStringLiteral("/briselv6/Comuns/localizacoes/"), _Options.locations);
    // A single dictionary file mounts its parent folder restricted to that name, which hides its
    // siblings.
    if (!_Options.dictionary.isEmpty()) {
        const QFileInfo fi(_Options.dictionary);
        if (fi.isDir())
            AddMount(QStringLiteral("/briselv6/Comuns/dicionarios/win/"), fi.absoluteFilePath());
        else
            AddMount(QStringLiteral("/briselv6/Comuns/dicionarios/win/"), fi.absolutePath(), fi.fileName());
    }
}

void UpdateTree::AddMount(const QString &_UrlFolder, const QString &_LocalFolder, const QString &_OnlyFile)
{
    FMounts.push_back({_UrlFolder, QFileInfo(_LocalFolder).absoluteFilePath(), _OnlyFile});
}

QStringList UpdateTree::Describe() const
{
    QStringList lines;
    for (const Mount &m : FMounts)
        lines << m.urlFolder + QStringLiteral(" -> ") + m.localFolder
                     + (m.onlyFile.isEmpty() ? QString() : QLatin1Char('/') + m.onlyFile);
    if (!FRoot.isEmpty())
        lines << QStringLiteral("/ -> ") + FRoot;
    lines << kOficial + kSpFile + QStringLiteral(" -> SP%1").arg(FServicePack);
    return lines;
}

std::optional<std::pair<const UpdateTree::Mount *, QString>> UpdateTree::Locate(const QString &_UrlPath,
                                                                                QString &_Folder) const
{
    // For "/briselv6/Comuns/adaptadores/x.png" the folder is "/briselv6/Comuns/adaptadores/", with
    // its slash kept, and the name is "x.png"; a path with no slash gets no answer.
    const qsizetype slash = _UrlPath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return std::nullopt;
    const QString urlFolder = _UrlPath.left(slash + 1);
    const QString name = _UrlPath.mid(slash + 1);
    if (!SafeFileName::IsSafe(name))
        return std::nullopt;
    for (const Mount &m : FMounts) {
        if (m.urlFolder == urlFolder) {
            _Folder = m.localFolder;
            return std::make_pair(&m, name);
        }
    }
    // Unmatched folders fall back to the root: "/a/b/f" looks in root + "/a/b", and a name right
    // below "/" is looked for in the root itself.
    if (FRoot.isEmpty())
        return std::nullopt;
    // Under the root every segment must be a plain name: nothing climbs out.
    const QStringList segments = urlFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &s : segments)
        if (!SafeFileName::IsSafe(s))
            return std::nullopt;
    _Folder = segments.isEmpty() ? FRoot : FRoot + QLatin1Char('/') + segments.join(QLatin1Char('/'));
    // A null mount means the root serves the file, with no single-file restriction.
    return std::make_pair(static_cast<const Mount *>(nullptr), name);
}

UpdateTree::Answer UpdateTree::Resolve(const QString &_UrlPath) const
{
    Answer a;
    QString folder;
    const auto located = Locate(_UrlPath, folder);
    const QString name = _UrlPath.mid(_UrlPath.lastIndexOf(QLatin1Char('/')) + 1);
    const Mount *mount = located ? located->first : nullptr;
    const QString path = folder + QLatin1Char('/') + name;
    // A single-file mount hides every other name, even ones present on disk.
    const bool shown = !mount || mount->onlyFile.isEmpty() || mount->onlyFile == name;
    if (located && shown && QFileInfo(path).isFile()) {
        a.kind = Answer::File;
        a.localPath = path;
        a.contentType = TypeOf(name);
        return a;
    }
    // Reached when no visible real list file was found; for a single-file mount the computed list
    // is trimmed to that one file.
    if (located && name == kList && QFileInfo(folder).isDir()) {
        auto list = TClassFileCrcControlManager::ComputeFolder(folder, kList);
        if (mount && !mount->onlyFile.isEmpty())
            std::erase_if(list, [&](const TClassFileCrcControlValue &v) { return v.FFn != mount->onlyFile; });
        a.kind = Answer::Generated;
        a.content = TClassFileCrcControlManager::ToJson(list);
        a.contentType = "application/json";
        return a;
    }
    // Reached when no real spctrl.txt was found above; the text names the pack chosen in the
    // constructor.
    if (_UrlPath == kOficial + kSpFile) {
        a.kind = Answer::Generated;
        a.content = QStringLiteral("SP%1;service-stub\r\n").arg(FServicePack).toUtf8();
        a.contentType = "text/plain";
    } else if (name == kList && IsProgramFolder(_UrlPath.left(_UrlPath.size() - name.size()))) {
        // A folder the program reads but nobody filled: an empty list, so a start with only
        // some content still completes.
        a.kind = Answer::Generated;
        a.content = "[]\n";
        a.contentType = "application/json";
    }
    return a;
}

// Matches only the exact folders the constructor can mount, trailing slash included: any pack and
// mnu digit under Oficial, but only mnu/0 under Homolog.
bool UpdateTree::IsProgramFolder(const QString &_UrlFolder) const
{
    static const QRegularExpression folders(
        QStringLiteral("^/briselv6/(Comuns/(adaptadores|localizacoes|dicionarios/win)|Oficial/SP\\d+/(mnu/"
                       "\\d|sw_diag)|Homolog/(mnu/0|sw_diag))/$"));
    return folders.match(_UrlFolder).hasMatch();
}

} // namespace servicestub
