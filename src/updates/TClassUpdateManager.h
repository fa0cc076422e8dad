#pragma once

#include "TClassFileCrcControlManager.h"
#include "TClassFileEssential.h"
#include "TClassFileUpdateControl.h"
#include "TClassPathManager.h"

#include <QString>

#include <functional>
#include <optional>
#include <memory>
#include <vector>

class TClassHttpLib;
class TClassMnuManager;

// Keeps the local data folders (adapter and location pictures, dictionary, database) equal
// to the update server's control lists. One instance per process, created first at start-up;
// the start-up sequence calls the operations in order and turns every error text into a
// message. Operations that can fail return false and put the reason in _Erro (empty on success).
//
// Every fetched file goes to "<name>.temp" beside its target, is checked (size and CRC for
// data files; a readable number for the service-pack file; a readable list for the control
// lists) and only then renamed over the target: a failed fetch never costs the old copy.
class TClassUpdateManager
{
public:
    TClassUpdateManager();
    ~TClassUpdateManager();

    TClassPathManager &PathManager() { return *FPathManager; }
    const TClassPathManager &PathManager() const { return *FPathManager; }

    // The downloader to use (the application's HTTP client); without one nothing downloads.
    void SetHttpLib(TClassHttpLib *_HttpLib) { FHttpLib = _HttpLib; }
    // The database loader that names the generic files; without one a prepared loader of
    // our own answers.
    void SetMnuManager(const TClassMnuManager *_MnuManager) { FMnuManager = _MnuManager; }

    void PrepareFileSP();
    bool DownloadFileSP(QString &_Erro);
    // Reads the service-pack number. Raises AppError "Arquivo de controle de SP não existe."
    // when the file is missing, and a conversion error when its first line holds no number.
    void LoadFileSP();
    qint32 SP() const { return FSP; }

    void PrepareCrcControlList();
    bool DownloadCrcControlList(QString &_Erro);
    bool LoadCrcControlList(QString &_Erro);

    void CheckUpdateDictionary();
    void CheckUpdateFiles(int _languageIndex);
    bool FilesToUpdate() const { return !FUpdateList.empty(); }
    // Fetches every file of the update list in order and checks its CRC; stops at the first
    // failure. Fetched files leave the list.
    bool DownloadFilesToUpdate(QString &_Erro);

    const QString &FileDefaultControlCrc() const { return FFileDefaultControlCrc; }
    const QString &FileSPControl() const { return FFileSPControl; }
    const TClassFileEssential &FileSP() const { return FFileSP; }
    const std::vector<TClassFileEssential> &ListFileEssential() const { return FListFileEssential; }
    const std::vector<TClassFileUpdateControl> &UpdateList() const { return FUpdateList; }
    const TClassFileCrcControlManager *CrcFileAdaptador() const { return FCrcFileAdaptador.get(); }
    const TClassFileCrcControlManager *CrcFileLocalizacao() const { return FCrcFileLocalizacao.get(); }
    const TClassFileCrcControlManager *CrcFileMnu() const { return FCrcFileMnu.get(); }
    const TClassFileCrcControlManager *CrcFileDictionary() const { return FCrcFileDictionary.get(); }

    // The companion tool's check after a scanner connection, against the update server the
    // path manager names (see TClassSelfUpdate::CheckUpdateIDE). Failures are only logged.
    void CheckUpdateIDE(qint64 _nrSerie);
    // Where the companion tool is installed (SelfUpdateFiles::IdeFolder() unless set).
    void SetIdeFolder(const QString &_Folder) { FIdeFolder = _Folder; }

    // The service-pack number of a "spctrl.txt" first line ("SP52;..." gives 52): the text
    // from the third character up to the first ";". Nothing when that is not a decimal
    // number of at least 0; _Texto then holds what was read.
    static std::optional<qint32> ParseSPLine(const QString &_Linha, QString *_Texto = nullptr);
    // The first line of a service-pack control file's bytes (a UTF-8 mark removed).
    static QString FirstLine(const QByteArray &_Bytes);

    // Largest service-pack control file and control list fetched.
    static constexpr qint64 kMaxSPFileBytes = 64 * 1024;

private:
    using Verify = std::function<QString(const QString &_TempPath)>;

    // Fetches one file through its ".temp" name; empty on success, else the error text.
    QString DownloadFile(const TClassFileEssential &_File, const QString &_Crc, qint64 _Size, qint64 _MaxSize,
                         const Verify &_Verify);
    void CheckList(const TClassFileCrcControlManager *_Lista, const QString &_LocalPath, const QString &_ServerPath,
                   int _languageIndex);
    bool IsGeneric(const QString &_FileName);

    std::unique_ptr<TClassPathManager> FPathManager;
    TClassFileEssential FFileSP;
    std::unique_ptr<TClassFileCrcControlManager> FCrcFileAdaptador;
    std::unique_ptr<TClassFileCrcControlManager> FCrcFileLocalizacao;
    std::unique_ptr<TClassFileCrcControlManager> FCrcFileMnu;
    std::unique_ptr<TClassFileCrcControlManager> FCrcFileDictionary;
    QString FFileDefaultControlCrc;
    QString FFileSPControl;
    qint32 FSP = 0;
    std::vector<TClassFileEssential> FListFileEssential;
    std::vector<TClassFileUpdateControl> FUpdateList;

    TClassHttpLib *FHttpLib = nullptr;
    const TClassMnuManager *FMnuManager = nullptr;
    std::unique_ptr<TClassMnuManager> FOwnMnuManager;
    QString FIdeFolder;
};
