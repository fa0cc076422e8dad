// The checks of the entry dialogs as tables.

#include "EntryValidation.h"
#include "QtPrinters.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

using V = EntryValidation;
using T = TTipoValor;
using S = TSubTipoEntradaDadosBriselEnum;

// With ok set, valueOrErro is compared with the returned value; otherwise it is compared with the
// error key.
struct TextCase
{
    T tipo;
    QString text;
    bool ok;
    QString valueOrErro;
};

// The third Validate argument is the latest accepted year for tvAno. The rows place the earliest
// at 1990 and refuse three-digit input.
TEST(EntryValidationTest, TextEntryTypes)
{
    const QString placa = QStringLiteral("Placa inválida. Verifique!");
    // tvPlaca accepts three letters, an optional dash, then four characters, and returns them
    // upper-cased with the dash. tvCnpj strips punctuation, checks 14 digits as CNPJ and 11 as
    // CPF, and returns other lengths unchecked.
    const TextCase cases[] = {
        {T::tvHexa, "0A1F", true, "0A1F"},
        {T::tvHexa, "0G", false, "valorInvalido"},
        {T::tvTexto, "Abc123", true, "Abc123"},
        {T::tvTexto, "Abc 123", false, "valorInvalido"},
        {T::tvPlaca, "abc1234", true, "ABC-1234"},
        {T::tvPlaca, "ABC-1234", true, "ABC-1234"},
        {T::tvPlaca, "ABC1D23", true, "ABC-1D23"}, // plates with a letter among the digits
        {T::tvPlaca, "AB12345", false, placa}, // a digit in the letters part
        {T::tvPlaca, "AB-12345", false, placa}, // "-" out of place: not "AB--2345"
        {T::tvPlaca, "ABC12-34", false, placa},
        {T::tvPlaca, "ABCD1E2", false, placa}, // only two digits
        {T::tvPlaca, "ABC123", false, placa},
        {T::tvPlaca, "ABC-12345", false, placa},
        {T::tvCnpj, "11.222.333/0001-81", true, "11222333000181"},
        {T::tvCnpj, "11.222.333/0001-80", false, "cnpjInvalido"},
        {T::tvCnpj, "11111111111111", false, "cnpjInvalido"},
        {T::tvCnpj, "529.982.247-25", true, "52998224725"},
        {T::tvCnpj, "529.982.247-24", false, "cpfInvalido"},
        {T::tvCnpj, "000.000.000-00", false, "cpfInvalido"},
        {T::tvCnpj, "12345", true, "12345"}, // other lengths are not checked
        {T::tvAno, "1990", true, "1990"},
        {T::tvAno, "1989", false, "anoInvalido"},
        {T::tvAno, "2026", true, "2026"},
        {T::tvAno, "2027", false, "anoInvalido"},
        {T::tvAno, "990", false, "anoInvalido"},
        {T::tvEmail, "oficina@exemplo.com", true, "oficina@exemplo.com"},
        {T::tvNumeral, "0042", true, "0042"},
        {T::tvPass, "pint@6841", true, "pint@6841"},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.tipo) << " " << c.text.toStdString());
        const V::Outcome o = V::Validate(c.tipo, c.text, 2026);
        EXPECT_EQ(o.ok, c.ok);
        EXPECT_EQ(c.ok ? o.value : o.erro, c.valueOrErro);
    }
}

// Fits judges one character at a time, for both text types and scanner subkinds. The tvEmail row
// lists nothing dropped, not even the space.
TEST(EntryValidationTest, TypingFilters)
{
    struct Case
    {
        T tipo;
        QString kept, dropped;
    };
    const Case cases[] = {
        {T::tvHexa, "0123456789ABCDEF", "Gg- ,"}, {T::tvTexto, "aZ09çÃ", " -@.,"}, {T::tvAno, "0123456789", "a-,"},
        {T::tvNumeral, "0123456789", "a-,"},      {T::tvEmail, "a@.-_ 9", ""},
    };
    for (const Case &c : cases) {
        for (QChar ch : c.kept)
            EXPECT_TRUE(V::Fits(c.tipo, ch)) << int(c.tipo) << " " << QString(ch).toStdString();
        for (QChar ch : c.dropped)
            EXPECT_FALSE(V::Fits(c.tipo, ch)) << int(c.tipo) << " " << QString(ch).toStdString();
    }
    struct ScannerCase
    {
        S sub;
        QString kept, dropped;
    };
    const ScannerCase scanner[] = {
        {S::sted_Texto_NoCharEsp, "aZ09", " -@"}, {S::sted_Texto_CharEsp, "a -@/", ""},
        {S::sted_Texto_Hexa, "09AF", "aG-"},      {S::sted_Num_Int, "09-", ",.a"},
        {S::sted_Num_Float, "09,-", ".a"},        {S::sted_Data_DtBR, "09/", "-:."},
        {S::sted_Hora_HHMM, "09:", "/-."},        {S::sted_Hora_HHMMSS, "09:", "/-."},
    };
    // Num_Int takes the minus sign but no separator. Num_Float takes the comma but refuses the
    // dot.
    for (const ScannerCase &c : scanner) {
        for (QChar ch : c.kept)
            EXPECT_TRUE(V::Fits(c.sub, ch)) << int(c.sub) << " " << QString(ch).toStdString();
        for (QChar ch : c.dropped)
            EXPECT_FALSE(V::Fits(c.sub, ch)) << int(c.sub) << " " << QString(ch).toStdString();
    }
}

