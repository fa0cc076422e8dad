// Recording live data: the file the writer makes reads back equal, a file cut anywhere opens
// with every complete record before the cut, a write error stops the recording and keeps what
// was written, a slow disk never holds the caller, and the recorder takes every value of the
// parameter manager's frames.

#include "LiveDataRecorder.h"
#include "ManualClock.h"
#include "QtPrinters.h"
#include "RecordingFileName.h"
#include "RecordingFormat.h"
#include "RecordingReader.h"
#include "RecordingTestSupport.h"
#include "RecordingWriter.h"
#include "TClassParamManager.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

using namespace recording_test;

namespace {

// The parameters known at the start. Id 3 in sampleValues is not among them and must be declared
// during the recording.
const std::vector<RecordingHeader::Parameter> kParams{
    {1, QStringLiteral("Rotação do motor"), QStringLiteral("rpm"), 0, 8000},
    {2, QStringLiteral("Temperatura"), QStringLiteral("°C"), -40, 150},
};

// Five values across three parameters. The third repeats the first's bytes and text with the flag
// set to false, and the fourth carries a non-ASCII text and a 0xFF byte.
std::vector<RecordedValue> sampleValues()
{
    return {
        value(1000, 1, 0x11, floatBytes(850), QStringLiteral("850 rpm")),
        value(1000, 2, 0x81, floatBytes(89.4f), QStringLiteral("89.4 °C")),
        value(1100, 1, 0x11, floatBytes(850), QStringLiteral("850 rpm"), false),
        value(1200, 3, 0x6F, QByteArray("\x41\x42\x43\xFF", 4), QStringLiteral("ÁBC – ok")),
        value(1300, 2, 0x8F, floatBytes(2), QStringLiteral("Ligado")),
    };
}

// Reads back what a device got, whatever happens to the writer.
class MemoryDevice : public QIODevice
{
public:
    // Opens itself write-only and unbuffered, so each write the writer makes reaches writeData at
    // once.
    MemoryDevice() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    // Returns a copy under the lock, because the writer's thread may be appending at the same
    // time.
    QByteArray bytes() const
    {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }

    // Accepts at most this many bytes in all; the write that reaches it is cut and fails.
    void setLimit(qint64 _limit)
    {
        std::lock_guard lock(m_mutex);
        m_limit = _limit;
    }
    // Holds the writing thread inside its next write until released.
    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_hold = true;
    }
    // True once a write is stuck in hold. False if none arrives within 10 seconds, so a broken
    // writer fails the test instead of hanging it.
    bool waitUntilHeld()
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(10), [this] { return m_held; });
    }
    // Lets the held write go on. m_held stays true.
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_hold = false;
        m_cv.notify_all();
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // The wait releases the mutex while it blocks, so bytes() and release() still work from the
    // test thread. Past the limit, only the bytes that fit are kept and the write fails, as on a
    // full disk. For example, a limit of 100 with 95 bytes held keeps 5 of a 10-byte write and
    // returns -1.
    qint64 writeData(const char *_data, qint64 _size) override
    {
        std::unique_lock lock(m_mutex);
        if (m_hold) {
            m_held = true;
            m_cv.notify_all();
            m_cv.wait(lock, [this] { return !m_hold; });
        }
        if (m_limit >= 0 && m_bytes.size() + _size > m_limit) {
            m_bytes.append(_data, m_limit - m_bytes.size());
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        m_bytes.append(_data, _size);
        return _size;
    }

private:
    // Mutable, so the const bytes() can lock it.
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    QByteArray m_bytes;
    // Negative means no limit.
    qint64 m_limit = -1;
    bool m_hold = false;
    bool m_held = false;
};

// Bytes of a recording as a crash leaves it: no end record.
QByteArray crashedFile(const std::vector<RecordedValue> &_values, std::vector<qsizetype> &_ends)
{
    QByteArray bytes = RecordingFormat::Preambulo()
                       + RecordingFormat::Encode(RecordingFormat::Kind::Header, header(kParams).ToJson());
    // _ends[i] becomes the offset just past value i's record, so the caller can tell which records
    // a cut keeps whole.
    _ends.clear();
    for (const RecordedValue &v : _values) {
        RecordingFormat::AppendValue(bytes, v);
        _ends.push_back(bytes.size());
    }
    return bytes;
}

} // namespace

