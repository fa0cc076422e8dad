/*
 * Tests the settings screen's language picker, its language-change confirmation and the effect
 * after a restart, plus the updates screen's store link. The SettingsScreen tests build screens
 * directly and drive them with keys, clicks and action methods. They call Settle before inspecting
 * the message that CommonDialogs shows. The AppRun test starts the program against a stub server,
 * confirms a new language, and starts again to check that the language took hold. Screens handed
 * to ScreenHost are tracked through QPointer, because the host takes ownership and may delete
 * them.
 */
#include "AppRun.h"
#include "ScreensTestSupport.h"

#include "CommonDialogs.h"
#include "ScreenHost.h"

#include "TClassDictionaryManager.h"
#include "DebugCapture.h"
#include "TfrmAtualizacoesOrva6.h"
#include "TfrmConfiguracoesOrva6.h"
#include "TfrmMsgOrva6.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

class SettingsScreen : public DialogTest
{};

TEST_F(SettingsScreen, LanguageChoiceStaysWithinTheSevenAndConfirmsInTheChosenLanguage)
{
    TfrmConfiguracoesOrva6 tela;
    EXPECT_EQ(tela.Title(), TraduzUpper(QStringLiteral("Configuracoes")));
    QStringList bandeiras;
    for (int i = 0; i < QtdIdiomas; ++i)
        bandeiras << tela.findChild<QToolButton *>(QStringLiteral("flag%1").arg(i))->text();
    EXPECT_EQ(bandeiras,
              (QStringList{QStringLiteral("Português (BR)"), QStringLiteral("Español"), QStringLiteral("English"),
                           QStringLiteral("Italiano"), QStringLiteral("Português (PT)"), QStringLiteral("Deutsch"),
                           QStringLiteral("Français")}));
    EXPECT_FALSE(tela.TabIdiomasShown());
    // Right and Left choose languages only on the languages tab.
    QTest::keyClick(&tela, Qt::Key_Right);
    // The languages tab is still hidden, so Right leaves the temporary choice at Portugues, the
    // program's current language.
    EXPECT_EQ(tela.IdiomaTemporario(), TTipoIdioma::Portugues);

    tela.acnTabIdiomas();
    ASSERT_TRUE(tela.TabIdiomasShown());
    EXPECT_FALSE(tela.ConfirmButton()->isEnabled()) << "the current language needs no confirmation";
    QTest::keyClick(&tela, Qt::Key_Left);
    EXPECT_EQ(tela.IdiomaTemporario(), TTipoIdioma::Portugues);
    // Index 6 is the last of the seven flags (Français). Right from the last flag and the
    // out-of-range index 7 both leave the choice at Frances.
    tela.acnSelectLanguage(6);
    QTest::keyClick(&tela, Qt::Key_Right);
    EXPECT_EQ(tela.IdiomaTemporario(), TTipoIdioma::Frances);
    tela.acnSelectLanguage(7);
    EXPECT_EQ(tela.IdiomaTemporario(), TTipoIdioma::Frances);
    // Three Lefts from index 6 step through Deutsch (5) and Português (PT) (4) to Italiano (3).
    QTest::keyClick(&tela, Qt::Key_Left);
    QTest::keyClick(&tela, Qt::Key_Left);
    QTest::keyClick(&tela, Qt::Key_Left);
    ASSERT_EQ(tela.IdiomaTemporario(), TTipoIdioma::Italiano);
    EXPECT_TRUE(tela.ConfirmButton()->isEnabled());
    // The prompt follows the candidate language, while Traduz still uses the program's language.
    EXPECT_EQ(tela.SelecioneIdiomaText(), TraduzByLanguage(QStringLiteral("selecioneIdioma"), TTipoIdioma::Italiano));
    EXPECT_NE(tela.SelecioneIdiomaText(), Traduz(QStringLiteral("selecioneIdioma")));

    QTest::keyClick(&tela, Qt::Key_Return);
    Settle();
    ASSERT_TRUE(CommonDialogs::MessageShowing());
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("confirmaAlteraIdioma"));
    // One language in the whole question: the chosen one, buttons and title included.
    const TfrmMsgOrva6 *msg = CommonDialogs::Message();
    // Translates a key straight into Italian, whatever the program's language is.
    auto italiano = [](const char *_Chave) {
        return TraduzByLanguage(QString::fromLatin1(_Chave), TTipoIdioma::Italiano);
    };
    EXPECT_EQ(msg->MessageText(), italiano("confirmaAlteraIdioma"));
    EXPECT_EQ(msg->LeftButton()->text(), italiano("title_cancel").toUpper());
    EXPECT_EQ(msg->RightButton()->text(), italiano("title_ok").toUpper());
    QStringList rotulos;
    for (const QLabel *l : msg->findChildren<QLabel *>())
        rotulos << l->text();
    EXPECT_TRUE(rotulos.contains(italiano("Confirmacao").toUpper())) << rotulos.join(QLatin1Char('|')).toStdString();
    EXPECT_NE(italiano("title_cancel"), Traduz(QStringLiteral("title_cancel")));
    // Everything else stays in the program's language.
    EXPECT_EQ(Traduz(QStringLiteral("title_cancel")),
              TraduzByLanguage(QStringLiteral("title_cancel"), TTipoIdioma::Portugues));
    // Cancelling, with the left button, must neither fire FEventQuit nor change the program's
    // language.
    bool quit = false;
    tela.FEventQuit = [&quit] { quit = true; };
    CommonDialogs::Message()->PressLeft();
    Settle();
    EXPECT_FALSE(quit);
    EXPECT_EQ(DictionaryManager()->IdiomaApp(), TTipoIdioma::Portugues);
}

