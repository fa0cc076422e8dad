// The report-data dialog: the checks of OK as tables, and the dialog driven by keys alone.

#include "CommonDialogs.h"
#include "QtPrinters.h"
#include "ScreensTestSupport.h"
#include "TClassDictionaryManager.h"
#include "TfrmMsgOrva6.h"
#include "TfrmRelatorioInfoOrva6.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using R = TfrmRelatorioInfoOrva6;

// Each row pairs typed text with what R::Placa returns, an empty string meaning refused. The rows
// show the pattern: three letters, an optional "-", then four characters of which three are
// digits. Letters are upper-cased, the number part is kept as typed, and every accepted result
// gains the "-".
TEST(ReportDataPlate, TheRuleAsATable)
{
    struct Case
    {
        const char *typed;
        QString expected; // empty: refused
    };
    const Case cases[] = {
        {"abc-1234", "ABC-1234"},
        {"abc1234", "ABC-1234"},
        {"ABC1D23", "ABC-1D23"}, // letter among the digits
        {"aBc-12d4", "ABC-12d4"}, // the number part as typed
        {"ABC12D4", "ABC-12D4"},
        {"ABC1DD4", ""}, // two digits only
        {"AB1-1234", ""}, // a digit among the letters
        {"A#C1234", ""}, // a sign among the letters
        {"ABC-12.4", ""}, // a sign in the number part
        {"ABCD1234", ""}, // eight without the "-": one character would be lost
        {"ABC 1234", ""}, // a blank in place of the "-"
        {"ABC-123", ""}, // seven with the "-" leaves three for the number part
        {"ABC123", ""},
        {"ABC12345", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(R::Placa(c.typed), c.expected);
    }
}

// Confere checks plate, year, odometer and VIN against a current year passed in, so the year
// bounds do not depend on the clock. On success it returns the cleaned values; on failure it
// returns the failing field and a message key.
TEST(ReportDataCheck, EachFieldIsCheckedInOrderAndAnEmptyOneIsSkipped)
{
    struct Case
    {
        const char *name;
        QString placa, ano, odometer, vin;
        bool ok;
        R::Campo campo;
        QString erro;
        QStringList resultado; // plate, year, odometer, VIN
    };
    // With 2026 the rows accept years from 1950 to 2028: two years ahead passes, three years ahead
    // fails.
    const int atual = 2026;
    // "plateBeforeYear" has both a bad plate and a bad year and expects cpPlaca, so the first bad
    // field in order is the one reported. The odometer keeps only its digits ("12.345 km" gives
    // "12345"; "km" gives an empty value that is accepted), and blanks around plate and VIN are
    // trimmed.
    const Case cases[] = {
        {"allEmpty", "", "", "", "", true, R::cpPlaca, "", {"", "", "", ""}},
        {"onlyOdometer", "", "", "12.345 km", "", true, R::cpPlaca, "", {"", "", "12345", ""}},
        {"everything", " abc1234 ", "2019", "88000", " 9VLQNT13TB0005518 ", true, R::cpPlaca, "",
         {"ABC-1234", "2019", "88000", "9VLQNT13TB0005518"}},
        {"yearTwoAhead", "", "2028", "", "", true, R::cpPlaca, "", {"", "2028", "", ""}},
        {"yearThreeAhead", "", "2029", "", "", false, R::cpAno, "anoInvalido", {}},
        {"year1950", "", "1950", "", "", true, R::cpPlaca, "", {"", "1950", "", ""}},
        {"year1949", "", "1949", "", "", false, R::cpAno, "anoInvalido", {}},
        {"yearWithoutDigits", "", "ab", "", "", false, R::cpAno, "anoInvalido", {}},
        {"plateBeforeYear", "ab-1234", "1800", "", "", false, R::cpPlaca, "placaInvalida", {}},
        {"odometerWithoutDigits", "", "", "km", "", true, R::cpPlaca, "", {"", "", "", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const R::Conferencia r = R::Confere(c.placa, c.ano, c.odometer, c.vin, atual);
        EXPECT_EQ(r.ok, c.ok);
        if (!c.ok) {
            EXPECT_EQ(r.campo, c.campo);
            EXPECT_EQ(r.erro, c.erro);
            // On failure the cleaned values are not compared.
            continue;
        }
        EXPECT_EQ((QStringList{r.placa, r.ano, r.odometer, r.vin}), c.resultado);
    }
}

class ReportDataDialog : public DialogTest
{
protected:
    // Fixes the dialog's current year at 2026 so its year check matches the table above, records
    // each answer code in results, and shows the dialog.
    void SetUp() override
    {
        DialogTest::SetUp();
        d = new R;
        d->SetAnoAtual(2026);
        d->SetEvent([this](int _R) { results.push_back(_R); });
        d->Mostra();
    }
    // The fixture owns d and deletes it before the base teardown.
    void TearDown() override
    {
        delete d;
        DialogTest::TearDown();
    }
    // Where the keys of the dialog's window go (the offscreen platform activates no window).
    QWidget *focused() const { return d->window()->focusWidget(); }
    // keyClicks goes to whichever widget has focus at the moment of the call, so typing follows
    // field changes.
    void type(const QString &_Text) { QTest::keyClicks(focused(), _Text); }
    void press(int _Key)
    {
        QTest::keyClick(focused(), Qt::Key(_Key));
        // Settle after each key lets any queued answer or message appear before the next check.
        Settle();
    }
    void answerMessage()
    {
        // An ASSERT inside a void helper ends only the helper, not the calling test.
        ASSERT_TRUE(CommonDialogs::Message());
        QTest::keyClick(CommonDialogs::Message(), Qt::Key_Return);
        Settle();
    }

    R *d = nullptr;
    std::vector<int> results;
};

TEST_F(ReportDataDialog, OpensOnThePlateWithOkHighlightedAndItsTexts)
{
    EXPECT_EQ(d->TitleText(), "DADOS DO VEÍCULO");
    EXPECT_EQ(d->Label(R::cpPlaca)->text(), "PLACA");
    EXPECT_EQ(d->Label(R::cpOdometer)->text(), "HODÔMETRO");
    EXPECT_EQ(d->LeftButton()->text(), "CANCELAR");
    EXPECT_EQ(d->RightButton()->text(), "OK");
    EXPECT_EQ(d->OpcaoEscolhida(), TTypeOpcaoBtnInfoRel::obOk);
    EXPECT_EQ(focused(), d->Edit(R::cpPlaca));
    for (R::Campo c : {R::cpPlaca, R::cpAno, R::cpOdometer, R::cpVin})
        EXPECT_TRUE(d->Edit(c)->text().isEmpty());
}

TEST_F(ReportDataDialog, KeyboardAloneFillsEveryFieldWithinItsLength)
{
    // The plate field holds at most eight characters, so "abc-12345" keeps "abc-1234".
    type("abc-12345");
    press(Qt::Key_Tab);
    type("2a01b95"); // the year takes digits only, four at most
    // Down moves to the next field, like Tab.
    press(Qt::Key_Down);
    // The odometer field stops at nine characters, "123.456.7"; on OK only its digits remain,
    // "1234567".
    type("123.456.789 km");
    press(Qt::Key_Tab);
    // The VIN field takes 17 characters, so "XYZ" is dropped.
    type("9VLQNT13TB0005518XYZ");
    EXPECT_EQ(d->Edit(R::cpPlaca)->text(), "abc-1234");
    EXPECT_EQ(d->Edit(R::cpAno)->text(), "2019");
    EXPECT_EQ(d->Edit(R::cpOdometer)->text(), "123.456.7");
    EXPECT_EQ(d->Edit(R::cpVin)->text(), "9VLQNT13TB0005518");
    // Up goes back a field; Enter anywhere presses OK.
    press(Qt::Key_Up);
    EXPECT_EQ(focused(), d->Edit(R::cpOdometer));
    press(Qt::Key_Return);
    EXPECT_EQ(results, std::vector<int>{1});
    // The stored plate is formatted as R::Placa does, while the edit still shows "abc-1234".
    EXPECT_EQ(d->FPlaca, "ABC-1234");
    EXPECT_EQ(d->FAno, "2019");
    EXPECT_EQ(d->FOdometer, "1234567");
    EXPECT_EQ(d->FVin, "9VLQNT13TB0005518");
    EXPECT_FALSE(d->isVisible());
}

TEST_F(ReportDataDialog, ARefusedYearIsExplainedAndTheDialogStaysOnIt)
{
    type("abc1234");
    press(Qt::Key_Tab);
    type("1949");
    press(Qt::Key_Tab);
    // "1949" fails the year check, so OK shows the anoInvalido message and sends no answer.
    press(Qt::Key_Return);
    EXPECT_TRUE(results.empty());
    ASSERT_TRUE(CommonDialogs::MessageShowing());
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), "anoInvalido");
    // The message takes the keys; once it goes, the year has them back.
    answerMessage();
    EXPECT_FALSE(CommonDialogs::MessageShowing());
    EXPECT_TRUE(d->Showing());
    EXPECT_EQ(focused(), d->Edit(R::cpAno));
    type("2021");
    press(Qt::Key_Return);
    EXPECT_EQ(results, std::vector<int>{1});
    EXPECT_EQ(d->FAno, "2021");
}

TEST_F(ReportDataDialog, ARefusedPlateKeepsTheDialogOpenOnThePlate)
{
    // "ab12345" has a digit among the letters, so it is refused and, after the message, focus goes
    // back to the plate.
    type("ab12345");
    press(Qt::Key_Return);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), "placaInvalida");
    answerMessage();
    EXPECT_EQ(focused(), d->Edit(R::cpPlaca));
}

