/*
 * Captures screenshots of the start-up screen, the connected main menu, the settings screen and
 * its languages tab, once for each of three languages, against the service stub and scanner
 * simulator. For each language, the language is stored first, then a new menu starts its start-up
 * with the start-up timer paused, so the start-up screen can be grabbed after a single due step.
 * The timer is then resumed until the menu finishes start-up, the menu connects, and settings is
 * opened, grabbed and left again.
 */
#include "AppRun.h"
#include "ScreensTestSupport.h"

#include "CommonDialogs.h"
#include "ScreenMetrics.h"
#include "ScreenHost.h"

#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TfrmConfiguracoesOrva6.h"

#include <QDir>
#include <QTest>

// The application against both stand-ins, through start-up and "Conectar", in three
// languages; the pictures go to <build>/screenshots/app/ for a look by eye.
TEST_F(AppRun, ScreenshotsOfStartupMainMenuAndSettings)
{
    const QString dir = QStringLiteral(ORVA6_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    ASSERT_TRUE(StartSim());

    struct Idioma
    {
        TTipoIdioma idioma;
        const char *sufixo;
    };
    for (const Idioma &l :
         {Idioma{TTipoIdioma::Portugues, "pt"}, Idioma{TTipoIdioma::Ingles, "en"}, Idioma{TTipoIdioma::Alemao, "de"}}) {
        SCOPED_TRACE(l.sufixo);
        const QString sufixo = QString::fromLatin1(l.sufixo);
        // The language as the settings screen stores it, before the start.
        if (l.idioma != TTipoIdioma::Portugues) {
            ASSERT_NE(DictionaryManager(), nullptr);
            ASSERT_TRUE(DictionaryManager()->SaveNewLanguage(l.idioma));
        }

        ShowNewMenu();
        ASSERT_FALSE(startup.isNull());
        // Step by step until the dictionary is in: the start-up screen as it shows then.
        startup->Timer().SetAutoRun(false);
        ASSERT_TRUE(WaitFor([this] { return startup->Timer().RunDue(); }));
        Settle();
        ASSERT_FALSE(CommonDialogs::MessageShowing()) << CommonDialogs::ShownMessageKey().toStdString();
        EXPECT_EQ(DictionaryManager()->IdiomaApp(), l.idioma);
        EXPECT_TRUE(startup->grab().save(dir + QStringLiteral("/startup-") + sufixo + QStringLiteral(".png")));
        startup->Timer().SetAutoRun(true);
        // Waiting also stops when a message appears, so the next assertion can print that
        // message's key instead of timing out.
        ASSERT_TRUE(WaitFor([this] { return menu->StartupDone() || CommonDialogs::MessageShowing(); }, 60000));
        ASSERT_TRUE(menu->StartupDone()) << CommonDialogs::ShownMessageKey().toStdString();
        Settle();

        bool connected = false;
        // The callback only raises the flag; on timeout the connection manager's last error is
        // printed.
        menu->ConnectOnly([&connected] { connected = true; });
        ASSERT_TRUE(WaitFor([&connected] { return connected; }, 60000))
            << app->connectionManager->GetLastError().toStdString();
        Settle();
        EXPECT_TRUE(menu->UltimoAcessadoText().contains(simLink));
        EXPECT_TRUE(menu->grab().save(dir + QStringLiteral("/main-menu-") + sufixo + QStringLiteral(".png")));

        menu->acnConfiguracoes();
        ASSERT_TRUE(WaitFor(
            [] { return dynamic_cast<TfrmConfiguracoesOrva6 *>(ScreenHost::Instance().Top()) != nullptr; }, 60000));
        Settle();
        auto *conf = static_cast<TfrmConfiguracoesOrva6 *>(ScreenHost::Instance().Top());
        EXPECT_EQ(conf->Title(), TraduzUpper(QStringLiteral("Configuracoes")));
        EXPECT_TRUE(conf->grab().save(dir + QStringLiteral("/settings-") + sufixo + QStringLiteral(".png")));
        conf->acnTabIdiomas();
        // Picks the language index one past the current one, wrapping to 0 after the last
        // (QtdIdiomas).
        conf->acnSelectLanguage((int(l.idioma) + 1) % QtdIdiomas);
        Settle();
        EXPECT_TRUE(conf->grab().save(dir + QStringLiteral("/settings-languages-") + sufixo + QStringLiteral(".png")));
        conf->acnBack();
        Settle();
    }
}
