/*
 * Runs the console command on the arguments without the program name, saves the debug log as
 * "brisel-cli" and returns the command's exit code.
 */
#include "BriselCli.h"
#include "Clock.h"
#include "TClassSystemDebug.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    BriselCli cli(std::cout, std::cerr, Clock::system());
    const int code = cli.run(args);
    SaveDebugFile(QStringLiteral("brisel-cli"), false);
    return code;
}
