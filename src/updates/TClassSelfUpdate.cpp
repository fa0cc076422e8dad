/*
 * Updates the program and the companion tool from the update server. The program is not replaced
 * here. CheckProgramUpdate fetches the program descriptor and reports a newer version.
 * StartProgramUpdate writes a hand-off record (TClassExeAutoUpdate), makes sure the external
 * updater is present and current, and launches it detached through FStart. CheckUpdateIDE updates
 * the companion tool in place: it picks a version for the serial number, downloads and hash-checks
 * the archive, unpacks it, backs up the installed executable and swaps in the new one with one
 * rename. Downloads go through Fetch, which refuses unsafe names and URLs that are not HTTPS.
 */
#include "TClassSelfUpdate.h"

#include "AppError.h"
#include "SafeFileName.h"
#include "SystemInfo.h"
#include "TClassHttpLib.h"
#include "TClassKestromZip.h"
#include "TClassPathManager.h"
#include "TClassSystemDebug.h"
#include "VersionText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <system_error>

namespace {

using json = nlohmann::ordered_json;

const QString kTemp = QStringLiteral(".temp");

// QFile::rename fails when the target exists, while std::filesystem::rename replaces an existing
// file, so the swap takes one step. UTF-16 paths keep non-ASCII names intact.
bool Rename(const QString &_From, const QString &_To)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(_From.toStdU16String()), std::filesystem::path(_To.toStdU16String()),
                            ec);
    return !ec;
}

} // namespace

// ---- hand-off record

QString TClassExeAutoUpdate::Encode(const QString &_Text)
{
    // Only these five characters are escaped. Example: "c:\a b.zip" becomes "c%3A%5Ca%20b%2Ezip".
    // Decode undoes them in reverse order.
    QString t = _Text;
    t.replace(QLatin1Char(':'), QLatin1String("%3A"));
    t.replace(QLatin1Char('/'), QLatin1String("%2F"));
    t.replace(QLatin1Char(' '), QLatin1String("%20"));
    t.replace(QLatin1Char('.'), QLatin1String("%2E"));
    t.replace(QLatin1Char('\\'), QLatin1String("%5C"));
    return t;
}

QString TClassExeAutoUpdate::Decode(const QString &_Text)
{
    QString t = _Text;
    t.replace(QLatin1String("%5C"), QLatin1String("\\"));
    t.replace(QLatin1String("%2E"), QLatin1String("."));
    t.replace(QLatin1String("%20"), QLatin1String(" "));
    t.replace(QLatin1String("%2F"), QLatin1String("/"));
    t.replace(QLatin1String("%3A"), QLatin1String(":"));
    return t;
}

QByteArray TClassExeAutoUpdate::ToJson() const
{
    json j;
    // These are the keys FromJson reads back, and ordered_json writes them in this order.
    auto put = [&j](const char *_Name, const QString &_Value) { j[_Name] = Encode(_Value).toStdString(); };
    put("serverZip", FServerZip);
    put("versaoNova", FVersaoNova);
    put("serverLogo", FServerLogo);
    put("nomeApp", FNomeApp);
    put("nomeExetutavel", FNomeExetutavel);
    put("versaoAtual", FVersaoAtual);
    put("pathServidor", FPathServidor);
    return QByteArray::fromStdString(j.dump());
}

