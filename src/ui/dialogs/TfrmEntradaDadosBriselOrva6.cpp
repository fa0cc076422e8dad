/*
 * Turns the scanner's numeric request into a kind, a subkind and limits for the shared entry
 * dialog. It then checks keys and the final text by that subkind, and logs the accepted value with
 * texts and numbers masked. SolicitaInfo must run before the dialog is shown, since Fits, Check
 * and the log read the fields it sets.
 */
#include "TfrmEntradaDadosBriselOrva6.h"

#include "CommonDialogs.h"
#include "TClassDictionaryManager.h"
#include "TClassSystemDebug.h"

#include <QLineEdit>

using S = TSubTipoEntradaDadosBriselEnum;

TfrmEntradaDadosBriselOrva6::TfrmEntradaDadosBriselOrva6() : FTiposList(TTipoEntradaDadosBrisel::Tabela())
{
}

bool TfrmEntradaDadosBriselOrva6::SolicitaInfo(int _Tipo, int _SubTipo, int _Qtd, int _QtdDecimais, QString &_Erro)
{
    _Erro.clear();
    // Every check runs before any field is written, so a refused request leaves the previous setup
    // in place.
    if (_Tipo < 0 || _Tipo >= int(FTiposList.size())) {
        _Erro = QStringLiteral("tipo fora da tabela: ") + QString::number(_Tipo);
        return false;
    }
    const TTipoEntradaDadosBrisel &tipo = FTiposList[std::size_t(_Tipo)];
    if (_SubTipo < 0 || _SubTipo >= int(tipo.FSubTipos.size())) {
        _Erro = QStringLiteral("subtipo fora da tabela: ") + QString::number(_Tipo) + QLatin1Char('/')
                + QString::number(_SubTipo);
        return false;
    }
    const S subTipo = tipo.FSubTipos[std::size_t(_SubTipo)];
    if (_Qtd < 0) {
        _Erro = QStringLiteral("quantidade de caracteres inválida: ") + QString::number(_Qtd);
        return false;
    }
    // Only decimal numbers need room for their decimals. An empty mask from EntryValidation for
    // this length and decimal count means the request cannot be met.
    if (subTipo == S::sted_Num_Float && EntryValidation::MascaraDecimal(_Qtd, _QtdDecimais).isEmpty()) {
        _Erro = QStringLiteral("casas decimais sem espaço: ") + QString::number(_QtdDecimais) + QStringLiteral(" de ")
                + QString::number(_Qtd);
        return false;
    }
    FTipo = tipo.FTipo;
    FSubTipo = subTipo;
    FQtdChar = _Qtd;
    FQtdDecimais = _QtdDecimais;
    // A length of 0 sets no limit of its own: 32767 is QLineEdit's default maximum.
    Edit()->setMaxLength(_Qtd > 0 ? _Qtd : 32767);
    // Only the two free-text subkinds keep the typed case. Hexadecimal text, numbers, dates and
    // times are forced to upper case.
    SetCaseRule(subTipo == S::sted_Texto_NoCharEsp || subTipo == S::sted_Texto_CharEsp ? CaseRule::Keep
                                                                                       : CaseRule::Upper);
    return true;
}

void TfrmEntradaDadosBriselOrva6::UpdateText(const QString &_title, const QString &_msg, const QString &_preValue,
                                             const QString &_btn01, const QString &_btn02)
{
    SetTexts(TraduzUpper(_title), Traduz(_msg), TraduzUpper(_btn01),
             _btn02.isEmpty() ? QString() : TraduzUpper(_btn02));
    // The scanner's texts end at a zero byte.
    const qsizetype end = _preValue.indexOf(QChar(0));
    // Without a zero character the whole preset is kept; with one, only the part before it is
    // kept.
    Edit()->setText(end < 0 ? _preValue : _preValue.left(end));
}

bool TfrmEntradaDadosBriselOrva6::Fits(QChar _Char) const
{
    return EntryValidation::Fits(FSubTipo, _Char);
}

EntryValidation::Outcome TfrmEntradaDadosBriselOrva6::Check(const QString &_Text)
{
    return EntryValidation::Validate(FSubTipo, _Text, Edit()->maxLength(), FQtdChar, FQtdDecimais);
}

// A four-character code is logged as "[oculto, 4 caracteres]"; dates and times appear as typed.
QString TfrmEntradaDadosBriselOrva6::LoggedValue(TTipoEntradaDadosBriselEnum _Tipo, const QString &_Value)
{
    // Texts and numbers asked by the scanner may be access codes.
    if (_Tipo == TTipoEntradaDadosBriselEnum::ted_Texto || _Tipo == TTipoEntradaDadosBriselEnum::ted_Numerico)
        return QStringLiteral("[oculto, %1 caracteres]").arg(_Value.size());
    return _Value;
}

void TfrmEntradaDadosBriselOrva6::LogAccepted(const QString &_Value)
{
    AddDebug(QStringLiteral("FrmEntradaDadosBriselOrva6 (acnOkExecute). Value: ") + LoggedValue(FTipo, _Value)
             + QStringLiteral(" Tipo: ") + QString::number(int(FTipo)) + QStringLiteral(" SubTipo: ")
             + QString::number(int(FSubTipo)));
}

void TfrmEntradaDadosBriselOrva6::ShowRefusal(const EntryValidation::Outcome &_Outcome)
{
    // This refusal needs the decimal count in its text, so it is shown as a formatted message with
    // a single right button. Every other refusal goes to the shared handling.
    if (_Outcome.erro == QStringLiteral("necessarioQtdDecimais")) {
        CommonDialogs::MessageWithFormat(QStringLiteral("Atencao"), _Outcome.erro, {QString::number(FQtdDecimais)},
                                         QString(), QStringLiteral("title_ok"));
        return;
    }
    EntryDialogBase::ShowRefusal(_Outcome);
}
