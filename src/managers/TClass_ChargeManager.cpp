#include "TClass_ChargeManager.h"

#include "AppObjects.h"

// Placeholder body: the states are written on their own branch.
TClass_ChargeManager::TClass_ChargeManager(AppObjects &_App, TAbreDiagnostico _AbreDiagnostico)
    : FApp(_App), FAbreDiagnostico(std::move(_AbreDiagnostico)),
      FTmrControl([this](int _Estado) { tmrControlTimer(_Estado); }, _App.clock)
{
}

TClass_ChargeManager::~TClass_ChargeManager() = default;

void TClass_ChargeManager::HabilitaTimer(TControlStatusSistemas _Estado)
{
    FTmrControl.Arm(int(_Estado));
}

void TClass_ChargeManager::tmrControlTimer(int)
{
}
