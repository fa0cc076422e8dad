// The fault screen over the diagnosis menu and the simulated vehicles (in process, manual
// clock): pages of five, the no-fault reading, the keys, the parts-shop address, the report
// with its vehicle data, the workshop assistant, erasing, and screenshots in Portuguese and
// German.

#include "AiService.h"
#include "AppObjects.h"
#include "CommonDialogs.h"
#include "LocalServer.h"
#include "OrvaDialogService.h"
#include "PortalFaultReportSender.h"
#include "TClass_RestLib.h"
#include "TClassMnuManager.h"
#include "DebugCapture.h"
#include "FaultReportSender.h"
#include "QtPrinters.h"
#include "RecordingDialogs.h"
#include "SampleDb.h"
#include "ScannerProfile.h"
#include "ScreenHost.h"
#include "ScreenList.h"
#include "ScreensTestSupport.h"
#include "SimulatedDiagnosisTest.h"
#include "SimulatedVehicleConnection.h"
#include "TClassDictionaryManager.h"
#include "TListaFalhasDTB.h"
#include "TfrmFalhasOrva6.h"
#include "TfrmMenuDiagnosticoOrva6.h"
#include "TfrmRelatorioInfoOrva6.h"
#include "VocabularioBrisel.h"
#include "WorkshopAssistant.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <thread>

namespace {

// Vehicle description with the twelve-fault system and the fault-free system under model kModelo.
const QString kVelora = QStringLiteral(VEHICLES_DIR "/velora-quenta-13-turbo.json");
constexpr int kModelo = 6101;
constexpr int kSistemaDozeFalhas = 301;
constexpr int kSistemaSemFalhas = 310;

// What the report would carry, instead of the portal.
struct RecordingReport : FaultReportSender
{
    struct Envio
    {
        Dados dados;
        int falhas = 0;
        int linhasUCE = 0;
    };
    std::vector<Envio> envios;
    void GeraRelatorio(const Dados &_Dados, const TListaFalhasDTB &_Falhas, const std::vector<TClassInfoUCE> &_InfoUCE,
                       QObject *) override
    {
        envios.push_back({_Dados, _Falhas.Count(), int(_InfoUCE.size())});
    }
};

// Records each fault index the screen asks the assistant to explain, in call order.
struct RecordingAssistant : WorkshopAssistant
{
    std::vector<int> indices;
    void ExplicaFalha(int _Indice) override { indices.push_back(_Indice); }
};

class FaultScreen : public SimulatedDiagnosisTest
{
protected:
    // The diagnosis menu of _Sistema of the Velora, loaded and ready, with the fault option
    // wired as the application wires it.
    void open(int _Sistema, TMnuIdioma _Idioma = TMnuIdioma::mnuPT, TTipoIdioma _App = TTipoIdioma::Portugues,
              const ScannerProfile &_Scanner = ScannerProfile())
    {
        // connect's assertions stop only connect, so a fatal failure is checked here before the
        // menu is built.
        connect(_Sistema, _Idioma, _App, _Scanner);
        if (HasFatalFailure())
            return;
        TClassMenu &m = db->menu();
        // Built directly rather than through AppObjects. The empty callback and the false flag are
        // what this construction passes.
        auto tela = std::make_unique<TfrmMenuDiagnosticoOrva6>(*manager, m, clock, [] {}, false);
        menu = tela.get();
        // The fault option opens the real fault screen, built from the same manager, menu and
        // steps that the menu uses.
        menu->SetAbreOpcao(toDTC, TfrmFalhasOrva6::Abridor(*manager, m, menu->Steps(), clock));
        // Starts the system load before the host shows the menu. The wait below ends when the T
        // tab becomes enabled.
        menu->DownloadDoSistema();
        ScreenHost::Instance().Open(std::move(tela), [](int) {});
        pump(60000, [this] { return menu->Tab(TMenuOptionTCUI::optionT)->isEnabled(); });
        ASSERT_TRUE(menu->Tab(TMenuOptionTCUI::optionT)->isEnabled()) << dialogs.calls.join('\n').toStdString();
    }
    // The database with _Sistema of the Velora selected and a connected scanner.
    void connect(int _Sistema, TMnuIdioma _Idioma = TMnuIdioma::mnuPT, TTipoIdioma _App = TTipoIdioma::Portugues,
                 const ScannerProfile &_Scanner = ScannerProfile())
    {
        ConnectVehicle(
            kVelora, [_Sistema](SampleDb &_Db) { return _Db.selectSystem(kModelo, _Sistema); }, _Idioma, _App,
            _Scanner);
    }
    // Chooses the faults on the T tab with the keyboard and waits for the list.
    void openFaults()
    {
        // Selects the fault option by its tag rather than its row, then opens it with Enter as a
        // user would.
        ASSERT_TRUE(menu);
        menu->MostraTab(TMenuOptionTCUI::optionT);
        menu->Lista()->setCurrentRow(menu->Lista()->RowOfTag(toDTC));
        QTest::keyClick(menu, Qt::Key_Return);
        falhas = qobject_cast<TfrmFalhasOrva6 *>(ScreenHost::Instance().Top());
        ASSERT_TRUE(falhas);
        falhas->SetRelatorio(relatorio);
        falhas->SetAssistente(assistente);
        // The URL opener records each address and answers with navegador, which lets a test make
        // the browser fail.
        falhas->SetAbreUrl([this](const QString &_Url) {
            urls << _Url;
            return navegador;
        });
        // The in-process link hands over one frame per read and the manager reads once a
        // second: twelve faults take some seconds of the manual clock.
        pump(45000, [this] { return falhas->PageCount() >= 0; });
        // On timeout, the last sixty log lines are printed to show where the reading stopped.
        ASSERT_GE(falhas->PageCount(), 0) << log.lines().mid(std::max<qsizetype>(0, log.lines().size() - 60)).join('\n').toStdString();
    }
    void TearDown() override
    {
        CloseAllScreens();
        manager.reset();
    }
    void pump(qint64 _ms, const std::function<bool()> &_done = {})
    {
        PumpSteps(
            clock, _ms,
            [this] {
                if (menu)
                    menu->Steps().RunDue();
                if (falhas)
                    falhas->TmrControl().RunDue();
            },
            _done);
    }
    void key(int _Key)
    {
        QTest::keyClick(falhas, Qt::Key(_Key));
        pump(100);
    }
    // Where the keys of the fault screen's window go (the offscreen platform activates no
    // window): the report-data dialog's field while it is open.
    QWidget *focused() const { return falhas->window()->focusWidget(); }
    QStringList texts() const
    {
        QStringList r;
        for (int i = 0; i < falhas->Lista()->count(); ++i)
            r << falhas->Lista()->item(i)->text();
        return r;
    }
    void shot(const QString &_Name) { SaveScreenshot(falhas, QStringLiteral(ORVA6_SCREENSHOT_DIR "/../faults"), _Name); }

