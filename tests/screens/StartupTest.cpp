#include "AppRun.h"
#include "TfrmAtualizacoesOrva6.h"
#include "ZipBuilder.h"
#include "TClassSelfUpdate.h"
#include "ScreensTestSupport.h"

#include "CommonDialogs.h"
#include "ConfLocal.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClassUpdateManager.h"
#include "TfrmInicialOrva6.h"
#include "TfrmMsgOrva6.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSet>

namespace {

QStringList DataGets(const ServiceStubProcess &_Stub)
{
    QStringList data;
    for (const QString &p : _Stub.Paths("GET"))
        if (p != QLatin1String("/") && !p.endsWith(QLatin1String("/FileCrcControl.json"))
            && !p.endsWith(QLatin1String("/spctrl.txt")) && !p.endsWith(QLatin1String("/update_Orva6.json")))
            data << p;
    return data;
}

QString MnuFile(const AppObjects &_App, const QString &_Name)
{
    return _App.updateManager->PathManager().PathMnu() + _Name;
}

// Every text on screen: labels, buttons and fields of the visible widgets.
QStringList VisibleTexts()
{
    QStringList textos;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        QList<QWidget *> widgets = top->findChildren<QWidget *>();
        widgets.prepend(top);
        for (QWidget *w : widgets) {
            if (!w->isVisible())
                continue;
            if (auto *l = qobject_cast<QLabel *>(w))
                textos << l->text();
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                textos << b->text();
            else if (auto *e = qobject_cast<QLineEdit *>(w))
                textos << e->text();
        }
    }
    textos.removeAll(QString());
    return textos;
}

// The keys of the application's dictionary, upper-cased.
QSet<QString> DictionaryKeys()
{
    TClassDictionaryManager dic;
    dic.LoadDictionary(QFileInfo(QStringLiteral(ORVA6_DICTIONARY_FILE)).absolutePath());
    QSet<QString> chaves;
    for (const TClassDictionaryItem &item : dic.Lista())
        chaves.insert(item.FKey.toUpper());
    return chaves;
}

} // namespace

// A first start that cannot reach the update server speaks the system's language (the
// built-in dictionary): no dictionary key on screen, the loader's message and what the
// technician must do; closing the message ends the program with status 1.
TEST_F(AppRun, FirstStartWithoutServerExplainsInTheSystemLanguage)
{
    const QSet<QString> chaves = DictionaryKeys();
    ASSERT_TRUE(chaves.contains(QStringLiteral("TITLE_OK")));
    const QLocale antes;
    struct Caso
    {
        QLocale locale;
        TTipoIdioma idioma;
        const char *titulo;
    };
    for (const Caso &caso : {Caso{QLocale(QLocale::German, QLocale::Germany), TTipoIdioma::Alemao, "ACHTUNG"},
                             Caso{QLocale(QLocale::Portuguese, QLocale::Brazil), TTipoIdioma::Portugues, "ATENÇÃO"}}) {
        SCOPED_TRACE(caso.locale.name().toStdString());
        QLocale::setDefault(caso.locale);
        ASSERT_TRUE(QDir(DocFolder()).removeRecursively());
        ShowNewMenu();
        ASSERT_TRUE(WaitFor([] { return CommonDialogs::MessageShowing(); }, 60000));
        Settle();
        const TfrmMsgOrva6 *msg = CommonDialogs::Message();
        ASSERT_NE(msg, nullptr);
        const QStringList textos = VisibleTexts();
        EXPECT_TRUE(textos.contains(QString::fromUtf8(caso.titulo)))
            << textos.join(QStringLiteral(" | ")).toStdString();
        for (const QString &t : textos)
            EXPECT_FALSE(chaves.contains(t.toUpper())) << "a raw key on screen: " << t.toStdString();
        EXPECT_TRUE(msg->MessageText().startsWith(QStringLiteral("Arquivo de controle de SP não existe.")))
            << msg->MessageText().toStdString();
        EXPECT_TRUE(msg->MessageText().contains(
            DictionaryManager()->TraduzByLanguage(QStringLiteral("primeiraInicializacaoServidor"), caso.idioma)));
        CommonDialogs::Message()->PressRight();
        Settle();
        EXPECT_EQ(quitCode, 1);
        startup->Finish(0);
        Settle();
    }
    QLocale::setDefault(antes);
}