TEST(RecordingFile, WrittenValuesReadBackEqual)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.o6rec"));
    const std::vector<RecordedValue> values = sampleValues();
    {
        // The writer lives in its own scope, so it is destroyed before the file is read.
        RecordingWriter w;
        QString erro;
        ASSERT_TRUE(w.Abre(path, header(kParams), erro)) << erro.toStdString();
        for (size_t i = 0; i < values.size(); ++i) {
            // Parameter 3 first appears after the start.
            if (values[i].id == 3) {
                // Declares id 3 before its first value. The reader then lists 3 parameters while
                // the header keeps the 2 from the start.
                EXPECT_TRUE(w.GravaParametro({3, QStringLiteral("VIN"), QString(), 0, 0}));
            }
            EXPECT_TRUE(w.Grava(values[i]));
        }
        w.Fecha();
        // Escritos counts values only, not the parameter record.
        EXPECT_EQ(w.Escritos(), qint64(values.size()));
        EXPECT_TRUE(w.Erro().isEmpty());
    }
    RecordingReader r;
    QString erro;
    ASSERT_TRUE(r.Abre(path, erro)) << erro.toStdString();
    // The header read back is the one given to Abre, without the parameter added later.
    EXPECT_EQ(r.Header(), header(kParams));
    ASSERT_EQ(r.Valores().size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(r.Valores()[i], values[i]) << "value " << i;
    }
    ASSERT_EQ(r.Parametros().size(), 3u);
    EXPECT_EQ(r.Parametros()[2].titulo, QStringLiteral("VIN"));
    EXPECT_TRUE(r.Completa());
    EXPECT_EQ(r.BytesIgnorados(), 0);
    EXPECT_TRUE(r.Lacunas().empty());
}

// Abre refuses a path that exists, reports why, and leaves the file's bytes as they were.
TEST(RecordingFile, ExistingFileIsNeverOverwritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.o6rec"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep");
    f.close();
    RecordingWriter w;
    QString erro;
    EXPECT_FALSE(w.Abre(path, header(kParams), erro));
    EXPECT_FALSE(erro.isEmpty());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep"));
}

// Cut at every byte: the values read are exactly those whose record ends before the cut.
TEST(RecordingFile, CutAtAnyByteOpensWithEveryCompleteRecordBefore)
{
    const std::vector<RecordedValue> values = sampleValues();
    std::vector<qsizetype> ends;
    const QByteArray bytes = crashedFile(values, ends);
    // The offset where the header record ends: the end of the first value minus that value's
    // encoded size. This relies on AppendValue writing what EncodeValue returns.
    const qsizetype headerEnd = ends.front() - RecordingFormat::EncodeValue(values.front()).size();
    // Every cut from nothing through the whole file.
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        RecordingReader r;
        QString erro;
        const bool ok = r.Le(bytes.left(cut), erro);
        // A file cut before its header is complete does not open, and Le gives a reason.
        if (cut < headerEnd) {
            EXPECT_FALSE(ok) << "cut " << cut;
            EXPECT_FALSE(erro.isEmpty());
            continue;
        }
        ASSERT_TRUE(ok) << "cut " << cut << ": " << erro.toStdString();
        // Counts the record ends at or before the cut. A cut exactly at ends[1] keeps 2 values,
        // and one byte earlier keeps 1.
        const size_t whole = size_t(std::upper_bound(ends.begin(), ends.end(), cut) - ends.begin());
        ASSERT_EQ(r.Valores().size(), whole) << "cut " << cut;
        for (size_t i = 0; i < whole; ++i) {
            EXPECT_EQ(r.Valores()[i], values[i]) << "cut " << cut << " value " << i;
        }
        // crashedFile writes no end record, so no cut is complete.
        EXPECT_FALSE(r.Completa());
        // The ignored bytes are the partial record after the last whole one. A cut at ends[0] + 3
        // ignores 3.
        EXPECT_EQ(r.BytesIgnorados(), cut - (whole ? ends[whole - 1] : headerEnd)) << "cut " << cut;
    }
}

