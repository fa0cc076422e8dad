#pragma once

// What the diagnosis-screen tests start from: the sample database in a language with one
// system selected, and a connection manager connected over USB to the in-process simulator
// playing a vehicle of data/vehicles, all on a manual clock.

#include "DebugCapture.h"
#include "ManualClock.h"
#include "SampleDb.h"
#include "ScreensTestSupport.h"
#include "SimulatedVehicleConnection.h"
#include "TClassMenu.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class SimulatedDiagnosisTest : public ::testing::Test
{
protected:
    // The database in _Idioma and the program's texts in _App; _Select picks the system, the
    // OBD cable (adapter 86) is the adapter; then _Manager connects to _Vehicle.
    void ConnectVehicle(const QString &_Vehicle, const std::function<bool(SampleDb &)> &_Select,
                        TMnuIdioma _Idioma = TMnuIdioma::mnuPT, TTipoIdioma _App = TTipoIdioma::Portugues,
                        const ScannerProfile &_Scanner = ScannerProfile())
    {
        db = std::make_unique<SampleDb>(_Idioma);
        ASSERT_TRUE(db->ok());
        UseLanguage(_App);
        ASSERT_TRUE(_Select(*db));
        TClassMenu &m = db->menu();
        m.SetAdaptadorSelecionado(m.GetAdaptadorByID(86));
        ConnectSimulatedVehicle(_Vehicle, dir.path(), clock, conf, manager, sim, vehicle, _Scanner);
    }

    DebugCapture log;
    ManualClock clock;
    QTemporaryDir dir;
    TClass_JsonIni conf;
    std::unique_ptr<SampleDb> db;
    std::unique_ptr<ScannerSimulator> sim;
    std::unique_ptr<VehicleSimulation> vehicle;
    std::unique_ptr<TClassConnectionManager> manager;
};