    // relatorio and assistente are shared with the screen, so the test reads what the screen
    // handed them.
    RecordingDialogs dialogs;
    TfrmMenuDiagnosticoOrva6 *menu = nullptr;
    QPointer<TfrmFalhasOrva6> falhas;
    std::shared_ptr<RecordingReport> relatorio = std::make_shared<RecordingReport>();
    std::shared_ptr<RecordingAssistant> assistente = std::make_shared<RecordingAssistant>();
    QStringList urls;
    bool navegador = true;
};

// Twelve faults at five a page give pages of 5, 5 and 2. In this screen Page Up moves forward and
// Page Down moves back.
TEST_F(FaultScreen, TwelveFaultsMakePagesOfFiveFiveAndTwoTurnedByPageUpAndPageDown)
{
    open(kSistemaDozeFalhas);
    openFaults();
    ASSERT_EQ(manager->GetListaFalhasDTB().Count(), 12);
    EXPECT_EQ(falhas->PageCount(), 3);
    EXPECT_EQ(falhas->Subtitulo()->text(), "FALHAS");
    EXPECT_EQ(falhas->Title(), "ORVA 6");

    struct PageCase
    {
        int page;
        int lines;
        QString first;
        bool prev, next;
    };
    const PageCase pages[] = {
        {0, 5, "001/012 - Cód.: P1105", false, true},
        {1, 5, "006/012 - Cód.: P0130", true, true},
        {2, 2, "011/012 - Cód.: U0121", true, false},
    };
    for (const PageCase &c : pages) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(falhas->Page(), c.page);
        ASSERT_EQ(falhas->Lista()->count(), c.lines);
        EXPECT_EQ(falhas->Lista()->item(0)->text(), c.first);
        EXPECT_EQ(falhas->Lista()->currentRow(), 0);
        // Row tags index the whole fault list, not the page. For example, page 1 starts at tag 5.
        EXPECT_EQ(falhas->Lista()->Tag(0), c.page * 5);
        EXPECT_EQ(falhas->BotaoAnterior()->isVisibleTo(falhas), c.prev);
        EXPECT_EQ(falhas->BotaoProxima()->isVisibleTo(falhas), c.next);
        // On the last page this Page Up moves nothing, which the check after the loop confirms.
        key(Qt::Key_PageUp); // forward
    }
    // Past the last page nothing moves; Page Down goes back one page at a time.
    EXPECT_EQ(falhas->Page(), 2);
    key(Qt::Key_PageDown);
    EXPECT_EQ(falhas->Page(), 1);
    key(Qt::Key_PageDown);
    // The second Page Down is pressed on page 0 and leaves it there.
    key(Qt::Key_PageDown);
    EXPECT_EQ(falhas->Page(), 0);
    EXPECT_EQ(texts().first(), "001/012 - Cód.: P1105");
}

