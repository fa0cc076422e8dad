#pragma once

#include "InternetCheck.h"

#include <QString>

#include <memory>

class Clock;
class TClassConnectionManager;
class TClassMnuManager;
class TClassUpdateManager;

// Where this run finds its data and servers: the build's defaults, changed by the command
// line (the demo run and the tests point them at a checkout folder and the local stand-in).
struct AppSettings
{
    QString documentsFolder;   // the user's documents folder
    QString updateServerRoot;  // update server root, ending in "/"
    QString internetCheckUrl;  // page asked by the internet check
    QString storeUrl;          // the maker's online store (browser)
    QString programVersion;    // version compared with the program-update descriptor
    QString scannerPort;       // when set, remembered as the scanner's USB port at start
};

// The process-wide managers the start-up creates; they live until the program ends (the
// connection manager until the exit action frees it).
struct AppObjects
{
    explicit AppObjects(AppSettings _Settings, Clock &_Clock);
    ~AppObjects();

    AppSettings settings;
    Clock &clock;
    InternetCheck internet;
    std::unique_ptr<TClassUpdateManager> updateManager;
    std::unique_ptr<TClassConnectionManager> connectionManager;
    std::unique_ptr<TClassMnuManager> mnuManager;
    bool onlineAtStart = false;
    bool homologacao = false;
};
