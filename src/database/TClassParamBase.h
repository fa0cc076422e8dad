#pragma once

#include "HexaString.h"
#include "TClassStatus_Parametros.h"

#include <QLocale>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

// A parameter being read: the latest raw value sent by the scanner with its format code,
// the running minimum and maximum, and the rules that turn the value into screen text.
//
// Byte order. The scanner sends a value as four bytes, most significant first. Every
// format except 0x6F (text) is stored reversed (see ValorDaEntrada), so FValueHex holds the
// least significant byte first and the number readers take it as little-endian. Formats
// 0x60 (three characters), 0x8E (raw hex) and 0x93 (bit field) are shown from the stored,
// reversed bytes, not in wire order: the wire bytes 41 20 00 00 are stored as 00 00 20 41
// and shown by 0x8E as "00002041", by 0x93 as the bits of 00, 00, 20, 41 in that order, and
// 0x60 shows the characters of wire bytes 3, 2 and 1. The display rules and their examples
// are written against the stored order, so the stored order is what is shown.
class TClassParamBase
{
public:
    // The minimum and maximum after a reset: any real reading replaces them.
    static constexpr double kValorMinReset = 9999999.0;
    static constexpr double kValorMaxReset = -9999999.0;
    // Longest text kept while format 0x6F pieces accumulate; a scanner that never closes a
    // text must not make it grow without bound. Longer texts are cut.
    static constexpr int kMaxBytesTexto = 1024;

    static constexpr quint8 kFormatoCaracteres = 0x60;
    static constexpr quint8 kFormatoTexto = 0x6F;
    static constexpr quint8 kFormatoHexa = 0x8E;
    static constexpr quint8 kFormatoStatus = 0x8F;
    static constexpr quint8 kFormatoDuracao = 0x91;
    static constexpr quint8 kFormatoBits = 0x93;

    TClassParamBase(quint16 _id, QString _titulo, QString _unidade);
    virtual ~TClassParamBase() = default;
    TClassParamBase(const TClassParamBase &) = default;
    TClassParamBase(TClassParamBase &&) = default;
    TClassParamBase &operator=(const TClassParamBase &) = default;
    TClassParamBase &operator=(TClassParamBase &&) = default;

    // Stores a new raw value. An empty value resets the parameter (value, pending text,
    // minimum and maximum) whatever its format; the format itself is kept.
    void SetValueHex(const HexaString &Value);

    // The current value as text, numbers with _locale's decimal separator.
    QString GetValorFormatado(const QLocale &_locale = QLocale()) const;
    // Numeric formats: the minimum or maximum with the format's mask; others: FValueHex.
    QString GetValorMinFormatado(const QLocale &_locale = QLocale()) const;
    QString GetValorMaxFormatado(const QLocale &_locale = QLocale()) const;
    double GetValorDouble() const;
    bool IsNumeric() const { return IsNumeric(FFormato); }

    // Format 0x8F: the state ID the value names (rounded to the nearest integer, ties to
    // even); nothing when the value cannot be read, is not finite or lies outside the 32-bit
    // range.
    std::optional<qint32> GetStatusID() const;
    // Format 0x8F as screens show it: the state text found by _busca, or "Status não
    // localizado: " and the ID. _busca is asked only for IDs a state can have (0 to 65535).
    // An unreadable value gives the "not available" text.
    using TBuscaStatus = std::function<const TClassStatus_Parametros *(quint16)>;
    QString GetTextoStatus(const TBuscaStatus &_busca) const;
    // The value as screens show it: the state text for 0x8F, otherwise the formatted value
    // followed by a blank and the unit title when there is one.
    QString GetValorExibido(const TBuscaStatus &_busca, const QLocale &_locale = QLocale()) const;

    // The value to store from the four value bytes of an entry, as received: kept in order
    // for format 0x6F, reversed for every other format.
    static HexaString ValorDaEntrada(quint8 _formato, const HexaString &_bytesValor);
    static bool IsNumeric(quint8 _formato);
    // "0.0…0" with (second hex digit) decimals when the first hex digit is 8, else "0". The
    // formats 0x8A to 0x8F, whose second digit is a letter, get "0".
    static QString GetFormatMask(quint8 _formato);
    // _valor rounded to the decimals of _mask in _locale, without group separators; a result
    // that rounds to zero carries no sign. Empty for a value that is not finite.
    static QString FormataComMascara(double _valor, const QString &_mask, const QLocale &_locale);
    // What is shown when a value cannot be turned into a number: "Desc.: " and the format
    // code as two upper-case hex digits.
    static QString TextoIndisponivel(quint8 _formato);

    const HexaString &ValueHex() const { return FValueHex; }
    const HexaString &ValueAux() const { return FValueAux; }
    double ValorMin() const { return FValorMin; }
    double ValorMax() const { return FValorMax; }
    bool NewValueStr() const { return FNewValueStr; }

    quint16 FID = 0;
    QString FTitulo;
    QString FTituloUnidade;
    // 0 until the scanner has sent one; set by whoever decodes the entries.
    quint8 FFormato = 0;
    // Consecutive unchanged readings that were not stored; kept by the live-data reader.
    qint32 FCountEqual = 0;

protected:
    // _valor with the mask of the current format, or the "not available" text.
    QString FormataNumero(double _valor, const QString &_mask, const QLocale &_locale) const;

private:
    void Reinicia();
    void AcrescentaTexto(const HexaString &_pedaco);

    double FValorMin = kValorMinReset;
    double FValorMax = kValorMaxReset;
    HexaString FValueHex;
    HexaString FValueAux;
    bool FNewValueStr = false;
};
