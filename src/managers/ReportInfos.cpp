/*
 * Turns report data into JSON whose keys keep insertion order, and formats ranges and marker texts
 * for the report.
 */
#include "ReportInfos.h"

#include <cmath>

using nlohmann::ordered_json;

namespace {

// toStdString gives UTF-8 text for the JSON values.
std::string S(const QString &_Texto)
{
    return _Texto.toStdString();
}

} // namespace

ordered_json ReportInfos::ToJson() const
{
    ordered_json faults = ordered_json::array();
    for (const Failure &f : FFaults)
        faults.push_back({{"code", S(f.FCode)}, {"status", S(f.FStatus)}, {"description", S(f.FDescription)}});
    ordered_json infoEcu = ordered_json::array();
    for (const TInfoECURelFalhas &i : FInfoEcu)
        infoEcu.push_back({{"key", S(i.FKey)}, {"description", S(i.FDescription)}});
    ordered_json sagen = ordered_json::array();
    for (const TSagEnValue &v : FSagEnValues)
        sagen.push_back({{"color", v.FColor},
                         {"rangeSup", S(v.FRangeSup)},
                         {"rangeInf", S(v.FRangeInf)},
                         {"unitValue", S(v.FUnitValue)},
                         {"parameter", S(v.FParameter)}});

    // Key order in the output follows these assignments, since ordered_json keeps insertion order.
    ordered_json j = ordered_json::object();
    j["language"] = FLanguage;
    j["year"] = FYear;
    j["faults"] = std::move(faults);
    j["serial"] = FSerial;
    j["system"] = S(FSystem);
    j["dateTime"] = S(FDateTime);
    j["licensePlate"] = S(FLicensePlate);
    j["modelId"] = FModelId;
    j["manufacturer"] = S(FManufacturer);
    j["systemId"] = FSystemId;
    j["systemCategory"] = S(FSystemCategory);
    j["model"] = S(FModel);
    j["engine"] = S(FEngine);
    j["vin"] = S(FVin);
    j["diag"] = S(FDiag);
    j["diagVersion"] = S(FDiagVersion);
    j["odometer"] = S(FOdometer);
    j["firmware"] = S(FFirmware);
    j["equipment"] = S(FEquipment);
    j["softwareVersion"] = S(FSoftwareVersion);
    j["infoEcu"] = std::move(infoEcu);
    j["sagEnValues"] = std::move(sagen);
    j["tuvOraInstruction"] = S(FTuvOraInstruction);
    return j;
}

void ReportInfos::FormataFaixa(double _Min, double _Max, QString &_Inf, QString &_Sup)
{
    // Only _Min decides the format of both bounds. If its fraction rounds to under one hundredth,
    // both become whole numbers (10.004 and 20.7 give "10" and "21"); otherwise both get one
    // decimal (2.5 and 8 give "2.5" and "8.0").
    const double fracao = _Min - std::trunc(_Min);
    if (std::round(std::fabs(fracao) * 100) < 1) {
        _Inf = QString::number(std::llround(_Min));
        _Sup = QString::number(std::llround(_Max));
    } else {
        _Inf = QString::number(_Min, 'f', 1);
        _Sup = QString::number(_Max, 'f', 1);
    }
}

QString ReportInfos::SemMarcadores(QString _Texto)
{
    // Only one marker kind is removed: text holding "[00]" loses every "[00]" and keeps any
    // "[02]", so "A[00]B[02]" becomes "AB[02]"; otherwise every "[02]" is removed.
    if (_Texto.contains(QLatin1String("[00]")))
        return _Texto.remove(QStringLiteral("[00]"));
    return _Texto.remove(QStringLiteral("[02]"));
}