// The first start fetches the whole database and the dictionary into an empty documents
// folder and loads them; the second fetches nothing; a changed file on the server is
// fetched alone.
TEST_F(AppRun, FirstStartFetchesEverythingLaterStartsOnlyWhatChanged)
{
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    ASSERT_EQ(Start(), Outcome::Finished) << CommonDialogs::ShownMessageKey().toStdString();
    EXPECT_TRUE(app->onlineAtStart);
    ASSERT_NE(MenuModel(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(MnuFile(*app, QStringLiteral("M000.MNU"))));
    EXPECT_TRUE(
        QFileInfo::exists(app->updateManager->PathManager().PathDictionary() + QStringLiteral("dictionary.json")));
    EXPECT_NE(Traduz(QStringLiteral("ConfirmaFecharSW")), QStringLiteral("ConfirmaFecharSW"));
    const QStringList first = DataGets(stub);
    EXPECT_GE(first.size(), 2);
    EXPECT_TRUE(stub.Paths("GET").contains(QStringLiteral("/Orva6/files/exe/update_Orva6.json")));

    const int before = DataGets(stub).size();
    ASSERT_EQ(Start(), Outcome::Finished);
    EXPECT_EQ(DataGets(stub).size(), before) << "nothing changed, nothing fetched";

    // One database file changes on the server.
    QDir mnu(QStringLiteral(ORVA6_SAMPLE_DB_DIR));
    const QString changed = QStringLiteral("M000.MNU");
    QTemporaryDir copy;
    for (const QString &f : mnu.entryList(QDir::Files))
        QFile::copy(mnu.filePath(f), copy.filePath(f));
    {
        QFile f(copy.filePath(changed));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        bytes.append(char(0));
        f.resize(0);
        f.seek(0);
        f.write(bytes);
    }
    stub.Stop();
    ASSERT_TRUE(
        stub.Start(QStringList{QStringLiteral("--mnu"), copy.path(), QStringLiteral("--dictionary"),
                               QStringLiteral(ORVA6_DICTIONARY_FILE), QStringLiteral("--root"), server.path()}));
    const int logged = DataGets(stub).size();
    ASSERT_EQ(Start(), Outcome::Finished) << CommonDialogs::ShownMessageKey().toStdString();
    const QStringList fetched = DataGets(stub).mid(logged);
    ASSERT_EQ(fetched.size(), 1) << fetched.join(' ').toStdString();
    EXPECT_TRUE(fetched[0].endsWith(QLatin1Char('/') + changed));
    EXPECT_EQ(QFileInfo(MnuFile(*app, changed)).size(), QFileInfo(copy.filePath(changed)).size());
}

// With complete local data the program starts without its server; without local data it
// stops with the message and the tagged debug file.
TEST_F(AppRun, UnreachableServerStartsOnCompleteLocalDataOnly)
{
    DebugOn();
    ASSERT_EQ(Start(), Outcome::Message);
    EXPECT_FALSE(app->onlineAtStart);
    ASSERT_NE(CommonDialogs::Message(), nullptr);
    // The loader's message, then what a first start needs.
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("Arquivo de controle de SP não existe.\r\n\r\n")
                                                    + Traduz(QStringLiteral("primeiraInicializacaoServidor")));
    EXPECT_EQ(DebugFiles(QStringLiteral("NewInit1Exception")).size(), 1);
    bool quit = false;
    startup->FEventQuit = [&quit] { quit = true; };
    CommonDialogs::Message()->PressRight();
    Settle();
    EXPECT_TRUE(quit) << "closing the message ends the program";

    CommonDialogs::CloseAll();
    startup->Finish(0);
    Settle();
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    ASSERT_EQ(Start(), Outcome::Finished);
    StopStub();
    ASSERT_EQ(Start(), Outcome::Finished) << CommonDialogs::ShownMessageKey().toStdString();
    EXPECT_FALSE(app->onlineAtStart);
    EXPECT_NE(MenuModel(), nullptr);
}

// A server that answers but fails a fetch keeps the old files: the start goes on with them.
// Only a file that was never here stops it, with the fetch's error and its tag.
TEST_F(AppRun, FailedFetchWhileOnlineKeepsThePreviousData)
{
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    ASSERT_EQ(Start(), Outcome::Finished);
    const QByteArray spBefore = [&] {
        QFile f(app->updateManager->FileSP().FLocalPath + app->updateManager->FileSP().FFileName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(spBefore.isEmpty());

    // Every control file and every data file now fails (500).
    QFile rules(server.filePath(QStringLiteral("rules.json")));
    ASSERT_TRUE(rules.open(QIODevice::WriteOnly));
    rules.write(R"({"rules":[{"service":"update","path":"/briselv6/Oficial/spctrl.txt","status":500,"body":"boom"},
      {"service":"update","path":"/briselv6/Oficial/SP*","status":500,"body":"boom"},
      {"service":"update","path":"/briselv6/Comuns/*","status":500,"body":"boom"}]})");
    rules.close();
    stub.Stop();
    ASSERT_TRUE(StartStub({QStringLiteral("--answers"), rules.fileName()}));
    ASSERT_EQ(Start(), Outcome::Finished) << CommonDialogs::ShownMessageKey().toStdString();
    EXPECT_TRUE(app->onlineAtStart);
    QFile sp(app->updateManager->FileSP().FLocalPath + app->updateManager->FileSP().FFileName);
    ASSERT_TRUE(sp.open(QIODevice::ReadOnly));
    EXPECT_EQ(sp.readAll(), spBefore);
    EXPECT_NE(MenuModel(), nullptr);

    // A database file lost locally cannot be fetched: the program cannot run.
    ASSERT_TRUE(QFile::remove(MnuFile(*app, QStringLiteral("M000.MNU"))));
    DebugOn();
    ASSERT_EQ(Start(), Outcome::Message);
    EXPECT_FALSE(CommonDialogs::ShownMessageKey().isEmpty());
    EXPECT_EQ(DebugFiles(QStringLiteral("DownloadFilesToUpdate")).size(), 1);
}

