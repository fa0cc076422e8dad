// The two entry dialogs driven with real keys.

#include "CommonDialogs.h"
#include "DebugCapture.h"
#include "QtPrinters.h"
#include "ScreensTestSupport.h"
#include "TClassDictionaryManager.h"
#include "TfrmEntradaDadosBriselOrva6.h"
#include "TfrmEntradaDadosOrva6.h"
#include "TfrmMsgOrva6.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

using D = CommonDialogs;
using S = TSubTipoEntradaDadosBriselEnum;
using K = TTipoEntradaDadosBriselEnum;

// Records every answer given through the callback, in order. An empty vector means no answer yet,
// and a length above one would show a doubled answer.
struct Answers
{
    std::vector<int> results;
    std::vector<QString> values;
    // The lambda captures this, so the Answers object must outlive every answer the dialog may
    // still give, including one from CloseAll or HideEntries.
    D::ValueCallback cb()
    {
        return [this](int r, const QString &v) {
            results.push_back(r);
            values.push_back(v);
        };
    }
};

class EntryDialogTest : public DialogTest
{};

TEST_F(EntryDialogTest, PlateIsTypedUpperCasedAndAnsweredInItsForm)
{
    Answers a;
    D::TextEntry("Atencao", "Digite a placa", TTipoValor::tvPlaca, 8, a.cb());
    TfrmEntradaDadosOrva6 *e = D::TextEntryDialog();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->TitleText(), "ATENÇÃO");
    EXPECT_EQ(e->LeftButton()->text(), "CANCELAR");
    EXPECT_EQ(e->RightButton()->text(), "OK");
    // Highlighted() is 1 for the left button, 2 for the right and 0 for none, as the later tests
    // show. A new entry opens with the right one highlighted, so Enter confirms.
    EXPECT_EQ(e->Highlighted(), 2);
    EXPECT_TRUE(e->Edit()->hasFocus() || e->focusWidget() == e->Edit());
    // The capture starts after the dialog opens, so only lines from typing and confirming are
    // searched.
    DebugCapture log;
    QTest::keyClicks(e->Edit(), "abc1234");
    // tvPlaca upper-cases each key as it is typed.
    EXPECT_EQ(e->Edit()->text(), "ABC1234");
    QTest::keyClick(e->Edit(), Qt::Key_Return);
    // Enter gives no answer by itself. The callback runs only after Settle, which is why Answers
    // is read after settling.
    EXPECT_TRUE(a.results.empty());
    Settle();
    EXPECT_EQ(a.results, std::vector<int>{1});
    // The callback receives the validated form, with the dash added, not the edit's raw text. The
    // log shows the same value with the type's number, 2.
    EXPECT_EQ(a.values, std::vector<QString>{"ABC-1234"});
    EXPECT_TRUE(log.contains("FrmEntradaDadosOrva6 (acnOkExecute). Value: ABC-1234 Tipo: 2"));
    EXPECT_FALSE(e->isVisible());
}

