#pragma once

#include <QString>

// Text helpers for path segments and the data-entry screens.
class TextChecks
{
public:
    // Standard Base64 with "=" padding and no line breaks, of the UTF-8 bytes.
    static QString Base64Encode(const QString &_Texto);
    // The text Base64 stands for; empty when it is not Base64.
    static QString Base64Decode(const QString &_Base64);
    // Keeps "0" to "9".
    static QString DigitsOnly(const QString &_Texto);
    // Trims blanks, then keeps ".", "0" to "9" and "A" to "Z".
    static QString PlateCharacters(const QString &_Texto);
    // "abc1234" -> "ABC-1234", "ABC1D23" -> "ABC-1D23", "ABC-1234" -> "ABC-1234". Raises
    // AppError "Placa inválida. Verifique!" for anything else: three letters, then (after a
    // hyphen, if any) four letters or digits of which at least three are digits.
    static QString VehiclePlate(const QString &_Placa);
    // Exactly 11 (CPF) or 14 (CNPJ) digits, not all equal, with both check digits right.
    static bool IsValidCpf(const QString &_Cpf);
    static bool IsValidCnpj(const QString &_Cnpj);
};
