// The live CSV's pieces: quoting, column titles and values as the application shows them,
// with a dot whatever the user's locale.

#include "LiveCsv.h"
#include "TClassParamContinuo.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One quoting case: a name for the generated test, the raw text handed to LiveCsv::Field and the
// exact field it must return.
struct FieldCase
{
    const char *name;
    const char *text;
    const char *field;
};

// Lets gtest print a failing parameter by its case name alone rather than as raw struct bytes.
void PrintTo(const FieldCase &c, std::ostream *os)
{
    *os << c.name;
}

class LiveCsvField : public ::testing::TestWithParam<FieldCase>
{};

TEST_P(LiveCsvField, QuotedOnlyWhenNeeded)
{
    EXPECT_EQ(LiveCsv::Field(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().field));
}

// The name generator turns each case name into the test's name, so names must stay unique
// identifiers. The cases fix the rule: plain text passes unchanged; a comma, a double quote or a
// line break wraps the field in quotes, and inner quotes are doubled.
INSTANTIATE_TEST_SUITE_P(Csv, LiveCsvField,
                         ::testing::Values(FieldCase{"Plain", "Rotação do motor", "Rotação do motor"},
                                           FieldCase{"Comma", "1,5 bar", "\"1,5 bar\""},
                                           FieldCase{"Quote", "say \"hi\"", "\"say \"\"hi\"\"\""},
                                           FieldCase{"LineBreak", "two\nlines", "\"two\nlines\""},
                                           FieldCase{"Empty", "", ""}),
                         [](const auto &info) { return std::string(info.param.name); });

// The four value bytes as the scanner sends them (most significant first), stored as the
// live-data manager stores them.
TClassParamContinuo WithValue(quint8 format, const char *wireBytes, const char *unit = "")
{
    // The title holds a comma, so any CSV line built from this column title must quote it.
    TClassParamContinuo p(1005, QStringLiteral("Tensão, bateria"), QString::fromUtf8(unit));
    p.FFormato = format;
    // The same format goes into the field and into ValorDaEntrada, which turns the spaced hex text
    // into the form SetValueHex stores.
    p.SetValueHex(TClassParamBase::ValorDaEntrada(format, QString::fromLatin1(wireBytes)));
    return p;
}

TEST(LiveCsv, ValuesUseADotAndTheStateTextWhateverTheLocale)
{
    // QLocale::setDefault is process-wide, so the old default is saved here and put back at the
    // end, which EXPECT failures still reach. German writes decimals with a comma, which the
    // expected texts must not show.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const TClassStatus_Parametros ligado(22, QStringLiteral("Ligado"));
    // Stub status lookup: only id 22 has a state text; every other id gives null.
    const TClassParamBase::TBuscaStatus find = [&ligado](quint16 id) { return id == 22 ? &ligado : nullptr; };

    // 13.75 as an IEEE single: 41 5C 00 00.
    EXPECT_EQ(LiveCsv::Value(WithValue(0x82, "41 5C 00 00"), find), QStringLiteral("13.75"));
    EXPECT_EQ(LiveCsv::Value(WithValue(0x11, "45 0F 50 00"), find), QStringLiteral("2293"));
    // 22.0: 41 B0 00 00.
    EXPECT_EQ(LiveCsv::Value(WithValue(0x8F, "41 B0 00 00"), find), QStringLiteral("Ligado"));
    // A parameter whose value was never set gives an empty string, not a zero.
    EXPECT_EQ(LiveCsv::Value(TClassParamContinuo(268, QStringLiteral("rpm"), {}), find), QString());
    QLocale::setDefault(before);
}

TEST(LiveCsv, ColumnTitleIsIdTitleAndUnit)
{
    // Trailing spaces of the unit are dropped before it is bracketed; with no unit, nothing
    // follows the title.
    EXPECT_EQ(LiveCsv::ColumnTitle(WithValue(0x82, "41 5C 00 00", "V  ")), QStringLiteral("1005 Tensão, bateria [V]"));
    EXPECT_EQ(LiveCsv::ColumnTitle(WithValue(0x82, "41 5C 00 00")), QStringLiteral("1005 Tensão, bateria"));
    // Line joins the fields with commas, quotes only the one that needs it and ends the line with
    // a newline.
    EXPECT_EQ(LiveCsv::Line({QStringLiteral("time_ms"), LiveCsv::ColumnTitle(WithValue(0x82, "41 5C 00 00", "V"))}),
              QStringLiteral("time_ms,\"1005 Tensão, bateria [V]\"\n"));
}

} // namespace
