#include "HeadlessDialogService.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

// Without screens, a manager that asks the user must still get an answer, and only after
// its own call has returned (it may still be setting up what the answer continues).
TEST(HeadlessDialogService, QuestionsAnswerCancelAfterTheCallReturns)
{
    HeadlessDialogService dialogs;
    std::vector<int> results;
    QString value;
    dialogs.Confirmation("t", "m", [&](int r) { results.push_back(r); });
    dialogs.YesNo("t", "m", [&](int r) { results.push_back(r); });
    dialogs.Information("t", "m", [&](int r) { results.push_back(r); });
    dialogs.TwoChoice("t", "m", "l", "r", "L", "R", [&](int r, const QString &v) {
        results.push_back(r);
        value = v;
    });
    EXPECT_TRUE(results.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(results, (std::vector<int>{2, 2, 1, 2}));
    EXPECT_EQ(value, "L");
}

TEST(HeadlessDialogService, StatusAndProgressStateFollowTheCalls)
{
    HeadlessDialogService dialogs;
    dialogs.StatusByMessageNumber(7, "x");
    EXPECT_TRUE(dialogs.StatusShowing());
    EXPECT_TRUE(dialogs.StatusShownByMessageNumber());
    dialogs.WaitStatus();
    EXPECT_EQ(dialogs.StatusKey(), "aguarde");
    EXPECT_FALSE(dialogs.StatusShownByMessageNumber());
    dialogs.ShowProgress("t", "s", false, {}, 10);
    EXPECT_TRUE(dialogs.ProgressShowing());
    EXPECT_FALSE(dialogs.StatusShowing()); // opening the progress hides the status
    dialogs.CloseProgress();
    EXPECT_FALSE(dialogs.ProgressShowing());
}

TEST(HeadlessDialogService, InstalledServiceReplacesTheHeadlessOne)
{
    HeadlessDialogService mine;
    SetDialogService(&mine);
    Dialogs().ShowStatus("k");
    EXPECT_TRUE(mine.StatusShowing());
    SetDialogService(nullptr);
    EXPECT_NE(&Dialogs(), &mine);
}
