#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <stdexcept>
#include <vector>

namespace mnutool {

// A wrong command line found by a command (a bad or missing value): the dispatcher prints
// it with the command's usage and ends with the usage-error status.
class UsageError : public std::runtime_error
{
public:
    explicit UsageError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The sub-commands of mnu-tool. The first argument names the command; its options and
// arguments go to a QCommandLineParser of its own, so `mnu-tool COMMAND --help` describes it.
// Exit status: what the command returns; 0 for --help and --version; 2 for a usage error
// (unknown command or option, missing or bad value, wrong number of arguments).
class CommandDispatcher
{
public:
    // Runs a command whose parser accepted the arguments; throws UsageError for a bad value.
    using Handler = std::function<int(const QCommandLineParser &parser, QTextStream &out, QTextStream &err)>;

    struct Argument
    {
        QString name;
        QString help;
    };

    struct Command
    {
        QString name;
        QString synopsis; // "build SRC.json OUTDIR": the usage line the tool's help lists
        QString description; // what it does, for both helps
        QList<QCommandLineOption> options;
        QList<Argument> arguments; // every one required
        bool lastRepeats = false; // "crc FILE...": the last argument may be given many times
        Handler handler;
    };

    void add(Command command);
    int run(const QStringList &args, QTextStream &out, QTextStream &err) const;
    // The tool's --help: its options, every command's usage line and the exit status.
    QString help() const;

    // The value of _Option as a whole number from _Min to _Max; UsageError saying what was
    // expected (_What, e.g. "a language digit 0..6") otherwise.
    static qint64 number(const QCommandLineParser &parser, const QCommandLineOption &option, qint64 min, qint64 max,
                         const QString &what);

private:
    int runCommand(const Command &command, const QStringList &args, QTextStream &out, QTextStream &err) const;

    std::vector<Command> m_commands;
};

} // namespace mnutool
