/*
 * Gathers version and system facts. The program version comes from a ".version" file beside the
 * installed executable on non-Windows systems when its content is valid, otherwise from the
 * version compiled into the build. FileVersion reads the Windows version resource, or elsewhere
 * reuses the program version padded to four parts. OsGeneration maps registry version strings to a
 * small ordinal, and CurrentOsGeneration feeds it from the registry on Windows.
 */
#include "SystemInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// Linux executables carry no version resource: an installed copy has its version in
// "<executable>.version" beside it, written by the packaging like a resource on Windows.
QString VersaoInstalada()
{
#ifndef Q_OS_WIN
    // Resolving /proc/self/exe canonically gives the real executable path even when the program
    // was started through a symlink.
    QFile f(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath() + QStringLiteral(".version"));
    if (f.open(QIODevice::ReadOnly)) {
        // Only one line of at most 64 bytes is read.
        const QString v = QString::fromLatin1(f.readLine(64)).trimmed();
        // Accepts one to four dot-separated groups of 1 to 9 digits, e.g. "6.1.20"; anything else
        // falls back to the build version.
        static const QRegularExpression digitos(QStringLiteral("^\\d{1,9}(\\.\\d{1,9}){0,3}$"));
        if (digitos.match(v).hasMatch())
            return v;
    }
#endif
    return {};
}

QString VersaoDoPrograma()
{
    QStringList partes = SystemInfo::ProgramVersionText().split(QLatin1Char('.'));
    while (partes.size() < 4)
        partes << QStringLiteral("0");
    return partes.mid(0, 4).join(QLatin1Char('.'));
}

} // namespace

QString SystemInfo::ProgramVersionText()
{
    const QString instalada = VersaoInstalada();
    // ORVA6_VERSAO must expand to a string literal for QStringLiteral to accept it.
    return instalada.isEmpty() ? QStringLiteral(ORVA6_VERSAO) : instalada;
}

QString SystemInfo::FileVersion(const QString &_Arquivo)
{
#ifdef Q_OS_WIN
    const QString nome = _Arquivo.isEmpty() ? QCoreApplication::applicationFilePath() : _Arquivo;
    const std::wstring caminho = nome.toStdWString();
    DWORD lixo = 0;
    // A size of 0 means the file has no version resource or could not be read.
    const DWORD tamanho = GetFileVersionInfoSizeW(caminho.c_str(), &lixo);
    if (tamanho == 0)
        return {};
    QByteArray dados(qsizetype(tamanho), Qt::Uninitialized);
    VS_FIXEDFILEINFO *info = nullptr;
    UINT infoTamanho = 0;
    // The query "\\" asks for the root block, which holds the fixed VS_FIXEDFILEINFO.
    if (!GetFileVersionInfoW(caminho.c_str(), 0, tamanho, dados.data())
        || !VerQueryValueW(dados.data(), L"\\", reinterpret_cast<void **>(&info), &infoTamanho) || !info)
        return {};
    // Each 32-bit field holds two 16-bit parts: the high then low word of the MS field, followed
    // by the same for the LS field.
    return QStringLiteral("%1.%2.%3.%4")
        .arg(HIWORD(info->dwFileVersionMS))
        .arg(LOWORD(info->dwFileVersionMS))
        .arg(HIWORD(info->dwFileVersionLS))
        .arg(LOWORD(info->dwFileVersionLS));
#else
    if (_Arquivo.isEmpty())
        return VersaoDoPrograma();
    // Without a QCoreApplication the program path is unknown, so any named file gets an empty
    // version.
    const QString programa = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    // Comparing canonical paths lets a relative path or a symlink to the running executable still
    // count as the program.
    if (!programa.isEmpty() && QFileInfo(_Arquivo).canonicalFilePath() == QFileInfo(programa).canonicalFilePath())
        return VersaoDoPrograma();
    return {};
#endif
}

QString SystemInfo::OsName()
{
    return QSysInfo::prettyProductName();
}

int SystemInfo::OsGeneration(const QString &_CurrentVersion, int _CurrentBuildNumber)
{
    // Only "6.3" needs the build number: 22000 and up gives 10, 10000 to 21999 gives 9, exactly
    // 9600 gives 8, and any other build gives 0.
    if (_CurrentVersion == QLatin1String("6.3")) {
        if (_CurrentBuildNumber >= 22000)
            return 10;
        if (_CurrentBuildNumber >= 10000)
            return 9;
        return _CurrentBuildNumber == 9600 ? 8 : 0;
    }
    static const struct
    {
        const char *versao;
        int geracao;
    } tabela[] = {{"6.2", 7}, {"6.1", 6}, {"6.0", 5}, {"5.1", 4}, {"5.2", 4}, {"5.0", 3}, {"4.9", 2}, {"4.1", 1}};
    for (const auto &t : tabela) {
        if (_CurrentVersion == QLatin1String(t.versao))
            return t.geracao;
    }
    return 0;
}

int SystemInfo::CurrentOsGeneration()
{
#ifdef Q_OS_WIN
    const QSettings registro(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"),
                             QSettings::NativeFormat);
    return OsGeneration(registro.value(QStringLiteral("CurrentVersion")).toString(),
                        registro.value(QStringLiteral("CurrentBuildNumber")).toString().toInt());
#else
    return 10;
#endif
}
