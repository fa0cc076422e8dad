#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <vector>

// The fault report posted to the report service: vehicle, faults, ECU identification, the
// scanner's AI values and the last cloud AI text. Members keep the order the service reads.
struct ReportInfos
{
    struct Failure
    {
        QString FCode;
        QString FStatus;
        QString FDescription;
    };
    struct TInfoECURelFalhas
    {
        QString FKey;
        QString FDescription;
    };
    struct TSagEnValue
    {
        int FColor = 0;
        QString FRangeSup;
        QString FRangeInf;
        QString FUnitValue;
        QString FParameter;
    };

    ReportInfos(int _QtdFalhas, int _QtdInfoEcu, int _QtdSagen)
        : FFaults(size_t(qMax(0, _QtdFalhas))), FInfoEcu(size_t(qMax(0, _QtdInfoEcu))),
          FSagEnValues(size_t(qMax(0, _QtdSagen)))
    {
    }

    int FLanguage = 0;
    int FYear = 0;
    std::vector<Failure> FFaults;
    qint64 FSerial = 0;
    QString FSystem;
    QString FDateTime;
    QString FLicensePlate;
    qint64 FModelId = 0;
    QString FManufacturer;
    qint64 FSystemId = 0;
    QString FSystemCategory;
    QString FModel;
    QString FEngine;
    QString FVin;
    QString FDiag = QStringLiteral("Orva 6 Windows");
    QString FDiagVersion;
    QString FOdometer;
    QString FFirmware;
    QString FEquipment;
    QString FSoftwareVersion;
    std::vector<TInfoECURelFalhas> FInfoEcu;
    std::vector<TSagEnValue> FSagEnValues;
    QString FTuvOraInstruction;

    // Member names as the service reads them ("unitValue" goes out as "unit" in the POST).
    nlohmann::ordered_json ToJson() const;

    // The typical range of an AI parameter: whole numbers when the lower limit has no tenths
    // worth showing (its fraction x 100 rounds below 1), otherwise one decimal.
    static void FormataFaixa(double _Min, double _Max, QString &_Inf, QString &_Sup);
    // The AI text without its markers: every "[00]" when there is one, else every "[02]".
    static QString SemMarcadores(QString _Texto);
};
