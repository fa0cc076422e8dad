// The recordings screen over a folder of recordings made here: the list (newest first, the
// details of each, unreadable files marked), the two CSV exports with their progress, cancel
// and failures, deleting after a question, playing, all by keys; reading many files off the
// UI thread, the count of a file larger than a read block, and screenshots in Portuguese and
// German.

#include "CommonDialogs.h"
#include "QtPrinters.h"
#include "RecordingCsvExport.h"
#include "RecordingFileName.h"
#include "RecordingFormat.h"
#include "RecordingReader.h"
#include "RecordingSummary.h"
#include "RecordingTestSupport.h"
#include "RecordingsScreen.h"
#include "ScreenHost.h"
#include "ScreenList.h"
#include "ScreenMetrics.h"
#include "ScreensTestSupport.h"
#include "TClassDictionaryManager.h"
#include "TfrmMsgOrva6.h"
#include "TfrmProgressOrva6.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <ctime>
#include <optional>

using namespace recording_test;

namespace {

// One day in milliseconds, used to move the fixtures' start times and file times by whole days.
constexpr qint64 kDia = 24 * 3600 * 1000;
// 2026-12-13T17:15:00Z, the fixtures' base time.
constexpr qint64 kBase = 1797182100000;

// Builds the start of a recording file: the format's preamble followed by one encoded header
// record; the fixtures append value, parameter, gap and end records after it.
QByteArray Inicio(RecordingHeader _H)
{
    return RecordingFormat::Preambulo() + RecordingFormat::Encode(RecordingFormat::Kind::Header, _H.ToJson());
}

RecordingHeader Cabecalho(const char *_Fabricante, const char *_Modelo, const char *_Sistema, qint64 _InicioWall,
                          std::vector<RecordingHeader::Parameter> _Params)
{
    // Starts from the support library's header for the given parameters and overwrites only the
    // four fields the list shows or sorts by.
    RecordingHeader h = header(std::move(_Params));
    h.fabricante = QString::fromUtf8(_Fabricante);
    h.modelo = QString::fromUtf8(_Modelo);
    h.sistema = QString::fromUtf8(_Sistema);
    h.inicioWallMs = _InicioWall;
    return h;
}

const RecordingHeader::Parameter kRotacao{1, QStringLiteral("Rotação"), QStringLiteral("rpm"), 0, 8000};
const RecordingHeader::Parameter kTemperatura{2, QStringLiteral("Temperatura"), QStringLiteral("°C"), -40, 150};
const RecordingHeader::Parameter kSonda{3, QStringLiteral("Sonda"), QStringLiteral("V"), 0, 1};

// Complete, with a parameter added after the start; 2:35 from the start (mono 1000).
QByteArray Luma()
{
    // Traced against the list: values at mono 1000, 1000, 60000 and 156000 give 4 values; two
    // header parameters plus the one added later give 3; 156000 - 1000 = 155000 ms shows as 02:35.
    QByteArray b = Inicio(Cabecalho("Tarven", "Luma 1.6 Flex", "Injeção Eletrônica", kBase, {kRotacao, kTemperatura}));
    RecordingFormat::AppendValue(b, value(1000, 1, 0x11, floatBytes(850), QStringLiteral("850 rpm")));
    RecordingFormat::AppendValue(b, value(1000, 2, 0x81, floatBytes(89.4f), QStringLiteral("89,4 °C")));
    RecordingFormat::AppendValue(b, value(60000, 1, 0x11, floatBytes(2200), QStringLiteral("2200 rpm")));
    b += RecordingFormat::Encode(RecordingFormat::Kind::Parameter, RecordingHeader::ParameterToJson(kSonda));
    RecordingFormat::AppendValue(b, value(156000, 3, 0x81, floatBytes(0.45f), QStringLiteral("0,45 V")));
    b += RecordingFormat::Encode(RecordingFormat::Kind::End, {});
    return b;
}

// Over an hour, the last part lost (a gap): 1:02:05.
QByteArray Velora()
{
    // One day after Luma, so it sorts first. The expected 1:02:05 is 3726000 - 1000 = 3725000 ms,
    // which means the duration runs to the gap's end, not to the last value at 3000000. The count
    // stays at 2 values, so the gap adds none.
    QByteArray b = Inicio(Cabecalho("Velora", "Quenta 1.3 Turbo", "Freios ABS", kBase + kDia, {kRotacao}));
    RecordingFormat::AppendValue(b, value(1000, 1, 0x11, floatBytes(800), QStringLiteral("800 rpm")));
    RecordingFormat::AppendValue(b, value(3000000, 1, 0x11, floatBytes(810), QStringLiteral("810 rpm")));
    b += RecordingFormat::EncodeGap({3100000, 3726000, 5});
    b += RecordingFormat::Encode(RecordingFormat::Kind::End, {});
    return b;
}

// Cut by a crash inside its third value.
QByteArray Airbag()
{
    // One day before Luma. Cutting 7 bytes leaves two whole values at mono 1000 and 2000, so the
    // list shows 00:01, 2 values and the interrupted mark, because no end record follows.
    QByteArray b = Inicio(Cabecalho("Tarven", "Luma 1.6 Flex", "Airbag", kBase - kDia, {kTemperatura}));
    for (qint64 mono : {1000, 2000, 3000})
        RecordingFormat::AppendValue(b, value(mono, 2, 0x81, floatBytes(90), QStringLiteral("90 °C")));
    b.chop(7);
    return b;
}

QByteArray VersaoNova()
{
    // Only the preamble's byte 8 is changed to 99. The list's expected text reports version 99 as
    // newer than the version this program reads, so that byte carries the format version.
    QByteArray b = RecordingFormat::Preambulo();
    b[8] = char(99);
    return b + RecordingFormat::Encode(RecordingFormat::Kind::Header, header({kRotacao}).ToJson());
}

// Writes the file and, only when a time is given, sets its modification time. With no time given,
// the file keeps the time it was written, so readable fixtures carry the current time.
bool Grava(const QString &_Caminho, const QByteArray &_Bytes, std::optional<qint64> _ModificadoMs = {})
{
    QFile f(_Caminho);
    // Written through before the time is set: a later flush would change it.
    if (!f.open(QIODevice::WriteOnly) || f.write(_Bytes) != _Bytes.size() || !f.flush())
        return false;
    // setFileTime works on the open file, so it must run before `f` closes at the end of the
    // scope.
    return !_ModificadoMs
           || f.setFileTime(QDateTime::fromMSecsSinceEpoch(*_ModificadoMs), QFileDevice::FileModificationTime);
}

// Each test gets its own temporary folder and a one-thread pool, so Hold can stall the screen's
// background work at a chosen moment.
class RecordingsScreenTest : public DialogTest
{
protected:
    static void SetUpTestSuite()
    {
        // Three hours behind UTC all year: the start shows in local time.
        qputenv("TZ", "<-03>3");
        // tzset makes the C library read the TZ just set. Otherwise local time would still follow
        // the machine's zone, and 17:15Z would not show as 14:15.
        tzset();
    }

