/*
 * Provides the per-character typing filters and the whole-text checks run on OK by the entry
 * dialogs. One set is keyed by TTipoValor for typed text and the other by
 * TSubTipoEntradaDadosBriselEnum for scanner entries. Fits decides on a single character. Validate
 * decides on the whole text and returns an Outcome holding either the value to answer or the key
 * of a refusal message such as valorInvalido. The small predicates in the anonymous namespace
 * serve both sets, and the tax-number and plate checks can also be called on their own. Only the
 * scanner Validate writes to the debug log.
 */
#include "EntryValidation.h"

#include "TClassSystemDebug.h"

#include <QDate>
#include <QLocale>
#include <QTime>

namespace {

// Only uppercase A to F count, so "1a" fails; any conversion to uppercase has to happen before
// this test.
bool IsHexa(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}
bool IsLetterOrDigit(QChar c)
{
    return c.isLetter() || c.isDigit();
}

// Empty text passes, since no character fails; checks that need content test isEmpty themselves.
bool All(const QString &_Text, bool (*_Test)(QChar))
{
    for (QChar c : _Text)
        if (!_Test(c))
            return false;
    return true;
}

// Keeps only ASCII digits in order, so "12.345/67" becomes "1234567"; typed separators never reach
// the digit checks.
QString Digits(const QString &_Text)
{
    QString d;
    for (QChar c : _Text)
        if (c >= u'0' && c <= u'9')
            d += c;
    return d;
}

// Requires non-empty input because front() is read; both callers reach it only after their length
// test.
bool OneRepeatedDigit(const QString &_Digits)
{
    return _Digits.count(_Digits.front()) == _Digits.size();
}

// Modulo-11 over the first _Count digits. For "111444777" with weights 10 down to 2 the sum is
// 162, 162 % 11 is 8 and the digit is 11 - 8 = 3. A remainder of 0 or 1 gives 0.
int CheckDigit(const QString &_Digits, int _Count, const int *_Weights)
{
    int sum = 0;
    for (int i = 0; i < _Count; ++i)
        sum += (_Digits[i].unicode() - u'0') * _Weights[i];
    const int rest = sum % 11;
    return rest < 2 ? 0 : 11 - rest;
}

// A number of digits and at most one leading "-" (only when more follows).
bool SignedDigitsAndComma(const QString &_Text)
{
    // Commas pass anywhere and any number of times; for floats the locale parse below decides
    // whether the comma placement makes a number.
    for (int i = 0; i < _Text.size(); ++i) {
        const QChar c = _Text[i];
        if (c.isDigit() || c == u',')
            continue;
        // The size test refuses a lone "-", while "-5" passes; a "-" after the first character
        // always fails.
        if (c == u'-' && i == 0 && _Text.size() > 1)
            continue;
        return false;
    }
    return true;
}

EntryValidation::Outcome Ok(const QString &_Value)
{
    return {true, _Value, {}};
}
EntryValidation::Outcome Refused(const QString &_Erro)
{
    return {false, {}, _Erro};
}

// Refusal key shared by every check that has no more specific message.
const QString kValorInvalido = QStringLiteral("valorInvalido");

} // namespace

// Only tvAno and tvNumeral restrict typing, to digits; every other type, plate and tax number
// included, keeps any character and leaves the judgement to Validate.
bool EntryValidation::Fits(TTipoValor _Tipo, QChar _Char)
{
    switch (_Tipo) {
    case TTipoValor::tvHexa:
        return IsHexa(_Char);
    case TTipoValor::tvTexto:
        return IsLetterOrDigit(_Char);
    case TTipoValor::tvAno:
    case TTipoValor::tvNumeral:
        return _Char >= u'0' && _Char <= u'9';
    default:
        return true;
    }
}

bool EntryValidation::CnpjValido(const QString &_Digits)
{
    // The repeated-digit test matters: "00000000000000" gives sums of 0, so both check digits
    // would come out 0 and match.
    if (_Digits.size() != 14 || !All(_Digits, [](QChar c) { return c >= u'0' && c <= u'9'; })
        || OneRepeatedDigit(_Digits))
        return false;
    static const int w1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int w2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    // The second weight table is one longer, so the second check digit covers the first check
    // digit as well.
    return CheckDigit(_Digits, 12, w1) == _Digits[12].unicode() - u'0'
           && CheckDigit(_Digits, 13, w2) == _Digits[13].unicode() - u'0';
}

