/*
 * Unit tests for the update building blocks: dotted-number version comparison and validation,
 * parsing of program and companion-tool descriptors with serial-based entry selection, the encoded
 * hand-off record, the URL rule for packages, and TClassKestromZip extraction. Archives are built
 * with WriteZip in temporary folders. Refused archives are checked by comparing the full folder
 * listing before and after, so any partial write would show.
 */
#include "QtPrinters.h"
#include "TClassJsonApp.h"
#include "TClassKestromZip.h"
#include "TClassSelfUpdate.h"
#include "VersionText.h"
#include "ZipBuilder.h"

#include "AppError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// ---- versions

struct GreaterCase
{
    // Two version texts and the one Greater should return; an empty expectation means no winner.
    const char *a;
    const char *b;
    const char *greater;
};

class VersionGreater : public ::testing::TestWithParam<GreaterCase>
{};

TEST_P(VersionGreater, ComparesPartsAsNumbersFromTheLeft)
{
    const GreaterCase c = GetParam();
    EXPECT_EQ(VersionText::Greater(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), QString::fromLatin1(c.greater));
}

INSTANTIATE_TEST_SUITE_P(Table, VersionGreater,
                         ::testing::Values(GreaterCase{"1.10.0", "1.9.5", "1.10.0"},
                                           GreaterCase{"1.9.5", "1.10.0", "1.10.0"}, GreaterCase{"2.0", "2.0", ""},
                                           GreaterCase{"2.0", "2.0.1", ""}, GreaterCase{"2.0.0.1", "2.0", "2.0.0.1"},
                                           GreaterCase{"2.0.0.0", "2.0", ""},
                                           GreaterCase{"4.2.0.1", "4.2.0.10", "4.2.0.10"},
                                           GreaterCase{"010.0", "9.0", "010.0"}));

TEST(VersionText, PartsAreDigitsOnly)
{
    // Letters, empty parts, signs, spaces, slashes, an exponent and a ten-digit part are all
    // invalid. Greater throws AppError on them rather than returning empty. IsNewer is strict:
    // equal versions are not newer.
    for (const char *bad : {"1.a", "1..2", "", "1.-2", "1. 2", "../1", "1/2", "1.2e3", "1234567890"}) {
        EXPECT_FALSE(VersionText::IsValid(QString::fromLatin1(bad))) << bad;
        EXPECT_THROW(VersionText::Greater(QString::fromLatin1(bad), QStringLiteral("1.0")), AppError) << bad;
    }
    EXPECT_TRUE(VersionText::IsValid(QStringLiteral("4.2.0.1")));
    EXPECT_TRUE(VersionText::IsNewer(QStringLiteral("1.0.0.2"), QStringLiteral("1.0.0.1")));
    EXPECT_FALSE(VersionText::IsNewer(QStringLiteral("1.0.0.1"), QStringLiteral("1.0.0.1")));
    EXPECT_FALSE(VersionText::IsNewer(QStringLiteral("1.0.0.0"), QStringLiteral("1.0.0.1")));
}

// ---- descriptors and the companion tool's serial rules

TEST(JsonAppDescriptor, ReadsMembersWithoutRegardToCaseAndRefusesUnsafeNames)
{
    // Member names match regardless of case. sha256 is optional and stays empty when absent.
    const auto app = JsonAppDescriptor::ParseApp(R"({"FILENAME":"orva6-1.2.zip","Versao":"1.2.0.0"})");
    ASSERT_TRUE(app);
    EXPECT_EQ(app->FFileName, QStringLiteral("orva6-1.2.zip"));
    EXPECT_EQ(app->FVersao, QStringLiteral("1.2.0.0"));
    EXPECT_TRUE(app->FSha256.isEmpty());

    // Refused descriptors: file names with "..", an absolute path, a backslash or a drive prefix;
    // versions containing "/" or letters; the sha256 "abc"; a missing or numeric versao; an array
    // root; and text that is not JSON.
    for (const char *bad : {R"({"fileName":"../x.zip","versao":"1.0"})", R"({"fileName":"/tmp/x.zip","versao":"1.0"})",
                            R"({"fileName":"a\\b.zip","versao":"1.0"})", R"({"fileName":"c:x.zip","versao":"1.0"})",
                            R"({"fileName":"x.zip","versao":"1.0/../2"})", R"({"fileName":"x.zip","versao":"1.x"})",
                            R"({"fileName":"x.zip","versao":"1.0","sha256":"abc"})", R"({"fileName":"x.zip"})",
                            R"(["x.zip","1.0"])", R"({"fileName":"x.zip","versao":1})", "not json"})
        EXPECT_FALSE(JsonAppDescriptor::ParseApp(bad)) << bad;
}

