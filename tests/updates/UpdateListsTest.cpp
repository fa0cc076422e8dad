// Folders, names from outside, the service-pack line and the control-list reader.

#include "AppError.h"
#include "DebugCapture.h"
#include "QtPrinters.h"
#include "SafeFileName.h"
#include "TClassFileCrcControlManager.h"
#include "TClassPathManager.h"
#include "TClassUpdateManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void Write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The expected documents folder is the given root joined with a fixed braced folder name. Each
// local path ends in a slash, so a file name can be appended directly, as the later tests do.
TEST(TClassPathManager, LocalFoldersLieUnderTheDocumentsFolderAndAreCreatedWithTheirParents)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    TClassPathManager p;
    p.SetLocalPaths(root.path(), QStringLiteral("/opt/orva6"));
    const QString doc = root.path() + QStringLiteral("/{3f9e2a61-8c47-4d0b-a5e2-6b1c94d07f38}/");
    EXPECT_EQ(p.PathExe(), QStringLiteral("/opt/orva6/"));
    EXPECT_EQ(p.PathDocOrva6(), doc);
    EXPECT_EQ(p.PathFiles(), doc + QStringLiteral("files/"));
    EXPECT_EQ(p.PathAutoUpdate(), doc + QStringLiteral("files/autoupdate/"));
    EXPECT_EQ(p.PathAdap(), doc + QStringLiteral("files/adaptadores/"));
    EXPECT_EQ(p.PathLocal(), doc + QStringLiteral("files/localizacoes/"));
    EXPECT_EQ(p.PathMnu(), doc + QStringLiteral("files/mnu/"));
    EXPECT_EQ(p.PathLog(), doc + QStringLiteral("files/logs/"));
    EXPECT_EQ(p.PathFlx(), doc + QStringLiteral("files/sw_diag/"));
    EXPECT_EQ(p.PathDictionary(), doc + QStringLiteral("files/dicionarios/"));

    QString erro;
    // CreateDirectories returns false and puts its message into the QString it is given. On
    // success the message is left unused.
    ASSERT_TRUE(p.CreateDirectories(&erro)) << erro.toStdString();
    for (const QString &f : {p.PathDocOrva6(), p.PathFiles(), p.PathAutoUpdate(), p.PathAdap(), p.PathLocal(),
                             p.PathMnu(), p.PathLog(), p.PathFlx(), p.PathDictionary()})
        EXPECT_TRUE(QDir(f).exists()) << f.toStdString();
    // A file where a folder belongs cannot be replaced by the folder.
    QDir(p.PathLog()).removeRecursively();
    // chopped(1) drops the trailing slash, so a plain file takes the log folder's exact name. The
    // message still names the folder path with its slash.
    Write(p.PathLog().chopped(1), "in the way");
    EXPECT_FALSE(p.CreateDirectories(&erro));
    EXPECT_EQ(erro, QStringLiteral("Não conseguiu criar diretorio: ") + p.PathLog());
}

TEST(TClassPathManager, ServerFoldersFollowServicePackLanguageAndHomologation)
{
    TClassPathManager p;
    p.SetServerRoot(QStringLiteral("https://updates.example:8443"));
    EXPECT_EQ(p.PathServerBriselV6(), QStringLiteral("https://updates.example:8443/briselv6/"));
    EXPECT_EQ(p.PathServerOficial(), QStringLiteral("https://updates.example:8443/briselv6/Oficial/"));
    EXPECT_EQ(p.PathServerAdap(), QStringLiteral("https://updates.example:8443/briselv6/Comuns/adaptadores/"));
    EXPECT_EQ(p.PathServerLocal(), QStringLiteral("https://updates.example:8443/briselv6/Comuns/localizacoes/"));
    EXPECT_EQ(p.PathServerDictionary(),
              QStringLiteral("https://updates.example:8443/briselv6/Comuns/dicionarios/win/"));

    // With the second argument false, the mnu folder comes from both numbers. For 7 and 2 that is
    // SP7/mnu/2/.
    p.SetServerPaths(7, false, 2);
    EXPECT_EQ(p.PathServerFilesSP(), QStringLiteral("https://updates.example:8443/briselv6/Oficial/SP7/"));
    EXPECT_EQ(p.PathServerMnu(), QStringLiteral("https://updates.example:8443/briselv6/Oficial/SP7/mnu/2/"));
    EXPECT_EQ(p.PathServerFlx(), QStringLiteral("https://updates.example:8443/briselv6/Oficial/SP7/sw_diag/"));
    // With the second argument true, the service pack disappears from the path and the mnu folder
    // is 0, even though 2 was passed.
    p.SetServerPaths(7, true, 2);
    EXPECT_EQ(p.PathServerMnu(), QStringLiteral("https://updates.example:8443/briselv6/Homolog/mnu/0/"));
    EXPECT_EQ(p.PathServerFlx(), QStringLiteral("https://updates.example:8443/briselv6/Homolog/sw_diag/"));
}