bool EntryValidation::CpfValido(const QString &_Digits)
{
    if (_Digits.size() != 11 || !All(_Digits, [](QChar c) { return c >= u'0' && c <= u'9'; })
        || OneRepeatedDigit(_Digits))
        return false;
    static const int w1[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int w2[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    return CheckDigit(_Digits, 9, w1) == _Digits[9].unicode() - u'0'
           && CheckDigit(_Digits, 10, w2) == _Digits[10].unicode() - u'0';
}

EntryValidation::Outcome EntryValidation::Placa(const QString &_Text)
{
    const Outcome refused = Refused(QStringLiteral("Placa inválida. Verifique!"));
    QString letters;
    QString number;
    // Eight characters need "-" at index 3 and seven are split after the third. For example,
    // "abc1d23" gives letters "abc" and number "1d23", which has three digits, so the answer is
    // "ABC-1d23"; only the letter part is uppercased.
    if (_Text.size() == 8) {
        // The "-" is accepted only between the two parts.
        if (_Text[3] != u'-')
            return refused;
        letters = _Text.left(3);
        number = _Text.mid(4);
    } else if (_Text.size() == 7) {
        letters = _Text.left(3);
        number = _Text.mid(3);
    } else {
        return refused;
    }
    if (!All(letters, [](QChar c) { return c.isLetter(); }))
        return refused;
    if (!All(number, IsLetterOrDigit) || Digits(number).size() < 3)
        return refused;
    return Ok(letters.toUpper() + QLatin1Char('-') + number);
}

EntryValidation::Outcome EntryValidation::Validate(TTipoValor _Tipo, const QString &_Text, int _CurrentYear)
{
    switch (_Tipo) {
    case TTipoValor::tvHexa:
        // Empty text is accepted here, because All passes on no characters.
        return All(_Text, IsHexa) ? Ok(_Text) : Refused(kValorInvalido);
    case TTipoValor::tvTexto:
        return All(_Text, IsLetterOrDigit) ? Ok(_Text) : Refused(kValorInvalido);
    case TTipoValor::tvPlaca:
        return Placa(_Text);
    case TTipoValor::tvCnpj: {
        // Only 14 and 11 digits are checked. Any other count, zero included, is answered as its
        // bare digits, and an accepted number is always answered without separators.
        const QString d = Digits(_Text);
        if (d.size() == 14 && !CnpjValido(d))
            return Refused(QStringLiteral("cnpjInvalido"));
        if (d.size() == 11 && !CpfValido(d))
            return Refused(QStringLiteral("cpfInvalido"));
        return Ok(d);
    }
    case TTipoValor::tvAno: {
        // The year is read from the digits alone, so "20a24" gives 2024. It must have four digits
        // and lie between 1990 and _CurrentYear.
        const QString d = Digits(_Text);
        const int year = d.toInt();
        if (d.size() != 4 || year < 1990 || year > _CurrentYear)
            return Refused(QStringLiteral("anoInvalido"));
        return Ok(d);
    }
    case TTipoValor::tvEmail:
    case TTipoValor::tvNumeral:
    case TTipoValor::tvPass:
        return Ok(_Text);
    }
    return Refused(kValorInvalido);
}

bool EntryValidation::Fits(TSubTipoEntradaDadosBriselEnum _SubTipo, QChar _Char)
{
    using S = TSubTipoEntradaDadosBriselEnum;
    const bool digit = _Char >= u'0' && _Char <= u'9';
    switch (_SubTipo) {
    case S::sted_Texto_NoCharEsp:
        return IsLetterOrDigit(_Char);
    case S::sted_Texto_Hexa:
        return IsHexa(_Char);
    // A "-" may be typed at any position; Validate accepts it only at the front.
    case S::sted_Num_Int:
        return digit || _Char == u'-';
    case S::sted_Num_Float:
        return digit || _Char == u',' || _Char == u'-';
    case S::sted_Data_DtBR:
        return digit || _Char == u'/';
    case S::sted_Hora_HHMM:
    case S::sted_Hora_HHMMSS:
        return digit || _Char == u':';
    default:
        return true;
    }
}

QString EntryValidation::MascaraDecimal(int _QtdChar, int _QtdDecimais)
{
    // With 6 characters and 2 decimals the comma sits at position 4, giving "ddd,dd". When the
    // decimals take every place, the comma would fall before position 1 and the mask is empty.
    const int comma = _QtdChar - _QtdDecimais; // 1-based
    if (_QtdChar <= 0 || _QtdDecimais < 0 || comma < 1)
        return {};
    QString mask(_QtdChar, u'd');
    mask[comma - 1] = u',';
    return mask;
}

EntryValidation::Outcome EntryValidation::Validate(TSubTipoEntradaDadosBriselEnum _SubTipo, const QString &_Text,
                                                   int _MaxLength, int _QtdChar, int _QtdDecimais)
{
    using S = TSubTipoEntradaDadosBriselEnum;
    AddDebug(QStringLiteral("Entrada dados - validando ") + TTipoEntradaDadosBrisel::Nome(_SubTipo));
    switch (_SubTipo) {
    case S::sted_Texto_NoCharEsp:
        return All(_Text, IsLetterOrDigit) ? Ok(_Text) : Refused(kValorInvalido);
    case S::sted_Texto_CharEsp:
        return Ok(_Text);
    case S::sted_Texto_Hexa:
        return !_Text.isEmpty() && All(_Text, IsHexa) ? Ok(_Text) : Refused(kValorInvalido);
    case S::sted_Num_Int:
        return !_Text.isEmpty() && SignedDigitsAndComma(_Text) ? Ok(_Text) : Refused(kValorInvalido);
    case S::sted_Num_Float: {
        // Every float failure, including a missing comma or a bad mask, is reported with the same
        // key.
        const Outcome refused = Refused(QStringLiteral("necessarioQtdDecimais"));
        const QString mask = MascaraDecimal(_QtdChar, _QtdDecimais);
        const qsizetype comma = _Text.indexOf(u',');
        if (mask.isEmpty() || comma < 0 || !SignedDigitsAndComma(_Text))
            return refused;
        // The required decimal count is read back from the mask: "ddd,dd" gives 6 - 1 - 3 = 2.
        // "-12,50" has its comma at 3 and size 6, so it has 2 decimals and passes, while "12,5" is
        // refused. Digits before the comma are not limited here.
        const qsizetype decimals = mask.size() - 1 - mask.indexOf(u',');
        if (_Text.size() - 1 - comma != decimals)
            return refused;
        bool ok = false;
        // The pt-BR locale reads "," as the decimal separator; the parse decides cases that the
        // character test lets through, such as a second comma.
        QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(_Text, &ok);
        return ok ? Ok(_Text) : refused;
    }
    case S::sted_Data_DtBR: {
        QString form;
        // The form is chosen by the entry's maximum length, not by the text typed; any other
        // maximum refuses every date.
        if (_MaxLength == 8) {
            AddDebug(QStringLiteral("Entrada dados Data PTBR - dd/mm/yy"));
            form = QStringLiteral("dd/MM/yy");
        } else if (_MaxLength == 10) {
            AddDebug(QStringLiteral("Entrada dados Data PTBR - dd/mm/yyyy"));
            form = QStringLiteral("dd/MM/yyyy");
        } else {
            AddDebug(QStringLiteral("Entrada dados Data PTBR - inválido - qtd char: ") + QString::number(_MaxLength));
            return Refused(kValorInvalido);
        }
        if ((_Text.size() != 8 && _Text.size() != 10) || _Text.count(u'/') != 2
            || !All(_Text, [](QChar c) { return c.isDigit() || c == u'/'; })
            || !QDate::fromString(_Text, form).isValid())
            return Refused(kValorInvalido);
        return Ok(_Text);
    }
    case S::sted_Hora_HHMM:
        if ((_Text.size() != 5 && _Text.count(u':') != 1)
            || !All(_Text, [](QChar c) { return c.isDigit() || c == u':'; })
            || !QTime::fromString(_Text, QStringLiteral("HH:mm")).isValid())
            return Refused(kValorInvalido);
        return Ok(_Text);
    // Exactly eight characters with two colons, and the parse then rejects out-of-range parts such
    // as minute 61.
    case S::sted_Hora_HHMMSS:
        if (_Text.size() != 8 || _Text.count(u':') != 2 || !All(_Text, [](QChar c) { return c.isDigit() || c == u':'; })
            || !QTime::fromString(_Text, QStringLiteral("HH:mm:ss")).isValid())
            return Refused(kValorInvalido);
        return Ok(_Text);
    case S::sted_None:
        break;
    }
    // sted_None accepts and answers an empty value.
    return Ok(QString());
}