// Builds a version entry from enabled ranges and disabled and enabled serial lists; every other
// member keeps its default.
TClassJsonAppVersions Entry(const char *_Versao, std::vector<TClassRange> _Ranges, std::vector<qint64> _Disabled = {},
                            std::vector<qint64> _Enabled = {})
{
    TClassJsonAppVersions v;
    v.FVersao = QString::fromLatin1(_Versao);
    v.FRangeEnabled = std::move(_Ranges);
    v.FSerialDisabled = std::move(_Disabled);
    v.FSerialEnabled = std::move(_Enabled);
    return v;
}

TEST(CompanionToolList, SerialRulesPickTheEntry)
{
    const auto lista = JsonAppDescriptor::ParseAppManager(R"({"appVersions":[
        {"rangeEnabled":[{"rangeStart":1,"rangeEnd":5000}],"serialDisabled":[1500],"serialEnabled":[],
         "tipoVersao":"tveNew","fileName":"BriselIDE_5_0_0_0.zip","versao":"5.0.0.0"},
        {"rangeEnabled":[{"rangeStart":1000,"rangeEnd":2000}],"serialDisabled":[],"serialEnabled":[],
         "tipoVersao":"tveOld","fileName":"BriselIDE_4_2_0_1.zip","versao":"4.2.0.1"}]})");
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->FAppVersions.size(), 2u);
    // Serial 1500 is inside the first entry's range but disabled there, so the second entry is
    // chosen. Serial 10 is only in the first entry's range.
    const TClassJsonAppVersions *v = lista->GetVersion(1500);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->FVersao, QStringLiteral("4.2.0.1"));
    EXPECT_EQ(v->FTipoVersao, TTipoVersaoEnum::tveOld);
    EXPECT_EQ(lista->GetVersion(10)->FVersao, QStringLiteral("5.0.0.0"));
    // Nobody enabled: the first version of the old line.
    EXPECT_EQ(lista->GetVersion(9999)->FVersao, QStringLiteral("4.2.0.1"));
}

TEST(CompanionToolList, EnabledWinsOverDisabledAndAZeroRangeClosesTheRanges)
{
    // A serial that is both disabled and enabled counts as enabled.
    EXPECT_TRUE(Entry("5.0", {}, {77}, {77}).GetSerialEnabled(77));
    // A {0, 0} range ends the list: 50 is refused although {1, 100000} would cover it. Ranges
    // before the {0, 0} still count (15), those after it do not (35).
    const TClassJsonAppVersions fechada = Entry("5.0", {{0, 0}, {1, 100000}});
    EXPECT_FALSE(fechada.GetSerialEnabled(50));
    EXPECT_TRUE(Entry("5.0", {{10, 20}, {0, 0}, {30, 40}}, {}).GetSerialEnabled(15));
    EXPECT_FALSE(Entry("5.0", {{10, 20}, {0, 0}, {30, 40}}, {}).GetSerialEnabled(35));
    // Range ends are inclusive: 20 is enabled, 21 is not.
    EXPECT_TRUE(Entry("5.0", {{10, 20}}).GetSerialEnabled(20));
    EXPECT_FALSE(Entry("5.0", {{10, 20}}).GetSerialEnabled(21));

    TClassJsonAppManager m;
    m.FAppVersions = {Entry("5.1", {}), Entry("3.0", {})};
    EXPECT_EQ(m.GetVersion(1), nullptr) << "no entry enabled and none beginning with 4";
}

