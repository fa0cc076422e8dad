#pragma once

#include "AppObjects.h"

#include <QString>
#include <QStringList>

// The command line of the application:
//   --documents DIR      documents folder (the program keeps its data in a folder below it)
//   --update-server URL  update server root
//   --internet-check URL page asked by the internet check
//   --store URL          the maker's online store
//   --scanner-port PATH  remember PATH as the scanner's USB port (the simulator's pty)
//   --screenshot FILE    after start-up, connect the scanner, save a picture of the main
//                        menu to FILE and end
struct AppCommandLine
{
    AppSettings settings;
    QString screenshot;
};

class AppStart
{
public:
    // The build's defaults: the user's documents folder and the local stand-in's addresses.
    static AppSettings DefaultSettings();
    // False with _Erro on an unknown option or a missing value.
    static bool Parse(const QStringList &_Args, AppCommandLine &_Linha, QString &_Erro);
};
