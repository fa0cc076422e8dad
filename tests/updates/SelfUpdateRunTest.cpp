// The program's side of the self-update against service-stub: the version check, the
// hand-off to the external updater and the companion tool's replacement.

#include "DebugCapture.h"
#include "QtPrinters.h"
#include "ServiceStubProcess.h"
#include "TClassHttpLib.h"
#include "TClassPathManager.h"
#include "TClassSelfUpdate.h"
#include "TClassUpdateManager.h"
#include "ZipBuilder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Lowercase hex SHA-256 of the bytes, the same form written into the updater descriptor.
QString Sha256(const QByteArray &_Bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(_Bytes, QCryptographicHash::Sha256).toHex());
}

// Each test gets a fresh temporary documents folder for the local paths and a fresh server root,
// whose "packages" folder the stub serves as program packages. It also gets a TClassSelfUpdate
// that never launches anything.
class SelfUpdateRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(docs.isValid());
        ASSERT_TRUE(server.isValid());
        // The packages folder is created before the stub is started with a path pointing at it.
        QDir().mkpath(Packages());
        ASSERT_TRUE(
            stub.Start({QStringLiteral("--root"), server.path(), QStringLiteral("--program-packages"), Packages()}))
            << stub.Error().toStdString();
        paths.SetLocalPaths(docs.path());
        ASSERT_TRUE(paths.CreateDirectories());
        self = std::make_unique<TClassSelfUpdate>(http, paths);
        // Launching the updater is replaced by recording "program args" and reporting success, so
        // tests check the command that would have run without running it.
        self->FStart = [this](const QString &_Program, const QStringList &_Args) {
            started << _Program + QLatin1Char(' ') + _Args.join(QLatin1Char(' '));
            return true;
        };
        // Fixed updater arguments, so the expected command line ends in " --pid 42".
        self->FUpdaterArgs = {QStringLiteral("--pid"), QStringLiteral("42")};
    }

    QString Packages() const { return server.filePath(QStringLiteral("packages")); }
    // The server folder of the program's executables, derived by ServerExeFolder from the stub's
    // "update" base URL.
    QString ExeFolder() const { return TClassSelfUpdate::ServerExeFolder(stub.BaseUrl("update")); }

    // Parent folders are created first. An ASSERT inside this void helper only returns from the
    // helper; the calling test goes on.
    static void Write(const QString &_Path, const QByteArray &_Bytes)
    {
        QDir().mkpath(QFileInfo(_Path).absolutePath());
        QFile f(_Path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(_Bytes);
    }
    // An absent file reads as "(missing)" rather than empty, so it can never match expected
    // content and stays readable in failure output.
    static QByteArray Read(const QString &_Path)
    {
        QFile f(_Path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

    // Publishes the updater package (an archive holding _Entries) and its descriptor.
    void PublishUpdater(const QString &_Versao, const std::vector<ZipEntry> &_Entries, const QString &_Hash = {})
    {
        const QString zip = Packages() + QStringLiteral("/orva6-updater-%1.zip").arg(_Versao);
        ASSERT_TRUE(WriteZip(zip, _Entries));
        // The descriptor names the archive and version. Its hash is the archive's real one unless
        // _Hash is given, which lets a test publish a mismatching hash.
        Write(Packages() + "/autoupdate.json",
              QStringLiteral(R"({"fileName":"orva6-updater-%1.zip","versao":"%1","sha256":"%2"})")
                  .arg(_Versao, _Hash.isEmpty() ? Sha256(Read(zip)) : _Hash)
                  .toUtf8());
    }
    // The updater executable with an executable mode, plus a ".version" file holding the version
    // and a newline.
    static std::vector<ZipEntry> UpdaterFiles(const QString &_Versao)
    {
        return {{SelfUpdateFiles::UpdaterExeName(), "#!/bin/sh\n", 0100755},
                {SelfUpdateFiles::UpdaterExeName() + ".version", _Versao.toLatin1() + "\n"}};
    }
    TClassJsonApp Program() const { return {QStringLiteral("orva6-6.0.0.1.zip"), QStringLiteral("6.0.0.1"), {}}; }
    bool HandOff(QString &_Erro)
    {
        return self->StartProgramUpdate(Program(), ExeFolder(), QStringLiteral("/opt/orva6/versions/6.0.0.0/orva6"),
                                        QStringLiteral("6.0.0.0"), _Erro);
    }
    // The last path segment of every GET the stub received, in order, so counting a file name
    // shows how often it was downloaded.
    QStringList Fetched() const
    {
        QStringList l;
        for (const QString &p : stub.Paths("GET"))
            l << p.section(QLatin1Char('/'), -1);
        return l;
    }

    QTemporaryDir docs;
    QTemporaryDir server;
    ServiceStubProcess stub;
    TClassHttpLib http;
    TClassPathManager paths;
    std::unique_ptr<TClassSelfUpdate> self;
    QStringList started;
};

// A published program version, and whether it is offered against the installed 6.0.0.0.
struct VersionCase
{
    const char *published;
    bool offered;
};

class ProgramVersionCheck : public SelfUpdateRun, public ::testing::WithParamInterface<VersionCase>
{};

TEST_P(ProgramVersionCheck, OffersOnlyANewerVersion)
{
    Write(
        Packages() + "/update_Orva6.json",
        QStringLiteral(R"({"fileName":"orva6.zip","versao":"%1"})").arg(QLatin1String(GetParam().published)).toUtf8());
    QString erro;
    const auto d = self->CheckProgramUpdate(ExeFolder(), QStringLiteral("6.0.0.0"), erro);
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_EQ(d.has_value(), GetParam().offered);
    // The descriptor is kept in PathFiles whether or not an update is offered.
    EXPECT_TRUE(QFileInfo::exists(paths.PathFiles() + "update_Orva6.json"));
}

INSTANTIATE_TEST_SUITE_P(Table, ProgramVersionCheck,
                         ::testing::Values(VersionCase{"6.0.0.1", true}, VersionCase{"6.1", true},
                                           VersionCase{"6.0.0.0", false}, VersionCase{"6.0", false},
                                           VersionCase{"5.9.9.9", false}, VersionCase{"6.0.0.0.1", true}));

TEST_F(SelfUpdateRun, AnUnusableProgramDescriptorIsAnErrorAndOffersNothing)
{
    QString erro;
    // With no descriptor published, the download itself fails. A descriptor naming
    // "../../orva6.zip" downloads but fails validation with a different message.
    EXPECT_FALSE(self->CheckProgramUpdate(ExeFolder(), QStringLiteral("6.0.0.0"), erro));
    EXPECT_EQ(erro, QStringLiteral("Falha ao baixar arquivo:update_Orva6.json"));
    Write(Packages() + "/update_Orva6.json", R"({"fileName":"../../orva6.zip","versao":"9.0.0.0"})");
    EXPECT_FALSE(self->CheckProgramUpdate(ExeFolder(), QStringLiteral("6.0.0.0"), erro));
    EXPECT_EQ(erro, QStringLiteral("Descritor de atualização inválido: update_Orva6.json"));
}

TEST_F(SelfUpdateRun, HandOffWritesTheRecordFetchesTheUpdaterAndStartsIt)
{
    PublishUpdater(QStringLiteral("6.0.0.0"), UpdaterFiles(QStringLiteral("6.0.0.0")));
    QString erro;
    ASSERT_TRUE(HandOff(erro)) << erro.toStdString();
    // The updater is unpacked into PathAutoUpdate and started there with FUpdaterArgs; its
    // executable mode survives the unpacking.
    const QString updater = paths.PathAutoUpdate() + SelfUpdateFiles::UpdaterExeName();
    EXPECT_EQ(started, QStringList({updater + " --pid 42"}));
    EXPECT_TRUE(QFileInfo(updater).isExecutable());
    // The hand-off record takes the zip and new version from Program(), the current version and
    // executable path from HandOff, and the server folder from ExeFolder().
    const auto info = TClassExeAutoUpdate::FromJson(Read(paths.PathAutoUpdate() + SelfUpdateFiles::kInfoFile));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->FServerZip, QStringLiteral("orva6-6.0.0.1.zip"));
    EXPECT_EQ(info->FVersaoNova, QStringLiteral("6.0.0.1"));
    EXPECT_EQ(info->FVersaoAtual, QStringLiteral("6.0.0.0"));
    EXPECT_EQ(info->FNomeExetutavel, QStringLiteral("/opt/orva6/versions/6.0.0.0/orva6"));
    EXPECT_EQ(info->FPathServidor, ExeFolder());
    // The file holds "%2F", the encoded "/", so the texts are stored encoded and FromJson decodes
    // them.
    EXPECT_TRUE(Read(paths.PathAutoUpdate() + SelfUpdateFiles::kInfoFile).contains("%2F")) << "texts stored encoded";

    // A second hand-off finds the updater up to date: no package fetched again.
    started.clear();
    // Download count of the updater zip before the second hand-off, compared after it.
    const int zips = int(Fetched().count(QStringLiteral("orva6-updater-6.0.0.0.zip")));
    ASSERT_TRUE(HandOff(erro)) << erro.toStdString();
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(Fetched().count(QStringLiteral("orva6-updater-6.0.0.0.zip")), zips);
}

TEST_F(SelfUpdateRun, AnUpdaterPackageThatIsNotThePublishedOneIsNeverStarted)
{
    // The descriptor carries the hash of different content. The hand-off fails with the hash
    // message, nothing is started, and neither the executable nor the downloaded zip is left in
    // PathAutoUpdate.
    PublishUpdater(QStringLiteral("6.0.0.0"), UpdaterFiles(QStringLiteral("6.0.0.0")), Sha256("something else"));
    QString erro;
    EXPECT_FALSE(HandOff(erro));
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Falha de hash de arquivo baixado."))) << erro.toStdString();
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(paths.PathAutoUpdate() + SelfUpdateFiles::UpdaterExeName()));
    EXPECT_FALSE(QFileInfo::exists(paths.PathAutoUpdate() + "orva6-updater-6.0.0.0.zip"));
}

