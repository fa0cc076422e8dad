#include "CommandDispatcher.h"

namespace mnutool {

void CommandDispatcher::add(const QString &name, const QString &usage, Handler handler)
{
    m_commands.push_back({name, usage, std::move(handler)});
}

void CommandDispatcher::printUsage(QTextStream &stream) const
{
    stream << "usage:\n";
    for (const auto &c : m_commands)
        stream << "  mnu-tool " << c.usage << "\n";
}

int CommandDispatcher::run(const QStringList &args, QTextStream &out, QTextStream &err) const
{
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        printUsage(args.isEmpty() ? err : out);
        return args.isEmpty() ? 2 : 0;
    }
    for (const auto &c : m_commands)
        if (c.name == args.first())
            return c.handler(args.mid(1), out, err);
    err << "mnu-tool: unknown command \"" << args.first() << "\"\n";
    printUsage(err);
    return 2;
}

} // namespace mnutool
