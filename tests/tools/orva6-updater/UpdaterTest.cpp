#include "QtPrinters.h"
#include "ServiceStubProcess.h"
#include "TClassSelfUpdate.h"
#include "ZipBuilder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A program that answers --version with _Versao and, started otherwise, writes its version
// and arguments to $ORVA6_TEST_LOG and ends with _StartExit.
QByteArray FakeProgram(const QString &_Versao, int _StartExit = 0, const QString &_Answers = {})
{
    // With no _Answers the program reports its own version; passing another version makes a
    // program that claims the wrong one.
    const QString answers = _Answers.isEmpty() ? _Versao : _Answers;
    return QStringLiteral("#!/bin/sh\n"
                          "if [ \"$1\" = \"--version\" ]; then echo \"orva6 %1\"; exit 0; fi\n"
                          "echo \"%2 $*\" >> \"$ORVA6_TEST_LOG\"\n"
                          "exit %3\n")
        .arg(answers, _Versao)
        .arg(_StartExit)
        .toUtf8();
}

QString Sha256(const QByteArray &_Bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(_Bytes, QCryptographicHash::Sha256).toHex());
}

class UpdaterRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // root and work end in a slash because the fixture appends relative names to them
        // directly.
        root = dir.filePath(QStringLiteral("install")) + "/";
        server = dir.filePath(QStringLiteral("server"));
        work = dir.filePath(QStringLiteral("work")) + "/";
        QDir().mkpath(work);
        QDir().mkpath(Exe());
        Write(root + "versions/1.0.0.0/orva6", FakeProgram(QStringLiteral("1.0.0.0")), true);
        std::filesystem::create_symlink("versions/1.0.0.0", (root + "current").toStdString());
        // Exe() already exists under the folder the stub is given as --root before the stub
        // starts.
        ASSERT_TRUE(stub.Start({QStringLiteral("--root"), server})) << stub.Error().toStdString();
    }

    QString Exe() const { return server + "/Orva6/files/exe"; }

    static void Write(const QString &_Path, const QByteArray &_Bytes, bool _Exec = false)
    {
        QDir().mkpath(QFileInfo(_Path).absolutePath());
        QFile f(_Path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(_Bytes);
        f.close();
        if (_Exec)
            f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
    static QByteArray Read(const QString &_Path)
    {
        QFile f(_Path);
        // A missing or unreadable file reads as empty, which Started() counts as no program
        // started yet.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Publishes version _Versao: its package and the descriptor naming it, with the package's
    // hash unless _Hash is given.
    void Publish(const QString &_Versao, const std::vector<ZipEntry> &_Entries, const QString &_Hash = {})
    {
        const QString nome = QStringLiteral("orva6-%1.zip").arg(_Versao);
        ASSERT_TRUE(WriteZip(Exe() + "/" + nome, _Entries));
        // Hashing the bytes actually written makes the descriptor match the package, unless a test
        // passes another hash.
        const QString hash = _Hash.isEmpty() ? Sha256(Read(Exe() + "/" + nome)) : _Hash;
        Write(Exe() + "/update_Orva6.json",
              QStringLiteral(R"({"fileName":"%1","versao":"%2","sha256":"%3"})").arg(nome, _Versao, hash).toUtf8());
        TClassExeAutoUpdate info;
        info.FServerZip = nome;
        info.FVersaoNova = _Versao;
        info.FNomeExetutavel = root + "versions/1.0.0.0/orva6";
        info.FVersaoAtual = QStringLiteral("1.0.0.0");
        // The info file points the updater at the stub's URL for the same folder the package was
        // written to.
        info.FPathServidor = stub.BaseUrl("update") + "Orva6/files/exe/";
        ASSERT_TRUE(info.Write(work));
    }
    void PublishProgram(const QString &_Versao, int _StartExit = 0, const QString &_Answers = {})
    {
        // The mode 0100755 marks a regular file with rwxr-xr-x permissions. The data file lets a
        // test check that files other than the program reach the installed version.
        Publish(_Versao, {{QStringLiteral("orva6"), FakeProgram(_Versao, _StartExit, _Answers), 0100755},
                          {QStringLiteral("data/dictionary.json"), "{}"}});
    }

    // Runs the updater; its exit code, or -1 when it was killed.
    int RunUpdater(const QString &_KillAt = {}, const QStringList &_Extra = {})
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORVA6_TEST_LOG"), dir.filePath(QStringLiteral("started.log")));
        if (!_KillAt.isEmpty())
            env.insert(QStringLiteral("ORVA6_UPDATER_KILL_AT"), _KillAt);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(UPDATER_EXE), QStringList{QStringLiteral("--info"), work + SelfUpdateFiles::kInfoFile,
                                                         QStringLiteral("--start-bound"), QStringLiteral("3000")}
                                                 + _Extra);
        // Thirty seconds bounds a hung updater, and EXPECT lets the exit code and stderr still be
        // collected afterwards.
        EXPECT_TRUE(p.waitForFinished(30000));
        output = p.readAllStandardError();
        return p.exitStatus() == QProcess::CrashExit ? -1 : p.exitCode();
    }

    QString Current() const
    {
        // Returns the link's own text, not the resolved path.
        return QString::fromStdString(std::filesystem::read_symlink((root + "current").toStdString()).string());
    }
    // What `current/orva6 --version` answers: the version that starts.
    QString CurrentAnswers() const
    {
        QProcess p;
        p.start(root + "current/orva6", {QStringLiteral("--version")});
        p.waitForFinished(5000);
        // Going through current/ checks that the link resolves to a program that actually runs.
        return p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()).trimmed() : QStringLiteral("(failed)");
    }
    // The programs started, once _Count of them have written their line (a program the
    // updater leaves running may write after the updater ended), or after two seconds.
    QStringList Started(int _Count) const
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            QStringList l = QString::fromUtf8(Read(dir.filePath(QStringLiteral("started.log")))).split('\n');
            // Splitting after the final newline leaves an empty last piece; removing empty strings
            // keeps only the logged lines.
            l.removeAll(QString());
            // Returning after two seconds with fewer lines lets the comparison fail and show what
            // was logged.
            if (l.size() >= _Count || t.hasExpired(2000))
                return l;
            QThread::msleep(10);
        }
    }
    QStringList Versions() const { return QDir(root + "versions").entryList(QDir::Dirs | QDir::NoDotAndDotDot); }

    QTemporaryDir dir;
    QString root, server, work;
    ServiceStubProcess stub;
    QByteArray output;
};

