// The main menu, settings and updates on the common screen sizes (each must fit, footer
// included) and the settings screen driven by keys alone.

#include "AppRun.h"
#include "ScreensTestSupport.h"
#include "TfrmMsgOrva6.h"

#include "CommonDialogs.h"
#include "ScreenHost.h"
#include "ScreenMetrics.h"
#include "TClassDictionaryManager.h"
#include "TfrmAtualizacoesOrva6.h"
#include "TfrmConfiguracoesOrva6.h"

#include <QDir>
#include <QFrame>
#include <QPushButton>
#include <QTest>

// Each language is laid out on every size in kScreenSizes, so one failing layout names its size
// and language through the trace tag.
TEST_F(AppRun, MainMenuSettingsAndUpdatesFitEveryScreenSize)
{
    // mkpath also succeeds when the folder already exists, so repeated runs do not fail here.
    const QString dir = QStringLiteral(ORVA6_SCREENSHOT_DIR "/fit");
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    // Portuguese comes first, so German needs only one switch, made before its sizes are walked.
    for (const auto &[idioma, code] : {std::pair{TTipoIdioma::Portugues, "pt"}, std::pair{TTipoIdioma::Alemao, "de"}}) {
        // Portuguese is never saved as a new language; only the later entries go through the
        // dictionary manager, which must exist by then.
        if (idioma != TTipoIdioma::Portugues) {
            ASSERT_NE(DictionaryManager(), nullptr);
            ASSERT_TRUE(DictionaryManager()->SaveNewLanguage(idioma));
        }
        for (const QSize &size : kScreenSizes) {
            // A 1024 by 600 size in German gives "1024x600-de"; the tag names both the trace and
            // every screenshot file of that pass.
            const QString tag = QStringLiteral("%1x%2-%3").arg(size.width()).arg(size.height()).arg(code);
            SCOPED_TRACE(tag.toStdString());
            // The geometry is set before the screens are built and shown, so each one lays out for
            // this size and not the last one.
            ScreenMetrics::SetGeometry(QRect(QPoint(0, 0), size));
            ASSERT_NE(OpenMenu(), nullptr);
            ExpectFits(menu.get(), size, dir + QStringLiteral("/main-menu-") + tag + QStringLiteral(".png"));

            // Built anew for each size and destroyed at the end of the pass, so no layout carries
            // over.
            TfrmConfiguracoesOrva6 settings;
            settings.OpenedByHost(); // its Back in the title bar, as when opened
            settings.show();
            ExpectFits(&settings, size, dir + QStringLiteral("/settings-") + tag + QStringLiteral(".png"));
            // The languages tab is a second layout of the same screen, so it gets its own fit
            // check and file.
            settings.acnTabIdiomas();
            ExpectFits(&settings, size, dir + QStringLiteral("/settings-languages-") + tag + QStringLiteral(".png"));

            // Only the constructor sees this loopback address; the test checks the layout alone.
            TfrmAtualizacoesOrva6 updates(QStringLiteral("http://127.0.0.1:9/"));
            updates.OpenedByHost();
            updates.Prepare();
            updates.show();
            ExpectFits(&updates, size, dir + QStringLiteral("/updates-") + tag + QStringLiteral(".png"));
        }
    }
    // An empty rectangle resets the geometry, so later tests do not inherit the last size.
    ScreenMetrics::SetGeometry({});
}

class ScreenKeys : public DialogTest
{
protected:
    // Each Finish(0) must take the top screen off the host, or this loop would never end; the host
    // is emptied before the base teardown runs.
    void TearDown() override
    {
        while (ScreenBase *top = ScreenHost::Instance().Top())
            top->Finish(0);
        DialogTest::TearDown();
    }
};

