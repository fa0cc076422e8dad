/*
 * Helpers for widget tests that run without an event loop: after changing screens, geometry or the
 * clock, each helper pumps queued events and deferred deletions itself through Settle. DialogTest
 * resets the dialog service, screen geometry, language and menu model in SetUp and closes dialogs
 * again in TearDown, so nothing from one test is carried into the next.
 */
#include "ScreensTestSupport.h"

#include "CommonDialogs.h"
#include "ManualClock.h"
#include "OrvaDialogService.h"
#include "ScreenBase.h"
#include "ScreenHost.h"
#include "ScreenMetrics.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClass_JsonIni.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QSize>

void UseLanguage(TTipoIdioma _Idioma)
{
    // The dictionary keeps a pointer to its store: it must outlive every dictionary.
    static TClass_JsonIni store;
    // The same static store is refilled on every call, and a new dictionary is loaded from it and
    // installed process-wide.
    store.AddString(QStringLiteral("APP_CONFIG"), QStringLiteral("IDIOMA"), QStringLiteral("PT"));
    store.AddInteger(QStringLiteral("APP_CONFIG"), QStringLiteral("IDIOMA_APP"), int(_Idioma));
    auto dic = std::make_unique<TClassDictionaryManager>();
    dic->SetConfLocal(&store, QStringLiteral("conf_locais.jsn"));
    dic->LoadDictionary(QFileInfo(QStringLiteral(ORVA6_DICTIONARY_FILE)).absolutePath() + QLatin1Char('/'));
    SetDictionaryManager(std::move(dic));
}

void Settle()
{
    // Four rounds let events posted during one round, and objects released in it, be handled in
    // the next; a chain longer than four rounds stays pending.
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TClassMenu *InstallMenuWithMessages(const std::vector<std::pair<int, QString>> &_Mensagens)
{
    auto menu = std::make_unique<TClassMenu>();
    for (const auto &[id, texto] : _Mensagens) {
        TClassMsgUsuario m;
        m.Update(quint16(id), texto);
        // Each pair becomes one user message keyed by its number; ownership moves into the
        // installed model and the raw pointer is returned for the test to use.
        menu->FListaMsgUsuario.push_back(m);
    }
    TClassMenu *raw = menu.get();
    SetMenuModel(std::move(menu));
    return raw;
}

DialogTest::DialogTest() = default;
DialogTest::~DialogTest() = default;

void DialogTest::SetUp()
{
    // The service is installed before anything can open a dialog, and Settle after CloseAll frees
    // the closed dialogs before the test body runs.
    dialogs = std::make_unique<OrvaDialogService>();
    SetDialogService(dialogs.get());
    ScreenMetrics::SetGeometry({});
    UseLanguage(TTipoIdioma::Portugues);
    SetMenuModel(nullptr);
    CommonDialogs::CloseAll();
    Settle();
}

void DialogTest::TearDown()
{
    // Dialogs are closed and their deletions processed while the service still exists; the service
    // itself is released last.
    CommonDialogs::CloseAll();
    Settle();
    SetMenuModel(nullptr);
    dialogs.reset();
}

const QSize kScreenSizes[4] = {{1280, 800}, {1920, 1080}, {1366, 768}, {1024, 600}};

void ExpectFits(ScreenBase *_Screen, const QSize &_Size, const QString &_File)
{
    _Screen->setGeometry(QRect(QPoint(0, 0), _Size));
    // Settle after setGeometry lets the layouts apply before sizes are read; a size other than
    // _Size means the window's minimum size forced it larger.
    Settle();
    EXPECT_EQ(_Screen->size(), _Size) << "the window grew past the screen";
    EXPECT_LE(_Screen->minimumSizeHint().height(), _Size.height());
    const auto *footer = _Screen->findChild<QFrame *>(QStringLiteral("footerBar"));
    ASSERT_NE(footer, nullptr);
    ASSERT_TRUE(footer->isVisible());
    // The footer's rectangle in the screen's coordinates; its bottom must be at most height - 1,
    // e.g. 799 on an 800-pixel-high screen.
    const QRect f(footer->mapTo(_Screen, QPoint(0, 0)), footer->size());
    EXPECT_GT(f.height(), 0);
    EXPECT_LE(f.bottom(), _Size.height() - 1) << "footer cut off";
    EXPECT_EQ(f.width(), _Size.width());
    const QImage shot = _Screen->grab().toImage();
    ASSERT_EQ(shot.size(), _Size);
    // The footer's last row is in the picture, in the footer's colour.
    EXPECT_EQ(shot.pixelColor(QPoint(2, f.bottom())), _Screen->Look().footer);
    QDir().mkpath(QFileInfo(_File).absolutePath());
    EXPECT_TRUE(shot.save(_File)) << _File.toStdString();
}

void CloseAllScreens()
{
    // The loop ends only once Finish followed by Settle has taken the top screen off the host.
    while (ScreenBase *top = ScreenHost::Instance().Top()) {
        top->Finish(0);
        Settle();
    }
    Settle();
}

void SaveScreenshot(QWidget *_W, const QString &_Folder, const QString &_Name)
{
    QDir().mkpath(_Folder);
    _W->resize(1280, 800);
    Settle();
    EXPECT_TRUE(_W->grab().save(_Folder + QLatin1Char('/') + _Name + QStringLiteral(".png")));
}

void PumpSteps(ManualClock &_Clock, qint64 _Ms, const std::function<void()> &_Tick,
               const std::function<bool()> &_Done)
{
    // The end is fixed before stepping and _Done is checked before each 25 ms step, so _Ms 100
    // gives four steps and _Ms 110 gives five, ending at 125 ms.
    const qint64 end = _Clock.nowMs() + _Ms;
    while (_Clock.nowMs() < end && !(_Done && _Done())) {
        _Clock.advance(25);
        if (_Tick)
            _Tick();
        QCoreApplication::processEvents();
    }
    Settle();
}
