// The ECU information screen: its two presentations, and over the diagnosis menu against the
// simulated vehicles (in process, manual clock): several items, the code alone, an ECU that
// does not identify itself, the keys, and screenshots in Portuguese and German.

#include "AppObjects.h"
#include "DebugCapture.h"
#include "FrameCodec.h"
#include "QtPrinters.h"
#include "RecordingDialogs.h"
#include "SampleDb.h"
#include "ScreenHost.h"
#include "TClassMnuManager.h"
#include "ScreenList.h"
#include "ScreenMetrics.h"
#include "ScreensTestSupport.h"
#include "SimulatedDiagnosisTest.h"
#include "SimulatedVehicleConnection.h"
#include "TClassDictionaryManager.h"
#include "TfrmInfoUCEOrva6.h"
#include "TfrmMenuDiagnosticoOrva6.h"
#include "VocabularioBrisel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Vehicle description that ConnectVehicle loads. mudo() also reads it and writes an edited copy
// into the temporary directory.
const QString kTarven = QStringLiteral(VEHICLES_DIR "/tarven-luma-16-flex.json");
// Model id. open() passes it to selectSystem together with the system under test.
constexpr int kLuma = 1102;
constexpr int kMotor = 101; // the code and six items
constexpr int kCambio = 105; // the code alone

// Builds one information line. In these tests FID 0 is the ECU's code: when it is the only line it
// goes on the panel. Every other FID is a listed item.
TClassInfoUCE Item(int _Id, const QString &_Titulo, const QString &_Valor)
{
    TClassInfoUCE i;
    i.FID = quint16(_Id);
    i.FTitulo = _Titulo;
    i.FValue = _Valor;
    return i;
}

// The screen alone, prepared with a list.
class EcuInfoPresentation : public ::testing::Test
{
protected:
    // The language is set before the screen is built, so its subtitle and fallback titles come out
    // in Portuguese, as the cases expect.
    void SetUp() override
    {
        UseLanguage(TTipoIdioma::Portugues);
        tela = std::make_unique<TfrmInfoUCEOrva6>(clock);
    }
    // The screen is destroyed before Settle runs. Whatever it left pending is then handled before
    // the next test starts.
    void TearDown() override
    {
        tela.reset();
        Settle();
    }
    // Renders each row as "title | value" from the row text and its Detail, the same shape as
    // Case::lines.
    QStringList linhas() const
    {
        QStringList r;
        for (int i = 0; i < tela->Lista()->count(); ++i)
            r << tela->Lista()->item(i)->text() + QStringLiteral(" | ") + tela->Lista()->Detail(i);
        return r;
    }

    // Manual clock handed to the screen at construction. Nothing advances it in this fixture.
    ManualClock clock;
    std::unique_ptr<TfrmInfoUCEOrva6> tela;
};

