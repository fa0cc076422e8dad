#pragma once

#include "TClassInfoUCE.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

class TClassMenu;
class TClassParamManager;
class TListaFalhasDTB;

// What happened during one diagnosis, for its report: the vehicle and scanner, when it
// started, the ECU's identification, every fault reading and erase, the live values last
// shown and the tests and adjustments run. The diagnosis menu owns one; its screens each
// note what they did with one call.
class DiagnosisJournal
{
public:
    struct Vehicle
    {
        QString make;
        QString modelGroup;
        QString model;
        QString system;
        int modelId = 0;
        // From the report-data dialog, when the technician gave them.
        QString vin;
        QString plate;
        QString odometer;
        QString year;
    };
    struct Scanner
    {
        QString model;
        QString serial;
        QString firmware;
        QString program;
    };
    struct Fault
    {
        QString code;
        QString description;
        QString status;
    };
    struct FaultReading
    {
        QDateTime when;
        std::vector<Fault> faults;
    };
    struct Erase
    {
        QDateTime when;
        // The scanner said the faults were erased (else the wait ran out).
        bool confirmed = false;
        // What the reading before it had found.
        std::vector<Fault> faults;
    };
    struct LiveValue
    {
        QString title;
        QString value;
        QString unit;
    };
    enum class Outcome { FinishedByScanner, Refused, Cancelled, TimedOut };
    struct TestRun
    {
        QDateTime when;
        QString title;
        bool adjustment = false;
        Outcome outcome = Outcome::Cancelled;
    };

    // _Now gives the wall-clock time of each note (the system's by default).
    explicit DiagnosisJournal(std::function<QDateTime()> _Now = {});

    // The vehicle and system selected in _Menu; the start time.
    void Start(const TClassMenu &_Menu);
    void SetScanner(const Scanner &_Scanner) { FScanner = _Scanner; }
    // What the technician typed for a report; empty fields keep what was given before.
    void SetReportData(const QString &_Plate, const QString &_Year, const QString &_Odometer, const QString &_Vin);
    void SetEcuIdentification(const std::vector<TClassInfoUCE> &_Lines) { FEcu = _Lines; }
    void FaultsRead(const TListaFalhasDTB &_Faults);
    void FaultsErased(bool _Confirmed);
    // The values _Manager holds now (parameters never read are left out); replaces the last.
    void LiveValues(const TClassParamManager &_Manager);
    void TestRan(const QString &_Title, bool _Adjustment, Outcome _Outcome);

    const Vehicle &GetVehicle() const { return FVehicle; }
    const Scanner &GetScanner() const { return FScanner; }
    const QDateTime &Started() const { return FStarted; }
    const std::vector<TClassInfoUCE> &Ecu() const { return FEcu; }
    const std::vector<FaultReading> &Readings() const { return FReadings; }
    const std::vector<Erase> &Erases() const { return FErases; }
    const std::vector<LiveValue> &Live() const { return FLive; }
    const std::vector<TestRun> &Tests() const { return FTests; }
    // Nothing was done in the diagnosis yet (no reading, erase, live values or test).
    bool NothingDone() const;
    // "Make Model" for titles and file names.
    QString VehicleName() const;

private:
    std::function<QDateTime()> FNow;
    Vehicle FVehicle;
    Scanner FScanner;
    QDateTime FStarted;
    std::vector<TClassInfoUCE> FEcu;
    std::vector<FaultReading> FReadings;
    std::vector<Erase> FErases;
    // How many readings there were at the last erase.
    size_t FLeiturasAoApagar = 0;
    std::vector<LiveValue> FLive;
    std::vector<TestRun> FTests;
};
