// The update run end to end against service-stub: what is fetched, what is kept, and the
// error texts the start screen shows.

#include "Crc64We.h"
#include "DebugCapture.h"
#include "TClassMnuManager.h"
#include "TestCertificates.h"
#include "UpdateRunFixture.h"

#include <QDirIterator>

namespace {

class UpdateManager : public UpdateRun
{
protected:
    void SetUp() override
    {
        UpdateRun::SetUp();
        // The first generic table name is taken from the loader rather than written out, so the
        // fixture follows whatever PrepareMnuList lists as generic.
        TClassMnuManager loader(QString{});
        loader.PrepareMnuList();
        ASSERT_FALSE(loader.ListGeneric().empty());
        generic = loader.ListGeneric().front().FFileName;
        // M0100.MNU is made 5000 bytes long so that a later test can change one byte in its
        // middle. M0101.MNU has language digit 1, so a start in language 0 must skip it.
        Write(Server("mnu") + QStringLiteral("/M000.MNU"), "\x05");
        Write(Server("mnu") + QStringLiteral("/M0100.MNU"), QByteArray(5000, 'p'));
        Write(Server("mnu") + QStringLiteral("/M0101.MNU"), "spanish table");
        Write(Server("mnu") + QLatin1Char('/') + generic, QByteArray(700, 'g'));
        Write(Server("adapters") + QStringLiteral("/adap1.png"), "adapter one");
        Write(Server("adapters") + QStringLiteral("/adap2.png"), "adapter two");
        Write(Server("locations") + QStringLiteral("/loc1.jpg"), "location one");
        Write(Server("dictionary") + QStringLiteral("/dictionary.json"), R"([{"key":"a","ptBr":"A"}])");
    }

    // Local copies equal to the server's for the files a Portuguese start keeps.
    void ExpectLocalEqualsServer()
    {
        // M0101.MNU is left out of this list because a language 0 start never fetches it.
        const std::vector<std::pair<QString, QString>> pairs{
            {Paths().PathMnu() + QStringLiteral("M000.MNU"), Server("mnu") + QStringLiteral("/M000.MNU")},
            {Paths().PathMnu() + QStringLiteral("M0100.MNU"), Server("mnu") + QStringLiteral("/M0100.MNU")},
            {Paths().PathMnu() + generic, Server("mnu") + QLatin1Char('/') + generic},
            {Paths().PathAdap() + QStringLiteral("adap1.png"), Server("adapters") + QStringLiteral("/adap1.png")},
            {Paths().PathAdap() + QStringLiteral("adap2.png"), Server("adapters") + QStringLiteral("/adap2.png")},
            {Paths().PathLocal() + QStringLiteral("loc1.jpg"), Server("locations") + QStringLiteral("/loc1.jpg")},
            {Paths().PathDictionary() + QStringLiteral("dictionary.json"),
             Server("dictionary") + QStringLiteral("/dictionary.json")},
        };
        for (const auto &[local, remote] : pairs)
            EXPECT_EQ(Read(local), Read(remote)) << local.toStdString();
    }

