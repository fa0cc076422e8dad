#pragma once

#include "TClassResultadoBuscaAutomatica.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// The automatic searches kept per vehicle in one JSON file of the files folder, newest last and
// at most kMaxPorVeiculo each, so that a report can set a vehicle's earlier search beside its
// latest. A vehicle is known by its VIN, else its plate, else its make and model.
class ScanHistory
{
public:
    static constexpr int kMaxPorVeiculo = 20;
    static inline const QString kArquivo = QStringLiteral("BuscasAutomaticas.json");

    struct System
    {
        int id = 0;
        QString name;
        QString years;
        int faults = 0;
    };
    struct Scan
    {
        QDateTime saved;
        // The scanner's own date of the search.
        QString scannerDate;
        QString make;
        QString model;
        int modelId = 0;
        std::vector<System> systems;
    };
    // What changed in one system from the earlier search to the latest.
    enum class Change { None, NewFaults, ClearedFaults, StoppedAnswering, StartedAnswering };
    struct Row
    {
        int id = 0;
        QString name;
        std::optional<int> before;
        std::optional<int> after;
        Change change = Change::None;
    };

    // The key of a vehicle: "VIN:...", else "PLACA:...", else "MODELO:" and the model's number
    // (or its make and model names when the number is unknown); upper case, trimmed.
    static QString Chave(const QString &_Vin, const QString &_Placa, const QString &_Make, const QString &_Model,
                         int _ModelId);
    static QString Caminho(const QString &_pathFiles);

    // Keeps _Resultado under the vehicle's key, unless it is the same search as the newest one
    // kept (the scanner's last search read again). False with _Erro when the file could not be
    // written.
    static bool Guarda(const QString &_pathFiles, const TClassResultadoBuscaAutomatica &_Resultado,
                       const QDateTime &_Quando, QString &_Erro, const QString &_Vin = {},
                       const QString &_Placa = {});
    // The searches kept under _Chave, oldest first.
    static std::vector<Scan> Buscas(const QString &_pathFiles, const QString &_Chave);
    // The searches of a vehicle: under its VIN, else its plate, else its make and model.
    static std::vector<Scan> BuscasDoVeiculo(const QString &_pathFiles, const QString &_Vin, const QString &_Placa,
                                             const QString &_Make, const QString &_Model, int _ModelId);
    // One row per system in either search, in the latest search's order then the earlier's.
    static std::vector<Row> Compara(const Scan &_Anterior, const Scan &_Ultima);
};
