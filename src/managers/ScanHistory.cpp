/*
 * Keeps a per-vehicle history of automatic searches in one JSON file shaped as {"vehicles": {key:
 * [search, ...]}}. Guarda turns a TClassResultadoBuscaAutomatica into a Scan and rereads the whole
 * file. It appends the Scan unless it matches the newest one kept, drops the oldest beyond
 * kMaxPorVeiculo, and rewrites the file through QSaveFile. Buscas and BuscasDoVeiculo read the
 * file again on each call, because nothing is cached between calls. Compara sets two Scans side by
 * side, one row per system.
 */
#include "ScanHistory.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

QJsonObject ParaJson(const ScanHistory::Scan &_S)
{
    QJsonArray sistemas;
    for (const ScanHistory::System &s : _S.systems)
        sistemas.append(QJsonObject{{"id", s.id}, {"name", s.name}, {"years", s.years}, {"faults", s.faults}});
    // The save time is stored as UTC ISO text, so the file reads the same on any time zone; DeJson
    // converts it back to local time.
    return QJsonObject{{"saved", _S.saved.toUTC().toString(Qt::ISODate)},
                       {"scannerDate", _S.scannerDate},
                       {"make", _S.make},
                       {"model", _S.model},
                       {"modelId", _S.modelId},
                       {"systems", sistemas}};
}

ScanHistory::Scan DeJson(const QJsonObject &_O)
{
    ScanHistory::Scan s;
    // A missing or malformed "saved" yields an invalid QDateTime; other missing members fall back
    // to empty text or 0 through QJsonValue's defaults.
    s.saved = QDateTime::fromString(_O.value("saved").toString(), Qt::ISODate).toLocalTime();
    s.scannerDate = _O.value("scannerDate").toString();
    s.make = _O.value("make").toString();
    s.model = _O.value("model").toString();
    s.modelId = _O.value("modelId").toInt();
    for (const QJsonValue v : _O.value("systems").toArray()) {
        const QJsonObject o = v.toObject();
        s.systems.push_back({o.value("id").toInt(), o.value("name").toString(), o.value("years").toString(),
                             o.value("faults").toInt()});
    }
    return s;
}

// The file's object: vehicle key to its searches. A missing or unreadable file is empty.
QJsonObject Le(const QString &_Caminho)
{
    QFile f(_Caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Invalid JSON, or a document without a "vehicles" object, also gives an empty object, so the
    // next Guarda writes a file holding only its own search.
    return QJsonDocument::fromJson(f.readAll()).object().value("vehicles").toObject();
}

bool MesmaBusca(const ScanHistory::Scan &_A, const ScanHistory::Scan &_B)
{
    // Only the scanner's date, the model number and each system's id and fault count, in order,
    // are compared. Save time, names and years are ignored, so reading the scanner's same last
    // search again later is not kept twice.
    if (_A.scannerDate != _B.scannerDate || _A.modelId != _B.modelId || _A.systems.size() != _B.systems.size())
        return false;
    for (size_t i = 0; i < _A.systems.size(); ++i)
        if (_A.systems[i].id != _B.systems[i].id || _A.systems[i].faults != _B.systems[i].faults)
            return false;
    return true;
}

} // namespace

QString ScanHistory::Chave(const QString &_Vin, const QString &_Placa, const QString &_Make, const QString &_Model,
                           int _ModelId)
{
    if (!_Vin.trimmed().isEmpty())
        return QStringLiteral("VIN:") + _Vin.trimmed().toUpper();
    if (!_Placa.trimmed().isEmpty())
        return QStringLiteral("PLACA:") + _Placa.trimmed().toUpper();
    if (_ModelId > 0)
        return QStringLiteral("MODELO:") + QString::number(_ModelId);
    // For example make " abc ", model "xyz" and id 0 give "MODELO:ABC/XYZ". With both names empty
    // the key is "MODELO:/", which BuscasDoVeiculo skips.
    return QStringLiteral("MODELO:") + _Make.trimmed().toUpper() + QLatin1Char('/') + _Model.trimmed().toUpper();
}

QString ScanHistory::Caminho(const QString &_pathFiles)
{
    return QDir(_pathFiles).filePath(kArquivo);
}

