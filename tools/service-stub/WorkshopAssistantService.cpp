/*
 * Answers the workshop-assistant GET routes with fixed sample data. Handle strips kPrefix and
 * splits the rest into a route and a Base64 serial number; anything else gets the default 404
 * answer. The login route needs no header. The three company routes need the bearer token that
 * Token derives from the same serial, so no state is kept between calls. The sample records refer
 * to each other: the login's EMPRESA_ID matches the company ID, and the company's ENDERECO_ID
 * matches the address ID.
 */
#include "WorkshopAssistantService.h"

#include <QCryptographicHash>

#include <nlohmann/json.hpp>

namespace servicestub {

namespace {

using nlohmann::ordered_json;

// Wraps one record as {"result":[record]} with status 200.
WorkshopAssistantService::Answer Json(const ordered_json &_Value)
{
    return {200, QByteArray::fromStdString(ordered_json{{"result", ordered_json::array({_Value})}}.dump()),
            "application/json"};
}

// The serial number in the path, when it is Base64 of a decimal number.
bool SerialOk(const QByteArray &_B64)
{
    // Decoding is strict: any character outside Base64 fails, and empty input or output is refused
    // before the unsigned decimal check.
    const auto decoded = QByteArray::fromBase64Encoding(_B64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return false;
    bool ok = false;
    decoded.decoded.toUInt(&ok);
    return ok;
}

ordered_json Company()
{
    return {{"ID", 7},
            {"ENDERECO_ID", 31},
            {"RAZAO_SOCIAL", "Auto Elétrica Central Ltda."},
            {"NOME_FANTASIA", "Oficina Central"},
            {"CNPJ", "12.345.678/0001-90"},
            {"INSC_ESTADUAL", "123.456.789.110"},
            {"SITE", "https://oficina-central.example"},
            {"EMAIL", "contato@oficina-central.example"},
            {"NUMERO", "1500"},
            {"COMPLEMENTO", "Galpão 2"},
            {"COD_KESTROM", 4411},
            {"RAZAO_SOCIAL_KEST", "AUTO ELETRICA CENTRAL"},
            {"ATIVO", "S"},
            {"DATA_CADASTRO", "2019-03-11T00:00:00Z"},
            {"DATA_ACEITE", "2019-03-12T09:30:00Z"},
            {"ULT_ALTERACAO", "2024-08-01T14:05:00Z"}};
}

ordered_json Phones()
{
    const auto phone = [](int _Id, const char *_Number, const char *_Extra) {
        return ordered_json{{"ID", _Id},         {"DDI", "55"},       {"DDD", "11"},
                            {"TELEFONE", _Number}, {"INFO_EXTRA", _Extra}, {"NUM_LIG_OK", 12},
                            {"ORIGEM", "CADASTRO"}, {"ULT_ALTERACAO", "2024-08-01T14:05:00Z"}};
    };
    return ordered_json::array({phone(51, "3456-7890", "recepção"), phone(52, "98765-4321", "WhatsApp")});
}

ordered_json Address()
{
    return {{"ID", 31},
            {"ENDERECO", "Avenida dos Autonomistas"},
            {"BAIRRO", "Centro"},
            {"ZIP_CODE", "06090-010"},
            {"ATIVO", "S"},
            {"CIDADE_ID", 3534401},
            {"CIDADE", {{"ID", 3534401}, {"NOME", "Osasco"}, {"DDD", "11"}, {"ESTADO_ID", 35}, {"ATIVO", "S"}}},
            {"ESTADO", {{"ID", 35}, {"SIGLA", "SP"}, {"NOME", "São Paulo"}, {"PAIS_ID", 1}, {"ATIVO", "S"}}}};
}

} // namespace

QByteArray WorkshopAssistantService::Token(const QByteArray &_SerialB64)
{
    // A pure function of the serial text, so the login and later calls agree without any stored
    // tokens.
    return "tuv-" + QCryptographicHash::hash("workshop-assistant:" + _SerialB64, QCryptographicHash::Sha256).toHex();
}

WorkshopAssistantService::Answer WorkshopAssistantService::Handle(const QString &_Method, const QString &_Path,
                                                                  const QByteArray &_Authorization)
{
    if (_Method != QLatin1String("GET") || !Serves(_Path))
        return {};
    const QString call = _Path.mid(qsizetype(qstrlen(kPrefix)));
    // For "Empresa/GetByNrSerie/<serial>" the route keeps its trailing slash and the serial is the
    // last segment; with no slash, cut is -1 and the call is refused.
    const qsizetype cut = call.lastIndexOf(QLatin1Char('/'));
    const QString route = call.left(cut + 1);
    const QByteArray serial = call.mid(cut + 1).toLatin1();
    if (cut < 0 || !SerialOk(serial))
        return {};
    if (route == QLatin1String("Authenticate/v1/GetToken/"))
        return Json({{"TOKEN", Token(serial).toStdString()},
                     {"EMPRESA_ID", 7},
                     {"EQUIP_NRSERIE", serial.toStdString()},
                     {"USUARIO_ID", 3}});
    // The company's data only for the token this serial number's login gave.
    if (_Authorization != "Bearer " + Token(serial))
        return {401, "\"ERRO\"", "application/json"};
    if (route == QLatin1String("Empresa/GetByNrSerie/"))
        return Json(Company());
    if (route == QLatin1String("Empresa/GetTelsByNrSerie/"))
        return {200, QByteArray::fromStdString(ordered_json{{"result", Phones()}}.dump()), "application/json"};
    if (route == QLatin1String("Empresa/GetEnderecoByNrSerie/"))
        return Json(Address());
    // Unknown routes, even with a valid token, get the default 404 "VAZIO" text.
    return {};
}

} // namespace servicestub