TEST(EntryValidationTest, ScannerSubkinds)
{
    struct Case
    {
        S sub;
        int maxLength, qtdChar, decimais;
        QString text;
        bool ok;
        QString erro;
    };
    const Case cases[] = {
        {S::sted_Texto_NoCharEsp, 10, 10, 0, "Abc12", true, ""},
        {S::sted_Texto_NoCharEsp, 10, 10, 0, "Abc-12", false, "valorInvalido"},
        {S::sted_Texto_CharEsp, 10, 10, 0, "a b/c", true, ""},
        {S::sted_Texto_Hexa, 8, 8, 0, "00FF", true, ""},
        {S::sted_Texto_Hexa, 8, 8, 0, "", false, "valorInvalido"},
        {S::sted_Num_Int, 6, 6, 0, "-12", true, ""},
        {S::sted_Num_Int, 6, 6, 0, "-", false, "valorInvalido"},
        {S::sted_Num_Int, 6, 6, 0, "1-2", false, "valorInvalido"},
        {S::sted_Num_Int, 6, 6, 0, "", false, "valorInvalido"},
        {S::sted_Num_Float, 6, 6, 2, "123,45", true, ""},
        {S::sted_Num_Float, 6, 6, 2, "-3,45", true, ""},
        {S::sted_Num_Float, 6, 6, 2, "1234,5", false, "necessarioQtdDecimais"},
        {S::sted_Num_Float, 6, 6, 2, "12345", false, "necessarioQtdDecimais"},
        {S::sted_Num_Float, 6, 6, 2, "1,2,34", false, "necessarioQtdDecimais"},
        {S::sted_Num_Float, 4, 4, 4, "0,1234", false, "necessarioQtdDecimais"}, // no room for the comma
        {S::sted_Data_DtBR, 10, 10, 0, "29/02/2024", true, ""},
        {S::sted_Data_DtBR, 10, 10, 0, "29/02/2023", false, "valorInvalido"},
        {S::sted_Data_DtBR, 8, 8, 0, "31/12/24", true, ""},
        {S::sted_Data_DtBR, 8, 8, 0, "31-12-24", false, "valorInvalido"},
        {S::sted_Data_DtBR, 9, 9, 0, "31/12/24", false, "valorInvalido"},
        {S::sted_Hora_HHMM, 5, 5, 0, "23:59", true, ""},
        {S::sted_Hora_HHMM, 5, 5, 0, "24:00", false, "valorInvalido"},
        {S::sted_Hora_HHMM, 5, 5, 0, "2359", false, "valorInvalido"},
        {S::sted_Hora_HHMMSS, 8, 8, 0, "12:30:59", true, ""},
        {S::sted_Hora_HHMMSS, 8, 8, 0, "12:30:60", false, "valorInvalido"},
        {S::sted_Hora_HHMMSS, 8, 8, 0, "12:30", false, "valorInvalido"},
        {S::sted_None, 8, 8, 0, "abc", true, ""}, // nothing asked: an empty answer
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.sub) << " " << c.text.toStdString());
        // In every row maxLength equals qtdChar, so these rows cannot tell which of the two the
        // length rules read.
        const V::Outcome o = V::Validate(c.sub, c.text, c.maxLength, c.qtdChar, c.decimais);
        EXPECT_EQ(o.ok, c.ok);
        EXPECT_EQ(o.erro, c.erro);
        if (c.ok) {
            // An accepted value comes back unchanged, except for sted_None, which returns an empty
            // value whatever was typed.
            EXPECT_EQ(o.value, c.sub == S::sted_None ? QString() : c.text);
        }
    }
}

// The mask puts the given decimals after a comma and fills the remaining length before it: 6,2
// gives 3 + 1 + 2 = "ddd,dd". When the comma plus the decimals exceed the length, or the decimals
// are negative, the mask is empty, as with 4,4.
TEST(EntryValidationTest, DecimalMask)
{
    EXPECT_EQ(V::MascaraDecimal(6, 2), "ddd,dd");
    EXPECT_EQ(V::MascaraDecimal(3, 0), "dd,");
    EXPECT_EQ(V::MascaraDecimal(4, 3), ",ddd");
    EXPECT_EQ(V::MascaraDecimal(4, 4), "");
    EXPECT_EQ(V::MascaraDecimal(4, 9), "");
    EXPECT_EQ(V::MascaraDecimal(4, -1), "");
    EXPECT_EQ(V::MascaraDecimal(0, 0), "");
}

} // namespace
