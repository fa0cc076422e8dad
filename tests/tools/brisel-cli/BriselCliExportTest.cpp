// brisel-cli export: a recording written by the recorder's writer becomes CSV in the data and
// the spreadsheet forms; a recording that cannot be read, a cut one and bad command lines.

#include "RecordingFormat.h"
#include "RecordingWriter.h"
#include "ToolCommandLineCase.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstring>

namespace {

// Path to the console executable, taken from the BRISEL_CLI_EXE build definition; every process
// run in this file starts this program.
const QString kCli = QStringLiteral(BRISEL_CLI_EXE);

// Returns the four bytes of the float's bit pattern in little-endian order, whatever the host's
// byte order. For example, 1.0f has bits 0x3F800000 and comes out as 00 00 80 3F.
QByteArray stored(float _v)
{
    quint32 bits;
    std::memcpy(&bits, &_v, sizeof bits);
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(char((bits >> (8 * i)) & 0xFF));
    return out;
}

// Two parameters, three time steps; the second file is the first cut inside its last record.
class ExportFiles
{
public:
    ExportFiles()
    {
        // The header's start times pair mono 100 with the wall-clock base that the values below
        // also use.
        RecordingHeader h;
        h.modelo = QStringLiteral("Luma");
        h.sistema = QStringLiteral("Injeção");
        h.inicioMonoMs = 100;
        h.inicioWallMs = 1797182100000;
        h.parametros = {{1, QStringLiteral("Rotação"), QStringLiteral("rpm"), 0, 0},
                        {2, QStringLiteral("Tensão"), QStringLiteral("V"), 0, 0}};
        RecordingWriter w;
        QString erro;
        EXPECT_TRUE(w.Abre(path(QStringLiteral("rec.o6rec")), h, erro)) << erro.toStdString();
        // Each value's wall time is the base plus its offset from inicioMonoMs. So mono 300 gets
        // base + 200, which is why the UTC column below advances in steps of 100 ms.
        const auto v = [](qint64 mono, quint16 id, quint8 formato, float x) {
            RecordedValue r;
            r.monoMs = mono;
            r.wallMs = 1797182100000 + mono - 100;
            r.id = id;
            r.formato = formato;
            r.valor = stored(x);
            return r;
        };
        // Four values over three time steps: 100 has both parameters, 200 only parameter 1 and 300
        // only parameter 2. The expected CSV prints parameter 1 as a whole number and parameter 2
        // with two decimals.
        w.Grava(v(100, 1, 0x11, 850));
        w.Grava(v(100, 2, 0x82, 12.5f));
        w.Grava(v(200, 1, 0x11, 900));
        w.Grava(v(300, 2, 0x82, 13.75f));
        w.Fecha();

        // Read only after Fecha, so the whole recording, end record included, is on disk.
        QFile whole(path(QStringLiteral("rec.o6rec")));
        EXPECT_TRUE(whole.open(QIODevice::ReadOnly));
        QByteArray bytes = whole.readAll();
        // Without the end record and the last byte of the last value.
        bytes.chop(RecordingFormat::Encode(RecordingFormat::Kind::End, {}).size() + 1);
        // Dropping the end record and one more byte cuts the last value (mono 300, id 2), so the
        // export reports 3 values instead of 4.
        write(QStringLiteral("cut.o6rec"), bytes);
        write(QStringLiteral("other.o6rec"), "just some text\n");
    }

