#pragma once

#include "CommandDispatcher.h"

namespace mnutool {

// The update-server commands: `crc` prints each file's CRC-64/WE as a control list writes it,
// `crc-list` writes a folder's "FileCrcControl.json" with the program's own CRC code.
class CrcCommands
{
public:
    static void addTo(CommandDispatcher &dispatcher);
    static int crc(const QCommandLineParser &parser, QTextStream &out, QTextStream &err);
    static int crcList(const QCommandLineParser &parser, QTextStream &out, QTextStream &err);
};

} // namespace mnutool
