// Status overlay and progress dialog.

#include "CommonDialogs.h"
#include "DebugCapture.h"
#include "QtPrinters.h"
#include "ScreensTestSupport.h"
#include "TFrameProgress.h"
#include "TfrmProgressOrva6.h"
#include "TfrmStatusOrva6.h"

#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

using D = CommonDialogs;

// Empty fixture: every test here runs on DialogTest's setup.
class StatusProgressTest : public DialogTest
{};

// The first status builds the overlay and logs two lines; later status calls reuse the same widget
// and only swap its text, logging nothing, while HideStatus logs the close and clears the key.
TEST_F(StatusProgressTest, AStatusOnScreenOnlyChangesItsText)
{
    DebugCapture log;
    // "timeoutIn" with the argument "30" is shown as the filled-in text "Tempo esgotado em 30 s",
    // not as the key itself.
    D::ShowStatusArgs("timeoutIn", {"30"});
    EXPECT_EQ(log.lines(), (QStringList{"Nova Instância de Status", "Show Status - nova instância"}));
    TfrmStatusOrva6 *status = D::Status();
    EXPECT_EQ(status->Text(), "Tempo esgotado em 30 s");
    EXPECT_TRUE(status->isVisible());
    log.clear();
    D::ShowStatusArgs("timeoutIn", {"29"});
    // A plain text is shown unchanged and becomes the StatusKey, so the key follows the last text
    // shown, not the first key used.
    D::ShowStatus("Texto do equipamento");
    EXPECT_EQ(D::Status(), status);
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(status->Text(), "Texto do equipamento");
    EXPECT_EQ(D::StatusKey(), "Texto do equipamento");
    D::HideStatus();
    EXPECT_EQ(log.lines(), QStringList{"===== StatusClose"});
    EXPECT_FALSE(D::StatusShowing());
    EXPECT_EQ(D::StatusKey(), "");
}

// While a confirmation is open, WaitStatus leaves the question on screen with its callback
// uncalled; only CloseAll answers it, and exactly once.
TEST_F(StatusProgressTest, AStatusNeverReplacesAQuestion)
{
    int answered = 0;
    D::Confirmation("Confirmacao", "ConfirmaFecharSW", [&](int) { ++answered; });
    D::WaitStatus();
    Settle();
    EXPECT_TRUE(D::MessageShowing());
    EXPECT_EQ(answered, 0);
    D::CloseAll();
    Settle();
    EXPECT_EQ(answered, 1);
}

// ShowProgress removes both the open question and the status; the question's callback receives 2
// (checked after Settle). The keys "atualizacoes" and "aguarde" come back as the texts
// "Atualizações" and "Aguarde...".
TEST_F(StatusProgressTest, ProgressReplacesMessagesAndAnswersAPendingQuestionWithCancel)
{
    std::vector<int> answers;
    D::Confirmation("Confirmacao", "ConfirmaFecharSW", [&](int r) { answers.push_back(r); });
    D::ShowStatus("aguarde");
    D::ShowProgress("atualizacoes", "aguarde", false, {}, 100);
    EXPECT_EQ(D::Message(), nullptr);
    EXPECT_FALSE(D::StatusShowing());
    ASSERT_TRUE(D::ProgressShowing());
    Settle();
    EXPECT_EQ(answers, std::vector<int>{2});
    TfrmProgressOrva6 *p = D::Progress();
    EXPECT_EQ(p->Title(), "Atualizações");
    EXPECT_EQ(p->Subtitle(), "Aguarde...");
    EXPECT_EQ(p->Bar()->Value(), 0);
    EXPECT_EQ(p->Bar()->Max(), 100);
    EXPECT_FALSE(p->CancelButton()->isVisible());
    // Without a cancel button the box is p->U(230) high; the cancellable dialog in the next test
    // expects p->U(304).
    EXPECT_EQ(p->Box()->height(), p->U(230));
}

TEST_F(StatusProgressTest, ProgressTextsAndTheirLogLines)
{
    // Maximum 200, so each percentage below is value * 100 / 200.
    D::ShowProgress("atualizacoes", "aguarde", false, {}, 200);
    TfrmProgressOrva6 *p = D::Progress();
    DebugCapture log;
    D::ProgressTitle("Baixando");
    D::ProgressValue(20);
    // 50 of 200 is 25%; the title line is the title, a newline, then the percentage.
    D::ProgressValueAndPercent(50);
    EXPECT_EQ(p->TitleLine(), "Baixando\n25%");
    // 101 of 200 is 50.5%, shown as 51% (the same rounding as PercentOfMax(2, 3) == 67); the bar
    // value is set as well.
    D::ProgressUpdate(101);
    EXPECT_EQ(p->Subtitle(), "Progresso 51%...");
    EXPECT_EQ(p->Bar()->Value(), 101);
    D::ProgressCountdown(5);
    EXPECT_EQ(p->Subtitle(), "Tempo esgotado em 5 s");
    // ProgressUpdate restores the percentage subtitle; a countdown with the same seconds does not
    // rewrite it, but a new second does.
    D::ProgressUpdate(102);
    D::ProgressCountdown(5); // unchanged: the subtitle is left alone
    EXPECT_EQ(p->Subtitle(), "Progresso 51%...");
    D::ProgressCountdown(4);
    EXPECT_EQ(p->Subtitle(), "Tempo esgotado em 4 s");
    D::CloseProgress();
    // Only title, value, value-with-percent and close write log lines; ProgressUpdate and
    // ProgressCountdown write none.
    EXPECT_EQ(log.lines(), (QStringList{"UpdateProgressTitleOrva6: Baixando", "UpdateProgressValueOrva6: 20",
                                        "UpdateProgressValueAndPorcOrva6: 50", "===== CloseProgressOrva6"}));
    EXPECT_FALSE(D::ProgressShowing());
}

