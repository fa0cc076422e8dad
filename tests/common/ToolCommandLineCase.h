#pragma once

// One row of a tool's command-line table: the arguments, the exit status and a fragment of
// each output, checked by running the tool's executable as a user does.

#include "ToolRun.h"

#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

struct ToolCommandLineCase
{
    const char *name;
    QStringList args;
    int code;
    const char *inOut; // a fragment of standard output; nullptr: nothing may be printed there
    const char *inErr; // a fragment of standard error; nullptr: nothing may be printed there
};

inline void PrintTo(const ToolCommandLineCase &c, std::ostream *os)
{
    *os << c.name;
}

// Runs _Case with its working directory a fresh folder, "{dir}" in the arguments and the
// fragments replaced by that folder's path and every key of _Values by its value. Whatever
// the tool says on standard error begins with its name (_Tool).
inline void ExpectToolCommandLine(const QString &_Exe, const QString &_Tool, const ToolCommandLineCase &_Case,
                                  QMap<QString, QString> _Values = {})
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    _Values.insert(QStringLiteral("{dir}"), dir.path());
    const auto expand = [&](QString text) {
        for (auto it = _Values.cbegin(); it != _Values.cend(); ++it)
            text.replace(it.key(), it.value());
        return text;
    };
    QStringList args;
    for (const QString &a : _Case.args)
        args << expand(a);
    const ToolRun r = RunTool(_Exe, args, 30000, dir.path());
    EXPECT_EQ(r.code, _Case.code) << r.err.toStdString();
    if (_Case.inOut)
        EXPECT_TRUE(r.out.contains(expand(QString::fromUtf8(_Case.inOut)))) << r.out.toStdString();
    else
        EXPECT_EQ(r.out, QString()) << "standard output";
    if (_Case.inErr)
        EXPECT_TRUE(r.err.contains(expand(QString::fromUtf8(_Case.inErr)))) << r.err.toStdString();
    else
        EXPECT_EQ(r.err, QString()) << "standard error";
    if (!r.err.isEmpty()) {
        EXPECT_TRUE(r.err.startsWith(_Tool + QLatin1Char(':')) || r.err.startsWith(_Tool + QLatin1Char(' ')))
            << r.err.toStdString();
    }
}