std::optional<TClassExeAutoUpdate> TClassExeAutoUpdate::FromJson(const QByteArray &_Json)
{
    const json j = json::parse(_Json.begin(), _Json.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;
    TClassExeAutoUpdate r;
    bool ok = true;
    // All seven members must be strings. A single missing or mistyped member makes the whole
    // record none.
    auto get = [&](const char *_Name, QString &_Out) {
        const auto it = j.find(_Name);
        if (it == j.end() || !it->is_string())
            ok = false;
        else
            _Out = Decode(QString::fromLocal8Bit(it->get<std::string>()));
    };
    get("serverZip", r.FServerZip);
    get("versaoNova", r.FVersaoNova);
    get("serverLogo", r.FServerLogo);
    get("nomeApp", r.FNomeApp);
    get("nomeExetutavel", r.FNomeExetutavel);
    get("versaoAtual", r.FVersaoAtual);
    get("pathServidor", r.FPathServidor);
    return ok ? std::optional(r) : std::nullopt;
}

bool TClassExeAutoUpdate::Write(const QString &_Folder, QString *_Erro) const
{
    const QString path = TClassPathManager::WithSlash(_Folder) + SelfUpdateFiles::kInfoFile;
    QSaveFile f(path);
    // The text is stored in the local 8-bit encoding, which matches the fromLocal8Bit decoding in
    // FromJson. QSaveFile replaces the record only after a complete write.
    const QByteArray texto = QString::fromUtf8(ToJson()).toLocal8Bit();
    if (!f.open(QIODevice::WriteOnly) || f.write(texto) != texto.size() || !f.commit()) {
        if (_Erro)
            *_Erro = QStringLiteral("Falha ao gravar arquivo: ") + path;
        return false;
    }
    return true;
}

// ---- shared names

namespace SelfUpdateFiles {

QString ExeSuffix()
{
#ifdef Q_OS_WIN
    return QStringLiteral(".exe");
#else
    return {};
#endif
}

QString UpdaterExeName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("AutoUpdate.exe");
#else
    return QStringLiteral("orva6-updater");
#endif
}

QString IdeExeName()
{
    return QStringLiteral("BriselIDE") + ExeSuffix();
}

QString IdeFolder()
{
#ifdef Q_OS_WIN
    return QStringLiteral("c:/BriselIDE/");
#else
    return TClassPathManager::WithSlash(QDir::homePath()) + QStringLiteral("BriselIDE/");
#endif
}

QString FileVersion(const QString &_Exe)
{
#ifdef Q_OS_WIN
    return QFileInfo::exists(_Exe) ? SystemInfo::FileVersion(_Exe) : QString();
#else
    // Outside Windows the version lives in a sidecar "<exe>.version". Its first line, at most 63
    // characters, must be a valid version, otherwise the result is empty.
    QFile f(_Exe + QStringLiteral(".version"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString v = QString::fromLatin1(f.readLine(64)).trimmed();
    return VersionText::IsValid(v) ? v : QString();
#endif
}

// Produces lowercase hex of the whole file, read as a stream. It is empty when the file cannot be
// opened or read.
QString Sha256(const QString &_File)
{
    QFile f(_File);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f))
        return {};
    return QString::fromLatin1(h.result().toHex());
}

// An empty published hash accepts the file without hashing it. On a mismatch the file is deleted
// so that a later try downloads it again. This includes an unreadable file, whose hash comes back
// empty.
bool ConfereSha256(const QString &_File, const QString &_Publicado, QString *_Calculado)
{
    if (_Publicado.isEmpty())
        return true;
    const QString calc = Sha256(_File);
    if (_Calculado)
        *_Calculado = calc;
    if (calc == _Publicado)
        return true;
    QFile::remove(_File);
    return false;
}

bool UrlPermitida(const QString &_Url)
{
    // Allows HTTPS to any host, and plain HTTP only to the loopback names.
    const QUrl url(_Url);
    if (!url.isValid())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    const QString host = url.host();
    return url.scheme() == QLatin1String("http")
           && (host == QLatin1String("127.0.0.1") || host == QLatin1String("::1")
               || host == QLatin1String("localhost"));
}

} // namespace SelfUpdateFiles

// ---- program hand-off

TClassSelfUpdate::TClassSelfUpdate(TClassHttpLib &_Http, const TClassPathManager &_Paths)
    : FStart(
        [](const QString &_Program, const QStringList &_Args) { return QProcess::startDetached(_Program, _Args); }),
      FIdeFolder(SelfUpdateFiles::IdeFolder()), FHttp(_Http), FPaths(_Paths)
{
}

// Returns empty on success, otherwise the reason. The name and URL are checked before any request.
// The file must then exist on disk, as well as GetFile returning true.
QString TClassSelfUpdate::Fetch(const QString &_Folder, const QString &_Name, const QString &_Dest)
{
    try {
        if (!SafeFileName::IsSafe(_Name) || !SelfUpdateFiles::UrlPermitida(_Folder + _Name))
            return QStringLiteral("Falha ao baixar arquivo:") + _Name;
        if (!FHttp.GetFile(_Folder, _Dest, QString(), _Name))
            return QStringLiteral("Falha ao baixar arquivo:") + _Name;
        if (!QFileInfo(_Dest + _Name).isFile())
            return QStringLiteral("Falha ao baixar arquivo: ") + _Name;
        return {};
    } catch (const std::exception &e) {
        return QStringLiteral("Exceção ao baixar arquivo: ") + _Name + QStringLiteral(" - Ex: ") + AppError::Texto(e);
    }
}

QString TClassSelfUpdate::ServerExeFolder(const QString &_ServerRoot)
{
    return TClassPathManager::WithSlash(_ServerRoot) + QStringLiteral("Orva6/files/exe/");
}