TEST(RecordingFile, DamagedRecordIsSkippedAndTheRestRead)
{
    const std::vector<RecordedValue> values = sampleValues();
    std::vector<qsizetype> ends;
    QByteArray bytes = crashedFile(values, ends);
    // A flipped bit in the text of the third value.
    bytes[ends[2] - 6] = char(bytes[ends[2] - 6] ^ 0x10);
    RecordingReader r;
    QString erro;
    ASSERT_TRUE(r.Le(bytes, erro)) << erro.toStdString();
    ASSERT_EQ(r.Valores().size(), values.size() - 1);
    EXPECT_EQ(r.Valores()[1], values[1]);
    // The values after the damaged one move down one place.
    EXPECT_EQ(r.Valores()[2], values[3]);
    EXPECT_EQ(r.BytesIgnorados(), ends[2] - ends[1]);
}

TEST(RecordingFile, RefusesWhatIsNotARecordingOrIsNewer)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    QByteArray newer = RecordingFormat::Preambulo();
    // A version one above what this code knows must be refused, not guessed at. The test treats
    // byte 8 of the preamble as the version.
    newer[8] = char(RecordingFormat::kVersao + 1);
    // Nothing at all, a foreign file, a newer version, and a value with no header before it.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"other file", QByteArray("PK\x03\x04 not a recording at all")},
        {"newer version", newer + RecordingFormat::Encode(RecordingFormat::Kind::Header, header(kParams).ToJson())},
        {"no header", RecordingFormat::Preambulo() + RecordingFormat::EncodeValue(sampleValues()[0])},
    };
    for (const Case &c : cases) {
        RecordingReader r;
        QString erro;
        EXPECT_FALSE(r.Le(c.bytes, erro)) << c.name;
        EXPECT_FALSE(erro.isEmpty()) << c.name;
    }
}

