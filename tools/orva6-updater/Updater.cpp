/*
 * Carries out one update of an installed program from a hand-off record. Run reads and checks the
 * record, waits for the old process and downloads the package. It verifies the package against the
 * published descriptor, unpacks it beside the running version and switches ROOT/current over to
 * it. Layout::Of finds ROOT and the link's text, SwitchCurrent replaces the link with a single
 * rename, and AnswersVersion asks a new executable for its version before it becomes current.
 * Stage marks each step and can end the process there. Once the layout is known, Fail and
 * StartProgram try to start again whichever version current names.
 */
#include "Updater.h"

#include "SafeFileName.h"
#include "TClassHttpLib.h"
#include "TClassKestromZip.h"
#include "VersionText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <signal.h>
#include <unistd.h>

namespace updater {

namespace {

const QString kVersions = QStringLiteral("versions/");
const QString kPartial = QStringLiteral(".partial");
const char *const kKillKnob = "ORVA6_UPDATER_KILL_AT";

// Each message is flushed at once, so it reaches standard error in order even if a later stage
// kills the process.
void Say(const QString &_Text)
{
    std::fprintf(stderr, "orva6-updater: %s\n", _Text.toLocal8Bit().constData());
    std::fflush(stderr);
}

bool ProcessAlive(qint64 _Pid)
{
    // Signal 0 only probes. Success, or EPERM (the process exists but belongs to another user),
    // both count as alive.
    return ::kill(pid_t(_Pid), 0) == 0 || errno == EPERM;
}

QString LastToken(const QByteArray &_Out)
{
    // The version is taken as the last word of the output, so "orva6 1.4.2\n" gives "1.4.2".
    const QStringList t = QString::fromLocal8Bit(_Out).simplified().split(QLatin1Char(' '));
    return t.isEmpty() ? QString() : t.last();
}

bool SameVersion(const QString &_A, const QString &_B)
{
    try {
        // Two versions are the same when Greater reports nothing in either direction. Any
        // exception from it, as on text that is not a version, counts as different.
        return VersionText::Greater(_A, _B).isEmpty() && VersionText::Greater(_B, _A).isEmpty();
    } catch (const std::exception &) {
        return false;
    }
}

QProcessEnvironment ChildEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Started programs do not inherit the kill variable, so the test knob acts on this updater
    // alone.
    env.remove(QString::fromLatin1(kKillKnob));
    return env;
}

} // namespace

std::optional<Layout> Layout::Of(const QString &_Exe)
{
    const QFileInfo exe(_Exe);
    // With _Exe = "/opt/app/versions/1.4/orva6", the executable's folder is
    // "/opt/app/versions/1.4", its parent must be named "versions", and ROOT becomes "/opt/app/".
    const QDir versionDir = exe.absoluteDir();
    QDir versions = versionDir;
    if (!versions.cdUp() || versions.dirName() != QLatin1String("versions"))
        return std::nullopt;
    QDir root = versions;
    if (!root.cdUp())
        return std::nullopt;
    Layout l;
    l.root = root.absolutePath() + QLatin1Char('/');
    l.exeName = exe.fileName();
    const QFileInfo current(l.Current());
    // ROOT/current must be a symbolic link; a plain folder or a missing entry means the program is
    // not in the installed layout.
    if (!current.isSymLink())
        return std::nullopt;
    std::error_code ec;
    // read_symlink gives the link's text as stored, such as "versions/1.4", not a resolved path.
    // Run compares it with the relative target it builds.
    const std::filesystem::path alvo = std::filesystem::read_symlink(l.Current().toStdString(), ec);
    if (ec)
        return std::nullopt;
    l.currentTarget = QString::fromStdString(alvo.string());
    return l;
}

bool SwitchCurrent(const Layout &_Layout, const QString &_Target, QString *_Erro)
{
    // The new link is made under a temporary name first, so that current is only ever replaced
    // whole.
    const std::string temp = (_Layout.root + QStringLiteral("current.tmp")).toStdString();
    std::error_code ec;
    // A link left by an interrupted run would make create_symlink fail, so it is removed first; a
    // missing one is no error.
    std::filesystem::remove(temp, ec);
    std::filesystem::create_symlink(_Target.toStdString(), temp, ec);
    if (ec) {
        if (_Erro)
            *_Erro = QStringLiteral("could not create the link: ") + QString::fromStdString(ec.message());
        return false;
    }
    if (qEnvironmentVariable(kKillKnob) == QLatin1String("troca-link"))
        ::raise(SIGKILL);
    // rename over an existing link replaces it in one step, so a reader of current sees either the
    // old target or the new one.
    std::filesystem::rename(temp, _Layout.Current().toStdString(), ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        if (_Erro)
            *_Erro = QStringLiteral("could not switch the current version");
        return false;
    }
    return true;
}