QString TClassSelfUpdate::IdeServerFolder(const QString &_ServerRoot)
{
    return TClassPathManager::WithSlash(_ServerRoot) + QStringLiteral("briselide/files/") + QStringLiteral("exe/");
}

std::optional<TClassJsonApp> TClassSelfUpdate::CheckProgramUpdate(const QString &_PathServidorExe,
                                                                  const QString &_VersaoAtual, QString &_Erro,
                                                                  bool *_FalhaDownload)
{
    _Erro.clear();
    if (_FalhaDownload)
        *_FalhaDownload = false;
    const QString pasta = FPaths.PathFiles();
    // The old descriptor is removed first, so a failed download cannot leave a stale one to be
    // parsed.
    QFile::remove(pasta + SelfUpdateFiles::kProgramDescriptor);
    // Setting _FalhaDownload here separates a failed download from an invalid descriptor.
    _Erro = Fetch(_PathServidorExe, SelfUpdateFiles::kProgramDescriptor, pasta);
    if (!_Erro.isEmpty()) {
        if (_FalhaDownload)
            *_FalhaDownload = true;
        AddDebug(_Erro);
        return std::nullopt;
    }
    std::optional<TClassJsonApp> d = JsonAppDescriptor::LoadApp(pasta + SelfUpdateFiles::kProgramDescriptor);
    if (!d) {
        _Erro = QStringLiteral("Descritor de atualização inválido: ") + SelfUpdateFiles::kProgramDescriptor;
        AddDebug(_Erro);
        return std::nullopt;
    }
    try {
        // The descriptor is returned only when it is newer. An equal or older version gives none
        // with _Erro empty, and a comparison that throws is logged and also gives none.
        if (VersionText::IsNewer(d->FVersao, _VersaoAtual))
            return d;
    } catch (const std::exception &e) {
        _Erro = QStringLiteral("****************** FALHA AO VERIFICAR ATUALIZAÇÃO WIN ") + AppError::Texto(e);
        AddDebug(_Erro);
    }
    return std::nullopt;
}

bool TClassSelfUpdate::StartUpdater(QString &_Erro)
{
    const QString updater = FPaths.PathAutoUpdate() + SelfUpdateFiles::UpdaterExeName();
    if (!QFileInfo(updater).isFile()) {
        _Erro = QStringLiteral("Arquivo não encotrado: ") + updater;
        return false;
    }
    // A null FStart counts as a failed start.
    if (!FStart || !FStart(updater, FUpdaterArgs)) {
        _Erro = QStringLiteral("Falha ao iniciar: ") + updater;
        return false;
    }
    return true;
}

