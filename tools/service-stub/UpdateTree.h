#pragma once

#include "StubOptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace servicestub {

// The update server's folders as URL paths mapped onto local folders. A request for a file
// resolves to a local file inside its mapped folder, or to a generated control file:
// "FileCrcControl.json" of any mapped folder (computed with the program's own CRC and list
// code unless the folder holds a real one) and "briselv6/Oficial/spctrl.txt" (the service
// pack, unless the root holds a real one). Nothing outside the mapped folders is ever served.
class UpdateTree
{
public:
    struct Answer
    {
        enum Kind { NotFound, File, Generated } kind = NotFound;
        QString localPath; // File
        QByteArray content; // Generated
        QByteArray contentType;
    };

    explicit UpdateTree(const StubOptions &_Options);

    // _UrlPath as the request gives it ("/briselv6/Comuns/adaptadores/x.png").
    Answer Resolve(const QString &_UrlPath) const;

    int ServicePack() const { return FServicePack; }
    // "URL folder -> local folder" lines, for the start message and the README's checks.
    QStringList Describe() const;

private:
    struct Mount
    {
        QString urlFolder; // "/briselv6/Comuns/adaptadores/"
        QString localFolder; // absolute, no trailing "/"
        QString onlyFile; // when set, the folder shows this one file
    };

    // One of the folders the program fetches a control list from.
    bool IsProgramFolder(const QString &_UrlFolder) const;
    void AddMount(const QString &_UrlFolder, const QString &_LocalFolder, const QString &_OnlyFile = {});
    // The mounted local folder and file name for a URL path; nothing when unmapped or unsafe.
    std::optional<std::pair<const Mount *, QString>> Locate(const QString &_UrlPath, QString &_Folder) const;

    std::vector<Mount> FMounts; // most specific first
    QString FRoot;
    int FServicePack = 1;
};

} // namespace servicestub