TEST(RecordingWriterErrors, WriteErrorStopsReportsAndKeepsWhatWasWritten)
{
    auto device = std::make_unique<MemoryDevice>();
    MemoryDevice *d = device.get();
    // The first field is the queue capacity, as the slow-disk test names it.
    RecordingWriter w({100, 1, 1000});
    QStringList erros;
    EventToken t = w.FEvent_Erro.Subscribe([&](const QString &e) { erros << e; });
    QString erro;
    // The writer takes ownership of the device. d stays available to the test for reading what was
    // written and setting the limit.
    ASSERT_TRUE(w.Abre(std::move(device), header(kParams), erro)) << erro.toStdString();
    // Room for the start and two values and a half.
    const std::vector<RecordedValue> values = sampleValues();
    // Room for the preamble and header already written, two value records, and 10 bytes of the
    // third. The third write is cut and fails.
    d->setLimit(d->bytes().size() + RecordingFormat::EncodeValue(values[0]).size()
                + RecordingFormat::EncodeValue(values[1]).size() + 10);
    // Grava only queues. The failure shows up later, from the writer's own thread.
    for (const RecordedValue &v : values)
        w.Grava(v);
    // Processes events until an error arrives, for about two seconds at most.
    for (int i = 0; i < 1000 && erros.isEmpty(); ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A single report, with the device's own message.
    EXPECT_EQ(erros, QStringList{QStringLiteral("No space left on device")});
    EXPECT_FALSE(w.Gravando());
    // Once stopped by an error, Grava refuses further values.
    EXPECT_FALSE(w.Grava(values[0]));
    EXPECT_EQ(w.Erro(), QStringLiteral("No space left on device"));
    w.Fecha();

    RecordingReader r;
    // The two whole values read back; the 10 bytes of the cut record are ignored and there is no
    // end record.
    ASSERT_TRUE(r.Le(d->bytes(), erro)) << erro.toStdString();
    ASSERT_EQ(r.Valores().size(), 2u);
    EXPECT_EQ(r.Valores()[0], values[0]);
    EXPECT_EQ(r.Valores()[1], values[1]);
    EXPECT_FALSE(r.Completa());
    EXPECT_EQ(r.BytesIgnorados(), 10);
}

TEST(RecordingWriterErrors, FullDeviceAndMissingFolderAreRefusedAtTheStart)
{
    QTemporaryDir dir;
    QFile notAFolder(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    RecordingWriter w;
    QString erro;
    // The parent "folder" is a file, so the path cannot be created.
    EXPECT_FALSE(w.Abre(dir.filePath(QStringLiteral("file/a.o6rec")), header(kParams), erro));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_FALSE(w.Gravando());

    // On systems that have /dev/full, every write to it fails with no space left. Abre must fail
    // on it at once, so the start is written before Abre returns. Elsewhere this part is skipped.
    if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
        auto full = std::make_unique<QFile>(QStringLiteral("/dev/full"));
        ASSERT_TRUE(full->open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        erro.clear();
        EXPECT_FALSE(w.Abre(std::move(full), header(kParams), erro));
        EXPECT_TRUE(erro.contains(QStringLiteral("space"), Qt::CaseInsensitive)) << erro.toStdString();
        EXPECT_FALSE(w.Gravando());
    }
}

// The disk stalls in the middle of a write: the caller goes on, the queue takes what it can,
// what does not fit is counted, and once the disk is back everything queued is written with
// a gap record where the values were lost.
TEST(RecordingWriterErrors, SlowDiskNeverHoldsTheCallerAndLossesAreRecorded)
{
    constexpr qsizetype kCapacidade = 8;
    auto device = std::make_unique<MemoryDevice>();
    MemoryDevice *d = device.get();
    RecordingWriter w({kCapacidade, 1, 1000});
    QString erro;
    ASSERT_TRUE(w.Abre(std::move(device), header(kParams), erro)) << erro.toStdString();
    // Holds the next write, so the writer's thread is stuck inside v(0)'s write while the queue
    // fills.
    d->hold();
    // Value i is at time 1000 + i and carries i as float and as text.
    const auto v = [](int i) { return value(1000 + i, 1, 0x11, floatBytes(float(i)), QString::number(i)); };
    ASSERT_TRUE(w.Grava(v(0)));
    ASSERT_TRUE(d->waitUntilHeld()) << "the writer never wrote";

    // Run on another thread so that a caller held by the disk fails the test, not hangs it.
    auto feito = std::async(std::launch::async, [&] {
        std::vector<bool> aceitos;
        // Eleven values while the disk is held. v(0) has already left the queue, so the first 8
        // fit and the last 3 are refused.
        for (int i = 1; i <= kCapacidade + 3; ++i)
            aceitos.push_back(w.Grava(v(i)));
        return aceitos;
    });
    ASSERT_EQ(feito.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "Grava waited for the disk";
    const std::vector<bool> aceitos = feito.get();
    std::vector<bool> esperado(kCapacidade, true);
    esperado.insert(esperado.end(), 3, false);
    EXPECT_EQ(aceitos, esperado);
    // The 3 refused values are counted as lost.
    EXPECT_EQ(w.Perdidos(), 3);

    d->release();
    // Fecha writes what is still queued, then the end record.
    w.Fecha();
    RecordingReader r;
    ASSERT_TRUE(r.Le(d->bytes(), erro)) << erro.toStdString();
    // v(0) through v(8): the one held at the disk and the 8 that were queued.
    ASSERT_EQ(r.Valores().size(), size_t(kCapacidade + 1));
    for (int i = 0; i <= kCapacidade; ++i) {
        EXPECT_EQ(r.Valores()[size_t(i)], v(i));
    }
    ASSERT_EQ(r.Lacunas().size(), 1u);
    // The gap runs from the first lost value's time to the last: 1009 to 1011, with 3 values.
    EXPECT_EQ(r.Lacunas()[0], (RecordingFormat::Gap{1000 + kCapacidade + 1, 1000 + kCapacidade + 3, 3}));
    // The gap sits after the 9 values written before it.
    EXPECT_EQ(r.PosicaoLacunas()[0], size_t(kCapacidade + 1));
    EXPECT_TRUE(r.Completa());
}

TEST(RecordingFileNameTest, NamesStaySafeAndInTheFolder)
{
    const QDateTime quando(QDate(2026, 12, 13), QTime(17, 15, 0));
    struct Case
    {
        const char *veiculo;
        const char *sistema;
        const char *nome;
    };
    // Spaces and dots become '-', accents are dropped, and path parts and separators are stripped.
    // Empty or blank parts and ".." fall back to "veiculo" or "sistema", while "CON" is kept as it
    // is.
    const Case cases[] = {
        {"Tarven Luma 1.6 Flex", "Injeção Eletrônica", "Tarven-Luma-1-6-Flex_Injecao-Eletronica_20261213-171500.o6rec"},
        {"../../etc/passwd", "a/b\\c:d*?", "etc-passwd_a-b-c-d_20261213-171500.o6rec"},
        {"", "  ", "veiculo_sistema_20261213-171500.o6rec"},
        {"..", "CON", "veiculo_CON_20261213-171500.o6rec"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RecordingFileName::Nome(QString::fromUtf8(c.veiculo), QString::fromUtf8(c.sistema), quando),
                  QString::fromLatin1(c.nome));
    }
    // A 200-character part is cut to kMaxParte.
    EXPECT_EQ(RecordingFileName::Parte(QString(200, u'x'), QStringLiteral("p")).size(), RecordingFileName::kMaxParte);

    QTemporaryDir dir;
    // Even with "../x" as the vehicle, the path stays directly inside the given folder.
    const QString primeiro = RecordingFileName::Caminho(dir.path(), QStringLiteral("../x"), QStringLiteral("y"), quando);
    EXPECT_EQ(QFileInfo(primeiro).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    QFile f(primeiro);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // When the name is already taken, "-2" is added before the extension.
    EXPECT_EQ(QFileInfo(RecordingFileName::Caminho(dir.path(), QStringLiteral("../x"), QStringLiteral("y"), quando))
                  .fileName(),
              QStringLiteral("x_y_20261213-171500-2.o6rec"));
}

namespace {

// One frame entry: the id and format as hex of the given widths, then the value's bytes as
// written.
QString entry(quint16 id, quint8 formato, const char *valor)
{
    return HexaFromIntBE(id, 4) + QLatin1Char(' ') + HexaFromIntBE(formato, 2) + QLatin1Char(' ')
           + QString::fromLatin1(valor);
}

// A frame's text for TrataDadosPids: "00 01" followed by each entry.
QString frameData(const QStringList &entries)
{
    QString r = QStringLiteral("00 01");
    for (const QString &e : entries)
        r = HexaAppend(r, e);
    return r;
}

class LiveDataRecorderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed default locale makes the formatted texts use '.', as in "10.00 kPa". TearDown
        // puts the system locale back.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m.AddParam(TClassParamContinuo(1, QStringLiteral("Rotação"), QStringLiteral("rpm")));
        m.AddParam(TClassParamContinuo(2, QStringLiteral("Estado"), QString()));
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // The clock starts at 5000, so the recording's inicioMonoMs is 5000.
    ManualClock clock{5000};
    qint64 wall = 1797182100000;
    TClassParamManager m{TClassParamManager::TBuscaBrisel{}};
    // Returned only for id 2 by the lookup below, which makes parameter 2's recorded text
    // "Ligado".
    TClassStatus_Parametros ligado{2, QStringLiteral("Ligado")};
    LiveDataRecorder recorder{m, clock,
                              [this](quint16 id) { return id == 2 ? &ligado : nullptr; },
                              [this] { return wall + clock.nowMs(); }};
};

} // namespace

TEST_F(LiveDataRecorderTest, EveryValueOfTheFramesIsRecordedWithItsTimesAndText)
{
    QTemporaryDir dir;
    // A header with no parameters. The recorder fills them in from the manager: ids 1 and 2 with
    // zero ranges.
    RecordingHeader h = header({});
    h.modelo = QStringLiteral("Luma 1.6");
    QString erro;
    ASSERT_TRUE(recorder.Inicia(dir.path(), h, erro)) << erro.toStdString();
    EXPECT_TRUE(QFileInfo(recorder.Caminho()).fileName().startsWith(QStringLiteral("Tarven-Luma-1-6_Injecao")));

    clock.advance(100);
    m.TrataDadosPids(frameData({entry(1, 0x11, "44 54 80 00"), entry(2, 0x8F, "40 00 00 00")}));
    clock.advance(100);
    // The same speed again: only counted by the filter, recorded all the same.
    m.TrataDadosPids(frameData({entry(1, 0x11, "44 54 80 00")}));
    // A parameter added during the recording.
    m.AddParam(TClassParamContinuo(7, QStringLiteral("Pressão"), QStringLiteral("kPa")));
    clock.advance(50);
    // Id 7 was added after the start, so it is in Parametros but not in the header. Id 9 is not in
    // the manager and is not recorded.
    m.TrataDadosPids(frameData({entry(7, 0x82, "41 20 00 00"), entry(9, 0x82, "41 20 00 00")}));
    // Stops the recording and closes the file. Frames after this are not written.
    recorder.Para();
    EXPECT_FALSE(recorder.Gravando());
    // Values after the stop are not recorded.
    m.TrataDadosPids(frameData({entry(1, 0x11, "44 7A 00 00")}));

    RecordingReader r;
    ASSERT_TRUE(r.Abre(recorder.Caminho(), erro)) << erro.toStdString();
    EXPECT_EQ(r.Header().inicioMonoMs, 5000);
    EXPECT_EQ(r.Header().inicioWallMs, wall + 5000);
    ASSERT_EQ(r.Header().parametros.size(), 2u);
    EXPECT_EQ(r.Header().parametros[0], (RecordingHeader::Parameter{1, QStringLiteral("Rotação"), QStringLiteral("rpm"), 0, 0}));
    ASSERT_EQ(r.Parametros().size(), 3u);
    EXPECT_EQ(r.Parametros()[2].titulo, QStringLiteral("Pressão"));

    // Each recorded raw value is the frame's value bytes in reverse order.
    const std::vector<RecordedValue> esperado{
        value(5100, 1, 0x11, QByteArray("\x00\x80\x54\x44", 4), QStringLiteral("850 rpm")),
        value(5100, 2, 0x8F, QByteArray("\x00\x00\x00\x40", 4), QStringLiteral("Ligado")),
        value(5200, 1, 0x11, QByteArray("\x00\x80\x54\x44", 4), QStringLiteral("850 rpm"), false),
        value(5250, 7, 0x82, QByteArray("\x00\x00\x20\x41", 4), QStringLiteral("10.00 kPa")),
    };
    ASSERT_EQ(r.Valores().size(), esperado.size());
    for (size_t i = 0; i < esperado.size(); ++i) {
        RecordedValue e = esperado[i];
        e.wallMs = wall + e.monoMs;
        EXPECT_EQ(r.Valores()[i], e) << "value " << i;
    }
    EXPECT_TRUE(r.Completa());
}

// A failed start leaves no listener on the manager, and values are still decoded and formatted as
// before.
TEST_F(LiveDataRecorderTest, AFailedStartLeavesTheReadingAlone)
{
    QTemporaryDir dir;
    QString erro;
    EXPECT_FALSE(recorder.Inicia(dir.filePath(QStringLiteral("missing/deeper")), header({}), erro));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_FALSE(recorder.Gravando());
    EXPECT_EQ(m.FEvent_ValorRecebido.Listeners(), 0);
    m.TrataDadosPids(frameData({entry(1, 0x11, "44 54 80 00")}));
    EXPECT_EQ(m.GetParamByID(1)->GetValorFormatado(), QStringLiteral("850"));
}
