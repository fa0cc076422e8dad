#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <vector>

namespace mnutool {

// Picks the sub-command named by the first argument; each command parses the rest itself.
// Exit codes: what the command returns; 2 for an unknown command or missing arguments.
class CommandDispatcher {
public:
    using Handler = std::function<int(const QStringList &args, QTextStream &out, QTextStream &err)>;

    void add(const QString &name, const QString &usage, Handler handler);
    int run(const QStringList &args, QTextStream &out, QTextStream &err) const;
    void printUsage(QTextStream &stream) const;

private:
    struct Command {
        QString name;
        QString usage;
        Handler handler;
    };
    std::vector<Command> m_commands;
};

} // namespace mnutool