    void SetUp() override
    {
        DialogTest::SetUp();
        // A single thread lets one held task block every later task; with more threads, Hold could
        // not keep the screen's reading or export from running.
        pool.setMaxThreadCount(1);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        // Closes hosted screens from the top down, settling after each, so no screen outlives the
        // folder and pool it uses.
        while (ScreenBase *top = ScreenHost::Instance().Top()) {
            top->Finish(0);
            Settle();
        }
        // Any task still held must be let go before waitForDone, or the wait would never end.
        Release();
        pool.waitForDone();
        Settle();
        // The export test sets a German default locale, so it is put back here and does not leak
        // into later tests.
        QLocale::setDefault(QLocale::c());
        DialogTest::TearDown();
    }

    QString Arquivo(const QString &_Nome) const { return dir.filePath(_Nome); }
    // The five fixtures and a file of another kind.
    void Fixtures()
    {
        ASSERT_TRUE(Grava(Arquivo("Tarven-Luma_Injecao_20261213-141500.o6rec"), Luma()));
        ASSERT_TRUE(Grava(Arquivo("Velora-Quenta_Freios-ABS_20261214-141500.o6rec"), Velora()));
        ASSERT_TRUE(Grava(Arquivo("Tarven-Luma_Airbag_20261212-141500.o6rec"), Airbag()));
        ASSERT_TRUE(Grava(Arquivo("lixo.o6rec"), "not a recording at all", kBase + kDia / 2));
        ASSERT_TRUE(Grava(Arquivo("futura.o6rec"), VersaoNova(), kBase - 2 * kDia));
        ASSERT_TRUE(Grava(Arquivo("notas.txt"), "not listed"));
    }
    // Opens the screen on the folder and waits until every file is read.
    RecordingsScreen *Open(bool _Wait = true)
    {
        auto tela = std::make_unique<RecordingsScreen>(dir.path(), &pool);
        screen = tela.get();
        ScreenHost::Instance().Open(std::move(tela));
        if (_Wait) {
            EXPECT_TRUE(WaitFor([this] { return screen->Lida(); }));
        }
        Settle();
        return screen;
    }
    // Polls by running events in 20 ms slices with a 1 ms sleep until `_Done` holds or `_Ms`
    // passes, then settles once more and returns the final check. A timeout therefore shows up as
    // false, not as a hang.
    static bool WaitFor(const std::function<bool()> &_Done, int _Ms = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (!_Done() && t.elapsed() < _Ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(1);
        }
        Settle();
        return _Done();
    }
    void Key(Qt::Key _Key)
    {
        QTest::keyClick(screen, _Key);
        Settle();
    }
    // The pool's only thread waits until Release: the screen's work queues behind it.
    void Hold()
    {
        // The task holds the pool's only thread on the semaphore until Release adds a permit.
        pool.start([this] { gate.acquire(); });
        held = true;
    }
    void Release()
    {
        // std::exchange makes a second Release, such as the one in TearDown after a test already
        // released, add no extra permit. A spare permit would let a later Hold pass at once.
        if (std::exchange(held, false))
            gate.release();
    }
    QStringList Texts() const
    {
        // Collects the list's lines for failure messages only.
        QStringList r;
        for (int i = 0; i < screen->Lista()->count(); ++i)
            r << screen->Lista()->item(i)->text();
        return r;
    }
    QString Csv() const { return dir.filePath(QStringLiteral("CSV")); }
    // Hidden files are listed too, so a hidden leftover from an export also fails the checks that
    // expect an empty CSV folder.
    QStringList CsvFiles() const { return QDir(Csv()).entryList(QDir::Files | QDir::Hidden); }
    void Shot(const QString &_Name)
    {
        const QString pasta = QStringLiteral(ORVA6_SCREENSHOT_DIR);
        QDir().mkpath(pasta);
        // A fixed size makes screenshots from different runs the same size and easy to compare.
        screen->resize(1280, 800);
        Settle();
        EXPECT_TRUE(screen->grab().save(pasta + QLatin1Char('/') + _Name + QStringLiteral(".png")));
    }