TEST_F(SelfUpdateRun, AHostileUpdaterPackageIsNotUnpacked)
{
    std::vector<ZipEntry> files = UpdaterFiles(QStringLiteral("6.0.0.0"));
    // One entry climbs two folders up. The whole archive is refused, so even its valid updater is
    // not started, and nothing appears outside the extraction folder.
    files.push_back({QStringLiteral("../../escaped"), "x"});
    PublishUpdater(QStringLiteral("6.0.0.0"), files);
    QString erro;
    EXPECT_FALSE(HandOff(erro));
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Arquivo ZIP recusado"))) << erro.toStdString();
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(paths.PathFiles() + "escaped"));
}

TEST_F(SelfUpdateRun, PackagesAreNotFetchedOverPlainHttpFromAnotherHost)
{
    PublishUpdater(QStringLiteral("6.0.0.0"), UpdaterFiles(QStringLiteral("6.0.0.0")));
    QString erro;
    // A plain-http server folder on another host is refused before any request. The refusal
    // reports the same message as a failed descriptor download, and the stub sees no GET.
    EXPECT_FALSE(self->StartProgramUpdate(Program(), QStringLiteral("http://updates.example.com/Orva6/files/exe/"),
                                          QStringLiteral("/opt/orva6/versions/6.0.0.0/orva6"),
                                          QStringLiteral("6.0.0.0"), erro));
    EXPECT_EQ(erro, QStringLiteral("Falha ao baixar arquivo:autoupdate.json"));
    EXPECT_TRUE(stub.Paths("GET").isEmpty());
}