TEST_F(FaultScreen, TheApplicationsDiagnosisMenuOpensTheFaultScreenForTheFaultOption)
{
    AppSettings settings;
    settings.documentsFolder = dir.path();
    AppObjects app(settings, clock);
    connect(kSistemaDozeFalhas);
    ASSERT_FALSE(HasFatalFailure());
    app.connectionManager = std::move(manager);
    app.mnuManager.reset(); // the test database has its tables loaded already
    TfrmMenuDiagnosticoOrva6::Abre(app, false);
    menu = qobject_cast<TfrmMenuDiagnosticoOrva6 *>(ScreenHost::Instance().Top());
    ASSERT_TRUE(menu);
    pump(60000, [this] { return menu->Tab(TMenuOptionTCUI::optionT)->isEnabled(); });
    openFaults();
    EXPECT_EQ(falhas->PageCount(), 3);
    // The ECU lines the menu collected while loading go with the screen.
    EXPECT_EQ(falhas->InfoUCE().size(), menu->Steps().GetInfoUCEList().size());
    ASSERT_FALSE(falhas->InfoUCE().empty());
    EXPECT_EQ(falhas->InfoUCE().front().FValue, "VX3-ECU-6101");
    // Everything closes while the application's objects still live.
    while (ScreenBase *top = ScreenHost::Instance().Top()) {
        top->Finish(0);
        Settle();
    }
    menu = nullptr;
}

TEST_F(FaultScreen, ALineShowsDescriptionMessageAndStateInTheStatesColour)
{
    open(kSistemaDozeFalhas);
    openFaults();
    ScreenList *l = falhas->Lista();
    // Present, with an additional message.
    EXPECT_EQ(l->Detail(0), "Válvula de marcha lenta travada fechada - Verifique o chicote e os conectores.");
    EXPECT_EQ(l->Side(0), "Presente");
    EXPECT_EQ(l->LineColor(0), TfrmFalhasOrva6::CorStatus(1));
    // Stored, without a message.
    EXPECT_EQ(l->Detail(1), "Aprendizado de combustível flex incompleto");
    EXPECT_EQ(l->Side(1), "Memorizada");
    EXPECT_EQ(l->LineColor(1), TfrmFalhasOrva6::CorStatus(2));
    // The three colours differ: no state, present, any other state.
    EXPECT_NE(TfrmFalhasOrva6::CorStatus(0), TfrmFalhasOrva6::CorStatus(1));
    EXPECT_NE(TfrmFalhasOrva6::CorStatus(1), TfrmFalhasOrva6::CorStatus(3));
    // Every state other than 0 and 1 shares one colour. States 3 and 4 show it.
    EXPECT_EQ(TfrmFalhasOrva6::CorStatus(3), TfrmFalhasOrva6::CorStatus(4));
    // The last page: the extended message and the old form.
    key(Qt::Key_PageUp);
    key(Qt::Key_PageUp);
    EXPECT_EQ(texts(), (QStringList{"011/012 - Cód.: U0121", "012/012 - Cód.: P1510"}));
    EXPECT_EQ(l->Detail(0), "Sem comunicação com o módulo ABS - Sinal implausível.");
    EXPECT_EQ(l->Side(0), "Intermitente");
    EXPECT_EQ(l->Detail(1), "Circuito do relé de partida");
    // Up and Down stay on the page.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(l->currentRow(), 1);
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    EXPECT_EQ(l->currentRow(), 0);
}

// The position is the index plus one. Position and total are padded to three digits but never cut,
// so index 1233 of 1234 gives "1234/1234". UseLanguage is global, so Portuguese is restored at the
// end.
TEST(FaultScreenLines, PositionAndTotalHaveThreeDigitsAtLeast)
{
    UseLanguage(TTipoIdioma::Alemao);
    EXPECT_EQ(TfrmFalhasOrva6::TextoLinha(0, 12, "P0300"), "001/012 - Code: P0300");
    EXPECT_EQ(TfrmFalhasOrva6::TextoLinha(1233, 1234, "U0100"), "1234/1234 - Code: U0100");
    UseLanguage(TTipoIdioma::Portugues);
}