TEST_F(UpdaterRun, InstallsTheNewerVersionBesideTheOldAndStartsItWithTheProgramsArguments)
{
    PublishProgram(QStringLiteral("1.1.0.0"));
    EXPECT_EQ(RunUpdater({}, {QStringLiteral("--"), QStringLiteral("--documents"), QStringLiteral("/d")}), 0)
        << output.constData();
    EXPECT_EQ(Current(), QStringLiteral("versions/1.1.0.0"));
    EXPECT_EQ(Versions(), QStringList({"1.0.0.0", "1.1.0.0"}));
    EXPECT_EQ(Read(root + "current/data/dictionary.json"), QByteArray("{}"));
    EXPECT_EQ(Started(1), QStringList({"1.1.0.0 --documents /d"}));
    EXPECT_FALSE(QFileInfo::exists(work + "orva6-1.1.0.0.zip")) << "the package is removed once installed";
}

TEST_F(UpdaterRun, APackageThatIsNotThePublishedOneIsNotInstalled)
{
    PublishProgram(QStringLiteral("1.1.0.0"));
    // The descriptor publishes the hash of other bytes.
    Publish(QStringLiteral("1.1.0.0"), {{QStringLiteral("orva6"), FakeProgram(QStringLiteral("1.1.0.0")), 0100755}},
            Sha256("other bytes"));
    // Exit code 1 marks a refused package: nothing is installed, and the old version is started
    // again without arguments.
    EXPECT_EQ(RunUpdater(), 1) << output.constData();
    EXPECT_EQ(Current(), QStringLiteral("versions/1.0.0.0"));
    EXPECT_EQ(Versions(), QStringList({"1.0.0.0"}));
    EXPECT_EQ(Started(1), QStringList({"1.0.0.0 "})) << "the old version is started again";
    EXPECT_TRUE(output.contains("SHA-256")) << output.constData();
}

TEST_F(UpdaterRun, AHostilePackageLeavesTheInstallationAsItWas)
{
    // The second entry's name climbs two levels out of the extraction folder toward the current
    // link.
    Publish(QStringLiteral("1.1.0.0"), {{QStringLiteral("orva6"), FakeProgram(QStringLiteral("1.1.0.0")), 0100755},
                                        {QStringLiteral("../../current"), "x"}});
    EXPECT_EQ(RunUpdater(), 1) << output.constData();
    EXPECT_EQ(Current(), QStringLiteral("versions/1.0.0.0"));
    EXPECT_EQ(Versions(), QStringList({"1.0.0.0"}));
    // Besides the link text, the program reached through the link must still answer the old
    // version.
    EXPECT_EQ(CurrentAnswers(), QStringLiteral("orva6 1.0.0.0"));
}

TEST_F(UpdaterRun, ANewVersionThatFailsToStartGivesWayToTheOldOne)
{
    // The new program exits with 1 when started, and the updater then ends with 3 after starting
    // the old one.
    PublishProgram(QStringLiteral("1.1.0.0"), 1);
    EXPECT_EQ(RunUpdater(), 3) << output.constData();
    EXPECT_EQ(Current(), QStringLiteral("versions/1.0.0.0"));
    // Both programs were started: the new one first, then the old one in its place.
    EXPECT_EQ(Started(2), QStringList({"1.1.0.0 ", "1.0.0.0 "}));
}

TEST_F(UpdaterRun, ANewVersionThatDoesNotAnswerItsVersionIsNeverMadeCurrent)
{
    PublishProgram(QStringLiteral("1.1.0.0"), 0, QStringLiteral("1.0.0.0"));
    EXPECT_EQ(RunUpdater(), 3) << output.constData();
    EXPECT_EQ(Current(), QStringLiteral("versions/1.0.0.0"));
    EXPECT_EQ(Versions(), QStringList({"1.0.0.0"}));
    EXPECT_EQ(Started(1), QStringList({"1.0.0.0 "}));
}