// ---- hand-off record

TEST(HandOffRecord, EncodesEveryTextInTheOrderGiven)
{
    // Reserved characters, including ".", ":", "\" and the space, become "%" plus two uppercase
    // hex digits.
    EXPECT_EQ(TClassExeAutoUpdate::Encode(QStringLiteral("C:\\Program Files\\App.exe")),
              QStringLiteral("C%3A%5CProgram%20Files%5CApp%2Eexe"));
    // "%" itself stays: encoding is not reversible for texts already holding an escape.
    EXPECT_EQ(TClassExeAutoUpdate::Encode(QStringLiteral("http://h:1/a b%")),
              QStringLiteral("http%3A%2F%2Fh%3A1%2Fa%20b%"));

    TClassExeAutoUpdate r;
    r.FServerZip = QStringLiteral("orva6-1.2.zip");
    r.FVersaoNova = QStringLiteral("1.2.0.0");
    r.FNomeExetutavel = QStringLiteral("/opt/orva 6/versions/1.0.0.0/orva6");
    r.FVersaoAtual = QStringLiteral("1.0.0.0");
    r.FPathServidor = QStringLiteral("http://127.0.0.1:9000/Orva6/files/exe/");
    // Keys come out in a fixed order. serverLogo and nomeApp, never set on r, are written from
    // defaults and encoded like the rest. FromJson decodes them, and refuses a record holding only
    // serverZip.
    EXPECT_EQ(
        r.ToJson(),
        QByteArray(
            R"({"serverZip":"orva6-1%2E2%2Ezip","versaoNova":"1%2E2%2E0%2E0","serverLogo":"orva6%2Epng",)"
            R"("nomeApp":"Orva%206","nomeExetutavel":"%2Fopt%2Forva%206%2Fversions%2F1%2E0%2E0%2E0%2Forva6",)"
            R"("versaoAtual":"1%2E0%2E0%2E0","pathServidor":"http%3A%2F%2F127%2E0%2E0%2E1%3A9000%2FOrva6%2Ffiles%2Fexe%2F"})"));
    const auto back = TClassExeAutoUpdate::FromJson(r.ToJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->FNomeExetutavel, r.FNomeExetutavel);
    EXPECT_EQ(back->FPathServidor, r.FPathServidor);
    EXPECT_EQ(back->FNomeApp, QStringLiteral("Orva 6"));
    EXPECT_FALSE(TClassExeAutoUpdate::FromJson(R"({"serverZip":"x"})"));
}

TEST(SelfUpdateFiles, PackagesComeOverHttpsOrFromThisMachineOnly)
{
    EXPECT_TRUE(SelfUpdateFiles::UrlPermitida(QStringLiteral("https://updates.example.com/Orva6/files/exe/x.zip")));
    EXPECT_TRUE(SelfUpdateFiles::UrlPermitida(QStringLiteral("http://127.0.0.1:9000/x.zip")));
    EXPECT_TRUE(SelfUpdateFiles::UrlPermitida(QStringLiteral("http://localhost:9000/x.zip")));
    EXPECT_FALSE(SelfUpdateFiles::UrlPermitida(QStringLiteral("http://updates.example.com/x.zip")));
    EXPECT_FALSE(SelfUpdateFiles::UrlPermitida(QStringLiteral("http://127.0.0.1.evil.com/x.zip")));
    EXPECT_FALSE(SelfUpdateFiles::UrlPermitida(QStringLiteral("ftp://127.0.0.1/x.zip")));
    EXPECT_FALSE(SelfUpdateFiles::UrlPermitida(QStringLiteral("file:///etc/passwd")));
}

// ---- archives