    QTemporaryDir dir;
    QThreadPool pool;
    QSemaphore gate;
    bool held = false;
    QPointer<RecordingsScreen> screen;
};

TEST_F(RecordingsScreenTest, ListsNewestFirstWithTheDetailsOfEachAndMarksUnreadableFiles)
{
    Fixtures();
    Open();
    const ScreenList *l = screen->Lista();
    ASSERT_TRUE(l->isVisible());
    EXPECT_FALSE(screen->Aviso()->isVisible());

    struct Linha
    {
        const char *texto;
        const char *lado;
        const char *detalhe;
        bool ilegivel;
    };
    // Unreadable files take their place by the file's time.
    const Linha esperadas[] = {
        {"Velora Quenta 1.3 Turbo - Freios ABS", "14/12/2026 14:15:00",
         "Duração 1:02:05  ·  Parâmetros: 1  ·  Valores: 2", false},
        {"lixo.o6rec", "", "Arquivo ilegível: not a recording", true},
        {"Tarven Luma 1.6 Flex - Injeção Eletrônica", "13/12/2026 14:15:00",
         "Duração 02:35  ·  Parâmetros: 3  ·  Valores: 4", false},
        {"Tarven Luma 1.6 Flex - Airbag", "12/12/2026 14:15:00",
         "Duração 00:01  ·  Parâmetros: 1  ·  Valores: 2  ·  gravação interrompida", false},
        {"futura.o6rec", "", "Arquivo ilegível: recording format version 99 is newer than this program reads (1)",
         true},
    };
    // notas.txt does not end in .o6rec and is expected to be left out, so exactly the five
    // recordings appear.
    ASSERT_EQ(l->count(), int(std::size(esperadas))) << Texts().join('\n').toStdString();
    for (int i = 0; i < l->count(); ++i) {
        const Linha &e = esperadas[i];
        EXPECT_EQ(l->item(i)->text(), QString::fromUtf8(e.texto)) << i;
        EXPECT_EQ(l->Side(i), QString::fromUtf8(e.lado)) << i;
        EXPECT_EQ(l->Detail(i), QString::fromUtf8(e.detalhe)) << i;
        // Only unreadable lines get a colour of their own; readable lines keep an invalid colour.
        EXPECT_EQ(l->LineColor(i).isValid(), e.ilegivel) << i;
        EXPECT_EQ(screen->Gravacoes()[size_t(i)].legivel, !e.ilegivel) << i;
    }
    EXPECT_EQ(l->currentRow(), 0);
}

TEST_F(RecordingsScreenTest, DurationsShowMinutesBelowAnHourAndHoursFromOne)
{
    // Each pair traces one edge: 999 ms still shows 00:00, so parts of a second are dropped.
    // 3599999 shows 59:59 and 3600000 shows 1:00:00, where hours begin without a leading zero.
    // 36000000 shows 10:00:00 with two hour digits.
    const std::pair<qint64, const char *> casos[] = {
        {0, "00:00"},       {999, "00:00"},       {59999, "00:59"},     {155000, "02:35"},
        {3599999, "59:59"}, {3600000, "1:00:00"}, {3725000, "1:02:05"}, {36000000, "10:00:00"},
    };
    for (const auto &[ms, texto] : casos)
        EXPECT_EQ(RecordingsScreen::TextoDuracao(ms), QString::fromLatin1(texto)) << ms;
}

TEST_F(RecordingsScreenTest, AFileLargerThanAReadBlockCountsAsTheReaderReadsIt)
{
    // About 9 MB: the count crosses two block edges, and damage sits in the middle.
    QByteArray b = Inicio(Cabecalho("Tarven", "Luma", "Injeção", kBase, {kRotacao, kTemperatura}));
    // Parameters alternate between 1 and 2, and value times step by 10 ms from mono 1000.
    for (qint64 i = 0; i < 200000; ++i) {
        // Inserts 37 bytes of junk before value 100000. The expected count of 199999 means that
        // value is still read after the junk and only the cut last value is lost.
        if (i == 100000)
            b += QByteArray(37, '\xA5');
        RecordingFormat::AppendValue(
            b, value(1000 + i * 10, quint16(1 + i % 2), 0x11, floatBytes(float(i)), QStringLiteral("%1 rpm").arg(i)));
    }
    // Cuts 3 bytes, so the last value is incomplete. With no end record, `completa` must be false.
    b.chop(3);
    // 8 << 20 is 8 MiB. The test only means something if the file spans more than one read block.
    ASSERT_GT(b.size(), 8 << 20);
    const QString caminho = Arquivo("grande.o6rec");
    ASSERT_TRUE(Grava(caminho, b));

    RecordingReader leitor;
    QString erro;
    ASSERT_TRUE(leitor.Abre(caminho, erro)) << erro.toStdString();
    const RecordingSummary cab = RecordingSummary::LeCabecalho(caminho);
    ASSERT_TRUE(cab.legivel) << cab.erro.toStdString();
    // Reading only the header leaves the summary uncounted; Conta adds the counts afterwards.
    EXPECT_FALSE(cab.contado);
    const RecordingSummary s = RecordingSummary::Conta(cab);
    ASSERT_TRUE(s.contado);
    // The summary's count must match what the full reader loads, so both ways of reading agree
    // across block edges and the damaged part.
    EXPECT_EQ(s.qtdValores, qint64(leitor.Valores().size()));
    EXPECT_EQ(s.qtdValores, 199999);
    EXPECT_EQ(s.qtdParametros, 2);
    EXPECT_EQ(s.duracaoMs, leitor.Valores().back().monoMs - leitor.Header().inicioMonoMs);
    EXPECT_FALSE(s.completa);

    // Asked to stop, the count gives the header back uncounted.
    const RecordingSummary parado = RecordingSummary::Conta(cab, [] { return true; });
    EXPECT_FALSE(parado.contado);
    EXPECT_EQ(parado.qtdValores, 0);
}

struct FormaCaso
{
    const char *nome;
    Qt::Key tecla;
    RecordingCsvExport::Forma forma;
    const char *sufixo;
};

class RecordingsExport : public RecordingsScreenTest, public ::testing::WithParamInterface<FormaCaso>
{};

TEST_P(RecordingsExport, TheKeyExportsTheSelectedRecordingUnderProgressAndNamesTheFile)
{
    const FormaCaso &c = GetParam();
    // The spreadsheet form follows the program's locale: a decimal comma makes it ';'.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Fixtures();
    Open();
    // Two Downs select row 2, which under the newest-first order is the Luma recording.
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    ASSERT_EQ(screen->Atual(), 2);
    const QString origem = screen->Gravacoes()[2].caminho;
    ASSERT_TRUE(origem.endsWith(QStringLiteral("_Injecao_20261213-141500.o6rec")));

    // Holding the pool before the key makes the export wait, so `Exportando` and the progress
    // dialog can be checked deterministically.
    Hold();
    Key(c.tecla);
    EXPECT_TRUE(screen->Exportando());
    EXPECT_TRUE(CommonDialogs::ProgressShowing());
    // Keys go to the progress dialog meanwhile: no second export, no deletion.
    QTest::keyClick(screen, Qt::Key_Delete);
    // After Release the export runs on the pool. WaitFor then pumps events until the screen hears
    // it has finished.
    Release();
    ASSERT_TRUE(WaitFor([this] { return !screen->Exportando(); }));
    EXPECT_FALSE(CommonDialogs::ProgressShowing());

    // The CSV goes into a CSV subfolder of the recordings folder, named after the source file
    // without its extension plus the form's suffix.
    const QString destino = Csv() + QStringLiteral("/Tarven-Luma_Injecao_20261213-141500") + c.sufixo;
    EXPECT_EQ(RecordingsScreen::CaminhoCsv(origem, c.forma), destino);
    ASSERT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("gravacoesExportada"));
    EXPECT_TRUE(CommonDialogs::Message()->MessageText().contains(QDir::toNativeSeparators(destino)));
    EXPECT_EQ(CsvFiles(), QStringList{QFileInfo(destino).fileName()});
    QFile f(destino);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    RecordingReader leitor;
    QString erro;
    ASSERT_TRUE(leitor.Abre(origem, erro));
    // The file on disk must equal what the export function builds from a fresh reader of the same
    // source, byte for byte.
    const QByteArray esperado = RecordingCsvExport::Texto(leitor, c.forma, QLocale());
    EXPECT_EQ(f.readAll(), esperado);
    if (c.forma == RecordingCsvExport::Forma::Planilha) {
        EXPECT_TRUE(esperado.contains("time_ms;")) << esperado.left(200).toStdString();
    }