// ---- companion tool

class CompanionTool : public SelfUpdateRun
{
protected:
    void SetUp() override
    {
        // The base setup runs first, so self exists before the tool folders are set on it. The
        // installed tool starts as "old tool" at version 4.2.0.1.
        SelfUpdateRun::SetUp();
        ASSERT_TRUE(ide.isValid());
        self->FIdeFolder = ide.path();
        self->FIdeServerFolder = TClassSelfUpdate::IdeServerFolder(stub.BaseUrl("update"));
        Write(Installed(), "old tool");
        Write(Installed() + ".version", "4.2.0.1\n");
    }
    QString Installed() const { return ide.filePath(SelfUpdateFiles::IdeExeName()); }
    // The server-side folder under the stub root where the tool's packages and list are published.
    QString IdeServer() const { return server.filePath(QStringLiteral("briselide/files/exe")); }
    void PublishTool(const char *_Versao, const char *_Tipo, bool _WithExe = true)
    {
        const QString v = QString::fromLatin1(_Versao);
        const QString base = QStringLiteral("BriselIDE_") + QString(v).replace('.', '_');
        std::vector<ZipEntry> files{{QStringLiteral("readme.txt"), "notes"}};
        if (_WithExe)
            files.push_back({base + SelfUpdateFiles::ExeSuffix(), "new tool " + v.toLatin1(), 0100755});
        QDir().mkpath(IdeServer());
        ASSERT_TRUE(WriteZip(IdeServer() + "/" + base + ".zip", files));
        Write(IdeServer() + "/update_bside.json",
              QStringLiteral(
                  R"({"appVersions":[{"rangeEnabled":[{"rangeStart":1000,"rangeEnd":2000}],)"
                  R"("serialDisabled":[],"serialEnabled":[],"tipoVersao":"%1","fileName":"%2.zip","versao":"%3"}]})")
                  .arg(QLatin1String(_Tipo), base, v)
                  .toUtf8());
    }
    QTemporaryDir ide;
    DebugCapture log;
};