TEST_F(EntryDialogTest, ARefusedValueExplainsAndKeepsTheDialogOpen)
{
    struct Case
    {
        TTipoValor tipo;
        const char *typed;
        QString shown;
    };
    // The plate message is compared as literal text, while the others are Traduz texts. The third
    // row gives tvCnpj 11 digits, which are judged as a CPF.
    const Case cases[] = {
        {TTipoValor::tvPlaca, "AB-12345", "Placa inválida. Verifique!"},
        {TTipoValor::tvAno, "1989", Traduz("anoInvalido")},
        {TTipoValor::tvCnpj, "52998224724", Traduz("cpfInvalido")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        Answers a;
        D::TextEntry("Atencao", "Digite", c.tipo, 20, a.cb());
        TfrmEntradaDadosOrva6 *e = D::TextEntryDialog();
        // The message dialog opens over the entry and closing it returns to the same entry object.
        QTest::keyClicks(e->Edit(), c.typed);
        QTest::mouseClick(e->RightButton(), Qt::LeftButton);
        Settle();
        EXPECT_TRUE(a.results.empty());
        EXPECT_TRUE(e->isVisible());
        ASSERT_TRUE(D::MessageShowing());
        EXPECT_EQ(D::Message()->TitleText(), "ATENÇÃO");
        EXPECT_EQ(D::Message()->MessageText(), c.shown);
        // Closing the warning leaves the entry to correct the text.
        QTest::keyClick(D::Message(), Qt::Key_Return);
        Settle();
        EXPECT_EQ(D::TextEntryDialog(), e);
        EXPECT_TRUE(e->isVisible());
        D::HideEntries();
        Settle();
        EXPECT_EQ(a.results, std::vector<int>{2}) << "removed while asking: answered Cancel";
    }
}

// Each type filters keys and applies its own case rule. Hex and text go upper case, while e-mail
// and password go lower. Only tvPass switches the edit to Password echo.
TEST_F(EntryDialogTest, TypingKeepsOnlyWhatTheTypeAccepts)
{
    struct Case
    {
        TTipoValor tipo;
        const char *typed;
        QString text;
        QLineEdit::EchoMode echo;
    };
    const Case cases[] = {
        {TTipoValor::tvHexa, "ab-1g", "AB1", QLineEdit::Normal},
        {TTipoValor::tvTexto, "a b-c1", "ABC1", QLineEdit::Normal},
        {TTipoValor::tvAno, "2a0-24", "2024", QLineEdit::Normal},
        {TTipoValor::tvEmail, "Oficina@X.com", "oficina@x.com", QLineEdit::Normal},
        {TTipoValor::tvNumeral, "12x3", "123", QLineEdit::Normal},
        {TTipoValor::tvPass, "PINT@6841", "pint@6841", QLineEdit::Password},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        D::TextEntry("Atencao", "Digite", c.tipo, 20, {});
        TfrmEntradaDadosOrva6 *e = D::TextEntryDialog();
        QTest::keyClicks(e->Edit(), c.typed);
        EXPECT_EQ(e->Edit()->text(), c.text);
        EXPECT_EQ(e->Edit()->echoMode(), c.echo);
    }
    // The fourth argument caps the length: with 4, only the first four of six typed letters stay.
    D::TextEntry("Atencao", "Digite", TTipoValor::tvTexto, 4, {});
    QTest::keyClicks(D::TextEntryDialog()->Edit(), "ABCDEF");
    EXPECT_EQ(D::TextEntryDialog()->Edit()->text(), "ABCD");
}

// The logged line carries only the password's length, 9, and Tipo 7. The loop then checks that no
// captured line contains the typed text.
TEST_F(EntryDialogTest, PasswordsNeverReachTheDebugLog)
{
    Answers a;
    DebugCapture log;
    D::TextEntry("atencao", "alterarHomolog", TTipoValor::tvPass, 10, a.cb());
    QTest::keyClicks(D::TextEntryDialog()->Edit(), "pint@6841");
    QTest::keyClick(D::TextEntryDialog()->Edit(), Qt::Key_Enter);
    Settle();
    EXPECT_EQ(a.values, std::vector<QString>{"pint@6841"});
    EXPECT_TRUE(log.contains("FrmEntradaDadosOrva6 (acnOkExecute). Value: [oculto, 9 caracteres] Tipo: 7"));
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains("pint@6841")) << line.toStdString();
}

