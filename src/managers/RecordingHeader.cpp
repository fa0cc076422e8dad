/*
 * Converts a RecordingHeader and its parameters to and from JSON, with keys written in insertion
 * order through ordered_json. Reading is lenient: a missing or wrongly typed member becomes empty
 * text or zero. Only malformed JSON, a non-object document or a parameter without a usable id is
 * refused.
 */
#include "RecordingHeader.h"

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::ordered_json;

std::string utf8(const QString &_text)
{
    // toStdString yields UTF-8, which is what the JSON library expects.
    return _text.toStdString();
}

// The member as text; empty when missing or not text.
QString texto(const json &_obj, const char *_name)
{
    const auto it = _obj.find(_name);
    return it != _obj.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

template <typename T>
T numero(const json &_obj, const char *_name)
{
    const auto it = _obj.find(_name);
    // get<T> converts any JSON number to T, so a floating value read into an integer field is
    // cast.
    return it != _obj.end() && it->is_number() ? it->get<T>() : T{};
}

json parametro(const RecordingHeader::Parameter &_p)
{
    return json{{"id", _p.id},
                {"titulo", utf8(_p.titulo)},
                {"unidade", utf8(_p.unidade)},
                {"limInferior", _p.limInferior},
                {"limSuperior", _p.limSuperior}};
}

std::optional<RecordingHeader::Parameter> parametro(const json &_obj)
{
    // The id must be a non-negative integer no greater than 0xFFFF, the range of quint16; 65536,
    // -1 or 3.5 refuse the parameter.
    if (!_obj.is_object() || !_obj.contains("id") || !_obj["id"].is_number_unsigned()
        || _obj["id"].get<quint64>() > 0xFFFF)
        return std::nullopt;
    RecordingHeader::Parameter p;
    p.id = quint16(_obj["id"].get<quint64>());
    p.titulo = texto(_obj, "titulo");
    p.unidade = texto(_obj, "unidade");
    p.limInferior = numero<double>(_obj, "limInferior");
    p.limSuperior = numero<double>(_obj, "limSuperior");
    return p;
}

json parse(const QByteArray &_json)
{
    // With exceptions off, malformed input gives a discarded value, which is not an object, so
    // callers return nothing.
    return json::parse(_json.constBegin(), _json.constEnd(), nullptr, false);
}

} // namespace

QByteArray RecordingHeader::ToJson() const
{
    json params = json::array();
    for (const Parameter &p : parametros)
        params.push_back(parametro(p));
    const json j{{"fabricante", utf8(fabricante)},
                 {"grupoModelo", utf8(grupoModelo)},
                 {"modelo", utf8(modelo)},
                 {"sistema", utf8(sistema)},
                 {"sistemaId", sistemaId},
                 {"scanner", utf8(scanner)},
                 {"scannerSerie", utf8(scannerSerie)},
                 {"scannerFirmware", utf8(scannerFirmware)},
                 {"programa", utf8(programa)},
                 {"inicioWallMs", inicioWallMs},
                 {"inicioMonoMs", inicioMonoMs},
                 {"modeloFlx", utf8(modeloFlx)},
                 {"parametros", params}};
    return QByteArray::fromStdString(j.dump());
}

std::optional<RecordingHeader> RecordingHeader::FromJson(const QByteArray &_json)
{
    const json j = parse(_json);
    if (!j.is_object())
        return std::nullopt;
    RecordingHeader h;
    h.fabricante = texto(j, "fabricante");
    h.grupoModelo = texto(j, "grupoModelo");
    h.modelo = texto(j, "modelo");
    h.sistema = texto(j, "sistema");
    h.sistemaId = numero<quint32>(j, "sistemaId");
    h.scanner = texto(j, "scanner");
    h.scannerSerie = texto(j, "scannerSerie");
    h.scannerFirmware = texto(j, "scannerFirmware");
    h.programa = texto(j, "programa");
    h.inicioWallMs = numero<qint64>(j, "inicioWallMs");
    h.inicioMonoMs = numero<qint64>(j, "inicioMonoMs");
    h.modeloFlx = texto(j, "modeloFlx");
    if (const auto it = j.find("parametros"); it != j.end() && it->is_array()) {
        // A bad entry in the list is skipped; the other parameters and the header are still
        // returned.
        for (const json &p : *it) {
            if (auto param = parametro(p))
                h.parametros.push_back(*param);
        }
    }
    return h;
}

QByteArray RecordingHeader::ParameterToJson(const Parameter &_param)
{
    return QByteArray::fromStdString(parametro(_param).dump());
}

std::optional<RecordingHeader::Parameter> RecordingHeader::ParameterFromJson(const QByteArray &_json)
{
    return parametro(parse(_json));
}