// Offline with a file missing from the local copy: the "FilesToUpdate" stop.
TEST_F(AppRun, OfflineWithFilesPendingStops)
{
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    ASSERT_EQ(Start(), Outcome::Finished);
    ASSERT_TRUE(QFile::remove(MnuFile(*app, QStringLiteral("M000.MNU"))));
    StopStub();
    DebugOn();
    ASSERT_EQ(Start(), Outcome::Message);
    EXPECT_EQ(DebugFiles(QStringLiteral("FilesToUpdate")).size(), 1);
    // Not a first start: what is missing and where it comes from.
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), Traduz(QStringLiteral("dadosPendentesServidor")));
}

// A newer program on the server is offered; the same or an older version never is. Accepted,
// it is handed to the external updater and the program ends; when the hand-off fails the
// technician is told why and the start goes on with the program as it is.
TEST_F(AppRun, NewerProgramVersionIsOfferedAndHandedToTheUpdater)
{
    QStringList started;
    int quits = 0;
    prepareStartup = [&](TfrmInicialOrva6 &_Tela) {
        TfrmAtualizacoesOrva6::ProgramUpdate u = TfrmAtualizacoesOrva6::ProgramUpdateFor(*app, [&quits] { ++quits; });
        u.updaterArgs = {QStringLiteral("--pid"), QStringLiteral("7")};
        u.start = [&started](const QString &_Program, const QStringList &_Args) {
            started << _Program + QLatin1Char(' ') + _Args.join(QLatin1Char(' '));
            return true;
        };
        _Tela.SetProgramUpdate(std::move(u));
    };
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    for (const char *v : {"6.0.0.0", "5.9.12.1"}) {
        WriteDescriptor(QString::fromLatin1(v));
        ASSERT_EQ(Start(), Outcome::Finished) << v;
    }
    EXPECT_TRUE(started.isEmpty());

    // No updater published yet: the hand-off fails and says why.
    WriteDescriptor(QStringLiteral("6.0.10.0"));
    ASSERT_EQ(Start(), Outcome::Message);
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("AtualizarExecutavel"));
    ASSERT_TRUE(startup->JsonAutoUpdateWin().has_value());
    EXPECT_EQ(startup->JsonAutoUpdateWin()->FFileName, QStringLiteral("orva6-6.0.10.0.zip"));
    CommonDialogs::Message()->PressRight();
    Settle();
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), Traduz(QStringLiteral("atualizacaoProgramaFalhou"))
                                                    + QStringLiteral(" Falha ao baixar arquivo:autoupdate.json"));
    CommonDialogs::Message()->PressRight();
    Settle();
    bool finished = false;
    startup->FEventResultInit = [&finished](bool _Ok) { finished = _Ok; };
    EXPECT_EQ(RunStartup(*startup, &finished), Outcome::Finished);
    EXPECT_NE(MenuModel(), nullptr);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(quits, 0);

    // With the updater on the server the hand-off starts it and the program ends.
    const QString exe = server.filePath(QStringLiteral("Orva6/files/exe/"));
    ASSERT_TRUE(WriteZip(exe + QStringLiteral("orva6-updater-6.0.0.1.zip"),
                         {{SelfUpdateFiles::UpdaterExeName(), "#!/bin/sh\n", 0100755}}));
    {
        QFile d(exe + QStringLiteral("autoupdate.json"));
        ASSERT_TRUE(d.open(QIODevice::WriteOnly | QIODevice::Truncate));
        d.write(R"({"fileName":"orva6-updater-6.0.0.1.zip","versao":"6.0.0.1"})");
    }
    ASSERT_EQ(Start(), Outcome::Message);
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("AtualizarExecutavel"));
    CommonDialogs::Message()->PressRight();
    Settle();
    const QString updater = app->updateManager->PathManager().PathAutoUpdate() + SelfUpdateFiles::UpdaterExeName();
    EXPECT_EQ(started, QStringList{updater + QStringLiteral(" --pid 7")});
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(CommonDialogs::MessageShowing());
    EXPECT_TRUE(QFileInfo::exists(app->updateManager->PathManager().PathAutoUpdate() + SelfUpdateFiles::kInfoFile));
}

// The descriptor is essential: when it cannot be fetched the program says so and ends.
TEST_F(AppRun, MissingProgramDescriptorEndsWithItsMessage)
{
    ASSERT_TRUE(QFile::remove(server.filePath(QStringLiteral("Orva6/files/exe/update_Orva6.json"))));
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    DebugOn();
    ASSERT_EQ(Start(), Outcome::Message);
    EXPECT_EQ(
        CommonDialogs::ShownMessageKey(),
        QStringLiteral(
            "Falha ao baixar arquivo:update_Orva6.json\rEste arquivo é essencial para o funcionamento do aplicativo!"));
    EXPECT_EQ(DebugFiles(QStringLiteral("InicializacaoErroTratado")).size(), 1);
}