// PageCount is 0 after a reading with no faults. It is -1 while no reading has finished (see the
// abandoned-reading test). The single line carries tag -1.
TEST_F(FaultScreen, AReadingWithoutFaultsShowsTheSingleSystemOkLine)
{
    open(kSistemaSemFalhas);
    openFaults();
    EXPECT_EQ(falhas->PageCount(), 0);
    ASSERT_EQ(falhas->Lista()->count(), 1);
    EXPECT_EQ(falhas->Lista()->item(0)->text(), Traduz("sistemaOk"));
    EXPECT_EQ(falhas->Lista()->Tag(0), -1);
    EXPECT_EQ(falhas->Lista()->LineColor(0), TfrmFalhasOrva6::CorSistemaOk());
    EXPECT_FALSE(falhas->BotaoAnterior()->isVisibleTo(falhas));
    EXPECT_FALSE(falhas->BotaoProxima()->isVisibleTo(falhas));
    EXPECT_TRUE(dialogs.called("Information Informacao/sistemaOk"));
    EXPECT_FALSE(dialogs.StatusShowing());
    // Nothing to turn to, and the workshop assistant has no fault to explain.
    key(Qt::Key_PageUp);
    EXPECT_EQ(falhas->Page(), 0);
    // With no fault to point at, the assistant button must not call the assistant.
    QTest::mouseClick(falhas->BotaoTuvora(), Qt::LeftButton);
    EXPECT_TRUE(assistente->indices.empty());
}

// No action is highlighted after loading, so Enter only asks the user to choose one.
TEST_F(FaultScreen, EnterWithoutAHighlightedButtonAsksToChoose)
{
    open(kSistemaDozeFalhas);
    openFaults();
    EXPECT_EQ(falhas->OpcaoEscolhida(), TTypeOpcaoFalhas::ouNone);
    key(Qt::Key_Return);
    EXPECT_TRUE(dialogs.called("Information Informacao/escolhaOpcao"));
    EXPECT_TRUE(urls.isEmpty());
    EXPECT_TRUE(relatorio->envios.empty());
    // The pointer on a button highlights it; leaving clears the choice again.
    QEvent entra(QEvent::Enter);
    QCoreApplication::sendEvent(falhas->BotaoKestParts(), &entra);
    EXPECT_EQ(falhas->OpcaoEscolhida(), TTypeOpcaoFalhas::ouKestParts);
    QEvent sai(QEvent::Leave);
    QCoreApplication::sendEvent(falhas->BotaoKestParts(), &sai);
    EXPECT_EQ(falhas->OpcaoEscolhida(), TTypeOpcaoFalhas::ouNone);
}

// UrlKestParts joins the base with exactly one slash: the second call's base has no trailing slash
// and still yields "/K/D". Title ids and codes are each joined with '&' in list order.
TEST(FaultScreenPartsShop, SystemComesBeforeModelAndTheListsAreJoinedWithAmpersands)
{
    TListaFalhasDTB lista;
    TClassFalhaDTB a;
    a.FFalhaPC = "P0300";
    a.FTituloID = 86;
    TClassFalhaDTB b;
    b.FFalhaPC = "U0121";
    b.FTituloID = 176;
    lista.Add(a);
    lista.Add(b);
    // B("301") = MzAx, B("6101") = NjEwMQ==, B("86&176") = ODYmMTc2, B("P0300&U0121") = UDAzMDAmVTAxMjE=
    EXPECT_EQ(TfrmFalhasOrva6::UrlKestParts("https://parts.example/", 5, "123456", "8877-6655-4433-2211", 301, 6101,
                                            lista),
              "https://parts.example/K/D/5/MTIzNDU2/ODg3NzY2NTU0NDMzMjIxMQ==/MzAx/NjEwMQ==/ODYmMTc2/"
              "UDAzMDAmVTAxMjE=");
    // Without faults both lists are B("-1").
    EXPECT_EQ(TfrmFalhasOrva6::UrlKestParts("https://parts.example", 0, "123456", "8877", 301, 6101, TListaFalhasDTB()),
              "https://parts.example/K/D/0/MTIzNDU2/ODg3Nw==/MzAx/NjEwMQ==/LTE=/LTE=");
}