// Keys go to the dialog rather than the edit, so Left and Right move the highlight before Enter
// picks a button. Cancel answers 2 with an empty value, and OK answers 1 with the typed text.
TEST_F(EntryDialogTest, CancelKeysAndHighlight)
{
    struct Case
    {
        const char *name;
        std::vector<int> keysOnDialog;
        int expected; // 0: no answer
    };
    const Case cases[] = {
        {"Escape", {Qt::Key_Escape}, 2},
        {"Left then Enter", {Qt::Key_Left, Qt::Key_Return}, 2},
        {"Left, Right, Enter", {Qt::Key_Left, Qt::Key_Right, Qt::Key_Return}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Answers a;
        D::TextEntry("Atencao", "Digite", TTipoValor::tvTexto, 10, a.cb());
        TfrmEntradaDadosOrva6 *e = D::TextEntryDialog();
        QTest::keyClicks(e->Edit(), "ABC");
        for (int k : c.keysOnDialog)
            QTest::keyClick(e, Qt::Key(k));
        Settle();
        EXPECT_EQ(a.results, std::vector<int>{c.expected});
        EXPECT_EQ(a.values, std::vector<QString>{c.expected == 1 ? "ABC" : ""});
    }
    // Escape typed in the entry itself cancels too.
    Answers b;
    D::TextEntry("Atencao", "Digite", TTipoValor::tvTexto, 10, b.cb());
    QTest::keyClick(D::TextEntryDialog()->Edit(), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(b.results, std::vector<int>{2});
}

TEST_F(EntryDialogTest, EnterWithNothingHighlightedAsksToChoose)
{
    Answers a;
    D::TextEntry("Atencao", "Digite", TTipoValor::tvTexto, 10, a.cb());
    TfrmEntradaDadosOrva6 *e = D::TextEntryDialog();
    // Enter and Leave events are sent directly, so the hover highlight is tested without moving a
    // real pointer.
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QCoreApplication::sendEvent(e->LeftButton(), &enter);
    EXPECT_EQ(e->Highlighted(), 1);
    QCoreApplication::sendEvent(e->LeftButton(), &leave);
    EXPECT_EQ(e->Highlighted(), 0);
    // With nothing highlighted, Enter answers nothing and shows escolhaOpcao instead. CloseAll
    // later answers the entry with Cancel.
    QTest::keyClick(e, Qt::Key_Return);
    Settle();
    EXPECT_TRUE(a.results.empty());
    ASSERT_TRUE(D::MessageShowing());
    EXPECT_EQ(D::ShownMessageKey(), "escolhaOpcao");
    EXPECT_TRUE(e->isVisible());
    D::CloseAll();
    Settle();
    EXPECT_EQ(a.results, std::vector<int>{2});
}

// Tipo and subtipo are positions, with subtipo counted within its tipo, so 2/1 is sted_Num_Float.
// The case rule runs before the filter: with 1/2, "0aFg" becomes "0AF", because "a" is upper-cased
// and kept while "g" is dropped.
TEST_F(EntryDialogTest, ScannerKindsAndSubkindsByPosition)
{
    struct Case
    {
        int tipo, subTipo;
        K kind;
        S sub;
        const char *typed;
        QString text; // after the case rule and the filter
    };
    const Case cases[] = {
        {0, 0, K::ted_None, S::sted_None, "ab", "AB"},
        {1, 0, K::ted_Texto, S::sted_Texto_NoCharEsp, "ab-C1", "abC1"},
        {1, 1, K::ted_Texto, S::sted_Texto_CharEsp, "ab-C1", "ab-C1"},
        {1, 2, K::ted_Texto, S::sted_Texto_Hexa, "0aFg", "0AF"},
        {2, 0, K::ted_Numerico, S::sted_Num_Int, "-1,2", "-12"},
        {2, 1, K::ted_Numerico, S::sted_Num_Float, "-1,2.", "-1,2"},
        {3, 0, K::ted_Data, S::sted_Data_DtBR, "31/12-24", "31/1224"},
        {4, 0, K::ted_Hora, S::sted_Hora_HHMM, "12:3x0", "12:30"},
        {4, 1, K::ted_Hora, S::sted_Hora_HHMMSS, "12:30:0/0", "12:30:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.tipo << "/" << c.subTipo);
        ASSERT_TRUE(D::ScannerEntry("Informacao", "Informe", c.tipo, c.subTipo, 2, 10, "", {}));
        TfrmEntradaDadosBriselOrva6 *e = D::ScannerEntryDialog();
        EXPECT_EQ(e->Tipo(), c.kind);
        EXPECT_EQ(e->SubTipo(), c.sub);
        // The count passed before the preset, 10 here, becomes the edit's maxLength.
        EXPECT_EQ(e->Edit()->maxLength(), 10);
        QTest::keyClicks(e->Edit(), c.typed);
        EXPECT_EQ(e->Edit()->text(), c.text);
    }
}

// Each refusal returns false, opens no dialog and logs its reason. After Settle, the callback
// still receives Cancel with an empty value. Tipo 0 has only subtipo 0, and 4 decimals in 4
// characters leave no room for the comma.
TEST_F(EntryDialogTest, AScannerRequestOutsideTheTableAnswersCancelWithAReason)
{
    struct Case
    {
        int tipo, subTipo, qtd, decimais;
        QString reason;
    };
    const Case cases[] = {
        {5, 0, 10, 0, "tipo fora da tabela: 5"},           {-1, 0, 10, 0, "tipo fora da tabela: -1"},
        {0, 1, 10, 0, "subtipo fora da tabela: 0/1"},      {1, 3, 10, 0, "subtipo fora da tabela: 1/3"},
        {2, 1, 4, 4, "casas decimais sem espaço: 4 de 4"}, {2, 0, -2, 0, "quantidade de caracteres inválida: -2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        Answers a;
        DebugCapture log;
        EXPECT_FALSE(D::ScannerEntry("Informacao", "Informe", c.tipo, c.subTipo, c.decimais, c.qtd, "", a.cb()));
        EXPECT_EQ(D::ScannerEntryDialog(), nullptr);
        EXPECT_TRUE(log.contains("Entrada de dados do equipamento recusada: " + c.reason));
        Settle();
        EXPECT_EQ(a.results, std::vector<int>{2});
        EXPECT_EQ(a.values, std::vector<QString>{""});
    }
}

TEST_F(EntryDialogTest, ScannerDecimalEntryAndItsRefusalText)
{
    Answers a;
    // Tipo 2 with subtipo 1, 2 decimals and 6 characters. The refusal text is
    // necessarioQtdDecimais filled in with 2.
    ASSERT_TRUE(D::ScannerEntry("Informacao", "Informe", 2, 1, 2, 6, "", a.cb()));
    TfrmEntradaDadosBriselOrva6 *e = D::ScannerEntryDialog();
    QTest::keyClicks(e->Edit(), "1234,5");
    QTest::keyClick(e->Edit(), Qt::Key_Return);
    Settle();
    ASSERT_TRUE(D::MessageShowing());
    EXPECT_EQ(D::Message()->MessageText(), "O valor precisa ter 2 casas decimais.");
    EXPECT_TRUE(a.results.empty());
    QTest::keyClick(D::Message(), Qt::Key_Return);
    e->Edit()->clear();
    DebugCapture log;
    QTest::keyClicks(e->Edit(), "123,45");
    QTest::keyClick(e->Edit(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(a.values, std::vector<QString>{"123,45"});
    // Numbers the scanner asks for may be access codes: only their length is logged.
    EXPECT_TRUE(
        log.contains("FrmEntradaDadosBriselOrva6 (acnOkExecute). Value: [oculto, 6 caracteres] Tipo: 2 SubTipo: 5"));
    EXPECT_TRUE(log.contains("Entrada dados - validando sted_Num_Float"));
}

// Dates are logged as typed. All 10 characters select the dd/mm/yyyy form, and the log shows
// subkind value 6 for position 0.
TEST_F(EntryDialogTest, ScannerDateIsLoggedAsTypedAndItsFormFollowsTheLength)
{
    Answers a;
    DebugCapture log;
    ASSERT_TRUE(D::ScannerEntry("Informacao", "Informe", 3, 0, 0, 10, "", a.cb()));
    QTest::keyClicks(D::ScannerEntryDialog()->Edit(), "31/12/2024");
    QTest::keyClick(D::ScannerEntryDialog()->Edit(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(a.values, std::vector<QString>{"31/12/2024"});
    EXPECT_TRUE(log.contains("Entrada dados Data PTBR - dd/mm/yyyy"));
    EXPECT_TRUE(log.contains("FrmEntradaDadosBriselOrva6 (acnOkExecute). Value: 31/12/2024 Tipo: 3 SubTipo: 6"));
}

TEST_F(EntryDialogTest, PresetValueTextsAndButtons)
{
    const QString preset = QString::fromLatin1(QByteArray::fromHex("41420043"));
    ASSERT_TRUE(D::ScannerEntry("Informacao", "Informe", 1, 1, 0, 10, preset, {}));
    TfrmEntradaDadosBriselOrva6 *e = D::ScannerEntryDialog();
    EXPECT_EQ(e->Edit()->text(), "AB");
    EXPECT_EQ(e->TitleText(), "INFORMAÇÃO");
    // An empty right caption hides the right button, and the highlight moves to the left one.
    e->UpdateText("Atencao", "escolhaOpcao", "XY", "title_cancel", "");
    EXPECT_EQ(e->TitleText(), "ATENÇÃO");
    EXPECT_EQ(e->MessageLabel()->text(), "Escolha uma opção.");
    EXPECT_EQ(e->Edit()->text(), "XY");
    EXPECT_FALSE(e->RightButton()->isVisible());
    EXPECT_TRUE(e->LeftButton()->isVisible());
    EXPECT_EQ(e->Highlighted(), 1);
}

// A scanner entry opened over a text entry replaces it. TextEntryDialog() is null at once, the old
// widget is gone after Settle, and its callback gets Cancel. The new entry answers only when
// CloseAll runs.
TEST_F(EntryDialogTest, ANewEntryReplacesTheOpenOneWhichAnswersCancel)
{
    Answers first;
    D::TextEntry("Atencao", "Digite", TTipoValor::tvTexto, 10, first.cb());
    QPointer<TfrmEntradaDadosOrva6> old = D::TextEntryDialog();
    Answers second;
    ASSERT_TRUE(D::ScannerEntry("Informacao", "Informe", 1, 0, 0, 10, "", second.cb()));
    EXPECT_EQ(D::TextEntryDialog(), nullptr);
    Settle();
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(first.results, std::vector<int>{2});
    EXPECT_TRUE(second.results.empty());
    EXPECT_TRUE(D::ScannerEntryDialog()->isVisible());
    D::CloseAll();
    Settle();
    EXPECT_EQ(second.results, std::vector<int>{2});
}

} // namespace
