#include "TClassParamBase.h"

#include <cmath>
#include <utility>

namespace {

// The single-precision number in the first four bytes (least significant first, missing
// bytes 0). Nothing when the text is not well-formed byte text: the conversion fails there
// instead of reading a wrong digit as 0.
std::optional<double> LeSingle(const HexaString &s)
{
    if (s.isEmpty() || !HexaValida(s))
        return std::nullopt;
    return double(HexaToSingle(s));
}

// Whole numbers that fit a 32-bit signed integer; anything else must not be converted.
bool CabeEm32Bits(double v)
{
    return std::isfinite(v) && v >= -2147483648.0 && v <= 2147483647.0;
}

double ArredondaParaPar(double v)
{
    double r = std::floor(v);
    const double resto = v - r; // exact: v and its floor share the binary exponent range
    if (resto > 0.5 || (resto == 0.5 && std::fmod(r, 2.0) != 0.0))
        r += 1.0;
    return r;
}

// "%d:%2.2d:%2.2d" of whole seconds; a negative duration carries one leading sign.
QString FormataDuracao(qint64 s)
{
    const bool negativo = s < 0;
    const qint64 a = negativo ? -s : s;
    const QString t = QStringLiteral("%1:%2:%3")
                          .arg(a / 3600)
                          .arg((a % 3600) / 60, 2, 10, QLatin1Char('0'))
                          .arg(a % 60, 2, 10, QLatin1Char('0'));
    return negativo ? QLatin1Char('-') + t : t;
}

const QString kMascaraOutros = QStringLiteral("0.00");

} // namespace

TClassParamBase::TClassParamBase(quint16 _id, QString _titulo, QString _unidade)
    : FID(_id), FTitulo(std::move(_titulo)), FTituloUnidade(std::move(_unidade))
{
}

void TClassParamBase::Reinicia()
{
    FValueHex.clear();
    FValueAux.clear();
    FNewValueStr = false;
    FValorMin = kValorMinReset;
    FValorMax = kValorMaxReset;
}

void TClassParamBase::AcrescentaTexto(const HexaString &_pedaco)
{
    const int livre = kMaxBytesTexto - HexaCount(FValueAux);
    if (livre <= 0)
        return;
    FValueAux = HexaAppend(FValueAux, HexaRange(_pedaco, 0, livre - 1));
}

void TClassParamBase::SetValueHex(const HexaString &Value)
{
    FCountEqual = 0;
    // The live-data reader resets with an empty value before reading starts; a text format
    // must not keep its old text or half-built piece across that reset.
    if (Value.trimmed().isEmpty()) {
        Reinicia();
        return;
    }

    if (FFormato == kFormatoTexto) {
        // Text arrives in pieces of four bytes; a last byte FF means more pieces follow.
        const bool continua = HexaByte(Value, 3).compare(QLatin1String("FF"), Qt::CaseInsensitive) == 0;
        // After a complete text any piece starts a new one. Without this a one-piece text
        // repeated every frame would be appended to itself forever.
        if (FNewValueStr) {
            FValueAux.clear();
            FNewValueStr = false;
        }
        if (continua) {
            AcrescentaTexto(HexaRange(Value, 0, 2)); // FValueHex keeps the last complete text
        } else {
            AcrescentaTexto(Value);
            FValueHex = FValueAux;
            FNewValueStr = true;
        }
        return;
    }

    FValueHex = Value;
    if (!IsNumeric())
        return;
    const std::optional<double> lido = LeSingle(Value);
    if (!lido)
        return;
    const double v = *lido;
    if (v < FValorMin || std::isnan(v) || std::isnan(FValorMin))
        FValorMin = v;
    if (FValorMax < v || std::isnan(v) || std::isnan(FValorMax))
        FValorMax = v;
}