TEST_F(CompanionTool, ANewerVersionReplacesTheToolKeepingABackup)
{
    PublishTool("4.3.0.0", "tveOld");
    // Serial 1500 falls inside the published range.
    self->CheckUpdateIDE(1500);
    EXPECT_EQ(Read(Installed()), QByteArray("new tool 4.3.0.0"));
    // The old executable is kept as a backup named after the old version 4.2.0.1. The extracted
    // executable and the downloaded zip are removed, and the list stays in the tool's autoupdate
    // folder.
    EXPECT_EQ(Read(ide.filePath("BriselIDE_4_2_0_1" + SelfUpdateFiles::ExeSuffix())), QByteArray("old tool"));
    EXPECT_FALSE(QFileInfo::exists(ide.filePath("BriselIDE_4_3_0_0" + SelfUpdateFiles::ExeSuffix())));
    EXPECT_FALSE(QFileInfo::exists(ide.filePath("BriselIDE_4_3_0_0.zip")));
    EXPECT_EQ(log.lines(), QStringList({"Brisel IDE instalado - verificando versão", "Versão antiga",
                                        "Tentando baixar arquivo: update_bside.json", "Download de Atualização IDE",
                                        "Atualização IDE baixada com sucesso", "descompactando",
                                        "descompactado com sucesso", "IDE ATUALIZADO COM SUCESSO!"}));
    EXPECT_TRUE(QFileInfo::exists(ide.filePath("autoupdate/update_bside.json")));
}

TEST_F(CompanionTool, AnUpToDateToolIsLeftAlone)
{
    PublishTool("4.2.0.1", "tveOld");
    // Same version on the same line: nothing is replaced, and the tool archive is never
    // downloaded.
    self->CheckUpdateIDE(1500);
    EXPECT_EQ(Read(Installed()), QByteArray("old tool"));
    EXPECT_TRUE(log.contains("****************** IDE ATUALIZADO"));
    EXPECT_FALSE(Fetched().contains("BriselIDE_4_2_0_1.zip"));
}

