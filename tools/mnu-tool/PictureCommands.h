#pragma once

#include "CommandDispatcher.h"

namespace mnutool {

// `pictures`: draws the adapter and connector-location pictures a database source names, so
// that a demo's update server has something to hand out. The pictures are simple schematics
// drawn here (a plug with the adapter's name, a dashboard with the connector's spot).
// Needs a QGuiApplication for text (the offscreen platform is enough).
class PictureCommands
{
public:
    static void addTo(CommandDispatcher &dispatcher);
    static int pictures(const QCommandLineParser &parser, QTextStream &out, QTextStream &err);
};

} // namespace mnutool