// A click and a Return key press each fire the cancel callback and log one line; the dialog stays
// open, so closing it is left to whoever started it.
TEST_F(StatusProgressTest, CancelByClickOrEnterNotifiesAndLeavesTheDialogToItsCaller)
{
    int cancels = 0;
    D::ShowProgress(
        "atualizacoes", "aguarde", true, [&] { ++cancels; }, 100);
    TfrmProgressOrva6 *p = D::Progress();
    EXPECT_EQ(p->CancelButton()->text(), "CANCELAR");
    EXPECT_TRUE(p->CancelButton()->isVisible());
    EXPECT_EQ(p->Box()->height(), p->U(304));
    DebugCapture log;
    QTest::mouseClick(p->CancelButton(), Qt::LeftButton);
    QTest::keyClick(p, Qt::Key_Return);
    Settle();
    EXPECT_EQ(cancels, 2);
    EXPECT_EQ(log.count("Disparando evento de cancelamento"), 2);
    EXPECT_TRUE(D::ProgressShowing());
}

TEST_F(StatusProgressTest, ACancelHandlerMayCloseTheProgress)
{
    // QPointer goes null once the widget is destroyed, so the final check proves the dialog was
    // deleted, not just hidden, even though the close came from inside its own cancel handler.
    QPointer<TfrmProgressOrva6> p;
    D::ShowProgress(
        "atualizacoes", "aguarde", true, [] { D::CloseProgress(); }, 100);
    p = D::Progress();
    QTest::mouseClick(p->CancelButton(), Qt::LeftButton);
    Settle();
    EXPECT_FALSE(D::ProgressShowing());
    EXPECT_TRUE(p.isNull());
}

TEST(FrameProgressTest, FillAndColourFollowTheValue)
{
    struct Case
    {
        qint64 min, max, value;
        double percent;
        bool red;
    };
    // Each case runs on a fresh 400-pixel-wide bar. For 20..120 with value 70: (70 - 20) / (120 -
    // 20) = 50%, so the width is 200. Values below the minimum show 0%, values above the maximum
    // show 100% with the red colour pair.
    const Case cases[] = {
        {0, 100, -5, 0, false},
        {0, 100, 0, 0, false},
        {0, 100, 50, 50, false},
        {0, 100, 100, 100, false},
        {0, 100, 120, 100, true},
        {20, 120, 70, 50, false},
        // A maximum of 0 (nothing to do): no division, empty below and full from it on.
        {0, 0, 0, 100, false},
        {0, 0, -1, 0, false},
        {0, 0, 1, 100, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " value " << c.value);
        TFrameProgress bar;
        bar.resize(400, 20);
        bar.SetMin(c.min);
        bar.SetMax(c.max);
        bar.SetValue(c.value);
        EXPECT_DOUBLE_EQ(bar.Percent(), c.percent);
        EXPECT_EQ(bar.ProgressWidth(), int(400 * c.percent / 100));
        EXPECT_EQ(bar.MiddleColour(), c.red ? QColor::fromRgba(0xFFFF0000) : QColor::fromRgba(0xFF008000));
        EXPECT_EQ(bar.OuterColour(), c.red ? QColor::fromRgba(0xFFFE5656) : QColor::fromRgba(0xFF02C502));
    }
    // PercentOfMax rounds to the nearest whole number (1/3 gives 33, 2/3 gives 67), and a maximum
    // of 0 gives 0 instead of dividing.
    EXPECT_EQ(TFrameProgress::PercentOfMax(5, 0), 0);
    EXPECT_EQ(TFrameProgress::PercentOfMax(1, 3), 33);
    EXPECT_EQ(TFrameProgress::PercentOfMax(2, 3), 67);
}

// With maximum 0 the texts use PercentOfMax and read 0%, even though the bar's own Percent() is
// 100 for value 0 at maximum 0.
TEST_F(StatusProgressTest, AProgressWithMaximumZeroShowsTexts)
{
    D::ShowProgress("atualizacoes", "aguarde", false, {}, 0);
    D::ProgressValueAndPercent(0);
    D::ProgressUpdate(0);
    EXPECT_EQ(D::Progress()->TitleLine(), "Atualizações\n0%");
    EXPECT_EQ(D::Progress()->Subtitle(), "Progresso 0%...");
}

} // namespace