    // Enter takes the highlighted button: open the folder.
    QStringList abertas;
    // Replaces the screen's folder opener with one that records the path and reports success, so
    // no real file manager is started.
    screen->SetAbrePasta([&abertas](const QString &_P) {
        abertas << _P;
        return true;
    });
    Key(Qt::Key_Return);
    EXPECT_EQ(abertas, QStringList{Csv()});
    EXPECT_FALSE(CommonDialogs::MessageShowing());
    // Five lines remain, so the Delete typed while the export ran did not reach the screen.
    EXPECT_EQ(screen->Gravacoes().size(), 5u) << "the Delete typed during the export was not the screen's";
}

// F5 writes the data form and F6 the spreadsheet form; the names become the test names.
INSTANTIATE_TEST_SUITE_P(Formas, RecordingsExport,
                         ::testing::Values(FormaCaso{"Dados", Qt::Key_F5, RecordingCsvExport::Forma::Dados, ".csv"},
                                           FormaCaso{"Planilha", Qt::Key_F6, RecordingCsvExport::Forma::Planilha,
                                                     "-planilha.csv"}),
                         [](const auto &_Info) { return std::string(_Info.param.nome); });

TEST_F(RecordingsScreenTest, CancelledExportLeavesNoFile)
{
    Fixtures();
    Open();
    // Held, so the Cancel can come before the work has done anything.
    Hold();
    Key(Qt::Key_F6);
    ASSERT_TRUE(CommonDialogs::ProgressShowing());
    EXPECT_EQ(CommonDialogs::Progress()->Title(), Traduz(QStringLiteral("gravacoesExportando")));
    // Escape presses the progress dialog's Cancel.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(CommonDialogs::ProgressShowing());
    // Cancelling closes the dialog at once, but the export still counts as running until the
    // worker finishes after Release.
    EXPECT_TRUE(screen->Exportando()) << "the work has not answered yet";
    Release();
    ASSERT_TRUE(WaitFor([this] { return !screen->Exportando(); }));
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("operacaoCancelada"));
    EXPECT_FALSE(CommonDialogs::StatusShowing());
    // A cancelled export must leave no file, hidden ones included.
    EXPECT_EQ(CsvFiles(), QStringList());
}

