/*
 * Checks the debug log that the free functions drive through one global instance. IniciaDebug
 * opens a stamped .ndbg file in the folder given to SetDebugPath, but only when a marker file
 * exists in the documents folder passed to it. AddDebug appends time-prefixed lines. AddDebugInfo
 * collects lines that reach the file only when SaveDebugFile renames it with a tag and, if asked,
 * opens a fresh file. The fixture gives each test new temporary folders and calls EncerraDebug
 * before and after each one, because the instance and the switches outlive a single test.
 */
#include "DebugCapture.h"
#include "TClassSystemDebug.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

namespace {

// The three bytes every log file must start with; textos() strips them before decoding and checks
// that no second copy follows.
const QByteArray kBom("\xEF\xBB\xBF");
const QString kCabecalho = QStringLiteral("*************** INFOS ADICIONAIS");
// A fixed-width 16-character stamp, six digits, an underscore and nine digits, as nomeAberto()
// expects; fixed width also makes names sort in time order.
const QString kFormatoCarimbo = QStringLiteral("yyMMdd_HHmmsszzz");

// Name of a file still open for writing: the stamp and the extension, with no tag.
bool nomeAberto(const QString &nome)
{
    static const QRegularExpression re(QStringLiteral(R"(^\d{6}_\d{9}\.ndbg$)"));
    return re.match(nome).hasMatch();
}

// Name of a saved file; the tag is escaped so that a tag with a space or a dot, such as "apk
// close", matches literally.
bool nomeSalvo(const QString &nome, const QString &tag)
{
    const QRegularExpression re(QStringLiteral(R"(^\d{6}_\d{9}_)") + QRegularExpression::escape(tag)
                                + QStringLiteral(R"(\.ndbg$)"));
    return re.match(nome).hasMatch();
}

// Keeps a BOM in the text so that a second one would show.
QString utf8(const QByteArray &data)
{
    return QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom).decode(data);
}

// The stamp at the start of a file name as a date-time; the century is not in the name.
QDateTime carimboDe(const QString &nome)
{
    // Gives an invalid QDateTime when the name does not start with a stamp, which the callers
    // assert against.
    return QDateTime::fromString(QStringLiteral("20") + nome.left(16), QStringLiteral("yyyyMMdd_HHmmsszzz"));
}

class TClassSystemDebugTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Ends any instance left by an earlier test first, so each test starts with no instance
        // and no open file.
        EncerraDebug();
        ASSERT_TRUE(m_docs.isValid());
        ASSERT_TRUE(m_logs.isValid());
        // Logs go to a folder separate from the marker's, so arquivos() lists only what the log
        // code created.
        SetDebugPath(m_logs.path());
    }

    void TearDown() override { EncerraDebug(); }

    void criaMarcador()
    {
        QFile marcador(m_docs.filePath(QStringLiteral("orva6_debug.txt")));
        ASSERT_TRUE(marcador.open(QIODevice::WriteOnly));
        marcador.write("0\n"); // ignored: only the presence counts
    }

    // ASSERT_* inside this helper returns only from the helper, so a test calling it goes on after
    // a failure.
    void iniciaComMarcador()
    {
        criaMarcador();
        IniciaDebug(m_docs.path());
        ASSERT_TRUE(GetDebugAtivo());
        ASSERT_NE(DebugInstance(), nullptr);
    }

    // Sorted by name, which for stamped names is also the order of creation.
    QStringList arquivos() const { return QDir(m_logs.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QByteArray conteudo(const QString &nome) const
    {
        QFile f(QDir(m_logs.path()).filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
        return f.readAll();
    }

    // The texts of a log file, after checking its BOM, CR LF endings and time prefixes.
    QStringList textos(const QString &nome) const
    {
        // A line is the time prefix "HH:mm:ss.zzz: " followed by the text, which may be empty; \z
        // anchors at the real end of the line.
        static const QRegularExpression linha(QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d\d\d: (.*)\z)"));
        const QByteArray data = conteudo(nome);
        EXPECT_TRUE(data.startsWith(kBom)) << nome.toStdString();
        const QString corpo = utf8(data.mid(kBom.size()));
        // Every line ends in CR LF, so the split leaves one empty last piece, and removeLast()
        // drops it; an empty body splits into one empty piece and gives an empty list.
        EXPECT_TRUE(corpo.isEmpty() || corpo.endsWith(QStringLiteral("\r\n"))) << corpo.toStdString();
        QStringList linhas = corpo.split(QStringLiteral("\r\n"));
        linhas.removeLast();
        QStringList result;
        for (const QString &l : std::as_const(linhas)) {
            const QRegularExpressionMatch m = linha.match(l);
            EXPECT_TRUE(m.hasMatch()) << "bad line: " << l.toStdString();
            // A line that failed to match still adds an empty text, so the list keeps its length
            // after the failure is reported.
            result << m.captured(1);
        }
        return result;
    }

    // The single file saved with this tag.
    QString salvoCom(const QString &tag) const
    {
        QStringList encontrados;
        for (const QString &nome : arquivos()) {
            if (nomeSalvo(nome, tag))
                encontrados << nome;
        }
        EXPECT_EQ(encontrados.size(), 1) << "tag " << tag.toStdString() << ": " << arquivos().join(u' ').toStdString();
        // Gives an empty name when none or several match, so callers can ASSERT_FALSE on
        // isEmpty().
        return encontrados.value(0);
    }

    // Creates, with the given content, every file "<stamp><sufixo>" a call made within the
    // next `ms` milliseconds could name, so that such a call meets an existing file.
    void ocupaNomes(const QString &sufixo, int ms, const QByteArray &conteudo)
    {
        const QDateTime inicio = QDateTime::currentDateTime();
        // Starting 50 ms before now also covers stamps just before the call; the loop creates ms +
        // 50 files in all, the count the duplicate-save test checks.
        for (int i = -50; i < ms; ++i) {
            // Local time, the same clock the log uses for its names.
            QFile f(m_logs.filePath(inicio.addMSecs(i).toString(kFormatoCarimbo) + sufixo));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(conteudo);
        }
    }

    QTemporaryDir m_docs;
    QTemporaryDir m_logs;
};

TEST_F(TClassSystemDebugTest, WithoutMarkerNoFileIsEverCreated)
{
    SetDebugAtivo(true); // a start without the marker must switch off whatever was before
    IniciaDebug(m_docs.path());
    EXPECT_FALSE(GetDebugAtivo());
    EXPECT_FALSE(DebugLigado());

    AddDebug(QStringLiteral("linha"));
    AddDebugInfo(QStringLiteral("info"));
    LimpaDebugInfo();
    // Neither save variant may create a file or an instance while no marker was found.
    SaveDebugFile(QStringLiteral("apk close"), true);
    SaveDebugFile(QStringLiteral("apk_close"), false);
    AddDebug(QStringLiteral("depois"));

    EXPECT_EQ(DebugInstance(), nullptr);
    EXPECT_TRUE(arquivos().isEmpty()) << arquivos().join(u' ').toStdString();
}

TEST_F(TClassSystemDebugTest, MarkerOpensFileWithBomAndGreeting)
{
    iniciaComMarcador();

    const QStringList nomes = arquivos();
    ASSERT_EQ(nomes.size(), 1);
    const QString nome = nomes.first();
    EXPECT_TRUE(nomeAberto(nome)) << nome.toStdString();
    EXPECT_EQ(DebugInstance()->FileName(), nome);
    EXPECT_TRUE(DebugInstance()->ArquivoAberto());

    const QByteArray data = conteudo(nome);
    ASSERT_TRUE(data.startsWith(kBom));
    const QString corpo = utf8(data.mid(kBom.size()));
    static const QRegularExpression primeira(QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d\d\d: Sistema em Debug\r\n\z)"));
    EXPECT_TRUE(primeira.match(corpo).hasMatch()) << corpo.toStdString();

    // The name and the line carry the same instant, in the same clock as QDateTime.
    const QDateTime carimbo = carimboDe(nome);
    ASSERT_TRUE(carimbo.isValid()) << nome.toStdString();
    // The stamp must be near now, within a minute, which also shows that the parsed century and
    // clock are right.
    EXPECT_LT(qAbs(carimbo.msecsTo(QDateTime::currentDateTime())), 60'000);
    const QTime hora = QTime::fromString(corpo.left(12), QStringLiteral("HH:mm:ss.zzz"));
    ASSERT_TRUE(hora.isValid());
    // Taken modulo one day so that a stamp just before midnight and a line just after still
    // compare: a line at 00:00:00.100 and a stamp at 23:59:59.900 give (100 − 86,399,900 +
    // 86,400,000) % 86,400,000 = 200 ms.
    const int diferenca =
        (hora.msecsSinceStartOfDay() - carimbo.time().msecsSinceStartOfDay() + 86'400'000) % 86'400'000;
    EXPECT_LT(diferenca, 1000);
}

TEST_F(TClassSystemDebugTest, NamesAndLinesUseLocalTime)
{
    // A fixed zone three hours behind UTC, without daylight saving, makes local and UTC differ.
    const std::optional<QByteArray> tzAntigo =
        qEnvironmentVariableIsSet("TZ") ? std::optional(qgetenv("TZ")) : std::nullopt;
    qputenv("TZ", "ORV+3");
    // tzset makes the C library read the new TZ now, rather than keep the zone it had already
    // loaded.
    tzset();
    // Restores the zone in its destructor, so that an ASSERT returning early still leaves later
    // tests in the normal zone.
    struct Restaura
    {
        const std::optional<QByteArray> &tz;
        ~Restaura()
        {
            if (tz)
                qputenv("TZ", *tz);
            else
                qunsetenv("TZ");
            tzset();
        }
    } restaura{tzAntigo};

    iniciaComMarcador();
    const QString nome = DebugInstance()->FileName();
    QDateTime carimbo = carimboDe(nome);
    ASSERT_TRUE(carimbo.isValid()) << nome.toStdString();
    // Reading the parsed local wall-clock fields as UTC lets them be compared with UTC moved back
    // three hours.
    carimbo.setTimeSpec(Qt::UTC); // compare wall-clock fields only
    const QDateTime esperado = QDateTime::currentDateTimeUtc().addSecs(-3 * 3600);
    EXPECT_LT(qAbs(carimbo.msecsTo(esperado)), 60'000) << nome.toStdString();

    const QByteArray data = conteudo(nome);
    const QTime hora =
        QTime::fromString(QString::fromLatin1(data.mid(kBom.size(), 12)), QStringLiteral("HH:mm:ss.zzz"));
    ASSERT_TRUE(hora.isValid());
    const int diferenca =
        (hora.msecsSinceStartOfDay() - esperado.time().msecsSinceStartOfDay() + 86'400'000 + 60'000) % 86'400'000;
    EXPECT_LT(diferenca, 120'000);
}

TEST_F(TClassSystemDebugTest, EachLineIsUtf8AndOnDiskAtOnce)
{
    iniciaComMarcador();
    const QString nome = DebugInstance()->FileName();

    // An empty text still makes a line that has only the time prefix.
    AddDebug(QStringLiteral("Conexão é válida"));
    AddDebug(QString());

    // Read while the file is still open: nothing may wait in a buffer.
    EXPECT_EQ(textos(nome),
              QStringList({QStringLiteral("Sistema em Debug"), QStringLiteral("Conexão é válida"), QString()}));
    // Raw bytes: the text is stored as UTF-8 and ended by CR LF.
    EXPECT_TRUE(conteudo(nome).contains("Conex\xC3\xA3o \xC3\xA9 v\xC3\xA1lida\r\n"));
}

TEST_F(TClassSystemDebugTest, SaveRenamesWithSaveTimeAndTagThenStartsNewFile)
{
    iniciaComMarcador();
    const QString aberto = DebugInstance()->FileName();
    AddDebug(QStringLiteral("antes"));
    QThread::msleep(5); // so that the save time differs from the opening time

    // With true a new file is opened at once after the rename.
    SaveDebugFile(QStringLiteral("apk close"), true);

    const QString salvo = salvoCom(QStringLiteral("apk close"));
    ASSERT_FALSE(salvo.isEmpty());
    // Comparing stamps as strings works because they are fixed-width digits.
    EXPECT_GT(salvo.left(16), aberto.left(16)) << "named after the opening, not the save";
    EXPECT_EQ(textos(salvo), QStringList({QStringLiteral("Sistema em Debug"), QStringLiteral("antes")}));

    ASSERT_TRUE(DebugInstance()->ArquivoAberto());
    const QString novo = DebugInstance()->FileName();
    EXPECT_TRUE(nomeAberto(novo)) << novo.toStdString();
    QStringList esperados{salvo, novo};
    esperados.sort();
    EXPECT_EQ(arquivos(), esperados);
    // A file opened by a save holds only the BOM; the greeting line is written only when
    // IniciaDebug opens a file.
    EXPECT_EQ(conteudo(novo), kBom);

    AddDebug(QStringLiteral("depois"));
    EXPECT_EQ(textos(novo), QStringList{QStringLiteral("depois")});
    // Lines added after the save go only to the new file, and the saved file stays as it was.
    EXPECT_EQ(textos(salvo), QStringList({QStringLiteral("Sistema em Debug"), QStringLiteral("antes")}));
}

TEST_F(TClassSystemDebugTest, InfoBlockIsWrittenOnEverySaveUntilCleared)
{
    const QString porta = QStringLiteral("*** porta=ttyUSB0");
    const QString versao = QStringLiteral("*** versão 6.0");
    iniciaComMarcador();

    SaveDebugFile(QStringLiteral("s1"), true);
    // No info was added yet, so the saved file has no info header.
    EXPECT_EQ(textos(salvoCom(QStringLiteral("s1"))), QStringList{QStringLiteral("Sistema em Debug")});

    AddDebugInfo(QStringLiteral("porta=ttyUSB0"));
    AddDebugInfo(QStringLiteral("versão 6.0"));
    EXPECT_TRUE(textos(DebugInstance()->FileName()).isEmpty()) << "infos are written only on save";
    AddDebug(QStringLiteral("a"));
    SaveDebugFile(QStringLiteral("s2"), true);
    // On save, the header and each info line, prefixed with "*** ", come after the file's own
    // lines.
    EXPECT_EQ(textos(salvoCom(QStringLiteral("s2"))), QStringList({QStringLiteral("a"), kCabecalho, porta, versao}));

    SaveDebugFile(QStringLiteral("s3"), true);
    // Infos are kept after a save and written again into the next saved file.
    EXPECT_EQ(textos(salvoCom(QStringLiteral("s3"))), QStringList({kCabecalho, porta, versao}));

    LimpaDebugInfo();
    SaveDebugFile(QStringLiteral("s4"), true);
    // After LimpaDebugInfo the header is still written, now with no info lines under it.
    EXPECT_EQ(textos(salvoCom(QStringLiteral("s4"))), QStringList{kCabecalho});

    AddDebugInfo(QStringLiteral("nova"));
    SaveDebugFile(QStringLiteral("s5"), false);
    // The info block is also written when no new file is asked for.
    EXPECT_EQ(textos(salvoCom(QStringLiteral("s5"))), QStringList({kCabecalho, QStringLiteral("*** nova")}));
}

TEST_F(TClassSystemDebugTest, InfoIsIgnoredWhileOffOrWithoutInstanceButSaveIsNot)
{
    // The switch is on but no instance exists, so the info is dropped and no file appears.
    SetDebugAtivo(true);
    AddDebugInfo(QStringLiteral("sem instância"));
    EXPECT_EQ(DebugInstance(), nullptr);
    EXPECT_TRUE(arquivos().isEmpty());

    iniciaComMarcador();
    SetDebugAtivo(false);
    AddDebugInfo(QStringLiteral("desligado"));
    AddDebug(QStringLiteral("desligado"));
    // Lines and infos are ignored while the switch is off, but the save still renames the open
    // file.
    SaveDebugFile(QStringLiteral("off"), false);

    EXPECT_EQ(textos(salvoCom(QStringLiteral("off"))), QStringList{QStringLiteral("Sistema em Debug")});
}

TEST_F(TClassSystemDebugTest, AfterFinalSaveNothingIsWrittenUntilANewFileIsAsked)
{
    iniciaComMarcador();
    AddDebug(QStringLiteral("fim"));
    SaveDebugFile(QStringLiteral("apk_close"), false);

    const QString salvo = salvoCom(QStringLiteral("apk_close"));
    ASSERT_FALSE(salvo.isEmpty());
    ASSERT_NE(DebugInstance(), nullptr);
    // With false, the instance stays but holds no open file.
    EXPECT_FALSE(DebugInstance()->ArquivoAberto());
    const QByteArray antes = conteudo(salvo);

    AddDebug(QStringLiteral("perdida"));
    AddDebugInfo(QStringLiteral("perdida"));
    SaveDebugFile(QStringLiteral("apk_close"), false);
    // With no file open, lines, infos and another final save change nothing on disk.
    EXPECT_EQ(arquivos(), QStringList{salvo});
    EXPECT_EQ(conteudo(salvo), antes);

    // Asking for a new file opens one even though none was open to save.
    SaveDebugFile(QStringLiteral("x"), true);
    ASSERT_TRUE(DebugInstance()->ArquivoAberto());
    const QString novo = DebugInstance()->FileName();
    EXPECT_TRUE(nomeAberto(novo)) << novo.toStdString();
    EXPECT_EQ(arquivos().size(), 2);
    EXPECT_EQ(conteudo(novo), kBom);
}

TEST_F(TClassSystemDebugTest, SaveOntoExistingNameKeepsOpeningName)
{
    iniciaComMarcador();
    const QString aberto = DebugInstance()->FileName();
    // The non-ASCII text also checks the UTF-8 of the line kept under the opening name.
    AddDebug(QStringLiteral("conteúdo"));

    QElapsedTimer relogio;
    relogio.start();
    const int janela = 2000;
    ocupaNomes(QStringLiteral("_dup.ndbg"), janela, "ocupado");
    SaveDebugFile(QStringLiteral("dup"), false);
    // Unless the save happened within the window, its name may not have been taken, and the checks
    // below would prove nothing.
    ASSERT_LT(relogio.elapsed(), janela) << "save fell outside the occupied names";

    EXPECT_FALSE(DebugInstance()->ArquivoAberto());
    // When every save name is taken, the file keeps its opening name and its content.
    EXPECT_EQ(textos(aberto), QStringList({QStringLiteral("Sistema em Debug"), QStringLiteral("conteúdo")}));
    int ocupados = 0;
    for (const QString &nome : arquivos()) {
        if (nomeSalvo(nome, QStringLiteral("dup"))) {
            ++ocupados;
            ASSERT_EQ(conteudo(nome), QByteArray("ocupado")) << nome.toStdString();
        }
    }
    // Every occupied name still holds "ocupado": the save neither overwrote any of them nor added
    // another name with the tag.
    EXPECT_EQ(ocupados, janela + 50);
    EXPECT_EQ(arquivos().size(), ocupados + 1);
}

TEST_F(TClassSystemDebugTest, OpeningOverwritesStaleFileOfSameName)
{
    // Every name an opening could pick within the window already exists with old content.
    ocupaNomes(QStringLiteral(".ndbg"), 2000, "velho");
    iniciaComMarcador();
    // The opened file was truncated: only the greeting is left, and none of the old text.
    EXPECT_EQ(textos(DebugInstance()->FileName()), QStringList{QStringLiteral("Sistema em Debug")});
}

TEST_F(TClassSystemDebugTest, UnwritableFolderIsHarmless)
{
    {
        QFile arquivo(m_logs.filePath(QStringLiteral("arquivo.txt")));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    }
    criaMarcador();
    // Permissions do not stop root, so the folders are made impossible instead.
    for (const char *sub : {"nao/existe", "arquivo.txt/sub"}) {
        SCOPED_TRACE(sub);
        // Ends the instance from the previous pass so that IniciaDebug starts again with the new
        // path.
        EncerraDebug();
        SetDebugPath(m_logs.filePath(QString::fromLatin1(sub)));

        EXPECT_NO_THROW({
            IniciaDebug(m_docs.path());
            AddDebug(QStringLiteral("linha"));
            AddDebugInfo(QStringLiteral("info"));
            LimpaDebugInfo();
            SaveDebugFile(QStringLiteral("apk close"), true);
            AddDebug(QStringLiteral("linha"));
            SaveDebugFile(QStringLiteral("apk_close"), false);
            AddDebug(QStringLiteral("linha"));
        });
        ASSERT_NE(DebugInstance(), nullptr);
        // The instance exists, because the marker was found, but no file could be opened.
        EXPECT_FALSE(DebugInstance()->ArquivoAberto());

        QStringList criados;
        QDirIterator it(m_logs.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            criados << QDir(m_logs.path()).relativeFilePath(it.next());
        // Nothing was created anywhere under the log folder, including any missing parent folders.
        EXPECT_EQ(criados, QStringList{QStringLiteral("arquivo.txt")});
    }
}

TEST_F(TClassSystemDebugTest, FolderGetsOneSlashAndDestructorKeepsOpeningName)
{
    for (const QString &fim : {QString(), QStringLiteral("/")}) {
        SCOPED_TRACE(fim.toStdString());
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QString nome;
        {
            // Constructed directly rather than through IniciaDebug, so no greeting line is
            // written.
            TClassSystemDebug debug(dir.path() + fim);
            // The folder ends in exactly one slash, whether or not the caller gave one.
            EXPECT_EQ(debug.FilePath(), dir.path() + u'/');
            nome = debug.FileName();
            debug.AddText(QStringLiteral("até logo"));
        }
        // Destroying the instance closes the file under its opening name, without any rename.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{nome});
        QFile f(QDir(dir.path()).filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        EXPECT_TRUE(data.startsWith(kBom));
        const QString corpo = utf8(data.mid(kBom.size()));
        static const QRegularExpression unica(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d: até logo\r\n\\z"));
        EXPECT_TRUE(unica.match(corpo).hasMatch()) << corpo.toStdString();
    }
}

TEST_F(TClassSystemDebugTest, CaptureRecordsBareTextsWithSwitchOff)
{
    // DebugLigado reports whether lines are being taken at all, through the switch or through a
    // capture.
    EXPECT_FALSE(DebugLigado());
    {
        DebugCapture captura;
        // A capture turns line taking on by itself, while the GetDebugAtivo switch stays off.
        EXPECT_TRUE(DebugLigado());
        AddDebug(QStringLiteral("Porta aberta: ttyUSB0"));
        AddDebug(QStringLiteral("Leitura 3 bytes"));

        EXPECT_EQ(captura.lines(),
                  QStringList({QStringLiteral("Porta aberta: ttyUSB0"), QStringLiteral("Leitura 3 bytes")}));
        EXPECT_TRUE(captura.anyStartsWith(QStringLiteral("Leitura")));
        // anyStartsWith tests only the start of each captured text.
        EXPECT_FALSE(captura.anyStartsWith(QStringLiteral("bytes")));
        EXPECT_FALSE(GetDebugAtivo());
    }
    EXPECT_FALSE(DebugLigado());
    SetDebugAtivo(true);
    EXPECT_TRUE(DebugLigado());
    SetDebugAtivo(false);

    // Capturing neither creates an instance nor writes a file.
    EXPECT_EQ(DebugInstance(), nullptr);
    EXPECT_TRUE(arquivos().isEmpty());
}

TEST_F(TClassSystemDebugTest, CaptureSeesTheFileTextsWithoutTimePrefix)
{
    DebugCapture captura;
    iniciaComMarcador();
    AddDebug(QStringLiteral("x: 1"));

    EXPECT_EQ(captura.lines(), QStringList({QStringLiteral("Sistema em Debug"), QStringLiteral("x: 1")}));
    // The capture holds the same texts as the file, greeting included, only without the time
    // prefix.
    EXPECT_EQ(textos(DebugInstance()->FileName()), captura.lines());
}

} // namespace