TEST_F(ReportDataDialog, EscapeCancelsWithEverythingEmpty)
{
    type("abc1234");
    press(Qt::Key_Tab);
    type("2020");
    // Escape answers 2 and the stored fields stay empty even though plate and year were typed. The
    // highlighted option stays at OK.
    press(Qt::Key_Escape);
    EXPECT_EQ(results, std::vector<int>{2});
    EXPECT_TRUE(d->FPlaca.isEmpty());
    EXPECT_TRUE(d->FAno.isEmpty());
    EXPECT_EQ(d->OpcaoEscolhida(), TTypeOpcaoBtnInfoRel::obOk);
}

TEST_F(ReportDataDialog, PastTheLastFieldLeftAndRightChooseTheButton)
{
    type("abc1234");
    // From the plate, three Downs reach the VIN and the fourth puts focus on the dialog itself,
    // where Left and Right switch the buttons.
    for (int i = 0; i < 4; ++i)
        press(Qt::Key_Down);
    EXPECT_EQ(focused(), d);
    press(Qt::Key_Left);
    EXPECT_EQ(d->OpcaoEscolhida(), TTypeOpcaoBtnInfoRel::obCancelar);
    EXPECT_TRUE(d->LeftButton()->property("highlighted").toBool());
    press(Qt::Key_Right);
    EXPECT_EQ(d->OpcaoEscolhida(), TTypeOpcaoBtnInfoRel::obOk);
    press(Qt::Key_Left);
    // With Cancelar highlighted, Enter answers 2 and no typed value is kept.
    press(Qt::Key_Return);
    EXPECT_EQ(results, std::vector<int>{2});
    EXPECT_TRUE(d->FPlaca.isEmpty());
}

