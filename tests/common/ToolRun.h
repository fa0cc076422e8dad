#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// One run of a command-line tool to its end: exit code (-1 when it did not finish in time)
// and what it printed.
struct ToolRun
{
    int code = -1;
    QString out;
    QString err;
};

// _WorkingDir: where the tool runs (empty: here).
inline ToolRun RunTool(const QString &_Exe, const QStringList &_Args, int _TimeoutMs = 120000,
                       const QString &_WorkingDir = {})
{
    QProcess p;
    if (!_WorkingDir.isEmpty())
        p.setWorkingDirectory(_WorkingDir);
    p.start(_Exe, _Args);
    ToolRun r;
    if (!p.waitForFinished(_TimeoutMs))
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
