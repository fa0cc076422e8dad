#pragma once

#include <QString>

// Every local folder of the program and every folder of the update server. Local folders end
// in "/", server folders are URLs ending in "/". Set once at start-up; classes that open
// program files take their folder from here.
class TClassPathManager
{
public:
    // _Path with '/' separators and one trailing '/' (empty stays empty).
    static QString WithSlash(QString _Path);

    // The program's own folder under the user's documents folder.
    static constexpr const char *kDocFolderName = "{3f9e2a61-8c47-4d0b-a5e2-6b1c94d07f38}";

    // The user's documents folder as the platform names it.
    static QString DocumentsFolder();

    // Fills FPathDocOrva6 under _DocumentsFolder and every local folder below it.
    void SetLocalPaths(const QString &_DocumentsFolder, const QString &_ExeFolder = {});
    // FPathServerBriselV6 = _ServerRoot (with a trailing "/" added when missing) + "briselv6/".
    void SetServerRoot(const QString &_ServerRoot);
    // The folders that depend on the service pack, the homologation switch and the database
    // language (0 in homologation).
    void SetServerPaths(qint32 _SP, bool _Homolog, int _LanguageIndex);

    // Creates every local folder that is set and missing, with its parents. False when one of
    // them could not be created; _Erro names it.
    bool CreateDirectories(QString *_Erro = nullptr) const;

    const QString &PathExe() const { return FPathExe; }
    const QString &PathDocOrva6() const { return FPathDocOrva6; }
    const QString &PathFiles() const { return FPathFiles; }
    const QString &PathAutoUpdate() const { return FPathAutoUpdate; }
    const QString &PathAdap() const { return FPathAdap; }
    const QString &PathLocal() const { return FPathLocal; }
    const QString &PathMnu() const { return FPathMnu; }
    const QString &PathLog() const { return FPathLog; }
    const QString &PathFlx() const { return FPathFlx; }
    const QString &PathDictionary() const { return FPathDictionary; }

    const QString &PathServerBriselV6() const { return FPathServerBriselV6; }
    const QString &PathServerFilesSP() const { return FPathServerFilesSP; }
    const QString &PathServerFilesComuns() const { return FPathServerFilesComuns; }
    const QString &PathServerFilesHomolog() const { return FPathServerFilesHomolog; }
    const QString &PathServerAdap() const { return FPathServerAdap; }
    const QString &PathServerLocal() const { return FPathServerLocal; }
    const QString &PathServerDictionary() const { return FPathServerDictionary; }
    const QString &PathServerMnu() const { return FPathServerMnu; }
    const QString &PathServerFlx() const { return FPathServerFlx; }
    // Where the service-pack control file lies on the server.
    QString PathServerOficial() const
    {
        return FPathServerBriselV6.isEmpty() ? QString() : FPathServerBriselV6 + "Oficial/";
    }

private:
    QString FPathExe;
    QString FPathDocOrva6;
    QString FPathFiles;
    QString FPathAutoUpdate;
    QString FPathAdap;
    QString FPathLocal;
    QString FPathMnu;
    QString FPathLog;
    QString FPathFlx;
    QString FPathDictionary;

    QString FPathServerBriselV6;
    QString FPathServerFilesSP;
    QString FPathServerFilesComuns;
    QString FPathServerFilesHomolog;
    QString FPathServerAdap;
    QString FPathServerLocal;
    QString FPathServerDictionary;
    QString FPathServerMnu;
    QString FPathServerFlx;
};