bool AnswersVersion(const QString &_Exe, const QString &_Versao, int _TimeoutMs, QString *_Erro)
{
    QProcess p;
    QProcessEnvironment env = ChildEnvironment();
    // --version needs no window; the platform must not need a display either.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(_Exe, {QStringLiteral("--version")});
    // Starting and finishing each get the full timeout, so a slow child can take up to twice
    // _TimeoutMs.
    if (!p.waitForStarted(_TimeoutMs) || !p.waitForFinished(_TimeoutMs)) {
        // A child that hangs is killed and briefly waited for, so it does not stay behind.
        p.kill();
        p.waitForFinished(1000);
        if (_Erro)
            *_Erro = QStringLiteral("the new version did not answer");
        return false;
    }
    const QString answered = LastToken(p.readAllStandardOutput());
    // The answer counts only from a normal exit with code 0 and a matching version.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !SameVersion(answered, _Versao)) {
        if (_Erro)
            *_Erro = QStringLiteral("the new version answered \"%1\" (exit %2)").arg(answered).arg(p.exitCode());
        return false;
    }
    return true;
}

void Updater::Stage(const QString &_Name)
{
    // The knob is checked before the stage is announced, so the last message printed names the
    // stage before the one killed at.
    if (qEnvironmentVariable(kKillKnob) == _Name)
        ::raise(SIGKILL);
    Say(QStringLiteral("stage ") + _Name);
}

int Updater::Fail(const QString &_Message)
{
    // Before Layout::Of has succeeded FLayout is empty, so a failure at that point starts nothing.
    Say(_Message);
    // The program ended for the update: it is started again, at whatever version is current.
    if (FLayout)
        StartProgram(FLayout->Current() + QLatin1Char('/') + FLayout->exeName, nullptr);
    return 1;
}

bool Updater::StartProgram(const QString &_Exe, int *_ExitCode)
{
    // Without _ExitCode the process object is not deleted, so the program keeps running after this
    // method returns.
    auto *p = new QProcess; // left running when the updater ends
    p->setProcessEnvironment(ChildEnvironment());
    // Forwarded channels give the program the updater's own standard output, error and input.
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->setInputChannelMode(QProcess::ForwardedInputChannel);
    p->start(_Exe, FOptions.programArgs);
    if (!p->waitForStarted(FOptions.checkMs)) {
        if (_ExitCode)
            *_ExitCode = -1;
        delete p;
        return false;
    }
    if (!_ExitCode)
        return true;
    // Ending within startBoundMs counts by its exit code, with a crash giving -1, so only a clean
    // 0 passes. A program still running at the bound is taken as started, reported as 0 and left
    // running.
    if (p->waitForFinished(FOptions.startBoundMs)) {
        *_ExitCode = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
        delete p;
        return *_ExitCode == 0;
    }
    *_ExitCode = 0;
    return true;
}

