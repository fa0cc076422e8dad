/*
 * Pure text checks and conversions with no shared state. They cover Base64 of UTF-8 text, filters
 * that keep only digits or plate characters, plate normalisation that throws AppError on bad
 * input, and CPF and CNPJ validation. Both validators rely on SoDigitos for the length, digit and
 * repeated-digit rules, and on Digito to read one digit as a number.
 */
#include "TextChecks.h"

#include "AppError.h"

namespace {

// True only for exactly _Tamanho characters, all ASCII digits and not all the same; the size test
// runs first, so front() never runs on empty text.
bool SoDigitos(const QString &_Texto, qsizetype _Tamanho)
{
    if (_Texto.size() != _Tamanho)
        return false;
    for (const QChar c : _Texto) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    // A number of one repeated digit passes the check digits but is no number.
    return _Texto.count(_Texto.front()) != _Tamanho;
}

int Digito(const QString &_Texto, int _I)
{
    return _Texto.at(_I).unicode() - '0';
}

bool LetraAscii(QChar _C)
{
    return (_C >= QLatin1Char('A') && _C <= QLatin1Char('Z')) || (_C >= QLatin1Char('a') && _C <= QLatin1Char('z'));
}

bool DigitoAscii(QChar _C)
{
    return _C >= QLatin1Char('0') && _C <= QLatin1Char('9');
}

} // namespace

QString TextChecks::Base64Encode(const QString &_Texto)
{
    return QString::fromLatin1(_Texto.toUtf8().toBase64());
}

QString TextChecks::Base64Decode(const QString &_Base64)
{
    const auto r = QByteArray::fromBase64Encoding(_Base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Any decoding error aborts and gives an empty string, so invalid input and empty input come
    // back alike.
    return r ? QString::fromUtf8(*r) : QString();
}

QString TextChecks::DigitsOnly(const QString &_Texto)
{
    QString r;
    for (const QChar c : _Texto) {
        if (DigitoAscii(c))
            r += c;
    }
    return r;
}

QString TextChecks::PlateCharacters(const QString &_Texto)
{
    QString r;
    for (const QChar c : _Texto.trimmed()) {
        if (c == QLatin1Char('.') || DigitoAscii(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            r += c;
    }
    return r;
}

QString TextChecks::VehiclePlate(const QString &_Placa)
{
    const AppError invalida(QStringLiteral("Placa inválida. Verifique!"));
    // Seven characters, or eight with the hyphen fourth: nothing typed is dropped.
    const bool hifen = _Placa.contains(QLatin1Char('-'));
    // A hyphen anywhere requires the eight-character form with the hyphen fourth, so "AB-C1234" is
    // refused even though its length is 8.
    if (hifen ? (_Placa.size() != 8 || _Placa.at(3) != QLatin1Char('-')) : _Placa.size() != 7)
        throw invalida;
    const QString letras = _Placa.left(3);
    const QString numero = hifen ? _Placa.mid(4, 4) : _Placa.mid(3, 4);
    int digitos = 0;
    for (const QChar c : letras) {
        if (!LetraAscii(c))
            throw invalida;
    }
    for (const QChar c : numero) {
        if (DigitoAscii(c))
            ++digitos;
        else if (!LetraAscii(c))
            throw invalida;
    }
    if (digitos < 3)
        throw invalida;
    // Only the three letters are upper-cased; the four-character tail is returned as typed.
    return letras.toUpper() + QLatin1Char('-') + numero;
}

bool TextChecks::IsValidCpf(const QString &_Cpf)
{
    if (!SoDigitos(_Cpf, 11))
        return false;
    // Worked example for 11144477735: for n=9, weights 10 down to 2 give 162, and 1620 % 11 = 3,
    // the tenth digit; for n=10, weights 11 down to 2 give 204, and 2040 % 11 = 5, the eleventh. A
    // remainder of 10 counts as 0.
    for (int n = 9; n <= 10; ++n) {
        int soma = 0;
        for (int i = 0; i < n; ++i)
            soma += Digito(_Cpf, i) * (n + 1 - i);
        const int resto = soma * 10 % 11;
        if ((resto == 10 ? 0 : resto) != Digito(_Cpf, n))
            return false;
    }
    return true;
}

bool TextChecks::IsValidCnpj(const QString &_Cnpj)
{
    if (!SoDigitos(_Cnpj, 14))
        return false;
    static const int pesos[13] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    for (int n = 12; n <= 13; ++n) {
        int soma = 0;
        // The first check digit uses the weights from 5, the second from 6.
        for (int i = 0; i < n; ++i)
            soma += Digito(_Cnpj, i) * pesos[i + 13 - n];
        // A remainder of 0 or 1 gives check digit 0, otherwise 11 minus it, e.g. remainder 5 gives
        // 6.
        const int resto = soma % 11;
        if ((resto < 2 ? 0 : 11 - resto) != Digito(_Cnpj, n))
            return false;
    }
    return true;
}
