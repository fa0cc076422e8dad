#pragma once

#include "TClassJsonApp.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TClassHttpLib;
class TClassPathManager;

// The hand-off record "info_autoupdate.json" the program leaves for the external updater.
// Every text is stored percent-encoded (":" "/" blank "." "\" only, in that order).
struct TClassExeAutoUpdate
{
    QString FServerZip;
    QString FVersaoNova;
    QString FServerLogo = QStringLiteral("orva6.png");
    QString FNomeApp = QStringLiteral("Orva 6");
    QString FNomeExetutavel;
    QString FVersaoAtual;
    QString FPathServidor;

    static QString Encode(const QString &_Text);
    static QString Decode(const QString &_Text);

    // One compact JSON object, texts encoded, in the members' order.
    QByteArray ToJson() const;
    // Reads and decodes a record; none when a member is missing or not a text.
    static std::optional<TClassExeAutoUpdate> FromJson(const QByteArray &_Json);
    // Replaces _Folder + "info_autoupdate.json" (platform's local 8-bit encoding).
    bool Write(const QString &_Folder, QString *_Erro = nullptr) const;
};

// Names, folders and checks the self-update shares with the external updater. On Windows the
// names are the maker's; elsewhere their equivalents:
//   "AutoUpdate.exe"        -> "orva6-updater"
//   "c:\BriselIDE\"         -> "$HOME/BriselIDE/", "BriselIDE.exe" -> "BriselIDE"
//   an executable's version -> the first line of "<executable>.version" beside it (Linux
//                              executables carry no version resource)
namespace SelfUpdateFiles {

inline const QString kInfoFile = QStringLiteral("info_autoupdate.json");
inline const QString kProgramDescriptor = QStringLiteral("update_Orva6.json");
inline const QString kUpdaterDescriptor = QStringLiteral("autoupdate.json");
inline const QString kIdeDescriptor = QStringLiteral("update_bside.json");

QString ExeSuffix();
QString UpdaterExeName();
QString IdeExeName();
QString IdeFolder();
// The file version of an executable, empty when it has none.
QString FileVersion(const QString &_Exe);
// Lower-case hex SHA-256 of a file, empty when it cannot be read.
QString Sha256(const QString &_File);
// True when _File's SHA-256 is _Publicado, or when none is published (_Publicado empty); a
// file that does not match is removed, so that it is never unpacked nor used again. _Calculado
// gets the hash computed (left alone when nothing is published).
bool ConfereSha256(const QString &_File, const QString &_Publicado, QString *_Calculado = nullptr);
// Program and updater packages come over HTTPS only; plain HTTP is accepted only from the
// local stand-in on this machine (127.0.0.1, ::1, localhost).
bool UrlPermitida(const QString &_Url);

} // namespace SelfUpdateFiles

// The program's side of the self-update: the hand-off to the external updater, and the
// companion tool's check and replacement.
class TClassSelfUpdate
{
public:
    TClassSelfUpdate(TClassHttpLib &_Http, const TClassPathManager &_Paths);

    // Starts a program detached; the default is QProcess::startDetached.
    using Starter = std::function<bool(const QString &_Program, const QStringList &_Args)>;
    Starter FStart;
    // Arguments given to the external updater (ours takes the pid to wait for and the
    // program's own arguments to start it again with).
    QStringList FUpdaterArgs;

    // The program's executable-update folder and the companion tool's, under the server root.
    static QString ServerExeFolder(const QString &_ServerRoot);
    static QString IdeServerFolder(const QString &_ServerRoot);

    // Fetches the program descriptor from _PathServidorExe into the files folder and reads it:
    // the descriptor when its version is newer than _VersaoAtual; none when it is not, or on
    // an error (the error text in _Erro, already logged; empty when there is simply nothing
    // newer). _FalhaDownload tells a descriptor that could not be fetched from one that could
    // not be read.
    std::optional<TClassJsonApp> CheckProgramUpdate(const QString &_PathServidorExe, const QString &_VersaoAtual,
                                                    QString &_Erro, bool *_FalhaDownload = nullptr);

    // The hand-off for a program descriptor whose version is newer than _VersaoAtual. True
    // when the external updater was started: the program must end now. False with the
    // reason in _Erro (already logged).
    bool StartProgramUpdate(const TClassJsonApp &_Descritor, const QString &_PathServidorExe,
                            const QString &_NomeExecutavel, const QString &_VersaoAtual, QString &_Erro);

    // The companion tool's check after a scanner connection. Failures are only logged.
    void CheckUpdateIDE(qint64 _nrSerie);
    // Where the companion tool lives and its server folder (defaults: IdeFolder() and
    // host + "briselide/files/exe/").
    QString FIdeFolder;
    QString FIdeServerFolder;

private:
    // Fetches _Folder + _Name into _Dest; empty on success, else the error text.
    QString Fetch(const QString &_Folder, const QString &_Name, const QString &_Dest);
    bool StartUpdater(QString &_Erro);

    TClassHttpLib &FHttp;
    const TClassPathManager &FPaths;
};
