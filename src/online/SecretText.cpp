/*
 * Masks secrets in text bound for the log. Mascara keeps a short prefix and the length.
 * MascaraCorpo parses a body and walks it with MascaraMembros, which asks NomeSecreto about each
 * member name and masks matching string values in place before the body is dumped again.
 */
#include "SecretText.h"

#include "TJsonLib.h"

using nlohmann::ordered_json;

namespace {

void MascaraMembros(ordered_json &_Valor)
{
    if (_Valor.is_object()) {
        for (auto it = _Valor.begin(); it != _Valor.end(); ++it) {
            // A secret-named member that is not a string, such as an object under "token", is
            // descended into rather than masked.
            if (it->is_string() && SecretText::NomeSecreto(it.key()))
                *it = SecretText::Mascara(QString::fromStdString(it->get<std::string>())).toStdString();
            else
                MascaraMembros(*it);
        }
    } else if (_Valor.is_array()) {
        for (auto &e : _Valor)
            MascaraMembros(e);
    }
}

} // namespace

QString SecretText::Mascara(const QString &_Segredo)
{
    // Example: "abcd" shows min(6, 4 / 2) = 2 characters, giving "ab... (4 caracteres)"; an empty
    // text shows none.
    const int visiveis = int(qMin<qsizetype>(Prefixo, _Segredo.size() / 2));
    return _Segredo.left(visiveis) + QStringLiteral("... (%1 caracteres)").arg(_Segredo.size());
}

bool SecretText::NomeSecreto(const std::string &_Nome)
{
    // Names are lowercased and matched by substring, so "accessToken" matches "token". "vin" must
    // match the whole name so that names such as "province" are not masked.
    const QString nome = QString::fromStdString(_Nome).toLower();
    // Who owns a vehicle is not the log's business either: its VIN and plate are masked too.
    if (nome == QLatin1String("vin") || nome.contains(QLatin1String("placa")) || nome.contains(QLatin1String("plate")))
        return true;
    static const char *const marcas[] = {"token", "cert",   "challenge", "password",
                                         "senha", "secret", "signed",    "signature"};
    for (const char *m : marcas) {
        if (nome.contains(QLatin1String(m)))
            return true;
    }
    return false;
}

QString SecretText::MascaraCorpo(const QByteArray &_Corpo)
{
    std::optional<ordered_json> json = TJsonLib::Parse(_Corpo);
    if (!json)
        return Mascara(QString::fromUtf8(_Corpo));
    MascaraMembros(*json);
    return QString::fromStdString(json->dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}