int Updater::Run()
{
    QFile f(FOptions.infoFile);
    // The record is read whole, and one larger than 64 KiB is refused as unreadable.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 64 * 1024) {
        Say(QStringLiteral("cannot read ") + FOptions.infoFile);
        return 1;
    }
    const std::optional<TClassExeAutoUpdate> info = TClassExeAutoUpdate::FromJson(f.readAll());
    // Each field that later builds a file name, a version folder or a download address is checked
    // before use.
    if (!info || !SafeFileName::IsSafe(info->FServerZip) || !VersionText::IsValid(info->FVersaoNova)
        || !SelfUpdateFiles::UrlPermitida(info->FPathServidor)) {
        Say(QStringLiteral("the hand-off record is not usable: ") + FOptions.infoFile);
        return 1;
    }
    // The layout comes from the executable named in the record, not from where this updater runs.
    FLayout = Layout::Of(QDir::fromNativeSeparators(info->FNomeExetutavel));
    if (!FLayout) {
        Say(QStringLiteral("not an installed program (ROOT/versions/<version>/, ROOT/current): ")
            + info->FNomeExetutavel);
        return kNotInstalled;
    }
    const Layout &l = *FLayout;
    // FOldTarget keeps the link text as read, so a rollback restores current exactly as it was.
    FOldTarget = l.currentTarget;

    Stage(QStringLiteral("espera"));
    QElapsedTimer t;
    t.start();
    // A pid of 0 skips the wait. Otherwise the process is polled every 50 ms until it ends or
    // waitPidMs passes.
    while (FOptions.pid > 0 && ProcessAlive(FOptions.pid)) {
        if (t.hasExpired(FOptions.waitPidMs)) {
            Say(QStringLiteral("the program did not end"));
            return 1;
        }
        QThread::msleep(50);
    }
    // What an interrupted run left: it never was current.
    QFile::remove(l.root + QStringLiteral("current.tmp"));
    // Every "*.partial" folder under versions is an unpacking that was never renamed into place,
    // so it is deleted whole.
    for (const QString &d : QDir(l.root + kVersions).entryList({QStringLiteral("*") + kPartial}, QDir::Dirs))
        QDir(l.root + kVersions + d).removeRecursively();

    Stage(QStringLiteral("download"));
    // Downloads go into the folder that holds the record.
    const QString work = QFileInfo(FOptions.infoFile).absolutePath() + QLatin1Char('/');
    const QString servidor = info->FPathServidor;
    TClassHttpLib http;
    // The old descriptor is removed first, so a failed fetch cannot leave a stale one to be read.
    QFile::remove(work + SelfUpdateFiles::kProgramDescriptor);
    if (!http.GetFile(servidor, work, QString(), SelfUpdateFiles::kProgramDescriptor))
        return Fail(QStringLiteral("could not fetch ") + SelfUpdateFiles::kProgramDescriptor);
    const std::optional<TClassJsonApp> publicado =
        JsonAppDescriptor::LoadApp(work + SelfUpdateFiles::kProgramDescriptor);
    // The descriptor from the server must name the same package file and version as the record.
    if (!publicado || publicado->FFileName != info->FServerZip || publicado->FVersao != info->FVersaoNova)
        return Fail(QStringLiteral("the published descriptor does not name this version"));
    const QString zip = work + info->FServerZip;
    QFile::remove(zip);
    if (!http.GetFile(servidor, work, QString(), info->FServerZip))
        return Fail(QStringLiteral("could not fetch ") + info->FServerZip);

    Stage(QStringLiteral("verifica"));
    // ConfereSha256 decides the check. The warning below is reached only when it passed, with no
    // hash published and a server address that is not https.
    if (QString calc; !SelfUpdateFiles::ConfereSha256(zip, publicado->FSha256, &calc)) {
        return Fail(QStringLiteral("the package's SHA-256 %1 is not the published %2").arg(calc, publicado->FSha256));
    } else if (publicado->FSha256.isEmpty() && !servidor.startsWith(QLatin1String("https:"))) {
        Say(QStringLiteral("warning: no SHA-256 published for ") + info->FServerZip);
    }

    Stage(QStringLiteral("instala"));
    const QString alvo = kVersions + info->FVersaoNova;
    // The comparison is on link text, so it holds when current was written as
    // "versions/<version>", the form SwitchCurrent is given here.
    if (alvo == FOldTarget) {
        // An earlier run was stopped after the switch: the work is done.
        Say(QStringLiteral("version %1 is current already").arg(info->FVersaoNova));
        StartProgram(l.Current() + QLatin1Char('/') + l.exeName, nullptr);
        return 0;
    }
    // For version 1.5 the package unpacks into ROOT/versions/1.5.partial and becomes
    // ROOT/versions/1.5 only after the checks below.
    const QString parcial = l.VersionDir(info->FVersaoNova) + kPartial;
    QString erro;
    if (!TClassKestromZip().ExtractAll(zip, parcial, &erro)) {
        QDir(parcial).removeRecursively();
        return Fail(erro);
    }
    // The unpacked tree must hold an executable with the running program's own name.
    if (!QFileInfo(parcial + QLatin1Char('/') + l.exeName).isExecutable()) {
        QDir(parcial).removeRecursively();
        return Fail(QStringLiteral("the package holds no executable ") + l.exeName);
    }
    // A complete folder of the same version, as left by a run stopped before the switch, is
    // replaced by the new one.
    QDir(l.VersionDir(info->FVersaoNova)).removeRecursively();
    if (!QDir().rename(parcial, l.VersionDir(info->FVersaoNova)))
        return Fail(QStringLiteral("could not install ") + l.VersionDir(info->FVersaoNova));

    Stage(QStringLiteral("confere"));
    const QString novo = l.VersionDir(info->FVersaoNova) + QLatin1Char('/') + l.exeName;
    // current has not changed yet, so a failed answer only needs the new folder deleted and the
    // old version started again.
    if (!AnswersVersion(novo, info->FVersaoNova, FOptions.checkMs, &erro)) {
        QDir(l.VersionDir(info->FVersaoNova)).removeRecursively();
        StartProgram(l.Current() + QLatin1Char('/') + l.exeName, nullptr);
        Say(erro);
        return kRolledBack;
    }

    Stage(QStringLiteral("troca"));
    if (!SwitchCurrent(l, alvo, &erro))
        return Fail(erro);

    Stage(QStringLiteral("inicio"));
    int codigo = 0;
    // The new version runs with the program's arguments. A failed start within the bound switches
    // current back to FOldTarget and starts the old version.
    if (!StartProgram(l.Current() + QLatin1Char('/') + l.exeName, &codigo)) {
        Say(QStringLiteral("version %1 ended with %2 at start: back to %3")
                .arg(info->FVersaoNova)
                .arg(codigo)
                .arg(FOldTarget));
        if (!SwitchCurrent(l, FOldTarget, &erro))
            return Fail(erro);
        StartProgram(l.Current() + QLatin1Char('/') + l.exeName, nullptr);
        return kRolledBack;
    }
    // The package is deleted only after a good start; on the failure paths it stays in the work
    // folder.
    QFile::remove(zip);
    Say(QStringLiteral("updated to ") + info->FVersaoNova);
    return 0;
}

} // namespace updater