TEST(SafeFileName, OnlyPlainNamesInsideTheFolderPass)
{
    // "COM10.txt" and "consola.png" pass because they only begin like reserved device names. Only
    // the exact reserved stems, as in "NUL.txt" and "com1" below, are refused, in either case.
    for (const char *good : {"M0110.MNU", "dictionary.json", "adap 1.png", "a.b.c", "COM10.txt", "consola.png"})
        EXPECT_TRUE(SafeFileName::IsSafe(QString::fromUtf8(good))) << good;
    // Each bad name is paired with the exact reason text that is later logged as "Nome de arquivo
    // rejeitado (reason): name". The pairs also fix which check wins. A UNC path counts as
    // absolute rather than as a separator. A colon anywhere, even after the extension, counts as a
    // drive letter. ".." counts as containing "..", while a lone "." is a reserved name.
    const std::vector<std::pair<QString, QString>> bad{
        {QString(), QStringLiteral("nome vazio")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("caminho absoluto")},
        {QStringLiteral("\\\\server\\share"), QStringLiteral("caminho absoluto")},
        {QStringLiteral("sub/x.MNU"), QStringLiteral("separador de pasta")},
        {QStringLiteral("sub\\x.MNU"), QStringLiteral("separador de pasta")},
        {QStringLiteral(".."), QStringLiteral("contém ..")},
        {QStringLiteral("x..MNU"), QStringLiteral("contém ..")},
        {QStringLiteral("C:x.MNU"), QStringLiteral("letra de unidade")},
        {QStringLiteral("x.MNU:stream"), QStringLiteral("letra de unidade")},
        {QStringLiteral("x\nMNU"), QStringLiteral("caractere de controle")},
        {QStringLiteral("x") + QChar(0x7F), QStringLiteral("caractere de controle")},
        {QStringLiteral("."), QStringLiteral("nome reservado")},
        {QStringLiteral("NUL.txt"), QStringLiteral("nome reservado")},
        {QStringLiteral("com1"), QStringLiteral("nome reservado")},
        {QStringLiteral("x.MNU."), QStringLiteral("termina em ponto ou espaço")},
        {QStringLiteral("x.MNU "), QStringLiteral("termina em ponto ou espaço")},
        {QString(256, QLatin1Char('a')), QStringLiteral("nome longo demais")},
    };
    for (const auto &[name, reason] : bad)
        EXPECT_EQ(SafeFileName::RejectReason(name), reason) << name.toStdString();
}

TEST(TClassUpdateManager, ServicePackLine)
{
    // The number is the text from the third character up to the first ";", whatever the first two
    // characters are. So "xx0;rest;more" gives 0 and ignores everything after the first ";".
    const std::vector<std::pair<const char *, int>> good{{"SP52;x", 52}, {"SP7;", 7}, {"xx0;rest;more", 0}};
    for (const auto &[line, sp] : good)
        EXPECT_EQ(TClassUpdateManager::ParseSPLine(QString::fromUtf8(line)), std::optional<qint32>(sp)) << line;
    // No ";", no number, a sign or a number too long for a folder name.
    for (const char *line : {"SP52", "SP;x", "SPx;", "SP-5;", "SP+5;", "SP 5;", "SP1234567890;", "", ";(2", "S;52"})
        EXPECT_FALSE(TClassUpdateManager::ParseSPLine(QString::fromUtf8(line)).has_value()) << line;
    // A leading UTF-8 byte-order mark is skipped and the line ends before its CR LF. Only the
    // first of the two lines is returned.
    EXPECT_EQ(TClassUpdateManager::FirstLine("\xEF\xBB\xBFSP9;a\r\nSP3;b\n"), QStringLiteral("SP9;a"));
}