TEST_F(CompanionTool, TheSameVersionOnTheOtherLineIsStillAReplacement)
{
    // Same version number but type tveNew: the tool is still replaced.
    PublishTool("4.2.0.1", "tveNew");
    self->CheckUpdateIDE(1500);
    EXPECT_EQ(Read(Installed()), QByteArray("new tool 4.2.0.1"));
    EXPECT_TRUE(log.contains("IDE ATUALIZADO COM SUCESSO!"));
    // Both executables share a name: the backup takes another.
    EXPECT_EQ(Read(ide.filePath("BriselIDE_4_2_0_1_anterior" + SelfUpdateFiles::ExeSuffix())), QByteArray("old tool"));
}

TEST_F(CompanionTool, AnArchiveWithoutTheNewExecutableLeavesTheToolInPlace)
{
    // The archive lacks the new executable: the installed tool and the success log lines are
    // absent from the outcome, and the old tool stays.
    PublishTool("4.3.0.0", "tveOld", false);
    self->CheckUpdateIDE(1500);
    EXPECT_EQ(Read(Installed()), QByteArray("old tool"));
    EXPECT_FALSE(log.contains("descompactado com sucesso"));
    EXPECT_FALSE(log.contains("IDE ATUALIZADO COM SUCESSO!"));
}

TEST_F(CompanionTool, AFailedReplacementLeavesTheInstalledToolInPlace)
{
    PublishTool("4.3.0.0", "tveOld");
    // The copy's working name is taken by a folder with something in it: the copy fails.
    Write(Installed() + ".temp/blocker", "x");
    // Both the executable and its ".version" keep their old content, and the failure log line is
    // written instead of the success one.
    self->CheckUpdateIDE(1500);
    EXPECT_EQ(Read(Installed()), QByteArray("old tool"));
    EXPECT_EQ(Read(Installed() + ".version"), QByteArray("4.2.0.1\n"));
    EXPECT_TRUE(log.contains("****************** FALHA AO VERIFICAR ATUALIZAÇÃO WIN"));
    EXPECT_FALSE(log.contains("IDE ATUALIZADO COM SUCESSO!"));
}

TEST_F(CompanionTool, NothingHappensWithoutAnInstalledTool)
{
    // With no installed tool nothing is logged and no request is made, so the check stops before
    // any download.
    QFile::remove(Installed());
    PublishTool("4.3.0.0", "tveOld");
    self->CheckUpdateIDE(1500);
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_TRUE(stub.Paths("GET").isEmpty());
}

TEST_F(CompanionTool, TheUpdateManagerChecksTheToolInTheHomeFolderAgainstItsServer)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // HOME is pointed at a temporary folder so the manager finds the tool there. It is restored
    // right after the call, before any check.
    const QByteArray antigo = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    Write(home.filePath(QStringLiteral("BriselIDE/") + SelfUpdateFiles::IdeExeName()), "old tool");
    Write(home.filePath(QStringLiteral("BriselIDE/") + SelfUpdateFiles::IdeExeName() + ".version"), "4.2.0.1\n");
    PublishTool("4.3.0.0", "tveOld");
    TClassUpdateManager manager;
    manager.PathManager().SetLocalPaths(docs.path());
    manager.PathManager().SetServerRoot(stub.BaseUrl("update"));
    manager.SetHttpLib(&http);
    manager.CheckUpdateIDE(1500);
    qputenv("HOME", antigo);
    EXPECT_EQ(Read(home.filePath(QStringLiteral("BriselIDE/") + SelfUpdateFiles::IdeExeName())),
              QByteArray("new tool 4.3.0.0"));
    EXPECT_EQ(Read(home.filePath(QStringLiteral("BriselIDE/") + SelfUpdateFiles::IdeExeName() + ".version")),
              QByteArray("4.3.0.0\n"));
    EXPECT_EQ(Read(Installed()), QByteArray("old tool")) << "the fixture's folder is not the home folder";
}

} // namespace
