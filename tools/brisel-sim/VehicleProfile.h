#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// How a live value moves with time (milliseconds since the vehicle was switched on).
struct ValueCurve
{
    enum class Kind { Constant, Sine, Ramp, Steps, Texts };
    Kind kind = Kind::Constant;
    // Constant: a. Sine: between a and b over periodMs. Ramp: from a to b over periodMs,
    // then b. Steps: values in turn, each for periodMs. Texts: texts in turn.
    double a = 0;
    double b = 0;
    qint64 periodMs = 1000;
    std::vector<double> values;
    QStringList texts;

    double Number(qint64 tMs) const;
    QString Text(qint64 tMs) const;
};

struct VehicleParameter
{
    quint16 id = 0;
    quint8 format = 0;
    ValueCurve curve;
};

// One fault as the ECU holds it, sent in the frame of its form.
struct VehicleFault
{
    enum class Form { New, NewExt, Generic, Reserved, OldKnown };
    Form form = Form::New;
    QByteArray bytes; // fault bytes: any number (new forms), 1 (generic, old known), 2 (reserved)
    quint8 status = 0;
    quint16 message = 0; // one byte, two for NewExt
    quint8 page = 0; // generic and old known forms
    bool persistent = false; // comes back after a clear
};

// One step of an actuator test or adjustment as the scanner plays it.
struct TestStep
{
    enum class Kind { Message, TimedMessage, DataEntry, DataEntryNew, Status, Wait, End, Refuse };
    Kind kind = Kind::Wait;
    int textId = 0;
    int button1 = 0;
    int button2 = 0;
    int timeMs = 0; // Wait; TimedMessage (whole seconds on the wire)
    int length = 0; // data entries
    int entryKind = 0; // DataEntryNew
    int entrySubkind = 0;
    int decimals = 0;
    QString preset;
    quint8 code = 0; // End: 43 or 45; Refuse: F4..F7, F9..FC
};

struct VehicleTest
{
    quint16 id = 0;
    std::vector<TestStep> steps;
};

struct AiFault
{
    QString text; // "P0300: Random misfire"
    double occurrence = 0; // percentage of similar vehicles
    QStringList tips; // repair tips, sent after the fault
};

struct AiReport
{
    quint16 parameter = 0;
    int classification = 0;
    double min = 0;
    double max = 0;
};

struct GatewayInfo
{
    bool present = false;
    QString serial, ecuCanId, certStoreUuid, ecuSerial, policy, challenge;
    QByteArray track = QByteArray(3, '\0');
};

struct VehicleSystem
{
    quint32 system = 0;
    quint16 modelFlx = 0;
    QString name;
    QString ecuCode;
    std::vector<std::pair<int, QString>> ecuInfo;
    // False: the ECU never answers (0x41 after the start of communication).
    bool communicates = true;
    // False: the ECU talks but never answers the identification request (14 is only
    // acknowledged).
    bool identifies = true;
    // True: in an automatic search the scanner never ends this system (no second 65
    // acknowledgement), so the PC's wait for it runs out.
    bool autoSearchSilent = false;
    std::vector<VehicleParameter> parameters;
    std::vector<VehicleFault> faults;
    std::vector<VehicleTest> actuators;
    std::vector<VehicleTest> adjustments;
    bool aiAvailable = false;
    std::vector<AiFault> aiFaults;
    std::vector<AiReport> aiReports;
    GatewayInfo gateway;

    const VehicleParameter *Parameter(quint16 id) const;
};

// A vehicle for the simulator: its systems with their live values, faults, tests and
// identification. Files live in data/vehicles/; FromFile and FromJson throw ConfigError
// naming the file and the JSON path of a bad value.
class VehicleProfile
{
public:
    static VehicleProfile FromFile(const QString &path);
    static VehicleProfile FromJson(const QByteArray &json, const QString &origin);

    QString description;
    QString vin;
    int livePeriodMs = 500;
    std::vector<VehicleSystem> systems;
    // Files the scanner holds ("scannerFiles": name -> the JSON body of a record file).
    std::vector<std::pair<QString, QByteArray>> files;
    // Plays every system the vehicles do not describe (under that system's number and the
    // model the program asks for), so that any system of the database loads in a demo.
    std::optional<VehicleSystem> anySystem;

    // The system loaded by id (0: any) running the program model modelFlx.
    const VehicleSystem *Find(quint32 system, quint16 modelFlx) const;
    const VehicleSystem *FindSystem(quint32 system) const;
    // Adds the systems (by id and program model) and files of another vehicle that this one
    // lacks: one simulator for every vehicle of a demonstration.
    void Merge(const VehicleProfile &other);
};
