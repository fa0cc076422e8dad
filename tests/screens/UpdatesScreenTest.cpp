// The updates screen's program update, by keyboard, against service-stub.

#include "ScreensTestSupport.h"
#include "ServiceStubProcess.h"
#include "ZipBuilder.h"

#include "CommonDialogs.h"
#include "DebugCapture.h"
#include "ScreenHost.h"
#include "TClassDictionaryManager.h"
#include "TClassHttpLib.h"
#include "TClassPathManager.h"
#include "TClassSelfUpdate.h"
#include "TfrmAtualizacoesOrva6.h"
#include "TfrmMsgOrva6.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

class UpdatesScreen : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(docs.isValid());
        ASSERT_TRUE(packages.isValid());
        // The stub serves the package folder, so whatever Publish writes there is what the screen
        // fetches; a failed start stops SetUp and shows the stub's own error.
        ASSERT_TRUE(stub.Start({QStringLiteral("--program-packages"), packages.path()})) << stub.Error().toStdString();
        // The path manager points at the temporary documents folder, so the updater is unpacked
        // under docs and the tests take its expected place from paths.PathAutoUpdate().
        paths.SetLocalPaths(docs.path());
        ASSERT_TRUE(paths.CreateDirectories());
    }

    void Write(const QString &_Name, const QByteArray &_Bytes)
    {
        QFile f(packages.filePath(_Name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(_Bytes);
    }
    void Publish(const char *_Versao)
    {
        Write(QStringLiteral("update_Orva6.json"),
              QStringLiteral(R"({"fileName":"orva6-%1.zip","versao":"%1"})").arg(QLatin1String(_Versao)).toUtf8());
        const QString zip = packages.filePath(QStringLiteral("orva6-updater-6.0.0.1.zip"));
        ASSERT_TRUE(WriteZip(zip, {{SelfUpdateFiles::UpdaterExeName(), "#!/bin/sh\n", 0100755}}));
        QFile z(zip);
        ASSERT_TRUE(z.open(QIODevice::ReadOnly));
        // The hash is taken from the zip as written to disk, so the sha256 in autoupdate.json
        // matches the exact bytes the stub serves.
        const QByteArray hash = QCryptographicHash::hash(z.readAll(), QCryptographicHash::Sha256).toHex();
        Write(QStringLiteral("autoupdate.json"),
              R"({"fileName":"orva6-updater-6.0.0.1.zip","versao":"6.0.0.1","sha256":")" + hash + "\"}");
    }

    // The look at the server runs beside the window: wait for its answer to come back.
    static void AwaitCheck(TfrmAtualizacoesOrva6 *_Tela)
    {
        QElapsedTimer t;
        t.start();
        // The check runs off the UI thread, so processEvents lets its queued answer reach the
        // window; the 2 ms sleep keeps the loop from spinning, and the 20 s bound turns a hang
        // into the assertion below.
        while (_Tela->Verificando() && t.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        ASSERT_FALSE(_Tela->Verificando());
        Settle();
    }

    TfrmAtualizacoesOrva6 *Open()
    {
        auto tela = std::make_unique<TfrmAtualizacoesOrva6>(QStringLiteral("http://127.0.0.1:9/loja/"));
        TfrmAtualizacoesOrva6::ProgramUpdate u;
        u.http = &http;
        u.paths = &paths;
        u.serverRoot = stub.BaseUrl("update");
        u.versaoAtual = QStringLiteral("6.0.0.0");
        u.executavel = QStringLiteral("/opt/orva6/versions/6.0.0.0/orva6");
        u.updaterArgs = {QStringLiteral("--pid"), QStringLiteral("7")};
        u.quit = [this] { ++quits; };
        // Nothing is launched: start records the program and its arguments joined by spaces and
        // reports success, and quit only counts its calls.
        u.start = [this](const QString &_Program, const QStringList &_Args) {
            started << _Program + QLatin1Char(' ') + _Args.join(QLatin1Char(' '));
            return true;
        };
        tela->SetProgramUpdate(std::move(u));
        tela->Prepare();
        tela->resize(1280, 800);
        // ScreenHost takes ownership of the screen; the pointer handed back is the hosted screen
        // cast back to its type.
        return static_cast<TfrmAtualizacoesOrva6 *>(ScreenHost::Instance().Open(std::move(tela)));
    }

    QTemporaryDir docs;
    QTemporaryDir packages;
    ServiceStubProcess stub;
    TClassHttpLib http;
    TClassPathManager paths;
    QStringList started;
    int quits = 0;
};

TEST_F(UpdatesScreen, ANewerProgramIsHandedToTheUpdaterByKeyboardAlone)
{
    Publish("6.0.0.1");
    QPointer<TfrmAtualizacoesOrva6> tela = Open();
    EXPECT_EQ(tela->Panel(), 0);
    // Panel 0 is where the screen opens; Down reaches panel 1, the program update, and Return
    // there starts the check.
    QTest::keyClick(tela, Qt::Key_Down);
    EXPECT_EQ(tela->Panel(), 1);
    // The capture starts just before the press, so it catches the acceptance line logged with the
    // published version.
    DebugCapture log;
    QTest::keyClick(tela, Qt::Key_Return);
    EXPECT_TRUE(tela->Verificando());
    EXPECT_TRUE(CommonDialogs::StatusShowing()) << "the window shows it is waiting";
    AwaitCheck(tela);
    ASSERT_TRUE(CommonDialogs::MessageShowing());
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("AtualizarExecutavel"));
    EXPECT_TRUE(started.isEmpty()) << "nothing happens before the technician agrees";
    CommonDialogs::Message()->PressRight();
    Settle();
    EXPECT_EQ(started, QStringList({paths.PathAutoUpdate() + SelfUpdateFiles::UpdaterExeName() + " --pid 7"}));
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Atualização do programa aceita: 6.0.0.1")));
    QTest::keyClick(tela, Qt::Key_Escape);
    Settle();
}