TEST_F(ReportDataDialog, LeftAndRightInAFieldMoveTheCursorNotTheButtons)
{
    type("abc1234");
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    // After typing, the cursor is at 7. Two Lefts put it at 5, and Backspace then deletes index 4,
    // the "2", giving "abc134".
    EXPECT_EQ(d->Edit(R::cpPlaca)->cursorPosition(), 5);
    EXPECT_EQ(d->OpcaoEscolhida(), TTypeOpcaoBtnInfoRel::obOk);
    press(Qt::Key_Backspace); // edits, does not cancel
    EXPECT_EQ(d->Edit(R::cpPlaca)->text(), "abc134");
    EXPECT_TRUE(results.empty());
}

TEST_F(ReportDataDialog, EnterWithNoButtonHighlightedAsksToChoose)
{
    QEvent entra(QEvent::Enter);
    QCoreApplication::sendEvent(d->RightButton(), &entra);
    QEvent sai(QEvent::Leave);
    QCoreApplication::sendEvent(d->RightButton(), &sai);
    // Unlike the message dialog, leaving the button here sets the choice to obNone. Enter then
    // sends no answer and shows the escolhaOpcao message.
    EXPECT_EQ(d->OpcaoEscolhida(), TTypeOpcaoBtnInfoRel::obNone);
    press(Qt::Key_Return);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), "escolhaOpcao");
}

} // namespace
