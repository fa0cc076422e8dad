#pragma once

#include "AiService.h"
#include "EventSlot.h"
#include "InternetCheck.h"
#include "BackgroundCalls.h"
#include "TClass_RestLib.h"

#include <QString>
#include <QStringList>

#include <memory>

class Clock;
class FaultReportSender;
class WorkshopAssistant;
class TClassConnectionManager;
class TClassHttpLib;
class TClassMnuManager;
class TClassSgwManager;
class TClassUpdateManager;
class TOrva6Plus_ControllerTuvora;

// Where this run finds its data and servers: the build's defaults, changed by the command
// line (the demo run and the tests point them at a checkout folder and the local stand-in).
struct AppSettings
{
    QString documentsFolder; // the user's documents folder
    QString updateServerRoot; // update server root, ending in "/"
    QString internetCheckUrl; // page asked by the internet check
    QString storeUrl; // the maker's online store (browser)
    QString portalGeral; // the portal's general service (usage history), ending in "/"
    QString portalAuthIa; // the portal's authentication and AI service
    QString portalReport; // the portal's report service
    QString portalSgw; // the portal's security-gateway service
    QString siteSgw; // the security web site where the workshop user logs in (browser)
    QString tuvora; // the workshop-assistant web service, ending in "tuvoradiagapi/" (empty: none)
    QString programVersion; // version compared with the program-update descriptor
    QString scannerPort; // when set, remembered as the scanner's USB port at start
    QStringList extraPorts; // candidate ports besides the system's serial adapters (paths)
};

// The process-wide objects, built once by main() (and by the tests that run the application)
// before the first screen opens, and living until the program ends. Screens use them; no
// screen step creates one. Whether the machine is online decides what runs, not what exists.
struct AppObjects
{
    AppObjects(AppSettings _Settings, Clock &_Clock);
    ~AppObjects();
    AppObjects(const AppObjects &) = delete;
    AppObjects &operator=(const AppObjects &) = delete;

    AppSettings settings;
    Clock &clock;
    InternetCheck internet;
    std::unique_ptr<TClassHttpLib> http;
    TClass_RestLib rest;
    std::unique_ptr<TClassUpdateManager> updateManager;
    std::unique_ptr<TClassConnectionManager> connectionManager;
    std::unique_ptr<TClassMnuManager> mnuManager;
    // The security-gateway service; main() gives it the browser that opens its login page.
    std::unique_ptr<TClassSgwManager> sgwManager;
    // The Bluetooth device picker opened for the connection manager, wired at start-up.
    EventToken mostraListaBT;
    bool onlineAtStart = false;
    bool homologacao = false;
    // The portal's AI and report services with the AI state of the run.
    AiService ai{rest, settings.portalAuthIa, settings.portalReport};
    // Where the fault screen sends its report and asks the workshop assistant (main() installs
    // the portal's; empty: the fault screen's own, which say they are not available).
    std::shared_ptr<FaultReportSender> relatorio;
    std::shared_ptr<WorkshopAssistant> assistente;
    // The workshop's account after each connection; none without a service address.
    std::unique_ptr<TOrva6Plus_ControllerTuvora> tuvora;
    // Requests nobody waits for (the connection's report to the portal). Last: it goes first,
    // once its calls have ended.
    BackgroundCalls chamadas;
};
