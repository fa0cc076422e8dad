// Produces a picture of every dialog kind over a screen at 1280 x 800 in Portuguese and in
// German (the longest texts), under <build>/screenshots/dialogs/<kind>-<lang>.png, and
// checks on the way that every caption and text fits its widget.

#include "CommonDialogs.h"
#include "QtPrinters.h"
#include "ScreenBase.h"
#include "ScreenList.h"
#include "ScreenMetrics.h"
#include "ScreensTestSupport.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TdmImages.h"
#include "TfrmEntradaDadosBriselOrva6.h"
#include "TfrmEntradaDadosOrva6.h"
#include "TfrmMsgOrva6.h"
#include "TfrmProgressOrva6.h"
#include "TfrmStatusOrva6.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace {

using D = CommonDialogs;

// A screen as the dialogs will usually cover: title, clock, a list and the footer.
class SampleScreen : public ScreenBase
{
public:
    // Fills every part a dialog covers: title, clock, footer and a list. The footer and list
    // captions use Traduz texts, so they are built in the language active when the screen is
    // created.
    SampleScreen()
    {
        SetTitle(QStringLiteral("ORVA 6"));
        UpdateClock(QStringLiteral("12/12/2026 17:45"));
        SetFooter(QStringLiteral("Marca Exemplo \\ Linha X \\ Sedan 1.6 \\ INJ \\ ") + Traduz("injecaoEletronica"));
        // The layout belongs to Content(), so the list added to it fills the content area inside
        // these margins.
        auto *layout = new QVBoxLayout(Content());
        layout->setContentsMargins(U(40), U(32), U(40), U(32));
        auto *list = new ScreenList(Content());
        list->SetLook(Look());
        list->SetMetrics(U(72), U(22), U(16), U(36));
        const QPixmap icon = TdmImages::Instance().Image("icones", "info", QSize(U(36), U(36)));
        for (const char *key : {"buscaAutomatica", "ultAcessados", "atualizacoes", "Configuracoes", "generico"})
            list->AddLine(TraduzUpper(key), Traduz("versao") + " 6.0", icon, 0, true);
        // Row 1 is selected so that the background picture also shows a selected line.
        list->setCurrentRow(1);
        layout->addWidget(list);
    }
};

// Pairs the name used in each picture's file name with a callable that opens one dialog kind and
// returns the widget to grab. The flag is true only in the German round, for kinds whose texts are
// given as literals rather than keys.
struct Kind
{
    const char *name;
    std::function<QWidget *(bool german)> open;
};

