#pragma once

// A simulated vehicle behind the application's objects and the loading manager, as the main
// menu's screens run: for the screens that load a system themselves (the recently accessed
// vehicles, the automatic search and its result).

#include "AppObjects.h"
#include "DebugCapture.h"
#include "FaultPlan.h"
#include "ManualClock.h"
#include "RecordingDialogs.h"
#include "SampleDb.h"
#include "ScannerProfile.h"
#include "ScreenBase.h"
#include "ScreenHost.h"
#include "ScreensTestSupport.h"
#include "SimulatedVehicleConnection.h"
#include "TClassConnectionManager.h"
#include "TClassMnuManager.h"
#include "TClass_ChargeManager.h"
#include "TClass_JsonIni.h"
#include "TfrmMenuDiagnosticoOrva6.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class SimulatedAppTest : public ::testing::Test
{
protected:
    // _Vehicle behind the scanner of ./run (a service pack recent enough to load systems), with
    // the simulator's _Faults; the menus in _Idioma, the program in _App.
    void ConnectApp(const QString &_Vehicle, const QStringList &_Faults = {}, TMnuIdioma _Idioma = TMnuIdioma::mnuPT,
                    TTipoIdioma _App = TTipoIdioma::Portugues)
    {
        db = std::make_unique<SampleDb>(_Idioma);
        ASSERT_TRUE(db->ok());
        UseLanguage(_App);
        std::unique_ptr<TClassConnectionManager> manager;
        ConnectSimulatedVehicle(_Vehicle, dir.path(), clock, conf, manager, sim, vehicle,
                                ScannerProfile::FromFile(QStringLiteral(ORVA6_SCANNER_PROFILE)));
        if (HasFatalFailure())
            return;
        FaultPlan plan;
        for (const QString &f : _Faults)
            plan.Apply(f);
        sim->SetFaults(plan);
        AppSettings settings;
        settings.documentsFolder = dir.path();
        app = std::make_unique<AppObjects>(settings, clock);
        app->connectionManager = std::move(manager);
        app->mnuManager.reset(); // the test database has its tables loaded already
        UseLanguage(_App);
        charge = std::make_unique<TClass_ChargeManager>(*app, [this](bool _Sgw, std::function<void()> _AoFechar) {
            ++aberturas;
            TfrmMenuDiagnosticoOrva6::Abre(*app, _Sgw, std::move(_AoFechar));
        });
        charge->TmrControl().SetAutoRun(false);
    }
    void TearDown() override
    {
        CloseAllScreens();
        charge.reset();
        app.reset();
        vehicle.reset();
        sim.reset();
        db.reset();
    }
    TfrmMenuDiagnosticoOrva6 *diagnosis() const
    {
        return qobject_cast<TfrmMenuDiagnosticoOrva6 *>(ScreenHost::Instance().Top());
    }
    // The steps of the screens under test, run on every tick of pump().
    virtual void Tick() {}
    // The manual clock 25 ms at a time for _ms, with the screens' steps, the loading manager,
    // the connection's pending action and the diagnosis menu, until _done.
    void pump(qint64 _ms, const std::function<bool()> &_done = {})
    {
        const qint64 end = clock.nowMs() + _ms;
        while (clock.nowMs() < end && !(_done && _done())) {
            clock.advance(25);
            Tick();
            charge->TmrControl().RunDue();
            if (TClassConnectionManager *cm = app->connectionManager.get())
                if (cm->GetAcaoPendente() != TTypeAction::aacNone)
                    cm->ExecutaAcaoPendente();
            if (TfrmMenuDiagnosticoOrva6 *m = diagnosis())
                m->Steps().RunDue();
            QCoreApplication::processEvents();
        }
        Settle();
    }

    RecordingDialogs dialogs;
    DebugCapture log;
    ManualClock clock;
    QTemporaryDir dir;
    TClass_JsonIni conf;
    std::unique_ptr<SampleDb> db;
    std::unique_ptr<ScannerSimulator> sim;
    std::unique_ptr<VehicleSimulation> vehicle;
    std::unique_ptr<AppObjects> app;
    std::unique_ptr<TClass_ChargeManager> charge;
    int aberturas = 0;
};
