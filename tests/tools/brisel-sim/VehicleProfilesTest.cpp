// Every vehicle profile in data/vehicles agrees with the sample database: the application
// shows what the simulated vehicle sends.

#include "QtPrinters.h"
#include "VehicleProfile.h"

#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <set>

namespace {

using nlohmann::json;

// Reads the sample database named by SAMPLE_DB_SOURCE whole and parses it; a failed open is
// recorded as a test failure but parsing still runs on whatever was read.
json SampleDb()
{
    QFile f(QStringLiteral(SAMPLE_DB_SOURCE));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    return json::parse(text.begin(), text.end());
}

// Linear search of a JSON array for the entry whose "id" equals `id`; entries without an "id"
// count as -1, and the first match wins.
const json *ById(const json &list, int id)
{
    for (const json &e : list) {
        if (e.value("id", -1) == id)
            return &e;
    }
    return nullptr;
}

// Upper-case hex of the bytes with leading zeros stripped, the spelling the fault groups' "hex"
// members are compared in: bytes 03 00 give "0300", then "300"; bytes C1 21 stay "C121".
QString Compact(const QByteArray &bytes)
{
    QString s = QString::fromLatin1(bytes.toHex().toUpper());
    while (s.startsWith(QLatin1Char('0')))
        s.remove(0, 1);
    return s;
}

} // namespace

TEST(VehicleProfiles, AgreeWithTheSampleDatabase)
{
    const json db = SampleDb();
    // Every user message id, so that test steps showing text can be checked against it.
    std::set<int> userMessages;
    for (const json &m : db["userMessages"])
        userMessages.insert(m["id"].get<int>());
    // System and program model pairs that some model of the trees offers.
    std::set<std::pair<int, int>> offered;
    // Walks every make, model group, model and system of both trees; a missing list counts as
    // empty and a missing "modelFlx" as 0.
    for (const char *category : {"passenger", "heavy"}) {
        for (const json &make : db[category])
            for (const json &group : make.value("modelGroups", json::array()))
                for (const json &model : group.value("models", json::array()))
                    for (const json &s : model.value("systems", json::array()))
                        offered.insert({s["system"].get<int>(), s.value("modelFlx", 0)});
    }
    // The generic OBD system is made by the program itself (no tree lists it).
    offered.insert({700, 1});

    // Only the top-level *.json files are profiles; an empty directory fails at once rather than
    // passing with nothing checked.
    const QStringList files = QDir(QStringLiteral(VEHICLES_DIR)).entryList({QStringLiteral("*.json")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const VehicleProfile v = VehicleProfile::FromFile(QStringLiteral(VEHICLES_DIR "/") + file);
        // Each system of a profile must be one some model offers, exist in the system list, and
        // have a variant for its program model.
        for (const VehicleSystem &s : v.systems) {
            SCOPED_TRACE(s.system);
            EXPECT_TRUE(offered.count({int(s.system), int(s.modelFlx)}));
            const json *system = ById(db["systems"], int(s.system));
            ASSERT_TRUE(system);
            const json *variant = nullptr;
            // If several variants share the program model, the last one is kept.
            for (const json &var : (*system)["variants"]) {
                if (var["modelFlx"].get<int>() == s.modelFlx)
                    variant = &var;
            }
            ASSERT_TRUE(variant);
            // Looks up the group the variant names under `member` in the list `listName`; a
            // variant without that member asks for id 0, and a miss gives null, which the callers
            // skip.
            const auto group = [&](const char *listName, const char *member) -> const json * {
                return ById(db[listName], variant->value(member, 0));
            };

            // Parameters: of the system's groups (the gauge group's join the parameter list),
            // or read on its actuator and adjustment screens.
            std::set<int> params;
            if (const json *g = group("parameterGroups", "parameterGroup"))
                for (const json &p : (*g)["parameters"])
                    params.insert(p.is_number() ? p.get<int>() : p["parameter"].get<int>());
            if (const json *g = group("visualGraphGroups", "visualGraphGroup"))
                for (const json &p : (*g)["parameters"])
                    params.insert(p["parameter"].get<int>());
            std::set<int> actuators, adjustments;
            if (const json *g = group("actuatorGroups", "actuatorGroup"))
                for (const json &a : (*g)["actuators"]) {
                    actuators.insert(a["actuator"].get<int>());
                    for (const json &p : a["parameters"])
                        params.insert(p.get<int>());
                }
            if (const json *g = group("adjustmentGroups", "adjustmentGroup"))
                for (const json &a : (*g)["adjustments"]) {
                    adjustments.insert(a["adjustment"].get<int>());
                    for (const json &p : a["parameters"])
                        params.insert(p.get<int>());
                }
            // Identification items of the types the database names.
            for (const auto &[id, value] : s.ecuInfo)
                EXPECT_TRUE(ById(db["ecuInfoTypes"], id)) << "ECU information type " << id;
            for (const VehicleParameter &p : s.parameters)
                EXPECT_TRUE(params.count(p.id)) << "parameter " << p.id;
            for (const VehicleTest &t : s.actuators)
                EXPECT_TRUE(actuators.count(t.id)) << "actuator " << t.id;
            for (const VehicleTest &t : s.adjustments)
                EXPECT_TRUE(adjustments.count(t.id)) << "adjustment " << t.id;
            // Steps of kinds Wait, End and Refuse are not checked for a text id; every other
            // step's textId must be a user message.
            for (const auto *tests : {&s.actuators, &s.adjustments})
                for (const VehicleTest &t : *tests)
                    for (const TestStep &step : t.steps)
                        if (step.kind != TestStep::Kind::Wait && step.kind != TestStep::Kind::End
                            && step.kind != TestStep::Kind::Refuse) {
                            EXPECT_TRUE(userMessages.count(step.textId)) << "message " << step.textId;
                        }

            // Faults: what the application looks up for each form is in the system's groups.
            std::set<int> scannerIds;
            std::set<QString> hexCodes;
            // The regular and the generic fault group both feed one pool of scanner ids and hex
            // codes.
            for (const char *member : {"faultGroup", "genericFaultGroup"}) {
                if (const json *g = group("faultGroups", member))
                    for (const json &f : (*g)["faults"]) {
                        scannerIds.insert(f["scannerId"].get<int>());
                        hexCodes.insert(QString::fromStdString(f["hex"].get<std::string>()));
                    }
            }
            for (const VehicleFault &f : s.faults) {
                const QString what = QString::fromLatin1(f.bytes.toHex(' '));
                switch (f.form) {
                case VehicleFault::Form::New:
                case VehicleFault::Form::NewExt:
                    // Both new forms are matched by their bytes as compact hex.
                    EXPECT_TRUE(hexCodes.count(Compact(f.bytes))) << what.toStdString();
                    break;
                case VehicleFault::Form::Generic:
                    // Bit 0 of the status must be clear for a generic fault.
                    EXPECT_EQ(f.status & 1, 0) << "not marked reserved";
                    // Generic ids count 256 per page: first byte 0x71 on page 1 gives 113 + 256 =
                    // 369.
                    EXPECT_TRUE(scannerIds.count(quint8(f.bytes[0]) + f.page * 256)) << what.toStdString();
                    break;
                case VehicleFault::Form::OldKnown:
                    // Old known ids use only the low seven bits of the first byte and count 128
                    // per page: 0x85 on page 1 gives 5 + 128 = 133.
                    EXPECT_TRUE(scannerIds.count(quint8(f.bytes[0]) % 128 + f.page * 128)) << what.toStdString();
                    break;
                case VehicleFault::Form::Reserved:
                    break; // shown as a reserved code by design
                }
            }
        }
    }
}