// Right highlights the parts shop and Enter opens its address for the twelve faults.
TEST_F(FaultScreen, RightAndEnterOpenThePartsShopForTheseFaults)
{
    open(kSistemaDozeFalhas);
    openFaults();
    key(Qt::Key_Right);
    EXPECT_EQ(falhas->OpcaoEscolhida(), TTypeOpcaoFalhas::ouKestParts);
    key(Qt::Key_Return);
    ASSERT_EQ(urls.size(), 1);
    // The fields are read from the end of the address, so slashes inside the base do not shift
    // them.
    const QStringList partes = urls[0].split('/');
    // .../K/D/<language>/<serial>/<identifier>/<system>/<model>/<titles>/<codes>
    ASSERT_GE(partes.size(), 9);
    const auto b64 = [](const QString &_S) { return QString::fromUtf8(QByteArray::fromBase64(_S.toUtf8())); };
    EXPECT_EQ(partes[partes.size() - 7], "0");
    EXPECT_EQ(b64(partes[partes.size() - 6]), "123456");
    // The identifier comes back without its dashes.
    EXPECT_EQ(b64(partes[partes.size() - 5]), "8877665544332211");
    EXPECT_EQ(b64(partes[partes.size() - 4]), "301");
    EXPECT_EQ(b64(partes[partes.size() - 3]), "6101");
    // Titles and codes follow the order of the fault list, the same order as the screen's lines.
    EXPECT_EQ(b64(partes[partes.size() - 2]), "160&161&162&4&18&30&47&86&98&132&176&182");
    EXPECT_EQ(b64(partes.last()), "P1105&P1290&P1606&P0101&P0115&P0130&P0171&P0300&P0335&P0505&U0121&P1510");
}

// Without a browser the message gives the address, for the technician to type elsewhere.
TEST_F(FaultScreen, ThePartsShopWithoutABrowserGivesItsAddress)
{
    open(kSistemaDozeFalhas);
    openFaults();
    // Set after the screen opens. The injected opener then reports failure, and the message must
    // carry the same address.
    navegador = false;
    key(Qt::Key_Right);
    key(Qt::Key_Return);
    ASSERT_EQ(urls.size(), 1);
    EXPECT_TRUE(dialogs.called("Information Atencao/" + Traduz(QStringLiteral("navegadorNaoAbriu")) + " " + urls[0]))
        << dialogs.calls.join('\n').toStdString();
}

// The report's data dialog answered by keys: each case types into the fields it names.
struct ReportCase
{
    const char *name;
    int confirmacao; // the answer to "add vehicle data?"
    QString placa, ano, odometer, vin;
    bool escape; // leaves the data dialog with Escape
    bool enviado;
    FaultReportSender::Dados esperado;
};

class ReportFlow : public FaultScreen, public ::testing::WithParamInterface<ReportCase>
{};

TEST_P(ReportFlow, TheReportGoesWithWhatWasTypedUnlessNothingWas)
{
    const ReportCase &c = GetParam();
    open(kSistemaDozeFalhas);
    openFaults();
    // Fixes the year the screen uses as the current one, so the outcome does not depend on the
    // machine's date.
    falhas->SetAnoAtual(2026);
    key(Qt::Key_Left);
    EXPECT_EQ(falhas->OpcaoEscolhida(), TTypeOpcaoFalhas::ouRelatorio);
    // The only answer queued for the confirmation that Enter on the report action raises.
    dialogs.resultAnswers = {c.confirmacao};
    key(Qt::Key_Return);
    EXPECT_TRUE(dialogs.called("Confirmation Confirmacao/dadosAdicionaisRelatorio"));
    if (c.confirmacao == 1) {
        TfrmRelatorioInfoOrva6 *d = falhas->RelatorioInfo();
        ASSERT_TRUE(d);
        ASSERT_TRUE(d->Showing());
        // The plate field has the keys; Tab walks the fields.
        QTest::keyClicks(focused(), c.placa);
        QTest::keyClick(focused(), Qt::Key_Tab);
        QTest::keyClicks(focused(), c.ano);
        QTest::keyClick(focused(), Qt::Key_Tab);
        QTest::keyClicks(focused(), c.odometer);
        QTest::keyClick(focused(), Qt::Key_Tab);
        QTest::keyClicks(focused(), c.vin);
        QTest::keyClick(focused(), c.escape ? Qt::Key_Escape : Qt::Key_Return);
        pump(100);
        // After Return or Escape the dialog must not remain showing.
        EXPECT_FALSE(falhas->RelatorioInfo() && falhas->RelatorioInfo()->Showing());
    }
    ASSERT_EQ(relatorio->envios.size(), c.enviado ? 1u : 0u) << dialogs.calls.join('\n').toStdString();
    // Exactly one of two outcomes: a report goes out, or the cancelled message appears.
    EXPECT_EQ(dialogs.called("Information Informacao/operacaoCancelada"), !c.enviado);
    if (c.enviado) {
        const RecordingReport::Envio &e = relatorio->envios[0];
        EXPECT_EQ(e.dados.FPlaca, c.esperado.FPlaca);
        EXPECT_EQ(e.dados.FAno, c.esperado.FAno);
        EXPECT_EQ(e.dados.FOdometer, c.esperado.FOdometer);
        EXPECT_EQ(e.dados.FVin, c.esperado.FVin);
        EXPECT_EQ(e.falhas, 12);
        EXPECT_EQ(e.linhasUCE, int(menu->Steps().GetInfoUCEList().size()));
        EXPECT_GE(e.linhasUCE, 1);
    }
}