TEST_F(EcuInfoPresentation, TheCodeAloneGoesOnThePanelEverythingElseOnTheList)
{
    struct Case
    {
        const char *name;
        std::vector<TClassInfoUCE> list;
        bool panel;
        QString caption; // the panel's
        QStringList lines; // the list's: "title | value"
    };
    // The first two cases show where the panel caption comes from: "ECU" when the code has no
    // title, otherwise its own title. The last case shows an item with no title listed as
    // "Informação 7", built from its FID.
    const Case cases[] = {
        {"code without a title", {Item(0, "", "MTX-T4F-0102")}, true, "ECU", {}},
        {"code with its title", {Item(0, "Unidade", "MTX-T4F-0102")}, true, "Unidade", {}},
        {"one item of another type", {Item(5, "Chassi (VIN)", "9TV")}, false, "", {"Chassi (VIN) | 9TV"}},
        {"code and items in order",
         {Item(0, "ECU", "BR9"), Item(2, "Versão", "4.1"), Item(1, "Peça", "1022")},
         false,
         "",
         {"ECU | BR9", "Versão | 4.1", "Peça | 1022"}},
        {"an item the database does not title",
         {Item(0, "ECU", "BR9"), Item(7, "", "X7")},
         false,
         "",
         {"ECU | BR9", "Informação 7 | X7"}},
    };
    // One screen is prepared again for every case. Prepare must therefore replace the previous
    // presentation completely, including which of panel and list is visible.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tela->Prepare(c.list);
        EXPECT_EQ(tela->PainelUnico(), c.panel);
        // isVisibleTo is used because this fixture never shows the screen, so plain isVisible
        // would always be false.
        EXPECT_EQ(tela->RotuloPainel()->isVisibleTo(tela.get()), c.panel);
        EXPECT_EQ(tela->Lista()->isVisibleTo(tela.get()), !c.panel);
        EXPECT_FALSE(tela->AvisoVazia()->isVisibleTo(tela.get()));
        if (c.panel) {
            EXPECT_EQ(tela->RotuloPainel()->text(), c.caption);
            EXPECT_EQ(tela->TextoPainel()->toPlainText(), c.list.front().FValue);
            EXPECT_TRUE(tela->TextoPainel()->isReadOnly());
        } else {
            EXPECT_EQ(linhas(), c.lines);
            // After Prepare the list selects its first row, whatever the number of items.
            EXPECT_EQ(tela->Lista()->currentRow(), 0);
        }
    }
    EXPECT_EQ(tela->Title(), "ORVA 6");
    EXPECT_EQ(tela->Subtitulo()->text(), "INFORMAÇÕES DA ECU");
}

// Preparing an empty list shows neither panel nor list. Only the translated notice appears, and
// Vazia reports the state.
TEST_F(EcuInfoPresentation, AnEmptyListSaysTheEcuDidNotIdentifyItself)
{
    tela->Prepare(std::vector<TClassInfoUCE>{});
    EXPECT_TRUE(tela->Vazia());
    EXPECT_TRUE(tela->AvisoVazia()->isVisibleTo(tela.get()));
    EXPECT_EQ(tela->AvisoVazia()->text(), Traduz("uceSemIdentificacao"));
    EXPECT_FALSE(tela->Lista()->isVisibleTo(tela.get()));
    EXPECT_FALSE(tela->RotuloPainel()->isVisibleTo(tela.get()));
}

// After Prepare, the caller's vector gets an extra item and a new first value. The screen's List()
// and its list widget must still show the two original lines.
TEST_F(EcuInfoPresentation, TheScreenKeepsItsOwnCopyOfTheList)
{
    std::vector<TClassInfoUCE> lista{Item(0, "ECU", "BR9"), Item(1, "Peça", "1022")};
    tela->Prepare(lista);
    lista.push_back(Item(2, "Versão", "4.1"));
    lista.front().FValue = QStringLiteral("OUTRO");
    ASSERT_EQ(tela->List().size(), 2u);
    EXPECT_EQ(tela->List().front().FValue, "BR9");
    EXPECT_EQ(tela->Lista()->count(), 2);
}

// Every common screen size: the list and the panel fit, footer included.
TEST_F(EcuInfoPresentation, FitsEveryCommonScreenSize)
{
    // The fit screenshots go into an ecu-info folder next to the screenshot directory. mkpath
    // creates it when missing.
    const QString pasta = QStringLiteral(ORVA6_SCREENSHOT_DIR "/../ecu-info");
    QDir().mkpath(pasta);
    // Seven lines (the code and six items), the same shape as the engine ECU in the simulated
    // vehicle. The panel case takes only the first one.
    std::vector<TClassInfoUCE> sete{Item(0, "ECU", "MTX-T4F-0102")};
    for (int i = 1; i <= 6; ++i)
        sete.push_back(Item(i, QStringLiteral("Item %1").arg(i), QStringLiteral("VALOR-%1").arg(i)));
    for (const QSize &size : kScreenSizes) {
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(tag.toStdString());
        // Every screen built below lays itself out for this geometry. Each size therefore gets
        // fresh screens.
        ScreenMetrics::SetGeometry(QRect(QPoint(0, 0), size));
        for (const bool painel : {false, true}) {
            // A new screen for each size and presentation, so no layout carries over from the
            // previous size.
            TfrmInfoUCEOrva6 t(clock);
            // Opened as the host would open it, before the list arrives.
            t.OpenedByHost();
            t.Prepare(painel ? std::vector<TClassInfoUCE>{sete.front()} : sete);
            t.show();
            // ExpectFits checks that the screen fits the size and stores the picture under a name
            // built from the presentation and the size.
            ExpectFits(&t, size,
                       pasta + (painel ? QStringLiteral("/fit-panel-") : QStringLiteral("/fit-list-")) + tag
                           + QStringLiteral(".png"));
        }
    }
    // Clears the forced geometry so later tests do not inherit the last size.
    ScreenMetrics::SetGeometry({});
}

