/*
 * Builds a scanner simulator and a vehicle behind it, both wired to one loopback transport that
 * the session's connection also uses. Vehicle profiles are merged first and fault rules applied
 * next. The transport's pointer is kept before its ownership moves into the connection, so
 * Transport() stays usable after TakeConnection.
 */
#include "InProcessVehicle.h"

#include "LoopbackLink.h"
#include "LoopbackTransport.h"
#include "TClass_BriselConexao.h"

InProcessVehicle::InProcessVehicle(const QString &vehicleFile, Clock &clock, const QStringList &faultRules,
                                   const QStringList &moreVehicles)
{
    VehicleProfile profile = VehicleProfile::FromFile(vehicleFile);
    for (const QString &more : moreVehicles)
        profile.Merge(VehicleProfile::FromFile(more));
    FaultPlan plan;
    for (const QString &rule : faultRules)
        plan.Apply(rule);
    auto transport = std::make_unique<LoopbackTransport>(clock);
    transport->Conectar(QStringLiteral("sim"));
    m_transport = transport.get();
    m_sim =
        std::make_unique<ScannerSimulator>(ScannerProfile(), std::make_unique<LoopbackLink>(*transport, clock), clock);
    m_sim->SetFaults(plan);
    m_vehicle = std::make_unique<VehicleSimulation>(std::move(profile), *m_sim, clock);
    m_conexao = std::make_unique<TClass_BriselConexao>(TTypeConexao::tcUSB, std::move(transport));
}

InProcessVehicle::~InProcessVehicle()
{
    // The vehicle, built on *m_sim, goes before the simulator.
    m_vehicle.reset();
    m_sim.reset();
}

std::unique_ptr<TClass_BriselConexao> InProcessVehicle::TakeConnection()
{
    return std::move(m_conexao);
}