// The cases show the typed text being normalised: "12.345 km" is sent as "12345" and "abc1234" as
// "ABC-1234". When nothing is typed, or the dialog is left with Escape, nothing is sent.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportFlow,
    ::testing::Values(ReportCase{"onlyTheOdometer", 1, "", "", "12.345 km", "", false, true, {"", "", "12345", ""}},
                      ReportCase{"everything",
                                 1,
                                 "abc1234",
                                 "2019",
                                 "88000",
                                 "9VLQNT13TB0005518",
                                 false,
                                 true,
                                 {"ABC-1234", "2019", "88000", "9VLQNT13TB0005518"}},
                      ReportCase{"nothingTyped", 1, "", "", "", "", false, false, {}},
                      ReportCase{"dataDialogCancelled", 1, "abc1234", "", "", "", true, false, {}},
                      ReportCase{"withoutVehicleData", 2, "", "", "", "", false, true, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FaultScreen, WithoutAPortalClientTheReportSaysItIsNotAvailableYet)
{
    open(kSistemaDozeFalhas);
    openFaults();
    // The plain base report sender and assistant answer every action with the "not available in
    // this version" message.
    falhas->SetRelatorio(std::make_shared<FaultReportSender>());
    falhas->SetAssistente(std::make_shared<WorkshopAssistant>());
    dialogs.resultAnswers = {2};
    // Called directly rather than through a key. The queued 2 answers the confirmation before the
    // message.
    falhas->acnRelatorio();
    EXPECT_TRUE(dialogs.called("Information Informacao/opcaoIndisponivelNestaVersao"));
    dialogs.calls.clear();
    QTest::mouseClick(falhas->BotaoTuvora(), Qt::LeftButton);
    EXPECT_TRUE(dialogs.called("Information Informacao/opcaoIndisponivelNestaVersao"));
}

TEST_F(FaultScreen, TheWorkshopAssistantTakesTheSelectedFaultOnAClick)
{
    open(kSistemaDozeFalhas);
    openFaults();
    // Page 1, second row, which is fault index 6 (five on page 0, plus one).
    key(Qt::Key_PageUp);
    key(Qt::Key_Down);
    QTest::mouseClick(falhas->BotaoTuvora(), Qt::LeftButton);
    EXPECT_EQ(assistente->indices, std::vector<int>{6});
}

// Tab cycles report, assistant, parts shop and wraps back to report. Backtab goes the other way.
// The assistant then takes row 1 of page 0, which is index 1.
TEST_F(FaultScreen, TabWalksTheActionButtonsSoTheAssistantIsReachedByKeys)
{
    open(kSistemaDozeFalhas);
    openFaults();
    key(Qt::Key_Down);
    const std::vector<TTypeOpcaoFalhas> adiante{TTypeOpcaoFalhas::ouRelatorio, TTypeOpcaoFalhas::ouTuvora,
                                               TTypeOpcaoFalhas::ouKestParts, TTypeOpcaoFalhas::ouRelatorio};
    for (TTypeOpcaoFalhas esperada : adiante) {
        key(Qt::Key_Tab);
        EXPECT_EQ(falhas->OpcaoEscolhida(), esperada);
    }
    key(Qt::Key_Backtab);
    EXPECT_EQ(falhas->OpcaoEscolhida(), TTypeOpcaoFalhas::ouKestParts);
    key(Qt::Key_Backtab);
    EXPECT_EQ(falhas->OpcaoEscolhida(), TTypeOpcaoFalhas::ouTuvora);
    key(Qt::Key_Return);
    EXPECT_EQ(assistente->indices, std::vector<int>{1});
    EXPECT_TRUE(urls.empty());
}

TEST_F(FaultScreen, OnAScannerOtherThanTheV6TheWorkshopAssistantIsRefused)
{
    // The v4 profile is loaded from the same folder as the configured scanner profile.
    const ScannerProfile v4 =
        ScannerProfile::FromFile(QFileInfo(QStringLiteral(ORVA6_SCANNER_PROFILE)).dir().filePath("brisel-v4.json"));
    open(kSistemaDozeFalhas, TMnuIdioma::mnuPT, TTipoIdioma::Portugues, v4);
    openFaults();
    QTest::mouseClick(falhas->BotaoTuvora(), Qt::LeftButton);
    EXPECT_TRUE(dialogs.called("Information Informacao/lblBriselV6FunctionOnly"));
    EXPECT_TRUE(assistente->indices.empty());
}

TEST_F(FaultScreen, KeyboardAloneReadsErasesAndReadsAgain)
{
    open(kSistemaDozeFalhas);
    openFaults();
    EXPECT_TRUE(menu->OpcaoAberta());
    // While the fault screen is open the menu's timers are stopped.
    EXPECT_TRUE(menu->Steps().GetStopTimers());
    key(Qt::Key_PageUp);
    EXPECT_EQ(falhas->Page(), 1);
    // Escape goes back through the wait status; the menu resumes its supervision.
    key(Qt::Key_Escape);
    pump(1000);
    EXPECT_FALSE(falhas);
    EXPECT_FALSE(menu->OpcaoAberta());
    EXPECT_FALSE(menu->Steps().GetStopTimers());
    EXPECT_FALSE(dialogs.StatusShowing());
    // Erase on the U tab, then the faults again: none left.
    QTest::keyClick(menu, Qt::Key_Right);
    QTest::keyClick(menu, Qt::Key_Right);
    ASSERT_EQ(menu->TabSelecionada(), TMenuOptionTCUI::optionU);
    QTest::keyClick(menu, Qt::Key_Down);
    ASSERT_EQ(menu->Lista()->CurrentTag(), toEraseDtc);
    QTest::keyClick(menu, Qt::Key_Return);
    // Waits until the simulated vehicle holds no active fault and the menu has finished erasing.
    pump(10000, [this] { return vehicle->ActiveFaults() == 0 && !menu->Steps().GetApagando(); });
    EXPECT_EQ(vehicle->ActiveFaults(), 0);
    QTest::keyClick(menu, Qt::Key_Left);
    QTest::keyClick(menu, Qt::Key_Left);
    openFaults();
    EXPECT_EQ(falhas->PageCount(), 0);
    EXPECT_EQ(texts(), QStringList{Traduz("sistemaOk")});
    // Backspace goes back too.
    key(Qt::Key_Backspace);
    pump(1000);
    EXPECT_FALSE(falhas);
}

// The reading is left before it ends. Afterwards no late error or wait status may appear, and the
// menu's option must be closed.
TEST_F(FaultScreen, AReadingLeftBeforeItEndsLeavesNoWaitBehind)
{
    open(kSistemaDozeFalhas);
    menu->MostraTab(TMenuOptionTCUI::optionT);
    menu->Lista()->setCurrentRow(menu->Lista()->RowOfTag(toDTC));
    // The scanner takes the request and never sends the faults.
    const quint8 solicita = ByteComando(TComandoBrisel::cbSolicitaFalhas);
    // The scanner acknowledges the fault request and sends nothing more, so the reading never
    // completes.
    sim->SetHandler(solicita, [solicita](const QByteArray &) { return ScannerSimulator::Ack(solicita); });
    QTest::keyClick(menu, Qt::Key_Return);
    falhas = qobject_cast<TfrmFalhasOrva6 *>(ScreenHost::Instance().Top());
    ASSERT_TRUE(falhas);
    pump(3000);
    // -1 means no reading has finished yet.
    EXPECT_EQ(falhas->PageCount(), -1);
    falhas->Finish(0);
    // A minute of manual clock gives any pending wait on the abandoned reading time to fire.
    pump(60000);
    EXPECT_FALSE(dialogs.called("Information Informacao/FalhaRespostaFalhas"));
    EXPECT_FALSE(dialogs.StatusShowing());
    EXPECT_FALSE(menu->OpcaoAberta());
}

// Screenshot languages: the database menu language and the application language, with the name
// suffix.
struct ShotCase
{
    const char *sufixo;
    TMnuIdioma db;
    TTipoIdioma app;
};

class FaultScreenshots : public FaultScreen, public ::testing::WithParamInterface<ShotCase>
{};

TEST_P(FaultScreenshots, FaultsNoFaultsAndTheReportData)
{
    const ShotCase &c = GetParam();
    const bool alemao = c.app == TTipoIdioma::Alemao;
    open(kSistemaDozeFalhas, c.db, c.app);
    openFaults();
    key(Qt::Key_Left);
    shot(QStringLiteral("faults-page1-") + c.sufixo);
    EXPECT_EQ(falhas->BotaoRelatorio()->text(), alemao ? "BERICHT ERSTELLEN" : "GERAR RELATÓRIO");
    key(Qt::Key_PageUp);
    key(Qt::Key_PageUp);
    shot(QStringLiteral("faults-page3-") + c.sufixo);
    dialogs.resultAnswers = {1};
    key(Qt::Key_Return);
    TfrmRelatorioInfoOrva6 *d = falhas->RelatorioInfo();
    ASSERT_TRUE(d);
    QTest::keyClicks(focused(), "abc1234");
    shot(QStringLiteral("report-data-") + c.sufixo);
    EXPECT_EQ(d->Label(TfrmRelatorioInfoOrva6::cpPlaca)->text(), alemao ? "KENNZEICHEN" : "PLACA");
    // The first Escape goes to the data dialog's field and closes it. The second goes to the fault
    // screen and leaves it.
    QTest::keyClick(focused(), Qt::Key_Escape);
    key(Qt::Key_Escape);
    pump(1000);
    // Erase, then the no-fault reading.
    menu->EscolheOpcao(toEraseDtc);
    pump(10000, [this] { return vehicle->ActiveFaults() == 0 && !menu->Steps().GetApagando(); });
    openFaults();
    shot(QStringLiteral("no-faults-") + c.sufixo);
    EXPECT_EQ(falhas->Lista()->item(0)->text(), Traduz("sistemaOk"));
}

// The report on its way: the fault screen shows the wait status while the window keeps
// running, until the service answers; then the status goes and the report's page opens.
TEST_P(FaultScreenshots, TheReportOnItsWay)
{
    const ShotCase &c = GetParam();
    LocalServer servidor;
    std::atomic<bool> solto{false};
    // Each post waits until solto is set, for at most 2000 × 5 ms = 10 s, then answers with the
    // report id.
    servidor.server().Post("/Report/v1/CreateReport", [&solto](const httplib::Request &, httplib::Response &res) {
        for (int i = 0; i < 2000 && !solto; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        res.set_content(R"("REL-1")", "application/json");
    });
    ASSERT_TRUE(servidor.start());
    TClass_RestLib rest;
    // The same local address serves as both base addresses of the service.
    AiService ai(rest, servidor.baseUrl(), servidor.baseUrl());
    open(kSistemaDozeFalhas, c.db, c.app);
    openFaults();
    ASSERT_FALSE(HasFatalFailure());
    // The real portal sender runs against the local server. Its URL opener records addresses and
    // reports success.
    auto portal = std::make_shared<PortalFaultReportSender>(
        ai, *manager, [] { return PortalFaultReportSender::Contexto{}; },
        [this](const QString &_Url) {
            urls << _Url;
            return true;
        });
    OrvaDialogService reais;
    // Real dialogs are used so the status the portal shows can be read from CommonDialogs. The
    // recorder is restored at the end.
    SetDialogService(&reais);
    portal->GeraRelatorio({}, manager->GetListaFalhasDTB(), {}, falhas.data());
    // Still sending: the server is holding the post until solto is set.
    ASSERT_TRUE(portal->Enviando());
    EXPECT_TRUE(CommonDialogs::StatusShowing());
    EXPECT_EQ(CommonDialogs::StatusKey(), "aguarde");
    shot(QStringLiteral("report-sending-") + c.sufixo);
    // The window is not held: the service answers only once a timer of the UI thread has
    // run (a held window would leave the post to its time-out, without a key).
    QTimer libera;
    // solto is set only when the UI thread's timer fires. The post therefore completes only if the
    // event loop keeps running while the report is on its way.
    QObject::connect(&libera, &QTimer::timeout, [&solto] { solto = true; });
    libera.start(20);
    QElapsedTimer t;
    t.start();
    // Runs the event loop for up to ten seconds, until the sender finishes.
    while (portal->Enviando() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(portal->Enviando());
    EXPECT_FALSE(CommonDialogs::StatusShowing());
    // The report page is the base address plus the GetReport path and the id the server returned.
    EXPECT_EQ(urls, QStringList{servidor.baseUrl() + "Report/v1/GetReport/REL-1"});
    CommonDialogs::CloseAll();
    Settle();
    SetDialogService(&dialogs);
}

// One screenshot run per language. Each name is its suffix alone.
INSTANTIATE_TEST_SUITE_P(Languages, FaultScreenshots,
                         ::testing::Values(ShotCase{"ptBr", TMnuIdioma::mnuPT, TTipoIdioma::Portugues},
                                           ShotCase{"de", TMnuIdioma::mnuGR, TTipoIdioma::Alemao}),
                         [](const auto &info) { return std::string(info.param.sufixo); });

} // namespace
