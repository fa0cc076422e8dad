/*
 * Sets up the shared entry dialog for one TTipoValor and supplies its per-character check, its
 * final check and its log line. Prepare must run before each showing, since it also empties the
 * entry.
 */
#include "TfrmEntradaDadosOrva6.h"

#include "TClassSystemDebug.h"

#include <QDate>
#include <QLineEdit>

void TfrmEntradaDadosOrva6::Prepare(TTipoValor _Tipo, int _MaxLength)
{
    FTipo = _Tipo;
    Edit()->setEchoMode(_Tipo == TTipoValor::tvPass ? QLineEdit::Password : QLineEdit::Normal);
    // Hexadecimal values, texts and plates are forced to upper case, and e-mails and passwords to
    // lower case. Tax numbers, years and numerals keep the typed case.
    switch (_Tipo) {
    case TTipoValor::tvHexa:
    case TTipoValor::tvTexto:
    case TTipoValor::tvPlaca:
        SetCaseRule(CaseRule::Upper);
        break;
    case TTipoValor::tvEmail:
    case TTipoValor::tvPass:
        SetCaseRule(CaseRule::Lower);
        break;
    default:
        SetCaseRule(CaseRule::Keep);
        break;
    }
    Edit()->setMaxLength(_MaxLength > 0 ? _MaxLength : 32767);
    Edit()->clear();
}

bool TfrmEntradaDadosOrva6::Fits(QChar _Char) const
{
    return EntryValidation::Fits(FTipo, _Char);
}

EntryValidation::Outcome TfrmEntradaDadosOrva6::Check(const QString &_Text)
{
    // Passes the current year to validation on every check, not once at setup.
    return EntryValidation::Validate(FTipo, _Text, QDate::currentDate().year());
}

QString TfrmEntradaDadosOrva6::LoggedValue(TTipoValor _Tipo, const QString &_Value)
{
    if (_Tipo == TTipoValor::tvPass || _Tipo == TTipoValor::tvHexa)
        return QStringLiteral("[oculto, %1 caracteres]").arg(_Value.size());
    return _Value;
}

void TfrmEntradaDadosOrva6::LogAccepted(const QString &_Value)
{
    AddDebug(QStringLiteral("FrmEntradaDadosOrva6 (acnOkExecute). Value: ") + LoggedValue(FTipo, _Value)
             + QStringLiteral(" Tipo: ") + QString::number(int(FTipo)));
}