TEST_F(RecordingsScreenTest, AnExportThatCannotBeWrittenSaysWhy)
{
    Fixtures();
    Open();
    // Row 0 is Velora, which is readable, so the failure comes only from the prepared obstacle.
    const QString origem = screen->Gravacoes()[0].caminho;
    struct Caso
    {
        const char *nome;
        std::function<void()> prepara;
        QString motivo;
    };
    const Caso casos[] = {
        // A file where the CSV folder goes.
        {"folder", [this] { ASSERT_TRUE(Grava(Csv(), "in the way")); },
         Traduz(QStringLiteral("gravacoesSemPasta")).replace(QStringLiteral("%s"), QDir::toNativeSeparators(Csv()))},
        // A folder where the CSV file goes.
        {"target",
         [&] {
             // Removes the previous case's blocking file, then puts a folder at the exact target
             // path, so the folder exists but the file cannot be opened. Only a non-empty reason
             // is checked here.
             QFile::remove(Csv());
             ASSERT_TRUE(QDir().mkpath(RecordingsScreen::CaminhoCsv(origem, RecordingCsvExport::Forma::Dados)));
         },
         QString()},
    };
    for (const Caso &c : casos) {
        c.prepara();
        Key(Qt::Key_F5);
        ASSERT_TRUE(WaitFor([this] { return !screen->Exportando(); })) << c.nome;
        ASSERT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("gravacoesFalhaExportar")) << c.nome;
        const QString texto = CommonDialogs::Message()->MessageText();
        // The message's text before its first %s is the fixed part; the reason is placed after it.
        const QString inicio = Traduz(QStringLiteral("gravacoesFalhaExportar")).section(QStringLiteral("%s"), 0, 0);
        EXPECT_TRUE(texto.startsWith(inicio)) << c.nome;
        // Requires more than three characters past the fixed part, so an empty or trivial reason
        // fails.
        EXPECT_GT(texto.size(), inicio.size() + 3) << "a reason follows: " << texto.toStdString();
        if (!c.motivo.isEmpty()) {
            EXPECT_EQ(texto, inicio + c.motivo) << c.nome;
        }
        Key(Qt::Key_Escape);
        EXPECT_FALSE(CommonDialogs::MessageShowing()) << c.nome;
        // entryList with QDir::Files skips the folder made in the second case, so an empty list
        // means no CSV file was written.
        EXPECT_EQ(CsvFiles(), QStringList()) << c.nome;
    }
}