TEST(TClassUpdateManager, LoadFileSPReadsTheFirstLineAndNamesAMissingFile)
{
    QTemporaryDir root;
    TClassUpdateManager m;
    m.PathManager().SetLocalPaths(root.path());
    // The root is given with a trailing slash, yet the expected control path below has a single
    // slash after the port. The path manager therefore joins the root without doubling the
    // separator.
    m.PathManager().SetServerRoot(QStringLiteral("http://127.0.0.1:1/"));
    m.PrepareFileSP();
    EXPECT_EQ(m.FileSP().FFileName, QStringLiteral("spctrl.txt"));
    EXPECT_EQ(m.FileSP().FLocalPath, m.PathManager().PathDocOrva6());
    EXPECT_EQ(m.FileSP().FServerPath, QStringLiteral("http://127.0.0.1:1/briselv6/Oficial/"));
    // LoadFileSP reports a missing local control file by throwing AppError, not by a return value.
    // The FAIL line is reached only if nothing was thrown.
    try {
        m.LoadFileSP();
        FAIL() << "no error for a missing file";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Arquivo de controle de SP não existe."));
    }
    Write(m.PathManager().PathDocOrva6() + QStringLiteral("spctrl.txt"), "SP7;x\nSP9;y\n");
    // The file has two lines and only the first, "SP7;x", is parsed, giving 7.
    m.LoadFileSP();
    EXPECT_EQ(m.SP(), 7);
    Write(m.PathManager().PathDocOrva6() + QStringLiteral("spctrl.txt"), "SPabc;x\n");
    // A first line that ParseSPLine refuses also makes LoadFileSP throw.
    EXPECT_THROW(m.LoadFileSP(), AppError);
}

class ControlList : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Folder() const { return dir.path() + QLatin1Char('/'); }

    // The message LoadCrcFileContent raises for _Bytes, empty when it loads.
    QString LoadError(const QByteArray &_Bytes)
    {
        // Every call overwrites the same control file in the fixture's folder, so the calls in one
        // test do not affect each other.
        Write(Folder() + QStringLiteral("FileCrcControl.json"), _Bytes);
        TClassFileCrcControlManager m(Folder(), QStringLiteral("FileCrcControl.json"));
        try {
            m.LoadCrcFileContent();
        } catch (const AppError &e) {
            return e.message();
        }
        // Reaching this point means no exception was thrown, and the empty QString marks a
        // successful load.
        return {};
    }

    QTemporaryDir dir;
};

TEST_F(ControlList, EntriesAreReadInOrderWithMembersMatchedWithoutRegardToCase)
{
    // Members are matched without regard to case ("FN", "Crc"). Unknown members such as "extra"
    // are ignored, and the name M0110.MNU appears twice on purpose.
    Write(Folder() + QStringLiteral("FileCrcControl.json"),
          R"([{"fn":"M0110.MNU","crc":"7128171145767219210","extra":1},
              {"FN":"dictionary.json","Crc":"0","size":12},
              {"fn":"M0110.MNU","crc":"5"}])");
    TClassFileCrcControlManager m(Folder(), QStringLiteral("FileCrcControl.json"));
    EXPECT_TRUE(m.LoadCrcFileContent());
    ASSERT_EQ(m.Lista().size(), 3u);
    EXPECT_EQ(m.Lista()[1].FFn, QStringLiteral("dictionary.json"));
    EXPECT_EQ(m.Lista()[1].FCrc, QStringLiteral("0"));
    EXPECT_EQ(m.Lista()[1].FSize, 12);
    // An entry without a "size" member gets -1, while the second entry keeps its 12.
    EXPECT_EQ(m.Lista()[0].FSize, -1);
    // The first of a repeated name; nothing for a name not there or empty.
    ASSERT_NE(m.GetInfoCrc(QStringLiteral("M0110.MNU")), nullptr);
    EXPECT_EQ(m.GetInfoCrc(QStringLiteral("M0110.MNU"))->FCrc, QStringLiteral("7128171145767219210"));
    // Member names ignore case, but file name lookup does not: the lowercase name finds nothing.
    EXPECT_EQ(m.GetInfoCrc(QStringLiteral("m0110.mnu")), nullptr);
    EXPECT_EQ(m.GetInfoCrc(QString()), nullptr);
    // Loading again appends.
    m.LoadCrcFileContent();
    // A second load of the same three-entry file gives 3 + 3 = 6. The list is not cleared first,
    // so the repeated name now appears four times.
    EXPECT_EQ(m.Lista().size(), 6u);
}