TEST_F(UpdatesScreen, TheSameOrAnOlderVersionIsNotOffered)
{
    for (const char *v : {"6.0.0.0", "5.9.0.0"}) {
        SCOPED_TRACE(v);
        Publish(v);
        QPointer<TfrmAtualizacoesOrva6> tela = Open();
        tela->ShowPanel(1);
        QTest::mouseClick(tela->ProgramButton(), Qt::LeftButton);
        AwaitCheck(tela);
        ASSERT_TRUE(CommonDialogs::MessageShowing());
        EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("programaAtualizado"));
        CommonDialogs::Message()->PressRight();
        Settle();
        EXPECT_TRUE(started.isEmpty());
        EXPECT_EQ(quits, 0);
        // Closing the screen each round lets the next Open start from panel 0 against the newly
        // published descriptor.
        tela->acnBack();
        Settle();
    }
}

TEST_F(UpdatesScreen, WithoutTheProgramUpdateOnlyTheStoreIsThere)
{
    auto tela = std::make_unique<TfrmAtualizacoesOrva6>(QStringLiteral("http://127.0.0.1:9/loja/"));
    tela->Prepare();
    QPointer<TfrmAtualizacoesOrva6> raw =
        static_cast<TfrmAtualizacoesOrva6 *>(ScreenHost::Instance().Open(std::move(tela)));
    // Without SetProgramUpdate there is no program panel, so Down leaves the screen on panel 0.
    QTest::keyClick(raw, Qt::Key_Down);
    EXPECT_EQ(raw->Panel(), 0);
    raw->acnBack();
    Settle();
}

TEST_F(UpdatesScreen, Screenshots)
{
    const QString dir = QStringLiteral(ORVA6_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    for (const auto &[idioma, sufixo] :
         {std::pair{TTipoIdioma::Portugues, "pt"}, std::pair{TTipoIdioma::Alemao, "de"}}) {
        // The language is set before Open so the button text is built in it; it goes back to
        // Portuguese after the loop so later tests start from the default.
        UseLanguage(idioma);
        QPointer<TfrmAtualizacoesOrva6> tela = Open();
        tela->ShowPanel(1);
        Settle();
        EXPECT_EQ(tela->findChild<QPushButton *>(QStringLiteral("retOrva6"))->text(),
                  TraduzUpper(QStringLiteral("atualizarPrograma")));
        EXPECT_TRUE(tela->grab().save(dir + QStringLiteral("/updates-program-") + QLatin1String(sufixo)
                                      + QStringLiteral(".png")));
        tela->acnBack();
        Settle();
    }
    UseLanguage(TTipoIdioma::Portugues);
}

} // namespace
