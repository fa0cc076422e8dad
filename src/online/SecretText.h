#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

// What the log may show of a secret (token, certificate, challenge answer, password): its
// first characters and its length, never the whole.
class SecretText
{
public:
    static constexpr int Prefixo = 6;

    // "eyJhbG... (812 caracteres)"; short texts show no more than half of themselves.
    static QString Mascara(const QString &_Segredo);
    // A JSON body for the log: every string member whose name says it holds a secret
    // (token, cert, challenge, password, senha, secret, signed, signature; any case, at any
    // depth) or names a vehicle (vin, licensePlate, placa) is masked. A body that is not JSON is masked as a whole.
    static QString MascaraCorpo(const QByteArray &_Corpo);
    static bool NomeSecreto(const std::string &_Nome);
};
