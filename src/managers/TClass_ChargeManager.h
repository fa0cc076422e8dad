#pragma once

#include "EventSlot.h"
#include "StepTimer.h"

#include <QString>

#include <functional>

struct AppObjects;

// The states a system load passes through before the diagnosis menu opens.
enum class TControlStatusSistemas {
    taCreateConnection,
    taPreparaCargaSistema,
    taVerificaAdaptador,
    taVerificaoFamiliaX,
    taVerificaCRCFlx,
    taChamaDiagnostico,
    taOpenDiagnostico
};

// Loads the selected system of the menu model: a connected scanner, its service pack, the
// adapter, the CAN FD and AI checks, then the diagnosis menu. One instance, made by the main
// menu; every screen that starts a diagnosis arms it and listens to its events by token.
class TClass_ChargeManager
{
public:
    // Opens the diagnosis menu for the loaded system and returns once it has closed. Given by
    // whoever composes the screens: a manager knows no screen. _DiagnosticoSGW: the chosen
    // adapter is a security-gateway adapter.
    using TAbreDiagnostico = std::function<void(bool _DiagnosticoSGW)>;

    TClass_ChargeManager(AppObjects &_App, TAbreDiagnostico _AbreDiagnostico);
    ~TClass_ChargeManager();
    TClass_ChargeManager(const TClass_ChargeManager &) = delete;
    TClass_ChargeManager &operator=(const TClass_ChargeManager &) = delete;

    // Arms the next state; the load runs from the event loop (25 ms per state).
    void HabilitaTimer(TControlStatusSistemas _Estado);
    // The state armed last, and its timer (tests drive it on the manual clock).
    TControlStatusSistemas Estado() const { return TControlStatusSistemas(FTmrControl.Tag()); }
    StepTimer &TmrControl() { return FTmrControl; }

    // The technician closed the reminder shown after the diagnosis menu closed.
    EventSlot<> FEventAfterDiagnosisClose;
    // The load stopped; the argument is a dictionary key (or the gateway service's own text).
    EventSlot<const QString &> FEventError;

private:
    void tmrControlTimer(int _Estado);

    AppObjects &FApp;
    TAbreDiagnostico FAbreDiagnostico;
    StepTimer FTmrControl;
};
