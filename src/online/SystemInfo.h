#pragma once

#include <QString>

// Facts about the running program and system for the logs, the reports and the screens.
class SystemInfo
{
public:
    // "%d.%d.%d.%d" of a file's version. Windows keeps it in the file's version resource;
    // elsewhere only the running program has one (its build version). Empty for a file
    // without a version; the running program when _Arquivo is empty.
    static QString FileVersion(const QString &_Arquivo = {});
    // The program's version as --version prints it: the build's, or on Linux the installed
    // copy's "<executable>.version".
    static QString ProgramVersionText();
    // The system's descriptive name ("Debian GNU/Linux 12 (bookworm)", "Windows 10 Version 22H2").
    static QString OsName();
    // From the registry values "CurrentVersion" and "CurrentBuildNumber": "6.3" gives 10 from
    // build 22000, 9 from 10000, 8 for 9600; "6.2" 7, "6.1" 6, "6.0" 5, "5.1"/"5.2" 4, "5.0" 3,
    // "4.9" 2, "4.1" 1; anything else 0.
    static int OsGeneration(const QString &_CurrentVersion, int _CurrentBuildNumber);
    // The running system's generation. Other systems than Windows count as the newest
    // generation (10): every feature the generations gate is available there.
    static int CurrentOsGeneration();
};