// Built anew on each call, and each lambda leaves its dialog showing. The order of this list is
// the order in which the pictures are written.
std::vector<Kind> Kinds()
{
    return {
        {"information",
         [](bool) {
             D::Information("Informacao", "firmwareInvalid");
             // Message() returns the dialog opened by the call above. The cast gives every lambda
             // the same return type, matching the std::function.
             return (QWidget *)D::Message();
         }},
        {"warning",
         [](bool) {
             D::Information("Atencao", "anoInvalido");
             return (QWidget *)D::Message();
         }},
        {"confirmation",
         [](bool) {
             D::Confirmation("Confirmacao", "confirmaAlteraIdioma");
             return (QWidget *)D::Message();
         }},
        {"yesno",
         [](bool) {
             D::YesNo("Confirmacao", "AtualizarExecutavel");
             return (QWidget *)D::Message();
         }},
        {"twochoice",
         [](bool) {
             D::TwoChoice("buscaAutomatica", "escolhaOpcao", "ultAcessados", "buscaAutomatica", "1", "2", {});
             return (QWidget *)D::Message();
         }},
        {"scanner",
         [](bool german) {
             // Installs literal texts for ids 1 and 0x4A in both languages. ScannerMessage below
             // then has texts to show without dictionary keys.
             InstallMenuWithMessages(
                 {{1, german ? "Zündung einschalten und auf die Verbindung mit dem Steuergerät warten."
                             : "Ligue a ignição e aguarde a comunicação com a central."},
                  {0x4A, german ? "Zündung ist an" : "Ignição ligada"}});
             // The first two arguments are the ids installed just above. After the grab, the test
             // calls SetMenuModel(nullptr) so these texts do not leak into the next kind.
             D::ScannerMessage(1, 0x4A, 0x10, true, {});
             return (QWidget *)D::Message();
         }},
        {"format",
         [](bool) {
             D::MessageWithFormat("Atencao", "necessarioQtdDecimais", {"2"}, "", "title_ok");
             return (QWidget *)D::Message();
         }},
        {"status",
         [](bool) {
             D::ShowStatus("lblConnectTotInternetToProceed");
             return (QWidget *)D::Status();
         }},
        {"wait",
         [](bool) {
             D::WaitStatus();
             return (QWidget *)D::Status();
         }},
        {"progress",
         [](bool) {
             // The third argument is true with an empty callback here, and false with no callback
             // in progress-nocancel. The two pictures therefore show both settings.
             D::ShowProgress(
                 "atualizacoes", "aguarde", true, [] {}, 100);
             D::ProgressValueAndPercent(62);
             D::ProgressUpdate(62);
             return (QWidget *)D::Progress();
         }},
        {"progress-nocancel",
         [](bool) {
             D::ShowProgress("atualizacoes", "aguarde", false, {}, 100);
             // 130 is above the 100 passed to ShowProgress on the line before. The picture records
             // whatever the dialog draws for it, together with the countdown.
             D::ProgressValue(130);
             D::ProgressCountdown(25);
             return (QWidget *)D::Progress();
         }},
        // The security-gateway login: the web page to log in on, the user to go on with, and
        // the unlock's two statuses.
        {"sgw-site",
         [](bool) {
             D::Information("Atencao", "msgAcessarSiteSGW");
             return (QWidget *)D::Message();
         }},
        {"sgw-user",
         [](bool) {
             // The message is assembled here instead of given as a key. It joins three Traduz
             // texts with sample account lines to picture a multi-line message.
             D::YesNo("Atencao", Traduz("seguirAuthSGW") + "\n\n" + Traduz("strUserName") + ": oficina.teste\n"
                                     + Traduz("strEmail") + ": oficina@example.com");
             return (QWidget *)D::Message();
         }},
        {"sgw-cert",
         [](bool) {
             D::ShowStatus("lblObtendoCertSGW");
             return (QWidget *)D::Status();
         }},
        {"sgw-unlock",
         [](bool) {
             D::ShowStatus("lblUnlockingSGW");
             return (QWidget *)D::Status();
         }},
        {"textentry",
         [](bool) {
             D::TextEntry("Atencao", "alterarProducao", TTipoValor::tvPass, 10, {});
             // Typing something makes the picture show the masked password field rather than an
             // empty edit.
             QTest::keyClicks(D::TextEntryDialog()->Edit(), "abc123");
             return (QWidget *)D::TextEntryDialog();
         }},
        {"scannerentry",
         [](bool german) {
             // Tipo 1 with subtipo 2 is the hex text subkind. Decimals are 0, the count is 8, and
             // "1A2B" is preset in the edit, which matches the 8-digit request in the text.
             D::ScannerEntry("Informacao",
                             german ? "Sicherheitscode der Wegfahrsperre eingeben (8 Hexadezimalziffern)."
                                    : "Informe o código de segurança do imobilizador (8 dígitos hexadecimais).",
                             1, 2, 0, 8, "1A2B", {});
             return (QWidget *)D::ScannerEntryDialog();
         }},
    };
}

// Every text of _Dialog shown in full: buttons wide enough, wrapped labels tall enough.
void ExpectTextsFit(QWidget *_Dialog)
{
    // Each button needs its text advance plus 16 pixels. For example, a caption 84 pixels wide
    // needs a button at least 100 wide. isVisibleTo skips buttons that stay hidden even while the
    // dialog shows.
    for (QPushButton *b : _Dialog->findChildren<QPushButton *>()) {
        if (!b->isVisibleTo(_Dialog))
            continue;
        // ensurePolished applies the style before fontMetrics is read; otherwise the metrics could
        // come from the unstyled font.
        b->ensurePolished();
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + 16, b->width()) << b->text().toStdString();
    }
    for (QLabel *l : _Dialog->findChildren<QLabel *>()) {
        if (!l->isVisibleTo(_Dialog) || l->text().isEmpty())
            continue;
        l->ensurePolished();
        // Wrapped labels are judged by height: heightForWidth gives the height the text needs at
        // the current content width, with one pixel of slack. Single-line labels are judged by the
        // width of the text's bounding rect.
        if (l->wordWrap())
            EXPECT_LE(l->heightForWidth(l->contentsRect().width()), l->contentsRect().height() + 1)
                << l->text().toStdString();
        else
            EXPECT_LE(l->fontMetrics().boundingRect(l->contentsRect(), l->alignment(), l->text()).width(),
                      l->contentsRect().width())
                << l->text().toStdString();
    }
    // Line edits must be at least 8 pixels taller than one line of their font. For example, a font
    // height of 24 needs an edit of 32.
    for (QLineEdit *e : _Dialog->findChildren<QLineEdit *>())
        EXPECT_GE(e->height(), e->fontMetrics().height() + 8);
}

