#pragma once

// A connection manager connected over USB to the in-process scanner simulator with a vehicle
// behind it: what the diagnosis tests start from, at the manager and at the screen level.

#include "LoopbackLink.h"
#include "LoopbackTransport.h"
#include "ManualClock.h"
#include "ScannerSimulator.h"
#include "TClassConnectionManager.h"
#include "TClassDiagBrisel.h"
#include "TClass_BriselConexao.h"
#include "TClass_JsonIni.h"
#include "VehicleSimulation.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <memory>

// _Manager is made in _Folder and connected; every connection it makes (a reconnection too)
// gets a new simulator playing _Vehicle (a data/vehicles file), kept in _Sim and _Vehicle.
// Fails the test when it does not connect. _Scanner: what the simulated scanner says about
// itself (a Brisel V6 by default).
inline void ConnectSimulatedVehicle(const QString &_Vehicle, const QString &_Folder, ManualClock &_Clock,
                                    TClass_JsonIni &_Conf, std::unique_ptr<TClassConnectionManager> &_Manager,
                                    std::unique_ptr<ScannerSimulator> &_Sim,
                                    std::unique_ptr<VehicleSimulation> &_VehicleSim,
                                    const ScannerProfile &_Scanner = ScannerProfile())
{
    _Conf.AddString("EQUIPAMENTO", "TIPO_CONEXAO", "USB");
    _Conf.AddString("EQUIPAMENTO", "PORTA_USB", "ttyUSB0");
    _Manager = std::make_unique<TClassConnectionManager>(_Folder, _Clock);
    _Manager->SetConfLocal(&_Conf, QDir(_Folder).filePath("conf_locais.jsn"));
    _Manager->SetDiagFactory([&_Clock, &_Sim, &_VehicleSim, _Vehicle, _Scanner](TTypeConexao tipo) {
        auto t = std::make_unique<LoopbackTransport>(_Clock);
        t->ports = {"ttyUSB0"};
        // The old vehicle plays on the old simulator: it goes first.
        _VehicleSim.reset();
        _Sim = std::make_unique<ScannerSimulator>(_Scanner, std::make_unique<LoopbackLink>(*t, _Clock), _Clock);
        _VehicleSim = std::make_unique<VehicleSimulation>(VehicleProfile::FromFile(_Vehicle), *_Sim, _Clock);
        return std::make_unique<TClassDiagBrisel>(
            std::make_unique<TClass_Brisel>(std::make_unique<TClass_BriselConexao>(tipo, std::move(t)), _Clock));
    });
    _Manager->LoadInfoLocal();
    _Manager->CreateConnection();
    for (int i = 0; i < 20 && _Manager->GetAcaoPendente() != TTypeAction::aacNone; ++i)
        _Manager->ExecutaAcaoPendente();
    QCoreApplication::processEvents();
    ASSERT_TRUE(_Manager->GetConnected());
}