// Over the diagnosis menu of the Tarven Luma 1.6 Flex, as the application wires it.
class EcuInfoScreen : public SimulatedDiagnosisTest
{
protected:
    // Connects the simulated vehicle with _Sistema selected and builds the application's objects
    // around it. It then opens the diagnosis menu the way the application does and waits until the
    // load has finished.
    void open(int _Sistema, const QString &_Veiculo = kTarven, TMnuIdioma _Idioma = TMnuIdioma::mnuPT,
              TTipoIdioma _App = TTipoIdioma::Portugues)
    {
        ConnectVehicle(
            _Veiculo, [_Sistema](SampleDb &_Db) { return _Db.selectSystem(kLuma, _Sistema); }, _Idioma, _App);
        // An ASSERT inside ConnectVehicle only leaves that helper, so the failure is checked again
        // here.
        ASSERT_FALSE(HasFatalFailure());
        dialogs.valueAnswers = {QStringLiteral("02")}; // the fuel question: ethanol
        AppSettings settings;
        // The documents folder points into the fixture's temporary directory, so nothing is
        // written outside it.
        settings.documentsFolder = dir.path();
        app = std::make_unique<AppObjects>(settings, clock);
        UseLanguage(_App); // the application's objects start with the built-in texts
        app->connectionManager = std::move(manager);
        app->mnuManager.reset(); // the test database has its tables loaded already
        // Abre puts the menu on the screen host. Top() then returns it. The cast fails, and the
        // ASSERT fires, if anything else is on top.
        TfrmMenuDiagnosticoOrva6::Abre(*app, false);
        menu = qobject_cast<TfrmMenuDiagnosticoOrva6 *>(ScreenHost::Instance().Top());
        ASSERT_TRUE(menu);
        // Up to a minute of manual clock. The T tab becomes enabled only once the load is done.
        pump(60000, [this] { return menu->Tab(TMenuOptionTCUI::optionT)->isEnabled(); });
        ASSERT_TRUE(menu->Tab(TMenuOptionTCUI::optionT)->isEnabled()) << dialogs.calls.join('\n').toStdString();
        // The "protocol active" notice goes by itself; keys wait for it.
        pump(10000, [this] { return !dialogs.StatusShowing(); });
    }
    // The U tab and its information option, by keys alone.
    void openInfo()
    {
        // At most three presses, each towards the U tab. The comparison relies on the order of the
        // TMenuOptionTCUI values.
        for (int i = 0; i < 3 && menu->TabSelecionada() != TMenuOptionTCUI::optionU; ++i)
            QTest::keyClick(menu, menu->TabSelecionada() < TMenuOptionTCUI::optionU ? Qt::Key_Right : Qt::Key_Left);
        ASSERT_EQ(menu->TabSelecionada(), TMenuOptionTCUI::optionU);
        ASSERT_EQ(menu->Lista()->CurrentTag(), toInfoCar);
        QTest::keyClick(menu, Qt::Key_Return);
        // Enter on the information option pushes the info screen, which is then on top of the
        // host.
        tela = qobject_cast<TfrmInfoUCEOrva6 *>(ScreenHost::Instance().Top());
        ASSERT_TRUE(tela) << dialogs.calls.join('\n').toStdString();
        // The screen's control timer stops once it has what it shows. This includes the extra
        // request and its wait when the menu has no code yet.
        pump(10000, [this] { return !tela->TmrControl().Enabled(); });
    }
    void key(int _Key)
    {
        QTest::keyClick(tela, Qt::Key(_Key));
        pump(100);
    }
    // Advances the manual clock by up to _ms, running each step that falls due on the menu and the
    // info screen. It stops early when _done returns true. Both pointers are checked because the
    // info screen's QPointer clears when the screen closes.
    void pump(qint64 _ms, const std::function<bool()> &_done = {})
    {
        PumpSteps(
            clock, _ms,
            [this] {
                if (menu)
                    menu->Steps().RunDue();
                if (tela)
                    tela->TmrControl().RunDue();
            },
            _done);
    }
    // Counts the frames the simulator received whose second byte is the ECU-code command. Frames
    // shorter than two bytes are skipped. The tests use this to tell the load's request from the
    // screen's.
    int pedidosUCE() const
    {
        const quint8 cmd = ByteComando(TComandoBrisel::cbCodigoUCE);
        return int(std::count_if(sim->ReceivedFrames().begin(), sim->ReceivedFrames().end(),
                                 [cmd](const QByteArray &f) { return f.size() > 1 && quint8(f[1]) == cmd; }));
    }
    // A copy of _Veiculo whose _Sistema talks but never identifies itself.
    QString mudo(const QString &_Veiculo, int _Sistema)
    {
        QFile in(_Veiculo);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QJsonObject v = QJsonDocument::fromJson(in.readAll()).object();
        QJsonArray sistemas = v[QStringLiteral("systems")].toArray();
        // The auto&& binding lets s be assigned below. toObject returns a copy, so the edited
        // object has to be written back into the array, and the array back into v.
        for (auto &&s : sistemas) {
            QJsonObject o = s.toObject();
            if (o[QStringLiteral("system")].toInt() == _Sistema)
                o[QStringLiteral("identifies")] = false;
            s = o;
        }
        v[QStringLiteral("systems")] = sistemas;
        const QString caminho = dir.filePath(QStringLiteral("mudo.json"));
        QFile out(caminho);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(v).toJson());
        return caminho;
    }
    void shot(const QString &_Name) { SaveScreenshot(tela, QStringLiteral(ORVA6_SCREENSHOT_DIR "/../ecu-info"), _Name); }
    // Screens close first, while the menu's steps, the application and the connection still exist.
    // menu is a raw pointer and is cleared by hand.
    void TearDown() override
    {
        CloseAllScreens();
        menu = nullptr;
        app.reset();
        manager.reset();
        vehicle.reset(); // it talks to the simulator until it goes
        sim.reset();
    }

    RecordingDialogs dialogs;
    std::unique_ptr<AppObjects> app;
    TfrmMenuDiagnosticoOrva6 *menu = nullptr;
    // A QPointer, so it becomes null when the screen is deleted. EXPECT_FALSE(tela) relies on that
    // to check that the screen has closed.
    QPointer<TfrmInfoUCEOrva6> tela;
};

