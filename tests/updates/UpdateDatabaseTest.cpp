// Whole databases through an update run: a large generated one where one table changes, and
// the sample database filling an empty folder that the database tool then loads.

#include "UpdateRunFixture.h"

#include "TClassMnuManager.h"
#include "ToolRun.h"

#include <random>

namespace {

ToolRun MnuTool(const QStringList &_Args)
{
    return RunTool(QStringLiteral(MNU_TOOL_EXE), _Args);
}

class UpdateDatabase : public UpdateRun
{};

TEST_F(UpdateDatabase, OneChangedTableOfTwoHundredFilesIsTheOnlyOneFetched)
{
    const ToolRun gen =
        MnuTool({QStringLiteral("gen-large"), Server("mnu"), QStringLiteral("--associations"), QStringLiteral("400")});
    ASSERT_EQ(gen.code, 0) << gen.err.toStdString();
    // The files a Portuguese start keeps, topped up with adapter pictures to 200 files.
    TClassMnuManager loader(QString{});
    loader.PrepareMnuList();
    int kept = 0;
    for (const QString &name : QDir(Server("mnu")).entryList(QDir::Files)) {
        const QChar digit = name.at(name.indexOf(QLatin1Char('.')) - 1);
        if (digit == QLatin1Char('0') || loader.FileIsGeneric(name))
            ++kept;
    }
    ASSERT_GT(kept, 20);
    ASSERT_LT(kept, 199);
    Write(Server("dictionary") + QStringLiteral("/dictionary.json"), "[]");
    std::mt19937 gen32(5);
    for (int i = 0; i < 200 - kept - 1; ++i) {
        QByteArray picture(100 + int(gen32() % 3000), Qt::Uninitialized);
        for (char &c : picture)
            c = char(gen32());
        Write(Server("adapters") + QStringLiteral("/adap%1.png").arg(i, 3, 10, QLatin1Char('0')), picture);
    }
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    ASSERT_EQ(Startup(0), QString());
    EXPECT_EQ(FetchedData().size(), 200);

    QByteArray table = Read(Server("mnu") + QStringLiteral("/M0100.MNU"));
    ASSERT_GT(table.size(), 10);
    table[table.size() / 2] = char(table[table.size() / 2] ^ 0x5A);
    Write(Server("mnu") + QStringLiteral("/M0100.MNU"), table);
    stub.ClearLog();
    ASSERT_EQ(Startup(0), QString());
    EXPECT_EQ(FetchedData(), QStringList{QStringLiteral("/briselv6/Oficial/SP7/mnu/0/M0100.MNU")});
    EXPECT_EQ(Read(Paths().PathMnu() + QStringLiteral("M0100.MNU")), table);
}

TEST_F(UpdateDatabase, SampleDatabaseFillsAnEmptyFolderThatTheToolLoads)
{
    ASSERT_TRUE(stub.Start({QStringLiteral("--mnu"), QStringLiteral(SAMPLE_DB_DIR), QStringLiteral("--dictionary"),
                            QStringLiteral(DICTIONARY_FILE)}))
        << stub.Error().toStdString();
    // English: the tool's default language, and not the language of the release file's digit.
    ASSERT_EQ(Startup(2), QString());
    EXPECT_EQ(Read(Paths().PathDictionary() + QStringLiteral("dictionary.json")),
              Read(QStringLiteral(DICTIONARY_FILE)));

    const ToolRun local = MnuTool({QStringLiteral("dump"), Paths().PathMnu()});
    ASSERT_EQ(local.code, 0) << local.err.toStdString();
    const ToolRun original = MnuTool({QStringLiteral("dump"), QStringLiteral(SAMPLE_DB_DIR)});
    ASSERT_EQ(original.code, 0) << original.err.toStdString();
    EXPECT_GT(local.out.size(), 1000);
    EXPECT_EQ(local.out, original.out);
    // Only English and language-free tables came.
    EXPECT_FALSE(QFile::exists(Paths().PathMnu() + QStringLiteral("M0101.MNU")));
    EXPECT_TRUE(QFile::exists(Paths().PathMnu() + QStringLiteral("M0102.MNU")));
}

} // namespace