class DialogScreenshotTest : public DialogTest
{
protected:
    // Every test in this fixture runs on a 1280 x 800 screen. TearDown sets the geometry to an
    // empty rect and returns to Portuguese, because the first test leaves German active.
    void SetUp() override
    {
        DialogTest::SetUp();
        ScreenMetrics::SetGeometry(QRect(0, 0, 1280, 800));
    }
    void TearDown() override
    {
        DialogTest::TearDown();
        ScreenMetrics::SetGeometry({});
        UseLanguage(TTipoIdioma::Portugues);
    }
};

TEST_F(DialogScreenshotTest, EveryDialogKindInPortugueseAndGerman)
{
    // The folder comes from a build macro. mkpath also returns true when the folder already
    // exists, so reruns pass this check.
    const QString dir = QStringLiteral(ORVA6_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    const std::pair<TTipoIdioma, const char *> languages[] = {{TTipoIdioma::Portugues, "ptBr"},
                                                              {TTipoIdioma::Alemao, "de"}};
    for (const auto &[idioma, code] : languages) {
        UseLanguage(idioma);
        // The screen is built after UseLanguage so its texts match this round. Its grab is the
        // background for every dialog picture of this language.
        SampleScreen screen;
        screen.setGeometry(ScreenMetrics::Geometry());
        screen.show();
        const QPixmap below = screen.grab();
        // The background must have the size set in SetUp; otherwise the overlay checks below would
        // compare unlike sizes.
        ASSERT_EQ(below.size(), QSize(1280, 800));
        ASSERT_TRUE(below.save(dir + QStringLiteral("/screen-%1.png").arg(code)));
        for (const Kind &kind : Kinds()) {
            SCOPED_TRACE(std::string(kind.name) + "-" + code);
            // Only the German round passes true.
            QWidget *dialog = kind.open(idioma == TTipoIdioma::Alemao);
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(dialog->isVisible());
            // Each dialog must cover the whole screen, so drawing its grab at 0,0 lines it up with
            // the background pixel for pixel.
            ASSERT_EQ(dialog->size(), QSize(1280, 800));
            ExpectTextsFit(dialog);
            // A fresh copy of the background is taken for each kind, so one kind's dialog is never
            // painted onto another's picture.
            QPixmap shot = below;
            QPainter p(&shot);
            p.drawPixmap(0, 0, dialog->grab());
            p.end();
            EXPECT_TRUE(shot.save(dir + QStringLiteral("/%1-%2.png").arg(kind.name, code)));
            // The dialogs are closed and the scanner kind's menu model is cleared before Settle,
            // so the next kind starts with no open dialog and no installed messages.
            D::CloseAll();
            SetMenuModel(nullptr);
            Settle();
        }
    }
}

// The category chosen in the menu model must reach both the screen's Look and the dialog's Look.
// One confirmation is pictured per category, in Portuguese only.
TEST_F(DialogScreenshotTest, HeavyAndGenericLooks)
{
    const QString dir = QStringLiteral(ORVA6_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    const std::pair<TMontadoraCategoria, const char *> categories[] = {{TMontadoraCategoria::montPesados, "heavy"},
                                                                       {TMontadoraCategoria::montGenerico, "generic"}};
    for (const auto &[categoria, name] : categories) {
        SCOPED_TRACE(name);
        auto menu = std::make_unique<TClassMenu>();
        menu->SetCategoriaSelecionada(categoria);
        // The model is installed before the screen and the dialog exist. Both are then expected to
        // report its category.
        SetMenuModel(std::move(menu));
        SampleScreen screen;
        EXPECT_EQ(screen.Look().categoria, categoria);
        screen.setGeometry(ScreenMetrics::Geometry());
        screen.show();
        const QPixmap below = screen.grab();
        EXPECT_TRUE(below.save(dir + QStringLiteral("/screen-%1-ptBr.png").arg(name)));
        D::Confirmation("Confirmacao", "confirmaApagarConfLocalConexao");
        ExpectTextsFit(D::Message());
        EXPECT_EQ(D::Message()->Look().categoria, categoria);
        QPixmap shot = below;
        QPainter p(&shot);
        p.drawPixmap(0, 0, D::Message()->grab());
        p.end();
        EXPECT_TRUE(shot.save(dir + QStringLiteral("/confirmation-%1-ptBr.png").arg(name)));
        D::CloseAll();
        Settle();
    }
}

} // namespace
