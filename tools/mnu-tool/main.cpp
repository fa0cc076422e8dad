#include "CommandDispatcher.h"
#include "CrcCommands.h"
#include "InspectCommands.h"
#include "ToolCommands.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    mnutool::CommandDispatcher dispatcher;
    mnutool::ToolCommands::addTo(dispatcher);
    mnutool::InspectCommands::addTo(dispatcher);
    mnutool::CrcCommands::addTo(dispatcher);
    return dispatcher.run(app.arguments().mid(1), out, err);
}