class Unzip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a fresh temporary folder with an empty "dest" inside; the archive is
        // written beside it as p.zip.
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(Dest());
    }
    QString Zip() const { return dir.filePath(QStringLiteral("p.zip")); }
    QString Dest() const { return dir.filePath(QStringLiteral("dest")); }
    // Every entry under the temporary folder, hidden and system ones included, as sorted relative
    // paths, so two listings compare exactly.
    QStringList Everything() const
    {
        QStringList all;
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            all << QDir(dir.path()).relativeFilePath(it.next());
        all.sort();
        return all;
    }
    QTemporaryDir dir;
};

TEST_F(Unzip, UnpacksFoldersAndKeepsTheExecutableBit)
{
    ASSERT_TRUE(WriteZip(Zip(), {{QStringLiteral("orva6"), "ELF", 0100755},
                                 {QStringLiteral("share/"), {}, 0040755},
                                 {QStringLiteral("share/dictionary.json"), "{}"}}));
    // The start callback gets the entry count, 3 here including the folder entry. Progress ends at
    // 3, and the end callback fires once.
    int inicio = -1, ultimo = -1, fins = 0;
    TClassKestromZip z;
    z.FOnInicio = [&](int n) { inicio = n; };
    z.FOnProgresso = [&](int n) { ultimo = n; };
    z.FOnFim = [&] { ++fins; };
    z.UnzipFileTo(dir.path(), QStringLiteral("p.zip"), Dest());
    EXPECT_EQ(Everything(), QStringList({"dest", "dest/orva6", "dest/share", "dest/share/dictionary.json", "p.zip"}));
    EXPECT_TRUE(QFileInfo(Dest() + "/orva6").isExecutable());
    EXPECT_FALSE(QFileInfo(Dest() + "/share/dictionary.json").isExecutable());
    EXPECT_EQ(inicio, 3);
    EXPECT_EQ(ultimo, 3);
    EXPECT_EQ(fins, 1);
}

TEST_F(Unzip, MissingArchiveAndUncreatableFolderRaiseTheirMessages)
{
    TClassKestromZip z;
    int fins = 0;
    z.FOnFim = [&] { ++fins; };
    try {
        // A folder given with a trailing "/" still resolves; the message names only the archive
        // file.
        z.UnzipFileTo(dir.path() + "/", QStringLiteral("nada.zip"), Dest());
        FAIL() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("O arquivo ZIP não foi encontrado: nada.zip"));
    }
    ASSERT_TRUE(WriteZip(Zip(), {{QStringLiteral("a"), "x"}}));
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        // The destination lies under a regular file, so its folder cannot be created.
        z.UnzipFileTo(dir.path(), QStringLiteral("p.zip"), blocker.fileName() + "/sub");
        FAIL() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Não foi possível criar o diretório de destino: ") + blocker.fileName() + "/sub");
    }
    EXPECT_EQ(fins, 2) << "the end is told after an error too";
}

struct HostileCase
{
    const char *what;
    std::vector<ZipEntry> entries;
};

class HostileArchive : public Unzip, public ::testing::WithParamInterface<HostileCase>
{};

TEST_P(HostileArchive, IsRefusedBeforeAnythingIsWritten)
{
    ASSERT_TRUE(WriteZip(Zip(), GetParam().entries));
    const QStringList antes = Everything();
    // At most 8 entries and 1 MiB of content. The "count" case (9 entries) and both size cases
    // exceed these, the total case with two 600 KiB entries that are each under the limit.
    TClassKestromZip z(TClassKestromZip::Limites{8, 1024 * 1024});
    QString erro;
    EXPECT_FALSE(z.ExtractAll(Zip(), Dest(), &erro));
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Arquivo ZIP recusado"))) << erro.toStdString();
    EXPECT_EQ(Everything(), antes);
    // The place a two-level climb out of dest would land, outside the listed folder.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/../evil")) << "nothing written beside the folder";
}