TEST_F(RecordingsScreenTest, DeleteAsksAndRemovesTheFileOnlyOnYes)
{
    Fixtures();
    Open();
    Key(Qt::Key_Down);
    // One Down selects lixo.o6rec, an unreadable file, so deleting is shown to work on it too.
    ASSERT_EQ(screen->Atual(), 1);
    const QString alvo = screen->Gravacoes()[1].caminho;
    ASSERT_EQ(QFileInfo(alvo).fileName(), QStringLiteral("lixo.o6rec")) << "an unreadable file can be deleted too";

    // No (Escape), then the left button by keys: the file stays.
    for (Qt::Key resposta : {Qt::Key_Escape, Qt::Key_Left}) {
        Key(Qt::Key_Delete);
        ASSERT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("gravacoesConfirmaApagar"));
        EXPECT_TRUE(CommonDialogs::Message()->MessageText().contains(QStringLiteral("lixo.o6rec")));
        // Escape answers No directly. Left moves to the left button, and the Return below presses
        // it.
        Key(resposta);
        if (resposta == Qt::Key_Left)
            Key(Qt::Key_Return);
        EXPECT_FALSE(CommonDialogs::MessageShowing());
        EXPECT_TRUE(QFileInfo::exists(alvo));
        EXPECT_EQ(screen->Lista()->count(), 5);
    }
    // Yes: the file goes, the line goes, the next line is selected.
    Key(Qt::Key_Delete);
    // With no arrow first, Return takes the highlighted button, and that deletes.
    Key(Qt::Key_Return);
    EXPECT_FALSE(QFileInfo::exists(alvo));
    EXPECT_EQ(screen->Lista()->count(), 4);
    // The row index stays at 1, which now holds the line that followed the deleted one.
    EXPECT_EQ(screen->Atual(), 1);
    EXPECT_EQ(screen->Lista()->item(1)->text(), QStringLiteral("Tarven Luma 1.6 Flex - Injeção Eletrônica"));
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.o6rec")}).size(), 4);
}

TEST_F(RecordingsScreenTest, DeletingTheLastRecordingLeavesTheEmptyText)
{
    ASSERT_TRUE(Grava(Arquivo("a.o6rec"), Luma()));
    Open();
    ASSERT_EQ(screen->Lista()->count(), 1);
    Key(Qt::Key_Delete);
    Key(Qt::Key_Return);
    EXPECT_EQ(screen->Lista()->count(), 0);
    // With no lines left, the list gives way to the empty-folder notice.
    EXPECT_TRUE(screen->Aviso()->isVisible());
    EXPECT_EQ(screen->Aviso()->text(), Traduz(QStringLiteral("gravacoesVazia")));
}

