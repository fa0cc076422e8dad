// A recording as CSV, parsed back: one row per time step, one column per parameter, the last
// known value carried forward and emptied after a gap, in the data form (dot, comma) and the
// spreadsheet form (the locale's decimal separator, ';' after a decimal comma).

#include "QtPrinters.h"
#include "RecordingCsvExport.h"
#include "RecordingFormat.h"
#include "RecordingReader.h"
#include "RecordingTestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace recording_test;

namespace {

// Builds a finished recording in memory: preamble, header, five values, a gap record, one more
// value and an end record, then reads it back with Le. The cells are picked to test the export: a
// title holding a comma, a text holding a comma and a quote, a text that starts with '=', and a
// small negative number that rounds to zero.
RecordingReader sampleRecording()
{
    const RecordingHeader h = header({
        {1, QStringLiteral("Rotação"), QStringLiteral("rpm"), 0, 0},
        {2, QStringLiteral("Temperatura, água"), QStringLiteral("°C"), 0, 0},
        {3, QStringLiteral("VIN"), QString(), 0, 0},
        {4, QStringLiteral("Estado"), QString(), 0, 0},
    });
    QByteArray bytes = RecordingFormat::Preambulo() + RecordingFormat::Encode(RecordingFormat::Kind::Header, h.ToJson());
    // In the expected rows, the rpm and temperature cells come from the float bytes, with no
    // decimals and one decimal: 900.4 gives 900 and 89.44 gives 89.4. The VIN and Estado cells
    // equal the stored text, not the bytes.
    for (const RecordedValue &v : {
             value(1000, 1, 0x11, floatBytes(850), QStringLiteral("850 rpm")),
             value(1000, 2, 0x81, floatBytes(89.44f), QStringLiteral("89,4 °C")),
             value(1100, 1, 0x11, floatBytes(900.4f), QStringLiteral("900 rpm")),
             value(1100, 3, 0x6F, QByteArray("AB,\"", 4), QStringLiteral("AB,\"x")),
             value(1200, 4, 0x8F, floatBytes(2), QStringLiteral("=Ligado")),
         })
        RecordingFormat::AppendValue(bytes, v);
    // A gap from 1300 to 1400 with 2 values lost. The row at 1500 must show every carried value
    // emptied, except the one that arrives then.
    bytes += RecordingFormat::EncodeGap({1300, 1400, 2});
    RecordingFormat::AppendValue(bytes, value(1500, 2, 0x81, floatBytes(-0.04f), QStringLiteral("-0,0 °C")));
    // The end record marks the recording as complete.
    bytes += RecordingFormat::Encode(RecordingFormat::Kind::End, {});
    RecordingReader r;
    QString erro;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return void and cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(r.Le(bytes, erro)) << erro.toStdString();
    return r;
}

// Expected time_utc cell: the fixed base plus the monotonic ms, in ISO form with milliseconds.
QString utc(qint64 mono)
{
    return QDateTime::fromMSecsSinceEpoch(1797182100000 + mono, Qt::UTC).toString(Qt::ISODateWithMs);
}

// Expected time_local cell: the same instant in local time, written without 'T' or a zone so a
// spreadsheet reads it.
QString local(qint64 mono)
{
    return QDateTime::fromMSecsSinceEpoch(1797182100000 + mono).toLocalTime().toString(
        QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// One export case: the form and locale passed in, with the field separator and decimal character
// the output must use.
struct Form
{
    // Printed as the test name's suffix by the lambda given to INSTANTIATE_TEST_SUITE_P.
    const char *name;
    RecordingCsvExport::Forma forma;
    QLocale locale;
    QChar separator;
    QChar decimal;
};

class CsvExport : public ::testing::TestWithParam<Form>
{};

TEST_P(CsvExport, ParsedBackEqualsTheRecording)
{
    const Form f = GetParam();
    const bool data = f.forma == RecordingCsvExport::Forma::Dados;
    const QByteArray raw = RecordingCsvExport::Texto(sampleRecording(), f.forma, f.locale);
    // Only the spreadsheet form starts with the UTF-8 byte order mark.
    ASSERT_EQ(raw.startsWith("\xEF\xBB\xBF"), !data);
    // Drops the three mark bytes before decoding.
    const QString text = QString::fromUtf8(data ? raw : raw.mid(3));
    // Every line ends in CRLF, the last one included.
    ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n")));

    // Writes an expected number in the form's decimal character, so "89.4" becomes "89,4" in the
    // Brazilian and German spreadsheet cases.
    const auto num = [&](const char *s) { return QString::fromLatin1(s).replace(u'.', f.decimal); };
    const auto time = [&](qint64 mono) { return data ? utc(mono) : local(mono); };
    const QString vin = QStringLiteral("AB,\"x");
    // A text that starts like a formula is not run by a spreadsheet.
    const QString estado = data ? QStringLiteral("=Ligado") : QStringLiteral("'=Ligado");
    // The time_ms cells count from the first row (1000 gives 0, 1500 gives 500). Titles get "
    // (unit)" only when the parameter has a unit.
    const std::vector<QStringList> expected{
        {QStringLiteral("time_ms"), data ? QStringLiteral("time_utc") : QStringLiteral("time_local"),
         QStringLiteral("Rotação (rpm)"), QStringLiteral("Temperatura, água (°C)"), QStringLiteral("VIN"),
         QStringLiteral("Estado")},
        {"0", time(1000), "850", num("89.4"), "", ""},
        {"100", time(1100), "900", num("89.4"), vin, ""},
        {"200", time(1200), "900", num("89.4"), vin, estado},
        // After the gap nothing is known until a value comes; -0.04 shows as 0.0.
        {"500", time(1500), "", num("0.0"), "", ""},
    };
    // The text is parsed with the form's separator, so this compares cell values; how quotes are
    // written is checked by QuotesOnlyWhatNeedsIt.
    const std::vector<QStringList> rows = parseCsv(text, f.separator);
    ASSERT_EQ(rows.size(), expected.size()) << text.toStdString();
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i], expected[i]) << "row " << i;
    }
    // The separator reported to callers must be the one the text was written with.
    EXPECT_EQ(RecordingCsvExport::SeparadorCampos(f.forma, f.locale), f.separator);
}

