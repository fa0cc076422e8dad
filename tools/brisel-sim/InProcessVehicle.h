#pragma once

#include "FaultPlan.h"
#include "ScannerSimulator.h"
#include "VehicleSimulation.h"

#include <memory>

class Clock;
class LoopbackTransport;
class TClass_BriselConexao;

// A simulated scanner with a vehicle behind it, ready to plug into a session in the same
// process: the connection it hands out is already connected, and every read the session
// makes lets the vehicle send what is due on `clock` (a ManualClock in tests).
//
//     ManualClock clock;
//     InProcessVehicle car(VEHICLES_DIR "/tarven-luma-16-flex.json", clock);
//     TClass_Brisel session(car.TakeConnection(), clock);
//
// The vehicle outlives nothing it needs: destroy the session first (its hard reset on the
// way out still reaches the simulator).
class InProcessVehicle
{
public:
    // Throws ConfigError for a bad vehicle file or fault rule. `moreVehicles` join the first
    // one as the command line's further --vehicle files do.
    InProcessVehicle(const QString &vehicleFile, Clock &clock, const QStringList &faultRules = {},
                     const QStringList &moreVehicles = {});
    ~InProcessVehicle();
    InProcessVehicle(const InProcessVehicle &) = delete;
    InProcessVehicle &operator=(const InProcessVehicle &) = delete;

    // The USB-kind connection over the loopback; once.
    std::unique_ptr<TClass_BriselConexao> TakeConnection();

    ScannerSimulator &Sim() { return *m_sim; }
    VehicleSimulation &Vehicle() { return *m_vehicle; }
    LoopbackTransport &Transport() { return *m_transport; }

private:
    std::unique_ptr<TClass_BriselConexao> m_conexao;
    LoopbackTransport *m_transport = nullptr;
    std::unique_ptr<ScannerSimulator> m_sim;
    std::unique_ptr<VehicleSimulation> m_vehicle;
};