TEST_F(RecordingsScreenTest, EnterPlaysAReadableRecordingOnly)
{
    Fixtures();
    Open();
    // No player given: the function is not available.
    Key(Qt::Key_Return);
    // Without FReproduz, Enter only shows that the function is not available, and the next Return
    // closes that message.
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("funcaoNaoDisponivel"));
    Key(Qt::Key_Return);
    ASSERT_FALSE(CommonDialogs::MessageShowing());

    QStringList tocadas;
    // The player is a plain member callback, taking the path of the selected recording.
    screen->FReproduz = [&tocadas](const QString &_Caminho) { tocadas << _Caminho; };
    Key(Qt::Key_Return);
    EXPECT_EQ(tocadas, QStringList{screen->Gravacoes()[0].caminho});
    EXPECT_FALSE(CommonDialogs::MessageShowing());

    // The unreadable file: neither played nor exported, and it says which file and why.
    Key(Qt::Key_Down);
    // Play, data export and spreadsheet export are each refused for an unreadable file with the
    // same message, naming the file and its read error.
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_F5, Qt::Key_F6}) {
        Key(k);
        ASSERT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("gravacoesNaoUtilizavel")) << k;
        EXPECT_TRUE(CommonDialogs::Message()->MessageText().contains(QStringLiteral("lixo.o6rec")));
        EXPECT_TRUE(CommonDialogs::Message()->MessageText().contains(QStringLiteral("not a recording")));
        Key(Qt::Key_Return);
        EXPECT_FALSE(screen->Exportando());
    }
    EXPECT_EQ(tocadas.size(), 1);
    // No export ran, so not even the CSV folder was made.
    EXPECT_FALSE(QFileInfo::exists(Csv()));
}

TEST_F(RecordingsScreenTest, ArrowsAndPagesMoveWithinTheListAndEscapeCloses)
{
    for (int i = 0; i < 30; ++i) {
        // Header starts one minute apart make thirty distinct lines. The files hold only a header,
        // with no values and no end record.
        QByteArray b = Inicio(Cabecalho("Tarven", "Luma", "Sistema", kBase + i * 60000, {kRotacao}));
        ASSERT_TRUE(Grava(Arquivo(QStringLiteral("g%1.o6rec").arg(i)), b));
    }
    Open();
    ASSERT_EQ(screen->Lista()->count(), 30);
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("lblPosicao"))->text(), QStringLiteral("1/30"));
    // Up on the first line stays on it; it does not wrap to the last.
    Key(Qt::Key_Up);
    EXPECT_EQ(screen->Atual(), 0);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(screen->Atual(), 2);
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("lblPosicao"))->text(), QStringLiteral("3/30"));
    Key(Qt::Key_PageDown);
    // PageDown must move by more than one line and less than the whole list; the page size depends
    // on the list's height.
    const int pagina = screen->Atual() - 2;
    EXPECT_GT(pagina, 1);
    EXPECT_LT(pagina, 30);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(screen->Atual(), 2);
    for (int i = 0; i < 30; ++i)
        Key(Qt::Key_PageDown);
    EXPECT_EQ(screen->Atual(), 29);
    // The selected line is in view.
    const QRect linha = screen->Lista()->visualItemRect(screen->Lista()->item(29));
    // The viewport must fully contain the last line's rectangle, so paging also scrolls the
    // selection into view.
    EXPECT_TRUE(screen->Lista()->viewport()->rect().contains(linha)) << linha.y();

    // QPointer turns null when the screen is deleted, which shows that Escape both pops the screen
    // and destroys it.
    QPointer<RecordingsScreen> aberta = screen;
    Key(Qt::Key_Escape);
    EXPECT_EQ(ScreenHost::Instance().Depth(), 0);
    EXPECT_FALSE(aberta);
}