bool TClassSelfUpdate::StartProgramUpdate(const TClassJsonApp &_Descritor, const QString &_PathServidorExe,
                                          const QString &_NomeExecutavel, const QString &_VersaoAtual, QString &_Erro)
{
    _Erro.clear();
    const QString pasta = FPaths.PathAutoUpdate();
    try {
        TClassExeAutoUpdate info;
        info.FServerZip = _Descritor.FFileName;
        info.FVersaoNova = _Descritor.FVersao;
        info.FNomeExetutavel = QDir::toNativeSeparators(_NomeExecutavel);
        info.FVersaoAtual = _VersaoAtual;
        info.FPathServidor = _PathServidorExe;
        // The hand-off record is written before any download. Write fills _Erro itself, and the
        // fallback text covers a failed mkpath.
        if (!QDir().mkpath(pasta) || !info.Write(pasta, &_Erro)) {
            if (_Erro.isEmpty())
                _Erro = QStringLiteral("Não conseguiu criar diretorio: ") + pasta;
            AddDebug(_Erro);
            return false;
        }

        QFile::remove(pasta + SelfUpdateFiles::kUpdaterDescriptor);
        _Erro = Fetch(_PathServidorExe, SelfUpdateFiles::kUpdaterDescriptor, pasta);
        if (!_Erro.isEmpty()) {
            AddDebug(_Erro);
            return false;
        }
        const std::optional<TClassJsonApp> updater =
            JsonAppDescriptor::LoadApp(pasta + SelfUpdateFiles::kUpdaterDescriptor);
        if (!updater) {
            _Erro = QStringLiteral("Falha ao ler json: ") + SelfUpdateFiles::kUpdaterDescriptor;
            AddDebug(_Erro);
            return false;
        }
        // A missing or unreadable local updater counts as version "0", so any published version is
        // newer and the package is fetched.
        QString local = SelfUpdateFiles::FileVersion(pasta + SelfUpdateFiles::UpdaterExeName());
        if (local.isEmpty())
            local = QStringLiteral("0");
        if (!VersionText::IsNewer(updater->FVersao, local)) {
            // If the updater is current and present, it is started without a download; the comma
            // expression logs the error and yields false when the start fails. If it is missing,
            // the code falls through to the download.
            if (QFileInfo(pasta + SelfUpdateFiles::UpdaterExeName()).isFile())
                return StartUpdater(_Erro) || (AddDebug(_Erro), false);
        }

        const QString zip = pasta + updater->FFileName;
        // A package left from an earlier try is used again only when it is the published one.
        if (QFileInfo::exists(zip))
            SelfUpdateFiles::ConfereSha256(zip, updater->FSha256);
        if (!QFileInfo::exists(zip)) {
            _Erro = Fetch(_PathServidorExe, updater->FFileName, pasta);
            if (!_Erro.isEmpty()) {
                AddDebug(_Erro);
                return false;
            }
        }
        // Checked again after a fresh download. With no published hash this always passes.
        if (QString calc; !SelfUpdateFiles::ConfereSha256(zip, updater->FSha256, &calc)) {
            _Erro = QStringLiteral("Falha de hash de arquivo baixado. Calc: ") + calc + QStringLiteral(" - Info: ")
                    + updater->FSha256 + QStringLiteral(" - Arquivo: ") + updater->FFileName;
            AddDebug(_Erro);
            return false;
        }
        TClassKestromZip unzip;
        // The package unpacks into the same folder, which puts the updater executable where
        // StartUpdater looks for it.
        if (!unzip.ExtractAll(zip, pasta, &_Erro)) {
            AddDebug(_Erro);
            return false;
        }
        if (!StartUpdater(_Erro)) {
            AddDebug(_Erro);
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        _Erro = QStringLiteral("****************** FALHA AO VERIFICAR ATUALIZAÇÃO WIN ") + AppError::Texto(e);
        AddDebug(_Erro);
        return false;
    }
}

// ---- companion tool

void TClassSelfUpdate::CheckUpdateIDE(qint64 _nrSerie)
{
    const QString pasta = TClassPathManager::WithSlash(FIdeFolder);
    const QString instalado = pasta + SelfUpdateFiles::IdeExeName();
    if (!QFileInfo(instalado).isFile())
        return;
    AddDebug(QStringLiteral("Brisel IDE instalado - verificando versão"));
    QString versaoInstalada = SelfUpdateFiles::FileVersion(instalado);
    if (versaoInstalada.isEmpty())
        versaoInstalada = QStringLiteral("0");
    // The first digit picks the line: "4.2" is tveOld and "5.0" is tveNew. The "0" used for an
    // unknown version, and a non-digit start (digitValue -1), also fall on tveOld.
    const TTipoVersaoEnum linha =
        versaoInstalada.at(0).digitValue() <= 4 ? TTipoVersaoEnum::tveOld : TTipoVersaoEnum::tveNew;
    AddDebug(linha == TTipoVersaoEnum::tveOld ? QStringLiteral("Versão antiga") : QStringLiteral("Versão nova"));

    const QString pastaLista = pasta + QStringLiteral("autoupdate/");
    AddDebug(QStringLiteral("Tentando baixar arquivo: ") + SelfUpdateFiles::kIdeDescriptor);
    QDir().mkpath(pastaLista);
    QString erro = Fetch(FIdeServerFolder, SelfUpdateFiles::kIdeDescriptor, pastaLista);
    if (!erro.isEmpty()) {
        AddDebug(erro);
        return;
    }
    try {
        const std::optional<TClassJsonAppManager> lista =
            JsonAppDescriptor::LoadAppManager(pastaLista + SelfUpdateFiles::kIdeDescriptor);
        // A list that fails to load and a serial with no version both end in the throw, which the
        // catch below logs.
        const TClassJsonAppVersions *escolhida = lista ? lista->GetVersion(_nrSerie) : nullptr;
        if (!escolhida)
            throw AppError(QStringLiteral("nenhuma versão para o número de série"));
        // Skips the download when VersionText::Greater does not return the chosen version against
        // the installed one and the chosen entry is on the installed line. A change of line always
        // downloads.
        if (VersionText::Greater(escolhida->FVersao, versaoInstalada) != escolhida->FVersao
            && escolhida->FTipoVersao == linha) {
            AddDebug(QStringLiteral("****************** IDE ATUALIZADO"));
            return;
        }

        AddDebug(QStringLiteral("Download de Atualização IDE"));
        erro = Fetch(FIdeServerFolder, escolhida->FFileName, pasta);
        if (!erro.isEmpty()) {
            AddDebug(erro);
            return;
        }
        const QString zip = pasta + escolhida->FFileName;
        // On a mismatch ConfereSha256 has already deleted the archive.
        if (!SelfUpdateFiles::ConfereSha256(zip, escolhida->FSha256)) {
            AddDebug(QStringLiteral("Falha de hash de arquivo baixado. Arquivo: ") + escolhida->FFileName);
            return;
        }
        AddDebug(QStringLiteral("Atualização IDE baixada com sucesso"));
        const QString base = QFileInfo(escolhida->FFileName).completeBaseName();
        // Example: "BriselIDE_5_1.zip" gives "BriselIDE_5_1.exe" on Windows; completeBaseName
        // drops only the last suffix.
        const QString extraido = pasta + base + SelfUpdateFiles::ExeSuffix();
        // The archive may not unpack over the installed executable: that goes through the backup.
        if (QFileInfo(extraido).fileName() == SelfUpdateFiles::IdeExeName())
            throw AppError(QStringLiteral("nome de arquivo inválido: ") + escolhida->FFileName);
        // A leftover from an earlier run is removed, so finding the file after unpacking shows
        // this archive produced it.
        QFile::remove(extraido);
        AddDebug(QStringLiteral("descompactando"));
        TClassKestromZip().UnzipFileTo(pasta, escolhida->FFileName, pasta);
        if (!QFileInfo(extraido).isFile())
            return;
        AddDebug(QStringLiteral("descompactado com sucesso"));
        // Example: version "5.1.2" gives "BriselIDE_5_1_2" plus the platform suffix.
        auto nome = [](const QString &_Versao) {
            return QStringLiteral("BriselIDE_") + QString(_Versao).replace(QLatin1Char('.'), QLatin1Char('_'))
                   + SelfUpdateFiles::ExeSuffix();
        };
        const QString novo = pasta + nome(escolhida->FVersao);
        // Example: installed "4.0" on the old line and chosen "4.0" on the new line give the same
        // name, so the backup becomes "BriselIDE_4_0_anterior".
        QString backup = pasta + nome(versaoInstalada);
        // The same version on the other line: the backup must not take the new executable's name.
        if (backup == novo)
            backup = pasta + QFileInfo(backup).completeBaseName() + QStringLiteral("_anterior")
                     + SelfUpdateFiles::ExeSuffix();
        // QFile::copy does not overwrite, so the old backup is removed first.
        QFile::remove(backup);
        QFile::copy(instalado, backup);
        if (!QFileInfo(backup).isFile()) {
            AddDebug(QStringLiteral("Falha ao fazer backup do aplicativo atual!"));
            return;
        }
        // The new executable is expected under its version-named file. Without it the code stops
        // here, leaving the installed tool untouched and the backup in place.
        if (!QFileInfo(novo).isFile())
            return;
        // The installed tool is replaced by one rename: it is never missing, and a failed
        // copy leaves it as it was.
        const QString temp = instalado + kTemp;
        QFile::remove(temp);
        const bool copiou = QFile::copy(novo, temp);
        // Owner execute and read are added so that the swapped-in file can run.
        if (copiou)
            QFile::setPermissions(temp, QFile::permissions(novo) | QFile::ExeOwner | QFile::ReadOwner);
        if (!copiou || !Rename(temp, instalado)) {
            QFile::remove(temp);
            // The backup is copied back only when the installed file has gone missing.
            if (!QFileInfo(instalado).isFile())
                QFile::copy(backup, instalado);
            throw AppError(QStringLiteral("Falha ao substituir: ") + instalado);
        }
#ifndef Q_OS_WIN
        // FileVersion reads this sidecar outside Windows, so writing it lets the next check see
        // the new version.
        QSaveFile versao(instalado + QStringLiteral(".version"));
        if (versao.open(QIODevice::WriteOnly)) {
            versao.write(escolhida->FVersao.toLatin1() + '\n');
            versao.commit();
        }
#endif
        // The versioned copy and the archive are removed only after a successful swap; the backup
        // stays.
        QFile::remove(novo);
        QFile::remove(zip);
        AddDebug(QStringLiteral("IDE ATUALIZADO COM SUCESSO!"));
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("****************** FALHA AO VERIFICAR ATUALIZAÇÃO WIN"));
        AddDebug(AppError::Texto(e));
    }
}