TEST_F(EcuInfoScreen, KeysAloneReadTheEngineEcusItemsAndGoBack)
{
    open(kMotor);
    openInfo();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(menu->OpcaoAberta());
    // While the option is open the menu's timers are stopped. After Escape they must run again.
    EXPECT_TRUE(menu->Steps().GetStopTimers());
    // The code first, then the items in the order the ECU sent them, titled by the database.
    ASSERT_FALSE(tela->PainelUnico());
    ScreenList *l = tela->Lista();
    ASSERT_EQ(l->count(), 7);
    const QStringList esperadas[] = {{"ECU", "MTX-T4F-0102"},
                                     {"Número de peça", "0261S19284"},
                                     {"Versão do software", "T4F 2.14.03"},
                                     {"Versão do hardware", "HW 07"},
                                     {"Número de série", "MT4F8841027"},
                                     {"Chassi (VIN)", "9TVLUMA16FX004251"},
                                     {"ID da calibração", "CAL-T4F-0315"}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(l->item(i)->text(), esperadas[i][0]) << i;
        EXPECT_EQ(l->Detail(i), esperadas[i][1]) << i;
    }
    // Down and Up move one line, Page Down and Page Up a page, never past the ends.
    EXPECT_EQ(l->currentRow(), 0);
    key(Qt::Key_Up);
    EXPECT_EQ(l->currentRow(), 0);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(l->currentRow(), 2);
    key(Qt::Key_PageDown);
    EXPECT_EQ(l->currentRow(), 6);
    key(Qt::Key_PageUp);
    // Page Up from the last row only has to move back. How far it goes depends on how many rows
    // fit on a page.
    EXPECT_LT(l->currentRow(), 6);
    // Escape closes with OK and the menu's supervision comes back.
    key(Qt::Key_Escape);
    pump(500);
    EXPECT_FALSE(tela);
    EXPECT_FALSE(menu->OpcaoAberta());
    EXPECT_FALSE(menu->Steps().GetStopTimers());
    // The code asked for again once known is raised again: the menu lists it once.
    menu->Steps().Brisel()->GetUCE();
    pump(200);
    EXPECT_EQ(menu->Steps().GetInfoUCEList().size(), 7u);
    // Backspace leaves as well.
    openInfo();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(tela->Lista()->count(), 7);
    key(Qt::Key_Backspace);
    pump(500);
    EXPECT_FALSE(tela);
    // The single request is the load's own. Neither opening of the screen asked again, because the
    // menu already held the list.
    EXPECT_EQ(pedidosUCE(), 1); // the screens asked nothing: the list was there
}

