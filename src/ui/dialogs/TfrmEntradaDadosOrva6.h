#pragma once

#include "EntryDialogBase.h"
#include "TTipoValor.h"

// The text-entry dialog: a value of one of the program's own types (hexadecimal, text,
// plate, tax number, year, e-mail, number, password), checked on OK.
class TfrmEntradaDadosOrva6 : public EntryDialogBase
{
    Q_OBJECT
public:
    TfrmEntradaDadosOrva6() = default;

    // Entry emptied, length and case rules of _Tipo, masking for passwords.
    void Prepare(TTipoValor _Tipo, int _MaxLength);
    TTipoValor Tipo() const { return FTipo; }

    // The value as the debug log may show it: passwords and codes only by their length.
    static QString LoggedValue(TTipoValor _Tipo, const QString &_Value);

protected:
    bool Fits(QChar _Char) const override;
    EntryValidation::Outcome Check(const QString &_Text) override;
    void LogAccepted(const QString &_Value) override;

private:
    TTipoValor FTipo = TTipoValor::tvTexto;
};
