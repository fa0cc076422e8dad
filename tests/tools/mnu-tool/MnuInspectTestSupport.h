#pragma once

// Helpers of the tests of the reading commands (dump, system, check): the sample database
// built once per run, commands run as a user types them, JSON compared with a path.

#include "CommandDispatcher.h"
#include "InspectCommands.h"
#include "MnuWriter.h"
#include "SourceReader.h"
#include "ToolCommands.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace mnutest {

struct CommandResult
{
    int code = -1;
    QString out;
    QString err;
};

inline CommandResult runTool(const QStringList &args)
{
    CommandResult r;
    QTextStream out(&r.out), err(&r.err);
    mnutool::CommandDispatcher dispatcher;
    mnutool::ToolCommands::addTo(dispatcher);
    mnutool::InspectCommands::addTo(dispatcher);
    r.code = dispatcher.run(args, out, err);
    out.flush();
    err.flush();
    return r;
}

inline const mnutool::MnuSource &sampleSource()
{
    static const mnutool::MnuSource source = [] {
        std::vector<std::string> errors;
        auto s = mnutool::SourceReader::readFile(QStringLiteral(SAMPLE_DB_SOURCE), errors);
        EXPECT_TRUE(s.has_value()) << (errors.empty() ? "" : errors.front());
        return s.value_or(mnutool::MnuSource{});
    }();
    return source;
}

// The sample database written by the writer into a folder that lives as long as the test program.
inline QString sampleDbDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        mnutool::MnuWriter writer(sampleSource());
        const auto result = writer.write(dir->filePath(QStringLiteral("mnu")));
        EXPECT_TRUE(result.errors.empty()) << (result.errors.empty() ? "" : result.errors.front());
    }
    return dir->filePath(QStringLiteral("mnu"));
}

// A copy of a database folder, to be corrupted by a test.
inline void copyDb(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name))) << name.toStdString();
}

// The first place where two JSON values differ, as a path ("$.listaOtto[0].nome: ..."); empty when equal.
inline std::string firstDifference(const nlohmann::ordered_json &actual, const nlohmann::ordered_json &expected,
                                   const std::string &path = "$")
{
    if (actual.type() != expected.type() && !(actual.is_number() && expected.is_number()))
        return path + ": " + actual.dump() + " instead of " + expected.dump();
    if (expected.is_object()) {
        std::vector<std::string> a, e;
        for (auto it = actual.begin(); it != actual.end(); ++it)
            a.push_back(it.key());
        for (auto it = expected.begin(); it != expected.end(); ++it)
            e.push_back(it.key());
        if (a != e)
            return path + ": members " + nlohmann::json(a).dump() + " instead of " + nlohmann::json(e).dump();
        for (auto it = expected.begin(); it != expected.end(); ++it)
            if (auto d = firstDifference(actual.at(it.key()), it.value(), path + "." + it.key()); !d.empty())
                return d;
        return {};
    }
    if (expected.is_array()) {
        for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i)
            if (auto d = firstDifference(actual[i], expected[i], path + "[" + std::to_string(i) + "]"); !d.empty())
                return d;
        if (actual.size() != expected.size())
            return path + ": " + std::to_string(actual.size()) + " elements instead of "
                   + std::to_string(expected.size());
        return {};
    }
    if (actual != expected)
        return path + ": " + actual.dump() + " instead of " + expected.dump();
    return {};
}

} // namespace mnutest