TEST_F(RecordingsScreenTest, ManyFilesAreReadOffTheWindowsThread)
{
    const QByteArray luma = Luma();
    // Zero-padded names g000 to g199 all hold the same Luma recording, so every line's details
    // must match.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(Grava(Arquivo(QStringLiteral("g%1.o6rec").arg(i, 3, 10, QLatin1Char('0'))), luma));
    // With the worker held, the screen is up and says it is reading: nothing was read here.
    Hold();
    // Opened without waiting: the held pool keeps any reading from starting, so what shows now was
    // built on the calling thread alone.
    Open(false);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(screen->Aviso()->isVisible());
    EXPECT_EQ(screen->Aviso()->text(), Traduz(QStringLiteral("gravacoesLendo")));
    EXPECT_EQ(screen->Lista()->count(), 0);
    // Keys still work meanwhile.
    Key(Qt::Key_Return);
    // While reading is under way, Enter answers with the reading notice instead of acting on a
    // line.
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("gravacoesLendo"));
    Key(Qt::Key_Return);
    Release();
    ASSERT_TRUE(WaitFor([this] { return screen->Lida(); }));
    ASSERT_EQ(screen->Lista()->count(), 200);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(screen->Lista()->Detail(i), QStringLiteral("Duração 02:35  ·  Parâmetros: 3  ·  Valores: 4")) << i;
}

TEST_F(RecordingsScreenTest, AnEmptyFolderSaysHowToRecord)
{
    Open();
    EXPECT_FALSE(screen->Lista()->isVisible());
    ASSERT_TRUE(screen->Aviso()->isVisible());
    EXPECT_EQ(screen->Aviso()->text(), Traduz(QStringLiteral("gravacoesVazia")));
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_F5, Qt::Key_Delete}) {
        Key(k);
        EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("gravacoesVazia")) << k;
        Key(Qt::Key_Return);
    }
    EXPECT_FALSE(QFileInfo::exists(Csv()));
}

// Every language's buttons and lines fit the smallest workshop screen.
TEST_F(RecordingsScreenTest, FitsASmallScreenInEveryLanguage)
{
    Fixtures();
    const QSize tamanho(1024, 600);
    ScreenMetrics::SetGeometry(QRect(QPoint(0, 0), tamanho));
    // Every language the program has is tried at 1024x600. Each screen is built directly, outside
    // the host, and waits for its own reading.
    for (int i = 0; i < QtdIdiomas; ++i) {
        UseLanguage(TTipoIdioma(i));
        RecordingsScreen tela(dir.path(), &pool);
        ASSERT_TRUE(WaitFor([&tela] { return tela.Lida(); })) << i;
        tela.setGeometry(QRect(QPoint(0, 0), tamanho));
        tela.show();
        Settle();
        EXPECT_EQ(tela.size(), tamanho) << i;
        EXPECT_LE(tela.minimumSizeHint().width(), tamanho.width()) << i;
        // A button narrower than its size hint would cut its label in that language.
        for (QPushButton *b : {tela.BotaoReproduz(), tela.BotaoDados(), tela.BotaoPlanilha(), tela.BotaoApaga()})
            EXPECT_GE(b->width(), b->sizeHint().width()) << i << " " << b->text().toStdString();
    }
    ScreenMetrics::SetGeometry({});
}

struct IdiomaCaso
{
    const char *sufixo;
    TTipoIdioma idioma;
    const char *apagar;
};

class RecordingsShots : public RecordingsScreenTest, public ::testing::WithParamInterface<IdiomaCaso>
{};

TEST_P(RecordingsShots, TheListAndTheEmptyFolder)
{
    const IdiomaCaso &c = GetParam();
    UseLanguage(c.idioma);
    Fixtures();
    Open();
    // Checks that the delete button follows the language before the screenshot is taken.
    EXPECT_EQ(screen->BotaoApaga()->text(), QString::fromUtf8(c.apagar));
    Shot(QStringLiteral("recordings-") + c.sufixo);
    // Removing every file and calling Carrega reads the folder again, so the same screen can be
    // captured with its empty notice.
    for (const QString &f : QDir(dir.path()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::remove(dir.filePath(f)));
    screen->Carrega();
    ASSERT_TRUE(WaitFor([this] { return screen->Lida(); }));
    EXPECT_EQ(screen->Aviso()->text(), Traduz(QStringLiteral("gravacoesVazia")));
    Shot(QStringLiteral("recordings-empty-") + c.sufixo);
}

// Portuguese and German, each with the expected delete button label; the suffix names both the
// test and the screenshot files.
INSTANTIATE_TEST_SUITE_P(Languages, RecordingsShots,
                         ::testing::Values(IdiomaCaso{"ptBr", TTipoIdioma::Portugues, "APAGAR (DELETE)"},
                                           IdiomaCaso{"de", TTipoIdioma::Alemao, "LÖSCHEN (ENTF)"}),
                         [](const auto &_Info) { return std::string(_Info.param.sufixo); });

} // namespace