    QString path(const QString &_name) const { return m_dir.filePath(_name); }
    // Maps the placeholders used in the command-line cases to the three files in this object's
    // temporary folder.
    QMap<QString, QString> values() const
    {
        return {{QStringLiteral("{rec}"), path(QStringLiteral("rec.o6rec"))},
                {QStringLiteral("{cut}"), path(QStringLiteral("cut.o6rec"))},
                {QStringLiteral("{other}"), path(QStringLiteral("other.o6rec"))}};
    }

private:
    void write(const QString &_name, const QByteArray &_bytes)
    {
        QFile f(path(_name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(_bytes);
    }

    // Built before the constructor body runs, so path() works there. The folder and its files are
    // removed when the ExportFiles object is destroyed.
    QTemporaryDir m_dir;
};

class BriselCliExport : public ::testing::TestWithParam<ToolCommandLineCase>
{};

TEST_P(BriselCliExport, ExitCodeAndMessage)
{
    // A fresh set of files per case, so a case that writes into the folder cannot affect the next
    // one.
    const ExportFiles files;
    ExpectToolCommandLine(kCli, QStringLiteral("brisel-cli"), GetParam(), files.values());
}

// Each case is name, arguments, exit status, expected standard output and expected error text. The
// statuses seen are 0 for success, 1 when the CSV cannot be written, 2 for command-line mistakes
// and 8 when the recording cannot be read, as the help text's last case shows.
INSTANTIATE_TEST_SUITE_P(
    Process, BriselCliExport,
    ::testing::Values(
        ToolCommandLineCase{"Data", {"export", "{rec}", "--csv", "{dir}/a.csv"}, 0, "{dir}/a.csv: 4 values of 2 parameters\n",
                            nullptr},
        ToolCommandLineCase{"Spreadsheet",
                            {"export", "{rec}", "--csv", "{dir}/a.csv", "--spreadsheet", "--locale", "pt_BR"},
                            0,
                            "4 values",
                            nullptr},
        ToolCommandLineCase{"CutRecordingIsExportedWithAWarning",
                            {"export", "{cut}", "--csv", "{dir}/a.csv"},
                            0,
                            "3 values of 2 parameters",
                            "was not closed normally; exported up to its last complete record"},
        ToolCommandLineCase{"NoSuchRecording",
                            {"export", "{dir}/none.o6rec", "--csv", "{dir}/a.csv"},
                            8,
                            nullptr,
                            "brisel-cli: cannot read the recording \"{dir}/none.o6rec\""},
        ToolCommandLineCase{"NotARecording",
                            {"export", "{other}", "--csv", "{dir}/a.csv"},
                            8,
                            nullptr,
                            "not a recording\n"},
        ToolCommandLineCase{"CsvCannotBeWritten",
                            {"export", "{rec}", "--csv", "{dir}/no/such/folder/a.csv"},
                            1,
                            nullptr,
                            "brisel-cli: cannot write \"{dir}/no/such/folder/a.csv\""},
        ToolCommandLineCase{"WithoutCsv", {"export", "{rec}"}, 2, nullptr, "brisel-cli: export needs --csv FILE\n"},
        ToolCommandLineCase{"WithoutRecording", {"export"}, 2, nullptr, "brisel-cli: export needs a RECORDING\n"},
        ToolCommandLineCase{"LocaleWithoutSpreadsheet",
                            {"export", "{rec}", "--csv", "a.csv", "--locale", "de_DE"},
                            2,
                            nullptr,
                            "brisel-cli: --locale goes with --spreadsheet\n"},
        ToolCommandLineCase{"UnknownLocale",
                            {"export", "{rec}", "--csv", "a.csv", "--spreadsheet", "--locale", "xx_banana"},
                            2,
                            nullptr,
                            "brisel-cli: unknown locale \"xx_banana\"\n"},
        ToolCommandLineCase{"CsvWithoutExport",
                            {"ports", "--csv", "a.csv"},
                            2,
                            nullptr,
                            "brisel-cli: --csv does not apply to ports\n"},
        ToolCommandLineCase{"SpreadsheetWithoutExport",
                            {"ports", "--spreadsheet"},
                            2,
                            nullptr,
                            "brisel-cli: --spreadsheet and --locale go with export\n"},
        ToolCommandLineCase{"HelpListsExport", {"--help"}, 0, "brisel-cli export RECORDING --csv FILE", nullptr},
        ToolCommandLineCase{"HelpListsStatus8", {"--help"}, 0, "8 the recording cannot be read", nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

// Exports the complete recording with any extra options into its own temporary folder and returns
// the CSV's bytes. The file is read before that folder goes out of scope.
QByteArray exported(const ExportFiles &_files, const QStringList &_extra)
{
    QTemporaryDir out;
    const QString csv = out.filePath(QStringLiteral("a.csv"));
    const ToolRun r =
        RunTool(kCli, QStringList{QStringLiteral("export"), _files.path(QStringLiteral("rec.o6rec")),
                                  QStringLiteral("--csv"), csv} + _extra);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    QFile f(csv);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

TEST(BriselCliExportFile, BothFormsHoldTheRecordedValues)
{
    const ExportFiles files;
    // time_ms counts from the first step (mono 100, 200, 300 give 0, 100, 200). A parameter with
    // no new value in a step repeats its last one: at 100 only Rotação changes, so Tensão stays
    // 12.50.
    EXPECT_EQ(QString::fromUtf8(exported(files, {})), QStringLiteral("time_ms,time_utc,Rotação (rpm),Tensão (V)\r\n"
                                                  "0,2026-12-13T17:15:00.000Z,850,12.50\r\n"
                                                  "100,2026-12-13T17:15:00.100Z,900,12.50\r\n"
                                                  "200,2026-12-13T17:15:00.200Z,900,13.75\r\n"));
    // The spreadsheet form with de_DE uses a UTF-8 byte-order mark, semicolons between fields,
    // decimal commas (13.75 becomes 13,75) and a local time column.
    const QByteArray planilha = exported(files, {QStringLiteral("--spreadsheet"), QStringLiteral("--locale"),
                                                 QStringLiteral("de_DE")});
    ASSERT_TRUE(planilha.startsWith("\xEF\xBB\xBF")) << "no byte-order mark";
    const QStringList linhas = QString::fromUtf8(planilha.mid(3)).split(QStringLiteral("\r\n"));
    // Five pieces after splitting on CRLF: the header, three rows and the empty string after the
    // final line break.
    ASSERT_EQ(linhas.size(), 5);
    EXPECT_EQ(linhas[0], QStringLiteral("time_ms;time_local;Rotação (rpm);Tensão (V)"));
    // Only the row's ends are compared, because its local time field depends on the machine's time
    // zone.
    EXPECT_TRUE(linhas[3].startsWith(QStringLiteral("200;"))) << linhas[3].toStdString();
    EXPECT_TRUE(linhas[3].endsWith(QStringLiteral(";900;13,75"))) << linhas[3].toStdString();
}

} // namespace