    QString generic;
};

TEST_F(UpdateManager, FirstStartFillsEmptyFoldersAndTheNextFetchesOnlyTheControlFiles)
{
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    {
        DebugCapture log;
        EXPECT_EQ(Startup(0), QString());
        // The dictionary first, alone, then the rest.
        EXPECT_TRUE(log.contains(QStringLiteral("******** Arquivos para Update: 1")));
        // The second batch holds 6 files: M000.MNU, M0100.MNU, the generic table, two adapters and
        // one location.
        EXPECT_TRUE(log.contains(QStringLiteral("******** Arquivos para Update: 6")));
        EXPECT_TRUE(log.contains(QStringLiteral("UpdateProgressValueOrva6: 6")));
        // One progress window is closed per batch, once for the dictionary alone and once for the
        // rest.
        EXPECT_EQ(log.count(QStringLiteral("===== CloseProgressOrva6")), 2);
    }
    EXPECT_EQ(manager->SP(), 7);
    EXPECT_EQ(Paths().PathServerMnu(), stub.BaseUrl("update") + QStringLiteral("briselv6/Oficial/SP7/mnu/0/"));
    ExpectLocalEqualsServer();
    EXPECT_FALSE(QFile::exists(Paths().PathMnu() + QStringLiteral("M0101.MNU"))) << "another language's table";
    EXPECT_FALSE(manager->FilesToUpdate());
    EXPECT_EQ(Leftovers(), QStringList());
    // The 7 fetched files are the 6 from the second batch plus the dictionary.
    EXPECT_EQ(FetchedData().size(), 7);

    stub.ClearLog();
    EXPECT_EQ(Startup(0), QString());
    EXPECT_EQ(FetchedData(), QStringList());
    const QString base = QStringLiteral("/briselv6/");
    // With every CRC matching, the second start downloads only the service-pack file and the four
    // control lists. It does so in this order: adapters, locations, dictionary, then the mnu
    // folder of SP7 and language 0.
    EXPECT_EQ(stub.Paths("GET"), (QStringList{base + QStringLiteral("Oficial/spctrl.txt"),
                                              base + QStringLiteral("Comuns/adaptadores/FileCrcControl.json"),
                                              base + QStringLiteral("Comuns/localizacoes/FileCrcControl.json"),
                                              base + QStringLiteral("Comuns/dicionarios/win/FileCrcControl.json"),
                                              base + QStringLiteral("Oficial/SP7/mnu/0/FileCrcControl.json")}));
}

TEST_F(UpdateManager, ChangedDamagedAndMissingFilesAreFetchedAndNothingElse)
{
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    ASSERT_EQ(Startup(0), QString());
    // Each file comes out of date in a different way. The adapter changes on the server, the
    // location is deleted locally and the table is damaged locally. The expected fetch list holds
    // exactly these three, in the adapters, locations, mnu order.
    Write(Server("adapters") + QStringLiteral("/adap1.png"), "adapter one, new drawing");
    QFile::remove(Paths().PathLocal() + QStringLiteral("loc1.jpg"));
    QByteArray damaged = Read(Paths().PathMnu() + QStringLiteral("M0100.MNU"));
    damaged[2500] = 'q';
    Write(Paths().PathMnu() + QStringLiteral("M0100.MNU"), damaged);

    stub.ClearLog();
    EXPECT_EQ(Startup(0), QString());
    EXPECT_EQ(FetchedData(), (QStringList{QStringLiteral("/briselv6/Comuns/adaptadores/adap1.png"),
                                          QStringLiteral("/briselv6/Comuns/localizacoes/loc1.jpg"),
                                          QStringLiteral("/briselv6/Oficial/SP7/mnu/0/M0100.MNU")}));
    ExpectLocalEqualsServer();
}

TEST_F(UpdateManager, DownloadThatFailsItsCrcKeepsTheOldFileAndSaysWhichFailed)
{
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    ASSERT_EQ(Startup(0), QString());
    // The server now promises a CRC its file does not have.
    Write(Server("adapters") + QStringLiteral("/adap1.png"), "adapter one, redrawn");
    // The CRC of what the server really sends is computed here because the error text quotes it as
    // "Calc". The list's promised "123" appears as "Info".
    const QString served = Crc64We::FileCrcText(Server("adapters") + QStringLiteral("/adap1.png"));
    Write(Server("adapters") + QStringLiteral("/FileCrcControl.json"),
          R"([{"fn":"adap1.png","crc":"123"},{"fn":"adap2.png","crc":")"
              + Crc64We::FileCrcText(Server("adapters") + QStringLiteral("/adap2.png")).toUtf8() + "\"}]");
    EXPECT_EQ(Startup(0), QStringLiteral("Falha de crc de arquivo baixado. Calc: ") + served
                              + QStringLiteral(" - Info: 123 - Arquivo: adap1.png"));
    // The downloaded bytes fail the check, so the copy from the first start stays in place.
    EXPECT_EQ(Read(Paths().PathAdap() + QStringLiteral("adap1.png")), QByteArray("adapter one"));
    EXPECT_EQ(Leftovers(), QStringList());
    // Still pending: the next start tries again.
    ASSERT_TRUE(manager->FilesToUpdate());
    EXPECT_EQ(manager->UpdateList().front().FFileName, QStringLiteral("adap1.png"));
}

