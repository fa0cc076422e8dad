#include "CommandDispatcher.h"
#include "CrcCommands.h"
#include "InspectCommands.h"
#include "PictureCommands.h"
#include "ToolCommands.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char **argv)
{
    // Drawing text needs a GUI application. The tool never opens a window, so the offscreen
    // platform serves it on a build machine without a display.
    std::unique_ptr<QCoreApplication> app;
    if (argc > 1 && std::strcmp(argv[1], "pictures") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    mnutool::CommandDispatcher dispatcher;
    mnutool::ToolCommands::addTo(dispatcher);
    mnutool::InspectCommands::addTo(dispatcher);
    mnutool::CrcCommands::addTo(dispatcher);
    mnutool::PictureCommands::addTo(dispatcher);
    return dispatcher.run(QCoreApplication::arguments().mid(1), out, err);
}
