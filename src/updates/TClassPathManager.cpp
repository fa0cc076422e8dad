/*
 * Builds and holds the program's local and server folder strings. SetLocalPaths and SetServerRoot
 * fill separate sets of folders. SetServerPaths builds on folders that SetServerRoot set, so it
 * must come after it; it can be called again when the service pack, homologation switch or
 * language changes. CreateDirectories touches only local folders.
 */
#include "TClassPathManager.h"

#include <QDir>
#include <QStandardPaths>

QString TClassPathManager::WithSlash(QString path)
{
    // Example: "C:\Users\a" becomes "C:/Users/a/", and a path already ending in '/' is unchanged.
    path = QDir::fromNativeSeparators(path);
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString TClassPathManager::DocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void TClassPathManager::SetLocalPaths(const QString &_DocumentsFolder, const QString &_ExeFolder)
{
    // An empty _ExeFolder leaves FPathExe empty, because WithSlash keeps empty as empty.
    FPathExe = WithSlash(_ExeFolder);
    FPathDocOrva6 = WithSlash(_DocumentsFolder) + QLatin1String(kDocFolderName) + QLatin1Char('/');
    FPathFiles = FPathDocOrva6 + QStringLiteral("files/");
    FPathAutoUpdate = FPathFiles + QStringLiteral("autoupdate/");
    FPathAdap = FPathFiles + QStringLiteral("adaptadores/");
    FPathLocal = FPathFiles + QStringLiteral("localizacoes/");
    FPathMnu = FPathFiles + QStringLiteral("mnu/");
    FPathLog = FPathFiles + QStringLiteral("logs/");
    FPathFlx = FPathFiles + QStringLiteral("sw_diag/");
    FPathDictionary = FPathFiles + QStringLiteral("dicionarios/");
}

void TClassPathManager::SetServerRoot(const QString &_ServerRoot)
{
    QString root = _ServerRoot;
    // Unlike WithSlash, this keeps separators as given, and an empty root becomes "/".
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    FPathServerBriselV6 = root + QStringLiteral("briselv6/");
    FPathServerFilesComuns = FPathServerBriselV6 + QStringLiteral("Comuns/");
    FPathServerFilesHomolog = FPathServerBriselV6 + QStringLiteral("Homolog/");
    FPathServerAdap = FPathServerFilesComuns + QStringLiteral("adaptadores/");
    FPathServerLocal = FPathServerFilesComuns + QStringLiteral("localizacoes/");
    FPathServerDictionary = FPathServerFilesComuns + QStringLiteral("dicionarios/win/");
}

void TClassPathManager::SetServerPaths(qint32 _SP, bool _Homolog, int _LanguageIndex)
{
    // Example: SP 3, not in homologation, language 2 takes menus from
    // ".../briselv6/Oficial/SP3/mnu/2/". In homologation, menus and sw_diag come from Homolog and
    // the language index is not used.
    FPathServerFilesSP = FPathServerBriselV6 + QStringLiteral("Oficial/SP") + QString::number(_SP) + QLatin1Char('/');
    if (_Homolog) {
        FPathServerMnu = FPathServerFilesHomolog + QStringLiteral("mnu/0/");
        FPathServerFlx = FPathServerFilesHomolog + QStringLiteral("sw_diag/");
    } else {
        FPathServerMnu =
            FPathServerFilesSP + QStringLiteral("mnu/") + QString::number(_LanguageIndex) + QLatin1Char('/');
        FPathServerFlx = FPathServerFilesSP + QStringLiteral("sw_diag/");
    }
}

bool TClassPathManager::CreateDirectories(QString *_Erro) const
{
    for (const QString *path : {&FPathDocOrva6, &FPathFiles, &FPathAutoUpdate, &FPathAdap, &FPathLocal, &FPathMnu,
                                &FPathLog, &FPathFlx, &FPathDictionary}) {
        // Folders not yet set are skipped, and FPathExe is not in the list. The loop stops at the
        // first folder that cannot be created.
        if (path->isEmpty() || QDir(*path).exists())
            continue;
        if (!QDir().mkpath(*path)) {
            if (_Erro)
                *_Erro = QStringLiteral("Não conseguiu criar diretorio: ") + *path;
            return false;
        }
    }
    return true;
}