// The data form keeps ',' and '.' even under a comma locale. The spreadsheet form uses ';' with a
// decimal comma and ',' with a decimal point.
INSTANTIATE_TEST_SUITE_P(
    Forms, CsvExport,
    ::testing::Values(
        Form{"DataWithACommaLocale", RecordingCsvExport::Forma::Dados, QLocale(QLocale::Portuguese, QLocale::Brazil),
             u',', u'.'},
        Form{"SpreadsheetDecimalComma", RecordingCsvExport::Forma::Planilha,
             QLocale(QLocale::Portuguese, QLocale::Brazil), u';', u','},
        Form{"SpreadsheetGerman", RecordingCsvExport::Forma::Planilha, QLocale(QLocale::German, QLocale::Germany),
             u';', u','},
        Form{"SpreadsheetDecimalPoint", RecordingCsvExport::Forma::Planilha,
             QLocale(QLocale::English, QLocale::UnitedStates), u',', u'.'}),
    [](const ::testing::TestParamInfo<Form> &i) { return std::string(i.param.name); });

// A cell is quoted only when it holds the form's separator or a quote. Inner quotes are doubled.
TEST(CsvExportFile, QuotesOnlyWhatNeedsIt)
{
    const QByteArray dados = RecordingCsvExport::Texto(sampleRecording(), RecordingCsvExport::Forma::Dados);
    EXPECT_TRUE(dados.contains("\"Temperatura, água (°C)\"")) << dados.constData();
    EXPECT_TRUE(dados.contains(",\"AB,\"\"x\",")) << dados.constData();
    const QByteArray planilha = RecordingCsvExport::Texto(sampleRecording(), RecordingCsvExport::Forma::Planilha,
                                                          QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Under ';' the comma in this title needs no quotes.
    EXPECT_TRUE(planilha.contains(";Temperatura, água (°C);")) << planilha.constData();
}

TEST(CsvExportFile, ACancelledExportLeavesNoFileAndTheOldOneStays)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QString erro;
    const RecordingReader r = sampleRecording();
    // Exporta writes exactly the bytes Texto returns (checked below). The file written here is the
    // one the cancelled export must leave alone.
    ASSERT_TRUE(RecordingCsvExport::Exporta(r, path, RecordingCsvExport::Forma::Dados, QLocale::c(), erro)) << erro.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    EXPECT_EQ(before, RecordingCsvExport::Texto(r, RecordingCsvExport::Forma::Dados));

    std::vector<int> progress;
    // The callback returns false once progress reaches 50, which cancels. Exporta then returns
    // false, and the earlier file keeps its bytes instead of the spreadsheet output.
    EXPECT_FALSE(RecordingCsvExport::Exporta(r, path, RecordingCsvExport::Forma::Planilha, QLocale::c(), erro,
                                             [&](int p) {
                                                 progress.push_back(p);
                                                 return p < 50;
                                             }));
    EXPECT_FALSE(progress.empty());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

} // namespace