// A confirmed language ends the program and the next start speaks it, database included.
TEST_F(AppRun, ChosenLanguageAppliesFromTheNextStart)
{
    // The stub server must be running before Start, because the output streams its error if it
    // fails.
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    ASSERT_EQ(Start(), Outcome::Finished);
    auto tela = std::make_unique<TfrmConfiguracoesOrva6>();
    // Ownership moves to ScreenHost at Open, so the test keeps only a guarded pointer that turns
    // null if the screen is deleted.
    QPointer<TfrmConfiguracoesOrva6> raw = tela.get();
    bool quit = false;
    raw->FEventQuit = [&quit] { quit = true; };
    ScreenHost::Instance().Open(std::move(tela));
    raw->acnTabIdiomas();
    // Languages are selected by their enum value used as the flag index.
    raw->acnSelectLanguage(int(TTipoIdioma::Alemao));
    raw->acnConfirmaIdioma();
    Settle();
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("confirmaAlteraIdioma"));
    EXPECT_EQ(CommonDialogs::Message()->MessageText(),
              TraduzByLanguage(QStringLiteral("confirmaAlteraIdioma"), TTipoIdioma::Alemao));
    // Confirming shows a second message announcing the shutdown, and pressing Right on it fires
    // FEventQuit.
    CommonDialogs::Message()->PressRight();
    Settle();
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("finalizandoAplicacao"));
    CommonDialogs::Message()->PressRight();
    Settle();
    EXPECT_TRUE(quit);
    // Closes the screen as the quit path would, before the program is started again.
    raw->Finish(0);
    Settle();

    // The second start must read the saved language rather than the default.
    ASSERT_EQ(Start(), Outcome::Finished) << CommonDialogs::ShownMessageKey().toStdString();
    EXPECT_EQ(DictionaryManager()->IdiomaApp(), TTipoIdioma::Alemao);
    EXPECT_EQ(Traduz(QStringLiteral("Configuracoes")),
              TraduzByLanguage(QStringLiteral("Configuracoes"), TTipoIdioma::Alemao));
    // The stub's request log, printed on failure, must show this control file was fetched on the
    // restart.
    EXPECT_TRUE(stub.Paths("GET").contains(QStringLiteral("/briselv6/Oficial/SP1/mnu/5/FileCrcControl.json")))
        << stub.Paths("GET").join(' ').toStdString();
}

TEST_F(SettingsScreen, UpdatesScreenOpensTheStoreAndGoesBack)
{
    auto tela = std::make_unique<TfrmAtualizacoesOrva6>(QStringLiteral("http://127.0.0.1:9040/loja/"));
    QPointer<TfrmAtualizacoesOrva6> raw = tela.get();
    QStringList abertos;
    // Replaces browser launching, so the test records each URL and reports success without opening
    // anything.
    raw->FOpenUrl = [&abertos](const QString &_Url) {
        abertos << _Url;
        return true;
    };
    raw->Prepare();
    ScreenHost::Instance().Open(std::move(tela));
    EXPECT_EQ(raw->Title(), TraduzUpper(QStringLiteral("atualizacoes")));
    // The panel joins two translated texts with a blank line between them.
    EXPECT_EQ(raw->PanelText(), Traduz(QStringLiteral("textoKestStore1")) + QStringLiteral("\r\n\r\n")
                                    + Traduz(QStringLiteral("textoKestStore2")));
    QTest::mouseClick(raw->StoreButton(), Qt::LeftButton);
    EXPECT_EQ(abertos, QStringList{QStringLiteral("http://127.0.0.1:9040/loja/")});
    EXPECT_FALSE(CommonDialogs::MessageShowing());

    // No browser: the technician is told, with the address to type elsewhere.
    raw->FOpenUrl = [](const QString &) { return false; };
    QTest::mouseClick(raw->StoreButton(), Qt::LeftButton);
    Settle();
    ASSERT_TRUE(CommonDialogs::MessageShowing());
    EXPECT_EQ(CommonDialogs::Message()->MessageText(),
              Traduz(QStringLiteral("navegadorNaoAbriu")) + QStringLiteral(" http://127.0.0.1:9040/loja/"));
    CommonDialogs::Message()->PressRight();
    Settle();

    // Captures debug output from here on, so the Escape handling can be checked by name.
    DebugCapture log;
    QTest::keyClick(raw, Qt::Key_Escape);
    Settle();
    EXPECT_TRUE(log.contains(QStringLiteral("acnBackExecute")));
    // Escape runs acnBackExecute, which closes the screen and deletes it, nulling the QPointer.
    EXPECT_TRUE(raw.isNull()) << "closed and freed";
}
