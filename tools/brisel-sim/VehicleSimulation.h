#pragma once

#include "ScannerSimulator.h"
#include "VehicleProfile.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <map>
#include <optional>
#include <set>

class Clock;

// The vehicle behind the simulated scanner: installs the diagnostic commands on a
// ScannerSimulator and answers them from a VehicleProfile. Loading a program (B3) and
// programming its model (11) choose the system; from then on faults, live values, actuator
// tests and adjustments are that system's. Live data and the timed steps of tests go out
// as time passes on the simulator's clock (Tick, called from the simulator's Poll).
class VehicleSimulation
{
public:
    VehicleSimulation(VehicleProfile profile, ScannerSimulator &sim, Clock &clock);
    ~VehicleSimulation();
    VehicleSimulation(const VehicleSimulation &) = delete;
    VehicleSimulation &operator=(const VehicleSimulation &) = delete;

    void SetLivePeriodMs(int ms) { m_profile.livePeriodMs = ms; }
    // Who plays the systems the vehicle does not describe (none: they do not load).
    void SetAnySystem(std::optional<VehicleSystem> system) { m_profile.anySystem = std::move(system); }
    const VehicleProfile &Profile() const { return m_profile; }

    // Sends what is due by now: live-data frames, the next steps of a running test.
    void Tick();

    // State, for tests and the trace.
    const VehicleSystem *Current() const { return m_current; }
    // The ECU drops out now (a protocol-inactive report); the next start of communication
    // finds it again unless it has gone silent.
    void DropEcu();
    // A silent ECU answers no start of communication (the ECU wait runs out, reconnections
    // fail) until it speaks again.
    void SetEcuSilent(bool silent);
    bool EcuSilent() const { return m_silent; }
    bool Streaming() const { return m_streaming; }
    // Faults the ECU holds now.
    int ActiveFaults() const { return int(m_activeFaults.size()); }
    // The PC's answers during tests: "BTN 43 00 01", "56 1234", "59 12", in order.
    const QStringList &Answers() const { return m_answers; }
    // Data of every 64 and 65 command received.
    const QList<QByteArray> &InfoRecords() const { return m_info; }
    const QString &ReceivedCertificate() const { return m_certificate; }
    bool GatewayOpen() const { return m_gatewayOpen; }
    // What the gateway takes as the answer to _Challenge (the service stand-in signs the same).
    static QByteArray GatewaySignature(const QByteArray &_Challenge);
    static constexpr const char *kGatewayCertificatePrefix = "ORVA6-TEST-SGW-CERT;";
    const QString &ReceivedChallengeResponse() const { return m_challengeResponse; }
    // Whether a test or adjustment is running (started and not yet ended).
    bool TestRunning() const { return m_test.has_value(); }
    // Faults the ECU of `system` holds now: those left by the last clear of faults, or all of
    // its faults when they were never cleared.
    int FaultCount(const VehicleSystem &system) const;

    // Delays that make the simulated ECU feel real; 0 in tests that want speed.
    int readyDelayMs = 300;
    int protocolDelayMs = 200;
    int logDelayMs = 1500;
    int searchDelayMs = 2000;
    int testStepDelayMs = 100;
    // How long the AI analysis (66 02) and the sending of its parameter reports (66 03) take;
    // their progress and report frames are spread over that time.
    int aiAnalysisMs = 4000;
    int aiReportsMs = 1500;
    static constexpr int kAiAnalysisSteps = 10;

private:
    using Response = ScannerSimulator::Response;
    struct RunningTest
    {
        const VehicleTest *test = nullptr;
        quint8 startCmd = 0;
        size_t next = 0;
        qint64 dueMs = 0; // the next step goes at this time, unless waiting for the PC
        enum class Await { None, Button, Entry, EntryNew } await = Await::None;
    };

    void Install();
    QByteArray M() const;
    bool TakesM(const QByteArray &data) const;

    Response LoadProgram(const QByteArray &data);
    // Moves the recent access to `system` to the front of "LSYSLOAD.INF".
    void NoteRecentAccess(quint32 system);
    Response ProgramModel(const QByteArray &data);
    Response StartCommunication(const QByteArray &data);
    Response EcuIdentification(const QByteArray &data);
    Response ReadFaults(const QByteArray &data);
    Response ClearFaults(const QByteArray &data);
    Response ClearParameters(const QByteArray &data);
    Response SelectParameter(const QByteArray &data);
    Response SelectAll(const QByteArray &data);
    Response StartLive(const QByteArray &data);
    Response StopLive(const QByteArray &data);
    Response TestCommand(quint8 cmd, const QByteArray &data);
    Response Answer(quint8 cmd, const QByteArray &data);
    Response DataEntry(quint8 cmd, const QByteArray &data);
    Response Info(quint8 cmd, const QByteArray &data);
    Response StartLog(const QByteArray &data);
    Response Ai(const QByteArray &data);
    Response Vin(const QByteArray &data);
    Response Gateway(const QByteArray &data);
    bool GatewayLocked() const;

    QList<QByteArray> FaultFrames() const;
    QList<QByteArray> LiveFrames(qint64 tMs) const;
    // Runs steps while none waits; `delayMs` from now for the first one.
    void RunSteps(qint64 delayMs);
    const VehicleTest *FindTest(quint8 cmd, quint16 id) const;

    VehicleProfile m_profile;
    // The system of the last AI availability check (66 00).
    const VehicleSystem *m_aiChecked = nullptr;
    // The profile's anySystem playing the system loaded now.
    VehicleSystem m_substitute;
    ScannerSimulator &m_sim;
    Clock &m_clock;
    qint64 m_onMs;
    quint32 m_loadedSystem = 0;
    const VehicleSystem *m_current = nullptr;
    bool m_silent = false;
    // The ECU answered the last start of communication and has not dropped out since.
    bool m_talking = false;
    QByteArray m_m;
    std::vector<VehicleFault> m_activeFaults;
    std::vector<quint16> m_selected;
    bool m_streaming = false;
    qint64 m_nextLiveMs = 0;
    std::optional<RunningTest> m_test;
    QStringList m_answers;
    QList<QByteArray> m_info;
    QString m_certificate;
    // The gateway opened by the unlock; erase and tests are refused while it is closed.
    bool m_gatewayOpen = false;
    bool m_gatewayAnswered = false;
    QString m_challengeResponse;
    QString m_chunks;

    // The automatic search (65): the texts of 00..05 and the systems that answered so far;
    // every system handed over (06) rewrites "LSYSBA.INF" from them.
    void AutoSearch(const QByteArray &data);
    struct AutoSearchRun
    {
        QString date, manufacturer, group, model, system, years;
        int category = 0;
        int modelId = 0;
        struct Found
        {
            int faults;
            QString name;
            int system;
            QString years;
        };
        std::vector<Found> found;
    };
    AutoSearchRun m_search;
    // Faults of the ECUs not loaded now, as their last clear left them.
    std::map<std::pair<quint32, quint16>, std::vector<VehicleFault>> m_faultsLeft;
};
