#pragma once

#include "TTipoEntradaDadosBrisel.h"
#include "TTipoValor.h"

#include <QString>

// The typing filters and the checks run by the entry dialogs on OK, apart from the widgets.
class EntryValidation
{
public:
    // Outcome of a check: the value to answer, or the dictionary key (or text) of the
    // message explaining the refusal.
    struct Outcome
    {
        bool ok = false;
        QString value;
        QString erro;
    };

    // Text entry.
    static bool Fits(TTipoValor _Tipo, QChar _Char);
    static Outcome Validate(TTipoValor _Tipo, const QString &_Text, int _CurrentYear);
    // The two forms of the Brazilian tax number, by their modulo-11 check digits. A number of
    // one repeated digit is refused.
    static bool CnpjValido(const QString &_Digits);
    static bool CpfValido(const QString &_Digits);
    // A plate as "ABC-1234": three letters, then four characters with at least three
    // digits, with or without the "-" between them (and only there).
    static Outcome Placa(const QString &_Text);

    // Scanner entry.
    static bool Fits(TSubTipoEntradaDadosBriselEnum _SubTipo, QChar _Char);
    // _MaxLength is the entry's maximum length (it chooses the date form).
    static Outcome Validate(TSubTipoEntradaDadosBriselEnum _SubTipo, const QString &_Text, int _MaxLength, int _QtdChar,
                            int _QtdDecimais);
    // "d" for each digit and "," before the decimals; empty when the decimals leave no room.
    static QString MascaraDecimal(int _QtdChar, int _QtdDecimais);
};