TEST_F(EcuInfoScreen, TheGearboxGivesItsCodeAloneOnThePanel)
{
    open(kCambio);
    openInfo();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(tela->PainelUnico());
    // A code sent without a title gets the translated "uce" caption, as in the presentation cases.
    EXPECT_EQ(tela->RotuloPainel()->text(), Traduz("uce"));
    EXPECT_EQ(tela->TextoPainel()->toPlainText(), "AS6-TCU-0007");
    EXPECT_FALSE(tela->Lista()->isVisibleTo(tela));
    QTest::mouseClick(tela->BackButton(), Qt::LeftButton);
    pump(500);
    EXPECT_FALSE(tela);
    EXPECT_FALSE(menu->OpcaoAberta());
}

// The ECU talks but never identifies itself: the load waits its three seconds for the code
// and goes on; the screen asks once more under the wait status, waits as long, and says so.
TEST_F(EcuInfoScreen, AnEcuThatDoesNotIdentifyItselfIsAskedAgainThenReported)
{
    // The silent copy makes the load finish with an empty list after its one request.
    open(kMotor, mudo(kTarven, kMotor));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(menu->Steps().GetInfoUCEList().empty());
    EXPECT_EQ(pedidosUCE(), 1);
    // Earlier calls are cleared so the checks below see only what opening the screen produced.
    dialogs.calls.clear();
    const qint64 antes = clock.nowMs();
    openInfo();
    ASSERT_FALSE(HasFatalFailure());
    // The second request is the screen's own. The elapsed clock, at least 3000 ms and under 10000
    // ms, shows that it waited before reporting.
    EXPECT_EQ(pedidosUCE(), 2);
    EXPECT_GE(clock.nowMs() - antes, 3000);
    EXPECT_LT(clock.nowMs() - antes, 10000);
    EXPECT_TRUE(dialogs.called("ShowStatus aguarde")) << dialogs.calls.join('\n').toStdString();
    EXPECT_TRUE(dialogs.called("Information Atencao/uceSemIdentificacao")) << dialogs.calls.join('\n').toStdString();
    // The wait status was shown during the request and has to be gone once the notice appears.
    EXPECT_FALSE(dialogs.StatusShowing());
    EXPECT_TRUE(tela->Vazia());
    EXPECT_TRUE(tela->AvisoVazia()->isVisibleTo(tela));
    // Still usable: Escape goes back to the menu.
    key(Qt::Key_Escape);
    pump(500);
    EXPECT_FALSE(tela);
    EXPECT_FALSE(menu->OpcaoAberta());
}