TEST_F(UpdateManager, FailedTransfersKeepEveryOldCopy)
{
    // The stub reads its rules from this file. Rewriting it before each start changes how the stub
    // answers without restarting it.
    const QString answers = server.filePath(QStringLiteral("answers.json"));
    Write(answers, "[]");
    ASSERT_TRUE(StartStub({QStringLiteral("--answers"), answers})) << stub.Error().toStdString();
    ASSERT_EQ(Startup(0), QString());
    Write(Server("adapters") + QStringLiteral("/adap1.png"), "adapter one, redrawn");
    Write(Server("mnu") + QStringLiteral("/M0100.MNU"), QByteArray(5000, 'n'));

    // Each rule breaks one fetch; the file it would have replaced keeps its old bytes.
    struct Case
    {
        const char *rule;
        QString error;
        QString kept;
    };
    const TClassPathManager &p = Paths();
    const std::vector<Case> cases{
        {R"([{"path":"/briselv6/Oficial/spctrl.txt","method":"GET","status":500}])",
         QStringLiteral("Falha ao baixar arquivo:spctrl.txt"), p.PathDocOrva6() + QStringLiteral("spctrl.txt")},
        {R"([{"path":"/briselv6/Oficial/spctrl.txt","body":"no number here"}])",
         QStringLiteral("Arquivo de controle de SP inválido: spctrl.txt"),
         p.PathDocOrva6() + QStringLiteral("spctrl.txt")},
        {R"([{"path":"/briselv6/Comuns/localizacoes/FileCrcControl.json","method":"GET","truncate":true}])",
         QStringLiteral("Falha ao baixar arquivo:FileCrcControl.json"),
         p.PathLocal() + QStringLiteral("FileCrcControl.json")},
        {R"([{"path":"/briselv6/Oficial/SP7/mnu/0/FileCrcControl.json","body":"[{\"fn\":\"a\",\"crc\":\"1\"}, 5]"}])",
         QStringLiteral("Falha ao ler json: FileCrcControl.json - o elemento 1 não é um objeto"),
         p.PathMnu() + QStringLiteral("FileCrcControl.json")},
        {R"([{"path":"/briselv6/Comuns/adaptadores/adap1.png","method":"GET","status":404}])",
         QStringLiteral("Falha ao baixar arquivo:adap1.png"), p.PathAdap() + QStringLiteral("adap1.png")},
        {R"([{"path":"/briselv6/Oficial/SP7/mnu/0/M0100.MNU","method":"GET","truncate":true}])",
         QStringLiteral("Falha ao baixar arquivo:M0100.MNU"), p.PathMnu() + QStringLiteral("M0100.MNU")},
    };
    // The cases run in order against the same local folders. Each case breaks a fetch later in the
    // run than the one before, and so it checks that the files fetched before the broken one are
    // kept.
    for (const Case &c : cases) {
        const QByteArray before = Read(c.kept);
        Write(answers, c.rule);
        EXPECT_EQ(Startup(0), c.error) << c.rule;
        EXPECT_EQ(Read(c.kept), before) << c.rule;
        EXPECT_EQ(Leftovers(), QStringList()) << c.rule;
    }
    // The adapter came in the last run, ahead of the table that failed.
    EXPECT_EQ(Read(Paths().PathAdap() + QStringLiteral("adap1.png")), QByteArray("adapter one, redrawn"));
    // The table's download failed in the last case, so it still holds the 'p' bytes of the first
    // start, not the new 'n' bytes.
    EXPECT_EQ(Read(Paths().PathMnu() + QStringLiteral("M0100.MNU")), QByteArray(5000, 'p'));

    Write(answers, "[]");
    // With an empty rule list every fetch succeeds, and all local copies catch up with the server.
    EXPECT_EQ(Startup(0), QString());
    ExpectLocalEqualsServer();
}

TEST_F(UpdateManager, FileLargerThanItsListPromisesIsCutOffAndNotTaken)
{
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    ASSERT_EQ(Startup(0), QString());
    // A big file behind a list that promises 11 bytes with the big file's own CRC.
    const QByteArray big(3 * 1024 * 1024, 'B');
    Write(Server("adapters") + QStringLiteral("/adap1.png"), big);
    Write(Server("adapters") + QStringLiteral("/FileCrcControl.json"),
          R"([{"fn":"adap1.png","size":11,"crc":")"
              + Crc64We::FileCrcText(Server("adapters") + QStringLiteral("/adap1.png")).toUtf8() + "\"}]");
    EXPECT_EQ(Startup(0), QStringLiteral("Falha ao baixar arquivo:adap1.png"));
    EXPECT_EQ(Read(Paths().PathAdap() + QStringLiteral("adap1.png")), QByteArray("adapter one"));
    // The failed, cut-off download leaves no stray file behind in any local folder.
    EXPECT_EQ(Leftovers(), QStringList());
}