TEST_F(ScreenKeys, SettingsTabsAndLanguageGridAnswerTheKeyboard)
{
    TfrmConfiguracoesOrva6 tela;
    // The screen opens on the scanner tab, so the languages tab is not shown yet.
    ASSERT_FALSE(tela.TabIdiomasShown());
    QTest::keyClick(&tela, Qt::Key_Tab);
    EXPECT_TRUE(tela.TabIdiomasShown());
    QTest::keyClick(&tela, Qt::Key_Backtab);
    EXPECT_FALSE(tela.TabIdiomasShown());
    // Down is expected to leave the scanner tab for the languages tab, as Tab does.
    QTest::keyClick(&tela, Qt::Key_Down);
    ASSERT_TRUE(tela.TabIdiomasShown()) << "Down leaves the scanner tab, which has nothing to move";

    // Up and Down move by a row of four flags and stay inside the seven.
    struct Case
    {
        int from;
        Qt::Key key;
        int to;
    };
    // Flags 0 to 3 form the first row and 4 to 6 the second. Down from 3 would reach 7, which does
    // not exist, so it stays. Up from 1 and Down from 5 also have nowhere to go.
    const Case cases[] = {
        {0, Qt::Key_Down, 4}, {1, Qt::Key_Down, 5}, {2, Qt::Key_Down, 6}, {3, Qt::Key_Down, 3},
        {4, Qt::Key_Up, 0},   {6, Qt::Key_Up, 2},   {1, Qt::Key_Up, 1},   {5, Qt::Key_Down, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        tela.acnSelectLanguage(c.from);
        QTest::keyClick(&tela, c.key);
        // IdiomaTemporario is the pending choice; the app language only changes after the
        // confirmation.
        EXPECT_EQ(int(tela.IdiomaTemporario()), c.to);
    }
    // The choice is framed, so the keyboard's position is seen; Enter confirms it.
    tela.acnSelectLanguage(2);
    const auto *chosen = tela.findChild<QWidget *>(QStringLiteral("flag2"));
    const auto *other = tela.findChild<QWidget *>(QStringLiteral("flag1"));
    ASSERT_TRUE(chosen && other);
    // Only the chosen flag's style sheet holds the accent colour's name, which is how the keyboard
    // position shows.
    EXPECT_TRUE(chosen->styleSheet().contains(tela.Look().accent.name()));
    EXPECT_FALSE(other->styleSheet().contains(tela.Look().accent.name()));
    QTest::keyClick(&tela, Qt::Key_Return);
    Settle();
    // Settle lets the confirmation appear before it is checked.
    ASSERT_TRUE(CommonDialogs::MessageShowing());
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("confirmaAlteraIdioma"));
    // The confirmation text is expected in English, not in the app's current Portuguese.
    EXPECT_EQ(CommonDialogs::Message()->MessageText(),
              TraduzByLanguage(QStringLiteral("confirmaAlteraIdioma"), TTipoIdioma::Ingles));
    // Escape answers the confirmation with Cancel; the screen stays.
    QTest::keyClick(&tela, Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(CommonDialogs::MessageShowing());
    EXPECT_FALSE(tela.Finished());
    // Cancel left the app language as it was.
    EXPECT_EQ(DictionaryManager()->IdiomaApp(), TTipoIdioma::Portugues);
}

TEST_F(ScreenKeys, EveryOpenedScreenHasABackInItsTitleBarThatGoesBack)
{
    ScreenHost &host = ScreenHost::Instance();
    // Open hands back the base pointer; the cast returns it to the type just created.
    auto *settings = static_cast<TfrmConfiguracoesOrva6 *>(host.Open(std::make_unique<TfrmConfiguracoesOrva6>()));
    auto *updates = static_cast<TfrmAtualizacoesOrva6 *>(
        host.Open(std::make_unique<TfrmAtualizacoesOrva6>(QStringLiteral("http://127.0.0.1:9/"))));
    for (ScreenBase *s : {static_cast<ScreenBase *>(settings), static_cast<ScreenBase *>(updates)}) {
        ASSERT_NE(s->BackButton(), nullptr);
        EXPECT_TRUE(s->BackButton()->isVisible());
        EXPECT_EQ(s->BackButton()->objectName(), QStringLiteral("imgBack"));
        EXPECT_TRUE(s->findChild<QFrame *>(QStringLiteral("titleBar"))->isAncestorOf(s->BackButton()));
    }
    // Updates was opened last, so it is on top; its Back finishes it with result 1 and leaves
    // settings open below.
    QTest::mouseClick(updates->BackButton(), Qt::LeftButton);
    EXPECT_TRUE(updates->Finished());
    EXPECT_EQ(updates->Result(), 1);
    EXPECT_FALSE(settings->Finished());
    QTest::mouseClick(settings->BackButton(), Qt::LeftButton);
    EXPECT_TRUE(settings->Finished());
    EXPECT_EQ(settings->Result(), 1);
    Settle();
    // A screen nobody opened (the root main menu) has none.
    TfrmConfiguracoesOrva6 root;
    root.show();
    EXPECT_FALSE(root.BackShown());
}
