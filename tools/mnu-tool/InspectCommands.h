#pragma once

#include "CommandDispatcher.h"

namespace mnutool {

// The commands that read a database with the application's own loader: `dump`, `system`
// and `check`. Kept apart from the writing commands so that the writer never depends on
// the loader it is checked against.
class InspectCommands
{
public:
    static void addTo(CommandDispatcher &dispatcher);
    static int dump(const QCommandLineParser &parser, QTextStream &out, QTextStream &err);
    static int system(const QCommandLineParser &parser, QTextStream &out, QTextStream &err);
    static int check(const QCommandLineParser &parser, QTextStream &out, QTextStream &err);
};

} // namespace mnutool