bool ScanHistory::Guarda(const QString &_pathFiles, const TClassResultadoBuscaAutomatica &_Resultado,
                         const QDateTime &_Quando, QString &_Erro, const QString &_Vin, const QString &_Placa)
{
    _Erro.clear();
    Scan s;
    s.saved = _Quando;
    s.scannerDate = _Resultado.FSTR_DATA;
    s.make = _Resultado.FSTR_MONTADORA;
    s.model = _Resultado.FSTR_MODELO;
    s.modelId = _Resultado.FMODELO_ID;
    for (const TClassResultadoBA_Item &i : _Resultado.FSISTEMAS_COMUNI)
        s.systems.push_back({i.FSISTEMA_ID, i.FSTR_SISTEMA, i.FSTR_ANO, i.FQTD_DTC});
    const QString chave = Chave(_Vin, _Placa, s.make, s.model, s.modelId);
    const QString caminho = Caminho(_pathFiles);
    QJsonObject veiculos = Le(caminho);
    QJsonArray buscas = veiculos.value(chave).toArray();
    // Only the newest entry is compared, so a search equal to an older entry but not the last one
    // is appended again.
    if (!buscas.isEmpty() && MesmaBusca(DeJson(buscas.last().toObject()), s))
        return true;
    buscas.append(ParaJson(s));
    // For example, with 20 searches kept and one appended, the size of 21 drops the oldest,
    // leaving 20, newest last.
    while (buscas.size() > kMaxPorVeiculo)
        buscas.removeFirst();
    veiculos.insert(chave, buscas);
    // The result of mkpath is not checked; a folder that could not be made shows up as the open
    // error below.
    QDir().mkpath(_pathFiles);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous history in place.
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly)) {
        _Erro = f.errorString();
        return false;
    }
    f.write(QJsonDocument(QJsonObject{{"vehicles", veiculos}}).toJson(QJsonDocument::Indented));
    if (!f.commit()) {
        _Erro = f.errorString();
        return false;
    }
    return true;
}

std::vector<ScanHistory::Scan> ScanHistory::Buscas(const QString &_pathFiles, const QString &_Chave)
{
    std::vector<Scan> out;
    for (const QJsonValue v : Le(Caminho(_pathFiles)).value(_Chave).toArray())
        out.push_back(DeJson(v.toObject()));
    return out;
}

std::vector<ScanHistory::Scan> ScanHistory::BuscasDoVeiculo(const QString &_pathFiles, const QString &_Vin,
                                                           const QString &_Placa, const QString &_Make,
                                                           const QString &_Model, int _ModelId)
{
    // Each key uses one identity alone. With an empty VIN the first key falls through Chave to
    // "MODELO:/", and so does the second with an empty plate, so both are skipped by the check
    // below. The first key that has searches wins, even if a later one has more.
    for (const QString &chave : {Chave(_Vin, {}, {}, {}, 0), Chave({}, _Placa, {}, {}, 0),
                                 Chave({}, {}, _Make, _Model, _ModelId)}) {
        if (chave == QStringLiteral("MODELO:/"))
            continue;
        std::vector<Scan> b = Buscas(_pathFiles, chave);
        if (!b.empty())
            return b;
    }
    return {};
}

// Rows come first from the latest search, then from systems only in the earlier one. Lookup is
// linear, and a system id repeated within one search is counted only at its first occurrence.
std::vector<ScanHistory::Row> ScanHistory::Compara(const Scan &_Anterior, const Scan &_Ultima)
{
    std::vector<Row> linhas;
    const auto acha = [&linhas](int _Id) -> Row * {
        for (Row &r : linhas)
            if (r.id == _Id)
                return &r;
        return nullptr;
    };
    for (const System &s : _Ultima.systems)
        if (!acha(s.id))
            linhas.push_back({s.id, s.name, std::nullopt, s.faults, Change::None});
    for (const System &s : _Anterior.systems) {
        if (Row *r = acha(s.id)) {
            if (!r->before)
                r->before = s.faults;
        } else {
            linhas.push_back({s.id, s.name, s.faults, std::nullopt, Change::None});
        }
    }
    for (Row &r : linhas) {
        // No earlier count means the system answered only in the latest search, and no latest
        // count means only in the earlier one. With both present, 2 before and 5 after gives
        // NewFaults, 5 then 2 gives ClearedFaults, and equal counts stay None.
        if (!r.before)
            r.change = Change::StartedAnswering;
        else if (!r.after)
            r.change = Change::StoppedAnswering;
        else if (*r.after > *r.before)
            r.change = Change::NewFaults;
        else if (*r.after < *r.before)
            r.change = Change::ClearedFaults;
    }
    return linhas;
}