TEST_F(ControlList, HostileNamesAndBadCrcsAreLeftOutWithTheirReason)
{
    DebugCapture log;
    Write(
        Folder() + QStringLiteral("FileCrcControl.json"),
        R"([{"fn":"../../evil","crc":"1"},{"fn":"..","crc":"1"},{"fn":"/etc/passwd","crc":"1"},{"fn":"C:\\x.MNU","crc":"1"},
              {"fn":"a\u0001b","crc":"1"},{"crc":"1"},{"fn":"ok.MNU","crc":"01"},{"fn":"ok.MNU","crc":"18446744073709551616"},
              {"fn":"ok.MNU","crc":"-1"},{"fn":"good.MNU","crc":"18446744073709551615"}])");
    TClassFileCrcControlManager m(Folder(), QStringLiteral("FileCrcControl.json"));
    m.LoadCrcFileContent();
    // Only one of the ten entries survives. A CRC with a leading zero ("01") is refused, as are
    // "18446744073709551616" (one more than the largest unsigned 64-bit value) and "-1". The
    // largest value itself, in good.MNU, is accepted.
    ASSERT_EQ(m.Lista().size(), 1u);
    EXPECT_EQ(m.Lista()[0].FFn, QStringLiteral("good.MNU"));
    // "../../evil" is reported for its separators rather than for "..", so the separator check
    // runs first.
    EXPECT_TRUE(log.contains(QStringLiteral("Nome de arquivo rejeitado (separador de pasta): ../../evil")));
    EXPECT_TRUE(log.contains(QStringLiteral("Nome de arquivo rejeitado (contém ..): ..")));
    EXPECT_TRUE(log.contains(QStringLiteral("Nome de arquivo rejeitado (caminho absoluto): /etc/passwd")));
    EXPECT_TRUE(log.contains(QStringLiteral("Nome de arquivo rejeitado (letra de unidade): C:\\x.MNU")));
    EXPECT_TRUE(log.contains(QStringLiteral("Nome de arquivo rejeitado (caractere de controle): a") + QChar(1)
                             + QLatin1Char('b')));
    // The entry with no "fn" member is treated as an empty name and logged with nothing after the
    // colon.
    EXPECT_TRUE(log.contains(QStringLiteral("Nome de arquivo rejeitado (nome vazio): ")));
    EXPECT_TRUE(log.contains(QStringLiteral("CRC inválido, arquivo ignorado: ok.MNU - 01")));
}

TEST_F(ControlList, UnreadableListsRaiseTheTextsTheStartScreenShows)
{
    EXPECT_EQ(LoadError("[]"), QString());
    // Element 1 is the number 3, and the message counts elements from zero.
    EXPECT_EQ(LoadError("[{\"fn\":\"a\",\"crc\":\"1\"}, 3]"),
              QStringLiteral("Falha ao ler json: FileCrcControl.json - o elemento 1 não é um objeto"));
    EXPECT_EQ(LoadError("{\"fn\":\"a\"}"),
              QStringLiteral("Falha ao ler json: FileCrcControl.json - o conteúdo não é uma lista"));
    // A syntax error carries the JSON library's own exception text after the file name. Only its
    // start is checked because the rest depends on the library.
    EXPECT_TRUE(
        LoadError("[{\"fn\":")
            .startsWith(QStringLiteral("Falha ao ler json: FileCrcControl.json - [json.exception.parse_error")));
    QFile::remove(Folder() + QStringLiteral("FileCrcControl.json"));
    TClassFileCrcControlManager m(Folder(), QStringLiteral("FileCrcControl.json"));
    try {
        m.LoadCrcFileContent();
        FAIL() << "no error for a missing list";
    } catch (const AppError &e) {
        // The missing-file case throws as well, with a different text that names only the file.
        EXPECT_EQ(e.message(), QStringLiteral("Arquivo não encontrado: FileCrcControl.json"));
    }
}

TEST_F(ControlList, WrittenListReadsBackEntryForEntry)
{
    const std::vector<TClassFileCrcControlValue> list{
        {QStringLiteral("1"), QStringLiteral("a.MNU"), 10},
        {QStringLiteral("18446744073709551615"), QStringLiteral("b.png"), -1}};
    std::vector<TClassFileCrcControlValue> back;
    // Parse returns an empty QString on success and fills the vector it is given. A size of -1 and
    // the largest 64-bit CRC both survive the round trip through ToJson.
    ASSERT_EQ(TClassFileCrcControlManager::Parse(TClassFileCrcControlManager::ToJson(list), back), QString());
    ASSERT_EQ(back.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back[i].FFn, list[i].FFn);
        EXPECT_EQ(back[i].FCrc, list[i].FCrc);
        EXPECT_EQ(back[i].FSize, list[i].FSize);
    }
}

} // namespace
