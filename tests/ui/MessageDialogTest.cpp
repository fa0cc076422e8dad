// The message dialog through the process-wide operations, driven with real keys and clicks.

#include "CommonDialogs.h"
#include "DebugCapture.h"
#include "QtPrinters.h"
#include "ScreensTestSupport.h"
#include "TClassDictionaryManager.h"
#include "TfrmMsgOrva6.h"
#include "OrvaDialogService.h"
#include "TfrmStatusOrva6.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

using D = CommonDialogs;

// Collects every answer a dialog delivers, in arrival order, so a test can compare the whole
// sequence at once; an empty vector means nothing has arrived yet. The callbacks capture this, so
// an Answers must stay alive until Settle has delivered the queued answer.
struct Answers
{
    std::vector<int> results;
    std::vector<QString> values;
    // Wraps a callback for dialogs that answer only with a result code, which the tests expect to
    // be 1 or 2.
    D::Callback cb()
    {
        return [this](int r) { results.push_back(r); };
    }
    // Wraps a callback for dialogs that answer with a code and a text together; both vectors grow
    // in step, so index i of each belongs to the same answer.
    D::ValueCallback valueCb()
    {
        return [this](int r, const QString &v) {
            results.push_back(r);
            values.push_back(v);
        };
    }
};

class MessageDialogTest : public DialogTest
{};

// One row of the variant table: how to open the dialog, and the captions its two buttons must
// show.
struct VariantCase
{
    const char *name;
    // Takes the callback as a parameter so each loop pass can send the answer into a fresh
    // Answers.
    std::function<void(D::Callback)> open;
    QString left; // caption, empty when hidden
    QString right;
};

// The information row has an empty left caption, so only its right button is expected. The format
// row passes "title_no" and "title_yes" as the button titles and expects the buttons to read NÃO
// and SIM.
std::vector<VariantCase> Variants()
{
    return {
        {"information", [](D::Callback cb) { D::Information("Informacao", "nenhumaInformacaoConexao", cb); }, "", "OK"},
        {"confirmation", [](D::Callback cb) { D::Confirmation("Confirmacao", "ConfirmaFecharSW", cb); }, "CANCELAR",
         "OK"},
        {"yes/no", [](D::Callback cb) { D::YesNo("Confirmacao", "ConfirmaFecharSW", cb); }, "NÃO", "SIM"},
        {"format",
         [](D::Callback cb) {
             D::MessageWithFormat("Atencao", "necessarioQtdDecimais", {"3"}, "title_no", "title_yes", cb);
         },
         "NÃO", "SIM"},
    };
}

TEST_F(MessageDialogTest, EachVariantShowsItsButtonsAndAnswersByClick)
{
    for (const VariantCase &c : Variants()) {
        SCOPED_TRACE(c.name);
        // Each variant is answered once with each button. A variant with no left button skips the
        // left pass, so information runs once and the other three twice: seven dialogs in all.
        for (const bool clickRight : {true, false}) {
            if (!clickRight && c.left.isEmpty())
                continue;
            Answers a;
            c.open(a.cb());
            // ASSERT ends the test at the first missing dialog instead of letting the checks below
            // dereference null.
            TfrmMsgOrva6 *msg = D::Message();
            ASSERT_NE(msg, nullptr);
            EXPECT_TRUE(msg->isVisible());
            EXPECT_EQ(msg->LeftButton()->isVisible(), !c.left.isEmpty());
            EXPECT_EQ(msg->RightButton()->text(), c.right);
            if (!c.left.isEmpty()) {
                EXPECT_EQ(msg->LeftButton()->text(), c.left);
            }
            // In every variant the right button starts as the chosen option, so Enter pressed
            // right after opening gives the right button's answer.
            EXPECT_EQ(msg->OpcaoEscolhida(), TTypeOpcaoBtnMsg::obOk); // the right one is highlighted
            EXPECT_TRUE(D::MessageShowing());

            // The right button answers 1 and the left answers 2, as checked after Settle.
            QTest::mouseClick(clickRight ? msg->RightButton() : msg->LeftButton(), Qt::LeftButton);
            // The click hides the dialog at once, but the answer is queued. Only Settle, which
            // lets pending events run, delivers it.
            EXPECT_TRUE(a.results.empty()) << "the answer runs after the click handler";
            EXPECT_FALSE(msg->isVisible());
            EXPECT_FALSE(D::MessageShowing());
            Settle();
            EXPECT_EQ(a.results, std::vector<int>{clickRight ? 1 : 2});
        }
    }
}