// Silent while loading, the ECU answers when asked again: the screen shows what came.
TEST_F(EcuInfoScreen, AnEcuSilentWhileLoadingThatAnswersLaterIsShown)
{
    open(kMotor, mudo(kTarven, kMotor));
    ASSERT_FALSE(HasFatalFailure());
    const quint8 cmd = ByteComando(TComandoBrisel::cbCodigoUCE);
    // The handler is replaced after the load, which has already seen silence. Only the screen's
    // second request gets this answer: an ack followed by two unsolicited frames.
    sim->SetHandler(cmd, [cmd](const QByteArray &_Dados) {
        ScannerSimulator::Response r = ScannerSimulator::Ack(cmd);
        // An explicit length of 9 includes the literal's terminating zero byte. The frame's data
        // starts with the bytes that came with the request.
        r.unsolicited << FrameCodec::Build(0x14, _Dados + QByteArray("MTX-LATE", 9));
        // The explicit length of 2 is needed because the first byte is zero and would otherwise
        // end the literal. The 12 also counts the terminating zero.
        r.unsolicited << FrameCodec::Build(0x15, QByteArray("\x00\x02", 2) + QByteArray("T4F 2.14.04", 12));
        return r;
    });
    openInfo();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(dialogs.called("Information Atencao/uceSemIdentificacao"));
    ASSERT_EQ(tela->Lista()->count(), 2);
    EXPECT_EQ(tela->Lista()->Detail(0), "MTX-LATE");
    EXPECT_EQ(tela->Lista()->item(1)->text(), "Versão do software");
    EXPECT_EQ(tela->Lista()->Detail(1), "T4F 2.14.04");
    // The late answer also fills the menu's list, so both hold the same two lines.
    EXPECT_EQ(menu->Steps().GetInfoUCEList().size(), 2u);
}

// One screenshot run. mudo selects the silent copy of the vehicle, which gives the
// no-identification picture.
struct ShotCase
{
    const char *nome;
    TMnuIdioma db;
    TTipoIdioma app;
    int sistema;
    bool mudo;
};

class EcuInfoScreenshots : public EcuInfoScreen, public ::testing::WithParamInterface<ShotCase>
{};

TEST_P(EcuInfoScreenshots, ListPanelAndNoIdentification)
{
    const ShotCase &c = GetParam();
    open(c.sistema, c.mudo ? mudo(kTarven, c.sistema) : kTarven, c.db, c.app);
    openInfo();
    ASSERT_FALSE(HasFatalFailure());
    const bool alemao = c.app == TTipoIdioma::Alemao;
    EXPECT_EQ(tela->Subtitulo()->text(), alemao ? "STEUERGERÄTEINFORMATIONEN" : "INFORMAÇÕES DA ECU");
    shot(QString::fromLatin1(c.nome));
}

// The three presentations (list, panel, none) in each of the two languages. The name generator
// turns '-' into '_' because gtest accepts only letters, digits and underscores in parameter
// names.
INSTANTIATE_TEST_SUITE_P(
    Languages, EcuInfoScreenshots,
    ::testing::Values(ShotCase{"ecu-info-list-ptBr", TMnuIdioma::mnuPT, TTipoIdioma::Portugues, kMotor, false},
                      ShotCase{"ecu-info-panel-ptBr", TMnuIdioma::mnuPT, TTipoIdioma::Portugues, kCambio, false},
                      ShotCase{"ecu-info-none-ptBr", TMnuIdioma::mnuPT, TTipoIdioma::Portugues, kCambio, true},
                      ShotCase{"ecu-info-list-de", TMnuIdioma::mnuGR, TTipoIdioma::Alemao, kMotor, false},
                      ShotCase{"ecu-info-panel-de", TMnuIdioma::mnuGR, TTipoIdioma::Alemao, kCambio, false},
                      ShotCase{"ecu-info-none-de", TMnuIdioma::mnuGR, TTipoIdioma::Alemao, kCambio, true}),
    [](const auto &info) {
        std::string n = info.param.nome;
        std::replace(n.begin(), n.end(), '-', '_');
        return n;
    });

} // namespace