QString TClassParamBase::GetValorFormatado(const QLocale &_locale) const
{
    if (FValueHex.isEmpty() || FFormato == 0)
        return {};

    if (IsNumeric()) {
        const std::optional<double> v = LeSingle(FValueHex);
        return v ? FormataNumero(*v, GetFormatMask(FFormato), _locale) : TextoIndisponivel(FFormato);
    }

    switch (FFormato) {
    case kFormatoCaracteres: {
        QString r;
        for (int i = 0; i < 3; ++i) {
            const quint8 b = HexaToByte(HexaByte(FValueHex, i));
            if (b != 0)
                r += QChar(char16_t(b)); // ISO 8859-1: the byte is the code point
        }
        return r;
    }
    case kFormatoTexto:
        return HexaToText(FValueHex);
    case kFormatoHexa:
        return HexaNoBlanks(FValueHex);
    case kFormatoStatus:
        return QStringLiteral("< STATUS >");
    case kFormatoDuracao: {
        const std::optional<double> v = LeSingle(FValueHex);
        if (!v || !CabeEm32Bits(std::trunc(*v)))
            return TextoIndisponivel(FFormato);
        return FormataDuracao(qint64(std::trunc(*v)));
    }
    case kFormatoBits:
        return QStringLiteral("8-") + HexaToBinary(FValueHex) + QStringLiteral("-1");
    default: {
        const std::optional<double> v = LeSingle(FValueHex);
        return v ? FormataNumero(*v, kMascaraOutros, _locale) : TextoIndisponivel(FFormato);
    }
    }
}

QString TClassParamBase::GetValorMinFormatado(const QLocale &_locale) const
{
    return IsNumeric() ? FormataNumero(FValorMin, GetFormatMask(FFormato), _locale) : FValueHex;
}

QString TClassParamBase::GetValorMaxFormatado(const QLocale &_locale) const
{
    return IsNumeric() ? FormataNumero(FValorMax, GetFormatMask(FFormato), _locale) : FValueHex;
}

double TClassParamBase::GetValorDouble() const
{
    return HexaToSingle(FValueHex);
}

std::optional<qint32> TClassParamBase::GetStatusID() const
{
    const std::optional<double> v = LeSingle(FValueHex);
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    const double id = ArredondaParaPar(*v);
    if (!CabeEm32Bits(id))
        return std::nullopt;
    return qint32(id);
}

QString TClassParamBase::GetTextoStatus(const TBuscaStatus &_busca) const
{
    const std::optional<qint32> id = GetStatusID();
    if (!id)
        return TextoIndisponivel(FFormato);
    // State IDs are 16-bit: anything else has no state, and must not be narrowed into one.
    if (*id >= 0 && *id <= 0xFFFF && _busca) {
        if (const TClassStatus_Parametros *status = _busca(quint16(*id)))
            return status->FTITULO_STATUS;
    }
    return QStringLiteral("Status não localizado: ") + QString::number(*id);
}

QString TClassParamBase::GetValorExibido(const TBuscaStatus &_busca, const QLocale &_locale) const
{
    if (FFormato == kFormatoStatus)
        return GetTextoStatus(_busca);
    const QString valor = GetValorFormatado(_locale);
    return FTituloUnidade.isEmpty() ? valor : valor + QLatin1Char(' ') + FTituloUnidade;
}

HexaString TClassParamBase::ValorDaEntrada(quint8 _formato, const HexaString &_bytesValor)
{
    return _formato == kFormatoTexto ? _bytesValor : HexaReverse(_bytesValor);
}

bool TClassParamBase::IsNumeric(quint8 _formato)
{
    return (_formato >= 0x11 && _formato <= 0x55) || (_formato >= 0x81 && _formato <= 0x89);
}

QString TClassParamBase::GetFormatMask(quint8 _formato)
{
    const int alto = _formato >> 4;
    const int baixo = _formato & 0x0F;
    if (alto != 8 || baixo > 9)
        return QStringLiteral("0");
    return QStringLiteral("0.") + QString(baixo, QLatin1Char('0'));
}

QString TClassParamBase::FormataComMascara(double _valor, const QString &_mask, const QLocale &_locale)
{
    if (!std::isfinite(_valor))
        return {};
    const qsizetype ponto = _mask.indexOf(QLatin1Char('.'));
    const int decimais = ponto < 0 ? 0 : int(_mask.size() - ponto - 1);
    QLocale locale = _locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    const QString texto = locale.toString(_valor, 'f', decimais);
    for (QChar c : texto) {
        if (c.isDigit() && c.digitValue() != 0)
            return texto;
    }
    return locale.toString(0.0, 'f', decimais); // no "-0.00" for a tiny negative value
}

QString TClassParamBase::TextoIndisponivel(quint8 _formato)
{
    return QStringLiteral("Desc.: ") + QStringLiteral("%1").arg(uint(_formato), 2, 16, QLatin1Char('0')).toUpper();
}

QString TClassParamBase::FormataNumero(double _valor, const QString &_mask, const QLocale &_locale) const
{
    // NaN and infinities have no digits to show.
    const QString texto = FormataComMascara(_valor, _mask, _locale);
    return texto.isEmpty() ? TextoIndisponivel(FFormato) : texto;
}