TEST_F(MessageDialogTest, TitleIsUpperCasedAndTheMessageTranslatedOrShownAsGiven)
{
    D::Confirmation("Confirmacao", "ConfirmaFecharSW");
    // The title passed as "Confirmacao" comes out as "CONFIRMAÇÃO", accents included, so it is not
    // just the argument in capitals.
    EXPECT_EQ(D::Message()->TitleText(), "CONFIRMAÇÃO");
    // Comparing against Traduz rather than a fixed string keeps the check independent of the
    // dictionary text. The NE line shows a lookup really replaced the key, while ShownMessageKey
    // still reports the key itself.
    EXPECT_EQ(D::Message()->MessageText(), Traduz("ConfirmaFecharSW"));
    EXPECT_NE(D::Message()->MessageText(), "ConfirmaFecharSW");
    EXPECT_EQ(D::ShownMessageKey(), "ConfirmaFecharSW");

    // A text with no matching key is shown unchanged.
    D::Information("Atencao", "Texto pronto, sem chave");
    EXPECT_EQ(D::Message()->MessageText(), "Texto pronto, sem chave");
    // The "2" is put into the text of the key, and this key takes no button titles for the left.
    D::MessageWithFormat("Atencao", "necessarioQtdDecimais", {"2"}, "", "title_ok");
    EXPECT_EQ(D::Message()->MessageText(), "O valor precisa ter 2 casas decimais.");
}

