#pragma once

#include "CommandDispatcher.h"

namespace mnutool {

// The database-writing commands: `build` and `gen-large`.
class ToolCommands
{
public:
    static void addTo(CommandDispatcher &dispatcher);
    static int build(const QCommandLineParser &parser, QTextStream &out, QTextStream &err);
    static int genLarge(const QCommandLineParser &parser, QTextStream &out, QTextStream &err);
};

} // namespace mnutool
