// The dialogs over a screen on a desktop without a compositor (the offscreen platform has
// none either): the screen stays visible, dimmed, under the dialog, and only the topmost
// dialog takes input.

#include "CommonDialogs.h"
#include "OrvaDialogService.h"
#include "ScreenBase.h"
#include "ScreenHost.h"
#include "ScreenMetrics.h"
#include "ScreensTestSupport.h"
#include "SessionWait.h"
#include "TfrmEntradaDadosOrva6.h"
#include "TfrmMsgOrva6.h"
#include "TfrmProgressOrva6.h"
#include "TfrmStatusOrva6.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

using D = CommonDialogs;

// A screen whose content is one known colour, and which records Back.
class ColouredScreen : public ScreenBase
{
public:
    explicit ColouredScreen(const QColor &_Colour)
    {
        SetTitle(QStringLiteral("ORVA 6"));
        auto *layout = new QVBoxLayout(Content());
        layout->setContentsMargins(0, 0, 0, 0);
        auto *area = new QWidget(Content());
        area->setStyleSheet(QStringLiteral("background: %1;").arg(_Colour.name()));
        area->setAttribute(Qt::WA_StyledBackground);
        layout->addWidget(area);
    }
    int backs = 0;

protected:
    void Back() override { ++backs; }
};

// A screen that may be left while only a status covers it (live data waiting for a scanner).
class LiveScreen : public ColouredScreen
{
public:
    LiveScreen() : ColouredScreen(Qt::white) {}
    bool LeavesUnderStatus() const override { return true; }
};

class DialogBackdropTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ScreenMetrics::SetGeometry(QRect(0, 0, 1280, 800));
    }
    void TearDown() override
    {
        while (ScreenBase *top = ScreenHost::Instance().Top())
            top->Finish(0);
        DialogTest::TearDown();
        ScreenMetrics::SetGeometry({});
    }
};

// A point of the content far from the centred box.
const QPoint kBeside(60, 400);