TEST_F(UpdateManager, HostileNamesNeverLeaveTheirFolder)
{
    const QByteArray good = Crc64We::FileCrcText(Server("adapters") + QStringLiteral("/adap1.png")).toUtf8();
    // The control list is written before the stub starts. Its last entry gives adap1.png its
    // current CRC, so nothing in the list should be fetched.
    Write(
        Server("adapters") + QStringLiteral("/FileCrcControl.json"),
        R"([{"fn":"../../../../evil.png","crc":"1"},{"fn":"..\\..\\evil.png","crc":"1"},{"fn":"/tmp/evil.png","crc":"1"},
              {"fn":"C:evil.png","crc":"1"},{"fn":"evil\u0007.png","crc":"1"},{"fn":"..","crc":"1"},
              {"fn":"adap1.png","crc":")"
            + good + "\"}]");
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    DebugCapture log;
    EXPECT_EQ(Startup(0), QString());
    EXPECT_EQ(Read(Paths().PathAdap() + QStringLiteral("adap1.png")), QByteArray("adapter one"));
    EXPECT_TRUE(log.contains(QStringLiteral("Nome de arquivo rejeitado (separador de pasta): ../../../../evil.png")));
    EXPECT_TRUE(log.contains(QStringLiteral("Nome de arquivo rejeitado (caminho absoluto): /tmp/evil.png")));
    EXPECT_TRUE(log.contains(QStringLiteral("Nome de arquivo rejeitado (letra de unidade): C:evil.png")));
    EXPECT_TRUE(log.contains(QStringLiteral("Nome de arquivo rejeitado (contém ..): ..")));
    // No request of either method names any refused entry, so refused names are dropped before any
    // URL is built.
    for (const QString &p : stub.Paths("GET") + stub.Paths("HEAD"))
        EXPECT_FALSE(p.contains(QLatin1String("evil"))) << p.toStdString();
    // The folder above the documents folder, /tmp and the documents folder itself are each checked
    // for a written file.
    const QString tmpRoot = QFileInfo(docs.path()).absolutePath();
    for (const QString &candidate : {tmpRoot + QStringLiteral("/evil.png"), QStringLiteral("/tmp/evil.png"),
                                     docs.filePath(QStringLiteral("evil.png"))})
        EXPECT_FALSE(QFile::exists(candidate)) << candidate.toStdString();
}

TEST_F(UpdateManager, OverHttpsTheServerIsTrustedOnlyThroughItsCa)
{
    TestCertificates certs;
    ASSERT_TRUE(certs.valid()) << certs.error().toStdString();
    ASSERT_TRUE(
        StartStub({QStringLiteral("--cert"), certs.serverCertFile(), QStringLiteral("--key"), certs.serverKeyFile()}))
        << stub.Error().toStdString();
    ASSERT_TRUE(stub.BaseUrl("update").startsWith(QLatin1String("https://")));

    TClassHttpLib::Limites stranger;
    stranger.extraCaFile = certs.untrustedCaFile();
    // This downloader trusts only a CA that did not sign the stub's certificate. The download of
    // spctrl.txt fails and nothing is written locally.
    TClassHttpLib untrusting(stranger);
    downloader = &untrusting;
    EXPECT_EQ(Startup(0), QStringLiteral("Falha ao baixar arquivo:spctrl.txt"));
    EXPECT_FALSE(QFile::exists(Paths().PathDocOrva6() + QStringLiteral("spctrl.txt")));

    TClassHttpLib::Limites trust;
    trust.extraCaFile = certs.caFile();
    TClassHttpLib trusting(trust);
    downloader = &trusting;
    EXPECT_EQ(Startup(0), QString());
    ExpectLocalEqualsServer();
    // The fixture's pointer is set back to its own client, so it no longer refers to the local
    // clients, which end with this test.
    downloader = &http;
}

TEST_F(UpdateManager, UnreachableServerLeavesTheLocalDataUsable)
{
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    ASSERT_EQ(Startup(0), QString());
    stub.Stop();

    // The steps of a start are run one at a time here, in the order a start needs. First the SP
    // file is prepared, downloaded and loaded. Then the server paths are set, the control lists
    // are prepared, downloaded and loaded, and last the dictionary and files are checked.
    TClassUpdateManager &m = NewManager();
    QString erro;
    m.PrepareFileSP();
    EXPECT_FALSE(m.DownloadFileSP(erro));
    EXPECT_EQ(erro, QStringLiteral("Falha ao baixar arquivo:spctrl.txt"));
    // The download failed, but the service-pack file kept from the earlier start still loads and
    // gives 7.
    m.LoadFileSP();
    EXPECT_EQ(m.SP(), 7);
    m.PathManager().SetServerPaths(m.SP(), false, 0);
    m.PrepareCrcControlList();
    EXPECT_FALSE(m.DownloadCrcControlList(erro));
    EXPECT_EQ(erro, QStringLiteral("Falha ao baixar arquivo:FileCrcControl.json"));
    // Loading the control lists succeeds from the copies kept locally, even though each download
    // just failed.
    EXPECT_TRUE(m.LoadCrcControlList(erro)) << erro.toStdString();
    m.CheckUpdateDictionary();
    EXPECT_FALSE(m.FilesToUpdate());
    m.CheckUpdateFiles(0);
    EXPECT_FALSE(m.FilesToUpdate());
    ExpectLocalEqualsServer();
    EXPECT_EQ(Leftovers(), QStringList());

    // A damaged local file is still noticed offline.
    Write(Paths().PathAdap() + QStringLiteral("adap2.png"), "scribbled");
    m.CheckUpdateFiles(0);
    ASSERT_EQ(m.UpdateList().size(), 1u);
    EXPECT_EQ(m.UpdateList().front().FFileName, QStringLiteral("adap2.png"));
    // The damaged file is found offline by its CRC, but it cannot be fetched, and it keeps its
    // scribbled bytes.
    EXPECT_FALSE(m.DownloadFilesToUpdate(erro));
    EXPECT_EQ(erro, QStringLiteral("Falha ao baixar arquivo:adap2.png"));
    EXPECT_EQ(Read(Paths().PathAdap() + QStringLiteral("adap2.png")), QByteArray("scribbled"));
}

TEST_F(UpdateManager, DatabaseFilesOfOtherLanguagesAreSkippedUnlessGeneric)
{
    // The list repeats M0101.MNU and adds MX.MNU and NODOT, which have no digit before a dot.
    // M0102.MNU has language digit 2.
    const QString list =
        QStringLiteral(
            R"([{"fn":"M000.MNU","crc":"1"},{"fn":"M0101.MNU","crc":"1"},{"fn":"M0102.MNU","crc":"1"},{"fn":"%1","crc":"1"},
        {"fn":"M0101.MNU","crc":"1"},{"fn":"MX.MNU","crc":"1"},{"fn":"NODOT","crc":"1"}])")
            .arg(generic);
    Write(Server("mnu") + QStringLiteral("/FileCrcControl.json"), list.toUtf8());
    Write(Server("locations") + QStringLiteral("/FileCrcControl.json"), "[]");
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    TClassUpdateManager &m = NewManager();
    QString erro;
    m.PrepareFileSP();
    ASSERT_TRUE(m.DownloadFileSP(erro)) << erro.toStdString();
    m.LoadFileSP();
    // The manager is set to language 1 and to the SP number from the stub's file, 7, which the
    // path check below relies on.
    m.PathManager().SetServerPaths(m.SP(), false, 1);
    m.PrepareCrcControlList();
    ASSERT_TRUE(m.DownloadCrcControlList(erro)) << erro.toStdString();
    ASSERT_TRUE(m.LoadCrcControlList(erro)) << erro.toStdString();

    DebugCapture log;
    m.CheckUpdateDictionary();
    // Right after CheckUpdateDictionary the list holds the dictionary alone. After
    // CheckUpdateFiles the dictionary appears only once, at the end.
    ASSERT_EQ(m.UpdateList().size(), 1u);
    m.CheckUpdateFiles(1);
    QStringList names;
    for (const auto &u : m.UpdateList())
        names << u.FFileName;
    // Adapters, then (no locations), then the database in list order, then the dictionary once.
    // The release file "M000.MNU" belongs to every language.
    EXPECT_EQ(names, (QStringList{QStringLiteral("adap1.png"), QStringLiteral("adap2.png"), QStringLiteral("M000.MNU"),
                                  QStringLiteral("M0101.MNU"), generic, QStringLiteral("dictionary.json")}));
    // Index 3 is M0101.MNU. Its server folder ends in mnu/1/ for language 1, and its CRC "1" is
    // copied from the list.
    EXPECT_EQ(m.UpdateList()[3].FServerPath, stub.BaseUrl("update") + QStringLiteral("briselv6/Oficial/SP7/mnu/1/"));
    EXPECT_EQ(m.UpdateList()[3].FLocalPath, Paths().PathMnu());
    EXPECT_EQ(m.UpdateList()[3].FCrc, QStringLiteral("1"));
    EXPECT_TRUE(log.contains(QStringLiteral("Arquivo sem dígito de idioma ignorado: MX.MNU")));
    EXPECT_TRUE(log.contains(QStringLiteral("Arquivo sem dígito de idioma ignorado: NODOT")));
}

} // namespace