TEST_F(MessageDialogTest, KeysFollowTheHighlightAndEscapeAnswersWithTheCancelOrOnlyButton)
{
    // Each case opens a fresh dialog, sends its keys in order, and lists the answers expected
    // after Settle.
    struct Case
    {
        const char *name;
        bool confirmation;
        std::vector<int> keys;
        std::vector<int> expected; // empty: no answer, still showing
    };
    const Case cases[] = {
        {"information: Escape presses the only button", false, {Qt::Key_Escape}, {1}},
        {"information: Backspace presses the only button", false, {Qt::Key_Backspace}, {1}},
        {"information: an unused key does nothing", false, {Qt::Key_Space}, {}},
        {"information: Enter closes with 1", false, {Qt::Key_Return}, {1}},
        {"information: Left has no button to go to", false, {Qt::Key_Left, Qt::Key_Return}, {1}},
        {"confirmation: Escape is Cancel", true, {Qt::Key_Escape}, {2}},
        {"confirmation: Escape is Cancel whatever is highlighted", true, {Qt::Key_Right, Qt::Key_Escape}, {2}},
        {"confirmation: Enter on the highlighted right", true, {Qt::Key_Return}, {1}},
        {"confirmation: Left then Enter", true, {Qt::Key_Left, Qt::Key_Enter}, {2}},
        {"confirmation: Left, Right, Enter", true, {Qt::Key_Left, Qt::Key_Right, Qt::Key_Return}, {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Answers a;
        if (c.confirmation)
            D::Confirmation("Confirmacao", "ConfirmaFecharSW", a.cb());
        else
            D::Information("Informacao", "nenhumaInformacaoConexao", a.cb());
        TfrmMsgOrva6 *msg = D::Message();
        // The table stores the keys as int, so each one is cast back to Qt::Key for QTest.
        for (int k : c.keys)
            QTest::keyClick(msg, Qt::Key(k));
        Settle();
        EXPECT_EQ(a.results, c.expected);
        // A dialog that answered has been hidden; one that got no answer is still visible.
        EXPECT_EQ(msg->isVisible(), c.expected.empty());
        // Closes any dialog still open (the unused-key case) so the next case starts with none.
        // Settle runs inside the loop body while a is alive, so any answer the closing produces
        // lands in it and not in a destroyed object.
        D::HideMessages();
        Settle();
    }
}

TEST_F(MessageDialogTest, HoveringHighlightsAndLeavingGivesTheHighlightBackToTheKeyboardChoice)
{
    D::Confirmation("Confirmacao", "ConfirmaFecharSW");
    TfrmMsgOrva6 *msg = D::Message();
    EXPECT_EQ(msg->OpcaoEscolhida(), TTypeOpcaoBtnMsg::obOk);
    QEvent enter(QEvent::Enter);
    // Entering a button moves the chosen option onto it and sets its "highlighted" property.
    QCoreApplication::sendEvent(msg->LeftButton(), &enter);
    EXPECT_EQ(msg->OpcaoEscolhida(), TTypeOpcaoBtnMsg::obCancelar);
    EXPECT_TRUE(msg->LeftButton()->property("highlighted").toBool());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(msg->LeftButton(), &leave);
    // The pointer gone, the default is drawn highlighted again: Enter presses what is seen.
    EXPECT_EQ(msg->OpcaoEscolhida(), TTypeOpcaoBtnMsg::obOk);
    EXPECT_TRUE(msg->RightButton()->property("highlighted").toBool());
    EXPECT_FALSE(msg->LeftButton()->property("highlighted").toBool());
    // A keyboard choice survives a pass of the pointer.
    QTest::keyClick(msg, Qt::Key_Left);
    // Left on the keyboard made Cancelar the keyboard choice. Hovering the right button shows obOk
    // only while the pointer is there, and leaving restores obCancelar.
    QCoreApplication::sendEvent(msg->RightButton(), &enter);
    EXPECT_EQ(msg->OpcaoEscolhida(), TTypeOpcaoBtnMsg::obOk);
    QCoreApplication::sendEvent(msg->RightButton(), &leave);
    EXPECT_EQ(msg->OpcaoEscolhida(), TTypeOpcaoBtnMsg::obCancelar);
    Answers a;
    // SetEvent attaches a callback to a dialog that is already open. Return then answers with the
    // keyboard choice, Cancelar, which is 2.
    msg->SetEvent(a.cb());
    QTest::keyClick(msg, Qt::Key_Return);
    QCoreApplication::sendEvent(msg->RightButton(), &enter); // closed: ignored
    EXPECT_EQ(msg->OpcaoEscolhida(), TTypeOpcaoBtnMsg::obCancelar);
    Settle();
    EXPECT_EQ(a.results, std::vector<int>{2});
}

TEST_F(MessageDialogTest, TwoChoiceAnswersTheValueAndEscapeIsCancelNotTheLeftChoice)
{
    Answers a;
    // The left button carries the first value, "ADP-1", and answers 1 with it.
    D::TwoChoice("Informacao", "Escolha o adaptador", "title_no", "title_yes", "ADP-1", "ADP-2", a.valueCb());
    QTest::mouseClick(D::Message()->LeftButton(), Qt::LeftButton);
    Settle();
    EXPECT_EQ(a.results, std::vector<int>{1});
    EXPECT_EQ(a.values, std::vector<QString>{"ADP-1"});

    Answers b;
    D::TwoChoice("Informacao", "Escolha o adaptador", "title_no", "title_yes", "ADP-1", "ADP-2", b.valueCb());
    // Escape answers 2 with an empty value and does not pick either value.
    QTest::keyClick(D::Message(), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(b.results, std::vector<int>{2});
    EXPECT_EQ(b.values, std::vector<QString>{""});
}

TEST_F(MessageDialogTest, OpeningAMessageHidesTheStatusAndTheMessageBefore)
{
    D::ShowStatus("aguarde");
    ASSERT_TRUE(D::StatusShowing());
    // A QPointer turns null when its object is deleted, so the test can see the status dialog
    // freed without touching a dangling pointer.
    QPointer<TfrmStatusOrva6> status = D::Status();
    D::Information("Informacao", "nenhumaInformacaoConexao");
    QPointer<TfrmMsgOrva6> first = D::Message();
    EXPECT_FALSE(D::StatusShowing());
    D::Confirmation("Confirmacao", "ConfirmaFecharSW");
    // A new message while one is showing gets a new dialog. The old one is hidden at once but
    // deleted only after Settle, and the status shown before is freed the same way.
    EXPECT_NE(D::Message(), first.data());
    EXPECT_FALSE(first->isVisible());
    Settle();
    EXPECT_TRUE(status.isNull());
    EXPECT_TRUE(first.isNull()) << "a replaced message is freed";
    EXPECT_EQ(D::ShownMessageKey(), "ConfirmaFecharSW");
}

TEST_F(MessageDialogTest, AReplacedQuestionAnswersCancelSoItsWaiterGoesOn)
{
    Answers question;
    Answers choice;
    // The Information replaces the question, which then answers 2 so the code waiting on it can
    // carry on; the Information itself has no callback. HideMessages ends the TwoChoice the same
    // way with an empty value, and no message is left afterwards.
    D::Confirmation("Confirmacao", "ConfirmaFecharSW", question.cb());
    D::Information("Informacao", "nenhumaInformacaoConexao");
    D::TwoChoice("Informacao", "Escolha", "title_no", "title_yes", "1", "2", choice.valueCb());
    D::HideMessages();
    Settle();
    EXPECT_EQ(question.results, std::vector<int>{2});
    EXPECT_EQ(choice.results, std::vector<int>{2});
    EXPECT_EQ(choice.values, std::vector<QString>{""});
    EXPECT_EQ(D::Message(), nullptr);
}

TEST_F(MessageDialogTest, ACallbackMayOpenTheNextMessage)
{
    // The answer of the first message opens a second, whose answer opens a third: each
    // handler runs after the previous dialog has left its click handler.
    QStringList trail;
    // The nested lambdas capture trail by reference; it lives until the end of the test, past the
    // last Settle.
    D::Confirmation("Confirmacao", "ConfirmaFecharSW", [&](int r) {
        trail << QStringLiteral("first %1").arg(r);
        D::YesNo("Confirmacao", "confirmaApagarConfLocalConexao", [&](int r2) {
            trail << QStringLiteral("second %1").arg(r2);
            D::Information("Informacao", "nenhumaInformacaoConexao");
        });
    });
    QPointer<TfrmMsgOrva6> first = D::Message();
    // The right button answers 1, so the first callback opens the yes/no. By the time that is
    // showing, the first dialog has been freed.
    QTest::mouseClick(first->RightButton(), Qt::LeftButton);
    Settle();
    ASSERT_TRUE(D::MessageShowing());
    EXPECT_EQ(D::ShownMessageKey(), "confirmaApagarConfLocalConexao");
    EXPECT_TRUE(first.isNull());
    // Escape on the yes/no answers 2. Its callback opens an Information with no callback, so the
    // trail ends with two entries.
    QTest::keyClick(D::Message(), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(trail, (QStringList{"first 1", "second 2"}));
    EXPECT_EQ(D::ShownMessageKey(), "nenhumaInformacaoConexao");
}

TEST_F(MessageDialogTest, StatusTypeMessagesGoWithTheStatusQuestionsStay)
{
    // With both button titles empty the dialog has no buttons and is treated like a status:
    // MessageShowing stays false, no key is reported and the text is centred. HideStatusMessages
    // then removes it.
    D::MessageWithFormat("Informacao", "aguarde", {}, "", "");
    EXPECT_FALSE(D::Message()->HasButtons());
    EXPECT_FALSE(D::MessageShowing());
    EXPECT_EQ(D::ShownMessageKey(), "");
    EXPECT_EQ(D::Message()->MessageLabel()->alignment(), Qt::AlignCenter);
    D::HideStatusMessages();
    EXPECT_EQ(D::Message(), nullptr);

    // A question survives HideStatusMessages, which still hides the status shown after it.
    D::Confirmation("Confirmacao", "ConfirmaFecharSW");
    D::ShowStatus("aguarde");
    D::HideStatusMessages();
    EXPECT_TRUE(D::MessageShowing());
    EXPECT_FALSE(D::StatusShowing());
}

TEST_F(MessageDialogTest, HidingLogsWhatItCloses)
{
    D::Information("Informacao", "nenhumaInformacaoConexao");
    D::ShowStatus("aguarde");
    // DebugCapture starts after the dialogs are open, so only the lines written by HideMessages
    // are captured: the message is closed before the status.
    DebugCapture log;
    D::HideMessages();
    EXPECT_EQ(log.lines(), (QStringList{"===== MsgClose", "===== StatusClose"}));
}

TEST_F(MessageDialogTest, TheInstalledServiceReachesTheRealDialogs)
{
    // The fixture's dialogs object must be the installed service, so the Dialogs() calls below
    // reach the same dialogs the D:: calls inspect.
    ASSERT_EQ(OrvaDialogService::Installed(), dialogs.get());
    Answers a;
    Dialogs().YesNo("Confirmacao", "ConfirmaFecharSW", a.cb());
    Dialogs().ShowStatus("aguarde");
    EXPECT_TRUE(Dialogs().StatusShowing());
    ASSERT_TRUE(Dialogs().MessageShowing());
    EXPECT_EQ(Dialogs().ShownMessageKey(), "ConfirmaFecharSW");
    // The left button of a yes/no answers 2.
    QTest::mouseClick(D::Message()->LeftButton(), Qt::LeftButton);
    Settle();
    EXPECT_EQ(a.results, std::vector<int>{2});
    // Showing progress hides the status opened earlier.
    Dialogs().ShowProgress("atualizacoes", "aguarde", false, {}, 10);
    EXPECT_TRUE(D::ProgressShowing());
    EXPECT_FALSE(Dialogs().StatusShowing());
    Dialogs().CloseProgress();
    EXPECT_FALSE(Dialogs().ProgressShowing());
}

// The scanner's own texts, by number.
class ScannerMessageTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Scanner messages and buttons are looked up by number in this table. 0x99, used below, is
        // not in it.
        InstallMenuWithMessages({{1, "Ligue a ignição"},
                                 {0x4A, "Ignição ligada"},
                                 {0x10, "Sair"},
                                 {0x20, "Continuar"},
                                 {7, "Aguarde a comunicação"}});
    }
};

TEST_F(ScannerMessageTest, ButtonsAndValuesFollowTheScannerRules)
{
    struct Case
    {
        const char *name;
        // msg is the scanner message number, and b1 and b2 are the button numbers as the scanner
        // sends them; b1 of 0 leaves only button 2.
        int msg, b1, b2;
        bool cancelAllowed;
        QString left, leftValue, right, rightValue;
    };
    // Values are the button number written as two hex bytes, so 0x4A gives "00 4A"; "00 00"
    // appears where no button number applies. With cancel allowed and 0x4A among the buttons,
    // Cancelar takes the left and the 0x4A text takes the right, whichever slot carried 0x4A.
    const Case cases[] = {
        {"ignition, button 1 is 0x4A, cancel allowed", 1, 0x4A, 0x10, true, "Cancelar", "00 00", "Ignição ligada",
         "00 4A"},
        {"ignition, button 2 is 0x4A, cancel allowed", 1, 0x10, 0x4A, true, "Cancelar", "00 10", "Ignição ligada",
         "00 4A"},
        {"ignition without cancel: only the answer", 1, 0x10, 0x4A, false, "Ignição ligada", "00 4A", "", "00 00"},
        {"only button 2 moves left", 7, 0, 0x20, true, "Continuar", "00 20", "", "00 00"},
        {"two scanner buttons", 7, 0x10, 0x20, true, "Sair", "00 10", "Continuar", "00 20"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Answers a;
        D::ScannerMessage(c.msg, c.b1, c.b2, c.cancelAllowed, a.valueCb());
        TfrmMsgOrva6 *msg = D::Message();
        EXPECT_EQ(msg->LeftButton()->text(), c.left);
        EXPECT_EQ(msg->LeftValue(), c.leftValue);
        EXPECT_EQ(msg->RightButton()->isVisible(), !c.right.isEmpty());
        if (!c.right.isEmpty()) {
            EXPECT_EQ(msg->RightButton()->text(), c.right);
        }
        EXPECT_EQ(msg->RightValue(), c.rightValue);
        EXPECT_EQ(D::ShownMessageTag(), c.msg);
        EXPECT_EQ(msg->TitleText(), "INFORMAÇÃO");
        // In every case a left click answers 1 with the left value, Cancelar included.
        QTest::mouseClick(msg->LeftButton(), Qt::LeftButton);
        Settle();
        EXPECT_EQ(a.results, std::vector<int>{1});
        EXPECT_EQ(a.values, std::vector<QString>{c.leftValue});
    }
}

TEST_F(ScannerMessageTest, LogsTheTextsFoundAndAddsTheExtraText)
{
    DebugCapture log;
    // 0x4A is logged as 74, its decimal value. 0x99 has no text in the table, so no Btn2 line is
    // written. The extra "(2/3)" is joined to the message with a space.
    D::ScannerMessage(1, 0x4A, 0x99, true, {}, "(2/3)");
    EXPECT_TRUE(log.contains("Msg p/ Usuário: Ligue a ignição(1)"));
    EXPECT_TRUE(log.contains("Btn1: Ignição ligada(74)"));
    EXPECT_FALSE(log.anyStartsWith("Btn2: ")) << "button 2 has no text in the database";
    EXPECT_EQ(D::Message()->MessageText(), "Ligue a ignição (2/3)");
}

TEST_F(ScannerMessageTest, EscapeCancelsOnlyWhenAllowedAndNeverPressesTheLeftButton)
{
    Answers allowed;
    // With cancel allowed, Escape answers 2 with an empty value.
    D::ScannerMessage(7, 0x10, 0x20, true, allowed.valueCb());
    QTest::keyClick(D::Message(), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(allowed.results, std::vector<int>{2});
    EXPECT_EQ(allowed.values, std::vector<QString>{""}) << "not the left button's \"00 10\"";

    Answers refused;
    // Without cancel, Escape and Backspace are ignored and the dialog stays open. Return presses
    // the only button, which answers with the 0x4A value.
    D::ScannerMessage(1, 0x10, 0x4A, false, refused.valueCb());
    QTest::keyClick(D::Message(), Qt::Key_Escape);
    QTest::keyClick(D::Message(), Qt::Key_Backspace);
    Settle();
    EXPECT_TRUE(refused.results.empty());
    EXPECT_TRUE(D::MessageShowing());
    QTest::keyClick(D::Message(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(refused.values, std::vector<QString>{"00 4A"});
}

TEST_F(ScannerMessageTest, StatusByMessageNumberShowsTheScannerTextAndIsMarked)
{
    // The scanner text for 7 is joined to "10 s" with a space. WaitStatus replaces it with the
    // "aguarde" status and clears the mark.
    D::StatusByMessageNumber(7, "10 s");
    EXPECT_EQ(D::Status()->Text(), "Aguarde a comunicação 10 s");
    EXPECT_TRUE(D::StatusShownByMessageNumber());
    D::WaitStatus();
    EXPECT_FALSE(D::StatusShownByMessageNumber());
    EXPECT_EQ(D::StatusKey(), "aguarde");
    EXPECT_EQ(D::Status()->Text(), "Aguarde...");
}

} // namespace