// _N one-byte files named f0 to f(_N-1).
std::vector<ZipEntry> ManyEntries(int _N)
{
    std::vector<ZipEntry> v;
    for (int i = 0; i < _N; ++i)
        v.push_back({QStringLiteral("f%1").arg(i), "x"});
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileArchive,
    ::testing::Values(HostileCase{"slip", {{QStringLiteral("ok"), "x"}, {QStringLiteral("../evil"), "x"}}},
                      HostileCase{"slip-deep", {{QStringLiteral("a/../../evil"), "x"}}},
                      HostileCase{"absolute", {{QStringLiteral("/tmp/evil"), "x"}}},
                      HostileCase{"backslash", {{QStringLiteral("..\\evil"), "x"}}},
                      HostileCase{"drive", {{QStringLiteral("c:evil"), "x"}}},
                      HostileCase{"symlink",
                                  {{QStringLiteral("link"), "/etc", 0120777}, {QStringLiteral("link/passwd"), "x"}}},
                      HostileCase{"device", {{QStringLiteral("fifo"), "", 0010644}}},
                      HostileCase{"bomb", {{QStringLiteral("zeros"), QByteArray(2 * 1024 * 1024, '\0')}}},
                      HostileCase{"bomb-total",
                                  {{QStringLiteral("a"), QByteArray(600 * 1024, '\0')},
                                   {QStringLiteral("b"), QByteArray(600 * 1024, '\0')}}},
                      HostileCase{"count", ManyEntries(9)}),
    [](const ::testing::TestParamInfo<HostileCase> &i) {
        // Googletest parameter names allow only letters, digits and underscores, so "-" in the
        // case names becomes "_".
        std::string n = i.param.what;
        for (char &c : n)
            if (c == '-')
                c = '_';
        return n;
    });

TEST_F(Unzip, AnExistingLinkInTheDestinationIsNotFollowed)
{
    QTemporaryDir fora;
    // dest/sub is a link to another folder; extracting "sub/x" must fail rather than write through
    // the link.
    ASSERT_TRUE(QFile::link(fora.path(), Dest() + "/sub"));
    ASSERT_TRUE(WriteZip(Zip(), {{QStringLiteral("sub/x"), "x"}}));
    QString erro;
    EXPECT_FALSE(TClassKestromZip().ExtractAll(Zip(), Dest(), &erro));
    EXPECT_FALSE(QFileInfo::exists(fora.path() + "/x")) << erro.toStdString();
}

TEST_F(Unzip, AnOverwrittenFileKeepsItsOldContentUntilTheNewIsComplete)
{
    // A corrupt archive (bad CRC) must not cost the file it would have replaced.
    ASSERT_TRUE(WriteZip(Zip(), {{QStringLiteral("dados.bin"), QByteArray(4096, 'n')}}));
    QFile z(Zip());
    ASSERT_TRUE(z.open(QIODevice::ReadWrite));
    QByteArray bytes = z.readAll();
    const qsizetype crc = 14; // local header: CRC-32 at offset 14
    bytes[crc] = char(bytes[crc] ^ 0x5A);
    // The central directory entry keeps its own copy of the CRC, at offset 16. It is changed the
    // same way so both headers agree and only the check against the data fails.
    const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GT(central, 0);
    bytes[central + 16] = char(bytes[central + 16] ^ 0x5A);
    z.seek(0);
    z.write(bytes);
    z.close();
    // A file already in dest whose old content must survive the failed extraction.
    QFile antigo(Dest() + "/dados.bin");
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("velho");
    antigo.close();
    QString erro;
    EXPECT_FALSE(TClassKestromZip().ExtractAll(Zip(), Dest(), &erro));
    ASSERT_TRUE(antigo.open(QIODevice::ReadOnly));
    EXPECT_EQ(antigo.readAll(), QByteArray("velho")) << erro.toStdString();
    // Only the original file remains in dest, so no temporary file is left from the failed write.
    EXPECT_EQ(QDir(Dest()).entryList(QDir::Files | QDir::Hidden), QStringList({"dados.bin"})) << "no temporary left";
}

} // namespace