// Killed before the link is renamed, the old version is still current.
bool StageBeforeSwitch(const char *_Stage)
{
    return QByteArray(_Stage) != "inicio";
}

TEST_F(UpdaterRun, ANewVersionThatDoesNotAnswerInTimeIsNeverMadeCurrent)
{
    // This program never answers --version; with --check-timeout 300 the updater must give up and
    // finish well within ten seconds.
    Publish(QStringLiteral("1.1.0.0"), {{QStringLiteral("orva6"), "#!/bin/sh\nexec sleep 30\n", 0100755}});
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(RunUpdater({}, {QStringLiteral("--check-timeout"), QStringLiteral("300")}), 3) << output.constData();
    EXPECT_LT(t.elapsed(), 10000) << "the hung version was not waited for";
    EXPECT_EQ(Current(), QStringLiteral("versions/1.0.0.0"));
    EXPECT_EQ(Versions(), QStringList({"1.0.0.0"}));
    EXPECT_EQ(Started(1), QStringList({"1.0.0.0 "}));
}

class UpdaterKilled : public UpdaterRun, public ::testing::WithParamInterface<const char *>
{};

TEST_P(UpdaterKilled, LeavesAVersionThatStartsAndTheNextRunCompletes)
{
    PublishProgram(QStringLiteral("1.1.0.0"));
    EXPECT_EQ(RunUpdater(QString::fromLatin1(GetParam())), -1) << output.constData();
    const QString answer = CurrentAnswers();
    // Whichever stage the updater died in, current must run one of the two versions.
    EXPECT_TRUE(answer == QStringLiteral("orva6 1.0.0.0") || answer == QStringLiteral("orva6 1.1.0.0"))
        << answer.toStdString();
    EXPECT_TRUE(Current() == QStringLiteral("versions/1.0.0.0") || Current() == QStringLiteral("versions/1.1.0.0"));
    // Until the switch the old version stays current.
    if (StageBeforeSwitch(GetParam())) {
        EXPECT_EQ(Current(), QStringLiteral("versions/1.0.0.0"));
    }
    // A second, undisturbed run must complete the update from whatever the killed run left.
    EXPECT_EQ(RunUpdater(), 0) << output.constData();
    EXPECT_EQ(Current(), QStringLiteral("versions/1.1.0.0"));
    EXPECT_EQ(Versions(), QStringList({"1.0.0.0", "1.1.0.0"})) << "no half-installed folder is left";
    // No current.tmp link may be left behind by the interrupted run.
    EXPECT_FALSE(QFileInfo(root + "current.tmp").isSymLink());
}

// One run for each stage name passed through ORVA6_UPDATER_KILL_AT.
INSTANTIATE_TEST_SUITE_P(EveryStage, UpdaterKilled,
                         ::testing::Values("espera", "download", "verifica", "instala", "confere", "troca",
                                           "troca-link", "inicio"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             std::string n = i.param;
                             // Hyphens are not allowed in test names, so troca-link becomes
                             // troca_link.
                             for (char &c : n)
                                 if (c == '-')
                                     c = '_';
                             return n;
                         });

TEST_F(UpdaterRun, WaitsForTheProgramToEnd)
{
    PublishProgram(QStringLiteral("1.1.0.0"));
    QProcess program;
    // A one-second sleep is the program the updater is told to wait for through --pid.
    program.start(QStringLiteral("sleep"), {QStringLiteral("1")});
    ASSERT_TRUE(program.waitForStarted());
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral(UPDATER_EXE), {QStringLiteral("--info"), work + SelfUpdateFiles::kInfoFile,
                                          QStringLiteral("--pid"), QString::number(program.processId())});
    ASSERT_TRUE(p.waitForStarted());
    // The updater must not touch the installation while the program runs.
    QThread::msleep(500);
    EXPECT_EQ(Current(), QStringLiteral("versions/1.0.0.0"));
    program.waitForFinished(5000); // reaps the child so that its pid goes away
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    // At least 900 ms has passed, so the updater did not finish before the one-second program
    // ended.
    EXPECT_GE(t.elapsed(), 900);
    EXPECT_EQ(Current(), QStringLiteral("versions/1.1.0.0"));
}

TEST_F(UpdaterRun, RefusesAProgramOutsideAnInstalledLayout)
{
    PublishProgram(QStringLiteral("1.1.0.0"));
    TClassExeAutoUpdate info = *TClassExeAutoUpdate::FromJson(Read(work + SelfUpdateFiles::kInfoFile));
    // The executable path now lies in dir/build, outside the versions layout under root; the
    // updater ends with 4 and leaves current unchanged.
    info.FNomeExetutavel = dir.filePath(QStringLiteral("build/orva6"));
    ASSERT_TRUE(info.Write(work));
    EXPECT_EQ(RunUpdater(), 4) << output.constData();
    EXPECT_EQ(Current(), QStringLiteral("versions/1.0.0.0"));
}

} // namespace