TEST_F(DialogBackdropTest, EveryDialogShowsTheDimmedScreenBehindIt)
{
    ColouredScreen screen(QColor(0x20, 0xC0, 0x40));
    screen.setGeometry(ScreenMetrics::Geometry());
    screen.show();
    const QImage before = screen.grab().toImage();
    const QColor plain = before.pixelColor(kBeside);
    ASSERT_EQ(plain, QColor(0x20, 0xC0, 0x40));

    struct Case
    {
        const char *name;
        std::function<QWidget *()> open;
    };
    const Case cases[] = {
        {"information",
         [] {
             D::Information("Informacao", "firmwareInvalid");
             return (QWidget *)D::Message();
         }},
        {"status",
         [] {
             D::WaitStatus();
             return (QWidget *)D::Status();
         }},
        {"progress",
         [] {
             D::ShowProgress(
                 "atualizacoes", "aguarde", true, [] {}, 100);
             return (QWidget *)D::Progress();
         }},
        {"entry",
         [] {
             D::TextEntry("Atencao", "alterarProducao", TTipoValor::tvTexto, 10, {});
             return (QWidget *)D::TextEntryDialog();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *dialog = c.open();
        ASSERT_NE(dialog, nullptr);
        // A part of the screen's own window, blended by Qt, not a window of its own.
        EXPECT_FALSE(dialog->isWindow());
        EXPECT_EQ(dialog->window(), &screen);
        EXPECT_EQ(dialog->geometry(), screen.rect());
        const QImage under = screen.grab().toImage();
        const QColor dimmed = under.pixelColor(kBeside);
        EXPECT_GT(dimmed.green(), 40) << "black behind the dialog";
        EXPECT_LT(dimmed.green(), plain.green()) << "not dimmed";
        EXPECT_GT(dimmed.green(), dimmed.red() + 20) << "the screen's colour is lost";
        // The title bar is still there under the dim too.
        EXPECT_NE(under.pixelColor(QPoint(640, 5)), QColor(Qt::black));
        D::CloseAll();
        D::CloseProgress();
        Settle();
        EXPECT_EQ(screen.grab().toImage().pixelColor(kBeside), plain) << "the dim stays after closing";
    }
    EXPECT_TRUE(QDir().mkpath(QStringLiteral(ORVA6_SCREENSHOT_DIR)));
    D::Confirmation("Confirmacao", "ConfirmaFecharSW");
    EXPECT_TRUE(screen.grab().save(QStringLiteral(ORVA6_SCREENSHOT_DIR "/backdrop-ptBr.png")));
}

TEST_F(DialogBackdropTest, KeysReachOnlyTheTopmostDialogNeverTheScreenBelow)
{
    ColouredScreen screen(Qt::white);
    screen.setGeometry(ScreenMetrics::Geometry());
    screen.show();
    std::vector<int> answers;
    D::Information("Informacao", "firmwareInvalid", [&answers](int r) { answers.push_back(r); });
    // Escape typed at the screen (it had the focus) answers the dialog instead of going back.
    QTest::keyClick(&screen, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(screen.backs, 0);
    EXPECT_EQ(answers, std::vector<int>{1});
    // Nothing open: the screen has its keys again.
    QTest::keyClick(&screen, Qt::Key_Escape);
    EXPECT_EQ(screen.backs, 1);

    // An entry dialog under its refusal message: Enter closes the message, not the entry.
    std::vector<int> entry;
    D::TextEntry("Atencao", "alterarProducao", TTipoValor::tvAno, 4,
                 [&entry](int r, const QString &) { entry.push_back(r); });
    TfrmEntradaDadosOrva6 *dlg = D::TextEntryDialog();
    QTest::keyClicks(dlg->Edit(), "1989");
    QTest::keyClick(dlg->Edit(), Qt::Key_Return);
    Settle();
    ASSERT_TRUE(D::MessageShowing());
    QTest::keyClick(dlg->Edit(), Qt::Key_Return); // typed where the focus was
    Settle();
    EXPECT_FALSE(D::MessageShowing());
    EXPECT_TRUE(entry.empty());
    ASSERT_TRUE(dlg->isVisible());
    QTest::keyClick(&screen, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(entry, std::vector<int>{2});
    EXPECT_EQ(screen.backs, 1);
}

// Keys typed on a real keyboard go to the focus widget: a dialog closed by a key must hand
// the focus back, or the screen below stays deaf until a mouse click.
TEST_F(DialogBackdropTest, TheScreenHasTheKeysAgainAfterADialogClosedByKey)
{
    ColouredScreen screen(Qt::white);
    screen.setGeometry(ScreenMetrics::Geometry());
    screen.show();
    screen.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    screen.setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &screen);

    std::vector<int> answers;
    D::Confirmation("Confirmacao", "ConfirmaFecharSW", [&answers](int r) { answers.push_back(r); });
    Settle();
    QTest::keyClick(screen.windowHandle(), Qt::Key_Escape);
    Settle();
    ASSERT_EQ(answers, std::vector<int>{2});
    EXPECT_EQ(QApplication::focusWidget(), &screen);
    QTest::keyClick(screen.windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(screen.backs, 1);

    // An entry dialog over a message: the message hands the keys to the entry, the entry to the screen.
    std::vector<int> entry;
    D::TextEntry("Atencao", "alterarProducao", TTipoValor::tvAno, 4,
                 [&entry](int r, const QString &) { entry.push_back(r); });
    Settle();
    for (Qt::Key digit : {Qt::Key_1, Qt::Key_9, Qt::Key_8, Qt::Key_9})
        QTest::keyClick(screen.windowHandle(), digit);
    QTest::keyClick(screen.windowHandle(), Qt::Key_Return);
    Settle();
    ASSERT_TRUE(D::MessageShowing());
    QTest::keyClick(screen.windowHandle(), Qt::Key_Return);
    Settle();
    ASSERT_FALSE(D::MessageShowing());
    EXPECT_EQ(QApplication::focusWidget(), D::TextEntryDialog()->Edit());
    QTest::keyClick(screen.windowHandle(), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(entry, std::vector<int>{2});
    EXPECT_EQ(QApplication::focusWidget(), &screen);
    QTest::keyClick(screen.windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(screen.backs, 2);
}

// A session wait runs the event loop: input meant for the screen must not start a second
// command inside it, unless a dialog is up to take it (a progress dialog's Cancel).
TEST_F(DialogBackdropTest, InputDuringASessionWaitReachesOnlyADialog)
{
    ColouredScreen screen(Qt::white);
    screen.setGeometry(ScreenMetrics::Geometry());
    screen.show();
    QWidget *back = screen.findChild<QPushButton *>(QStringLiteral("imgBack"));
    ASSERT_NE(back, nullptr);
    back->show();
    {
        SessionWait espera;
        QTest::keyClick(&screen, Qt::Key_Escape);
        QTest::mouseClick(back, Qt::LeftButton);
        Settle();
        EXPECT_EQ(screen.backs, 0);

        int cancels = 0;
        D::ShowProgress(
            "atualizacoes", "aguarde", true, [&cancels] { ++cancels; }, 100);
        QTest::keyClick(&screen, Qt::Key_Escape);
        Settle();
        EXPECT_EQ(cancels, 1);
        EXPECT_EQ(screen.backs, 0);
        D::CloseProgress();
    }
    QTest::keyClick(&screen, Qt::Key_Escape);
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(screen.backs, 2);
}

// A wait status alone keeps every key from a screen, except Escape and Backspace on a screen
// that may be left under it, and never during a session wait or under a real dialog.
TEST_F(DialogBackdropTest, AScreenWaitingForLiveDataCanStillBeLeft)
{
    ColouredScreen plain(Qt::white);
    LiveScreen live;
    for (ColouredScreen *screen : {&plain, static_cast<ColouredScreen *>(&live)}) {
        screen->setGeometry(ScreenMetrics::Geometry());
        screen->show();
        D::ShowStatus("aguarde");
        QTest::keyClick(screen, Qt::Key_Escape);
        QTest::keyClick(screen, Qt::Key_Backspace);
        QTest::keyClick(screen, Qt::Key_Return);
        {
            SessionWait espera;
            QTest::keyClick(screen, Qt::Key_Escape);
        }
        D::Information("Informacao", "firmwareInvalid");
        QTest::keyClick(screen, Qt::Key_Escape); // answers the message
        Settle();
        D::HideStatus();
        screen->hide();
    }
    EXPECT_EQ(plain.backs, 0);
    EXPECT_EQ(live.backs, 2);
}

TEST_F(DialogBackdropTest, ADialogFollowsTheScreensOpenedAndClosedUnderIt)
{
    ColouredScreen root(Qt::white);
    root.setGeometry(ScreenMetrics::Geometry());
    root.show();
    D::WaitStatus();
    ASSERT_EQ(D::Status()->window(), &root);
    ScreenBase *above = ScreenHost::Instance().Open(std::make_unique<ColouredScreen>(Qt::blue));
    EXPECT_EQ(D::Status()->window(), above);
    EXPECT_TRUE(D::Status()->isVisible());
    above->Finish(0);
    EXPECT_EQ(D::Status()->window(), &root);
    EXPECT_TRUE(D::Status()->isVisible());
    Settle();
    ASSERT_TRUE(D::StatusShowing()) << "freed with the closed screen";
}

TEST_F(DialogBackdropTest, ProgressCancelTakesEscapeToo)
{
    int cancels = 0;
    D::ShowProgress(
        "atualizacoes", "aguarde", true, [&cancels] { ++cancels; }, 100);
    QTest::keyClick(D::Progress(), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(cancels, 1);
    D::ShowProgress(
        "atualizacoes", "aguarde", false, [&cancels] { ++cancels; }, 100);
    QTest::keyClick(D::Progress(), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(cancels, 1) << "no cancel button, nothing to press";
}

} // namespace
