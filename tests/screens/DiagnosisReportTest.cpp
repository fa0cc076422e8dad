// The diagnosis report over the diagnosis menu and the simulated Tarven (in process, manual
// clock): the journal fed by the real screens (faults read, erased, read again, an actuator
// test, the report data), the report's sections, its HTML and PDF files, the automatic
// searches of the vehicle before and after an erase side by side, the report offered when
// the diagnosis ends, a long session saved without holding up the window, and screenshots
// of the screen and of a rendered page in Portuguese and German.

#include "AppObjects.h"
#include "DiagnosisJournal.h"
#include "DiagnosisReport.h"
#include "DiagnosisReportScreen.h"
#include "QtPrinters.h"
#include "RecordingDialogs.h"
#include "ScanHistory.h"
#include "ScreenHost.h"
#include "ScreenList.h"
#include "ScreenMetrics.h"
#include "ScreensTestSupport.h"
#include "SimulatedDiagnosisTest.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClassMnuManager.h"
#include "TClassModelo.h"
#include "TClass_Brisel.h"
#include "TClass_ChargeManager.h"
#include "TListaFalhasDTB.h"
#include "TfrmAtuAjuOrva6.h"
#include "TfrmBuscaAutomaticaOrva6.h"
#include "TfrmContinuoOrva6.h"
#include "TfrmEscolhaParametroOrva6.h"
#include "TfrmFalhasOrva6.h"
#include "TfrmListaAtuAjuOrva6.h"
#include "TfrmMenuDiagnosticoOrva6.h"
#include "TfrmRelatorioInfoOrva6.h"
#include "TfrmResultadoBuscaAutomaticaOrva6.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <iostream>

namespace {

// Runs whole diagnosis sessions through the real screens over the simulated Tarven and checks the
// report built from them. The DiagnosisReportTest fixture builds AppObjects and a charge manager
// around the connection, opens the menu through Abre, and drives it by keys with helpers that read
// faults, erase, search and open the report. pump advances the manual clock, runs the due timers
// of each screen the fixture tracks, and runs any pending connection action. The report screen's
// files are waited for in real time through waitSaved. Other tests build reports from handmade
// journals, fit the screen to common sizes, and call DiagnosisReport::Salva directly.
const QString kTarven = QStringLiteral(VEHICLES_DIR "/tarven-luma-16-flex.json");
// Sample database ids: the model, then the engine and gearbox systems that the searches query.
constexpr int kLuma = 1102;
constexpr int kMotor = 101;
constexpr int kCambio = 105;

// The PDF holds _Texto in its metadata, as Latin-1 or as UTF-16 (big-endian) text.
bool PdfTem(const QByteArray &_Pdf, const QString &_Texto)
{
    // Builds big-endian UTF-16 by hand, high byte then low, so 'T' becomes the bytes 00 54.
    QByteArray utf16;
    for (const QChar c : _Texto) {
        utf16 += char(c.unicode() >> 8);
        utf16 += char(c.unicode() & 0xFF);
    }
    // toLatin1 turns characters it cannot represent into '?', which makes the first check miss
    // such text and leaves the UTF-16 check to match; no byte-order mark is needed because
    // contains finds the bytes anywhere.
    return _Pdf.contains(_Texto.toLatin1()) || _Pdf.contains(utf16);
}

// An unreadable file gives an empty array, so a missing file fails the content checks instead of
// stopping the test.
QByteArray Le(const QString &_Caminho)
{
    QFile f(_Caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DiagnosisReportTest : public SimulatedDiagnosisTest
{
protected:
    // The Tarven's engine system selected and the scanner connected; the application's objects.
    void connectApp(TMnuIdioma _Idioma = TMnuIdioma::mnuPT, TTipoIdioma _App = TTipoIdioma::Portugues)
    {
        ConnectVehicle(
            kTarven, [](SampleDb &_Db) { return _Db.selectSystem(kLuma, kMotor); }, _Idioma, _App);
        ASSERT_FALSE(HasFatalFailure());
        AppSettings settings;
        settings.documentsFolder = dir.path();
        app = std::make_unique<AppObjects>(settings, clock);
        UseLanguage(_App);
        app->connectionManager = std::move(manager);
        app->mnuManager.reset();
        charge = std::make_unique<TClass_ChargeManager>(*app, [this](bool _Sgw, std::function<void()> _AoFechar) {
            TfrmMenuDiagnosticoOrva6::Abre(*app, _Sgw, std::move(_AoFechar));
        });
        charge->TmrControl().SetAutoRun(false);
    }
    // The diagnosis menu of the engine as the application opens it, ready.
    void openMenu()
    {
        // The engine is selected again before every opening, because a test may open the menu
        // several times.
        ASSERT_TRUE(db->selectSystem(kLuma, kMotor));
        dialogs.valueAnswers = {QStringLiteral("02")}; // the fuel question: ethanol
        fechou = false;
        TfrmMenuDiagnosticoOrva6::Abre(*app, false, [this] { fechou = true; });
        menu = qobject_cast<TfrmMenuDiagnosticoOrva6 *>(ScreenHost::Instance().Top());
        ASSERT_TRUE(menu);
        // Loading ends when T is enabled; after that the helper also waits for any status message
        // to close.
        pump(60000, [this] { return menu->Tab(TMenuOptionTCUI::optionT)->isEnabled(); });
        ASSERT_TRUE(menu->Tab(TMenuOptionTCUI::optionT)->isEnabled()) << dialogs.calls.join('\n').toStdString();
        pump(10000, [this] { return !dialogs.StatusShowing(); });
    }
    // Walks the tabs with Right or Left, going by the numeric order of the tab values; from T to
    // U, for example, that is two Rights. It then presses Down at most six times, asserts the tag
    // instead of looping forever, and presses Return.
    void choose(TMenuOptionTCUI _Tab, TTestOption _Opcao)
    {
        while (menu->TabSelecionada() != _Tab)
            QTest::keyClick(menu, int(menu->TabSelecionada()) < int(_Tab) ? Qt::Key_Right : Qt::Key_Left);
        for (int i = 0; i < 6 && menu->Lista()->CurrentTag() != _Opcao; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_EQ(menu->Lista()->CurrentTag(), _Opcao);
        QTest::keyClick(menu, Qt::Key_Return);
    }
    // Reads the faults by keys and leaves the fault screen open.
    void readFaults()
    {
        choose(TMenuOptionTCUI::optionT, toDTC);
        falhas = qobject_cast<TfrmFalhasOrva6 *>(ScreenHost::Instance().Top());
        ASSERT_TRUE(falhas);
        // The wait ends once PageCount is zero or more, the state these tests take as the reading
        // being done.
        pump(45000, [this] { return falhas->PageCount() >= 0; });
        ASSERT_GE(falhas->PageCount(), 0);
    }
    // Escape on the given screen, then pumping until the menu is back on top with no option open,
    // so the next choose starts from the menu.
    void back(ScreenBase *_Tela)
    {
        QTest::keyClick(_Tela, Qt::Key_Escape);
        pump(8000, [this] { return ScreenHost::Instance().Top() == menu.data() && !menu->OpcaoAberta(); });
        ASSERT_EQ(ScreenHost::Instance().Top(), menu.data());
    }
    // Erases by keys; the ECU keeps its present faults.
    void erase()
    {
        const int antes = vehicle->ActiveFaults();
        choose(TMenuOptionTCUI::optionU, toEraseDtc);
        // Waits until the vehicle reports fewer active faults and the menu has stopped erasing.
        pump(10000, [this, antes] { return vehicle->ActiveFaults() < antes && !menu->Steps().GetApagando(); });
        ASSERT_LT(vehicle->ActiveFaults(), antes) << dialogs.calls.join('\n').toStdString();
        pump(2000, [this] { return !dialogs.StatusShowing(); });
        // Two Lefts move the tab selection from U back to T.
        QTest::keyClick(menu, Qt::Key_Left);
        QTest::keyClick(menu, Qt::Key_Left);
    }
    // F7 on the menu, until the files are saved.
    void openReport()
    {
        QTest::keyClick(menu, Qt::Key_F7);
        relatorio = qobject_cast<DiagnosisReportScreen *>(ScreenHost::Instance().Top());
        ASSERT_TRUE(relatorio);
        waitSaved();
    }
    // Uses real time, not the manual clock, because saving happens outside the pumped steps. It
    // processes events every 2 ms for up to 60 seconds, and relatorio being a QPointer ends the
    // loop if the screen is destroyed.
    void waitSaved()
    {
        QElapsedTimer t;
        t.start();
        while (relatorio && !relatorio->Salvo() && t.elapsed() < 60000) {
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
        ASSERT_TRUE(relatorio && relatorio->Salvo()) << log.lines().join('\n').toStdString();
    }
    // An automatic search of the engine and the gearbox, and its result read back (kept).
    TClassResultadoBuscaAutomatica search()
    {
        // The selected model supplies the systems; the engine's association is copied before the
        // gearbox's.
        TClassModelo *modelo = MenuModel()->ModeloSelecionado();
        EXPECT_TRUE(modelo);
        if (!modelo)
            return {};
        sistemas.clear();
        for (qint32 id : {kMotor, kCambio})
            for (const auto &s : modelo->FLista)
                if (s->FID == quint32(id))
                    sistemas.push_back(*s);
        auto tela = std::make_unique<TfrmBuscaAutomaticaOrva6>(*app);
        busca = tela.get();
        for (TClassAssocSistema &s : sistemas)
            EXPECT_TRUE(busca->AddSistema(s));
        bool fim = false;
        // When the search ends, the search screen finishes with code 1; after that a result screen
        // is opened and left to load its result.
        busca->FEventEndBA = [&] {
            fim = true;
            busca->Finish(1);
        };
        busca->Prepare();
        ScreenHost::Instance().Open(std::move(tela), [](int) {});
        pump(60000, [&] { return fim; });
        EXPECT_TRUE(fim) << dialogs.calls.join('\n').toStdString();
        auto r = std::make_unique<TfrmResultadoBuscaAutomaticaOrva6>(*app, *charge);
        resultado = r.get();
        resultado->Prepare();
        ScreenHost::Instance().Open(std::move(r), [](int) {});
        pump(30000, [&] { return resultado->Carregada(); });
        EXPECT_TRUE(resultado->Carregada()) << dialogs.calls.join('\n').toStdString();
        // The result is copied before Finish closes the screen that holds it.
        const TClassResultadoBuscaAutomatica lido = resultado->Resultado();
        resultado->Finish(0);
        Settle();
        return lido;
    }
    // Runs the due timers of each tracked screen that is still alive, since the QPointer members
    // go null once a screen is deleted. It also ticks a live list if one is on top and runs any
    // action the connection manager has pending.
    void pump(qint64 _ms, const std::function<bool()> &_done = {})
    {
        PumpSteps(
            clock, _ms,
            [this] {
                if (menu)
                    menu->Steps().RunDue();
                if (falhas)
                    falhas->TmrControl().RunDue();
                if (tela)
                    tela->RunDue();
                if (busca)
                    busca->TmrControl().RunDue();
                if (resultado)
                    resultado->TmrControl().RunDue();
                if (charge)
                    charge->TmrControl().RunDue();
                if (auto *l = qobject_cast<TfrmContinuoOrva6 *>(ScreenHost::Instance().Top()))
                    l->TmrControl().RunDue();
                if (TClassConnectionManager *cm = app ? app->connectionManager.get() : nullptr)
                    if (cm->GetAcaoPendente() != TTypeAction::aacNone)
                        cm->ExecutaAcaoPendente();
            },
            _done);
    }
    // The connection's files folder; reports and scan history are looked up beneath it.
    QString pathFiles() const { return app->connectionManager->GetPathFiles(); }
    // Screens go first, then the charge manager and AppObjects that hold the moved connection, and
    // the simulation objects last.
    void TearDown() override
    {
        CloseAllScreens();
        Settle();
        charge.reset();
        app.reset();
        manager.reset();
        vehicle.reset();
        sim.reset();
        db.reset();
    }

    RecordingDialogs dialogs;
    std::unique_ptr<AppObjects> app;
    std::unique_ptr<TClass_ChargeManager> charge;
    std::vector<TClassAssocSistema> sistemas;
    // Each QPointer goes null when its screen is deleted; pump and the tests rely on that to see
    // that a screen has closed.
    QPointer<TfrmMenuDiagnosticoOrva6> menu;
    QPointer<TfrmFalhasOrva6> falhas;
    QPointer<TfrmListaAtuAjuOrva6> lista;
    QPointer<TfrmAtuAjuOrva6> tela;
    QPointer<TfrmBuscaAutomaticaOrva6> busca;
    QPointer<TfrmResultadoBuscaAutomaticaOrva6> resultado;
    QPointer<DiagnosisReportScreen> relatorio;
    // Set by the close callback passed to Abre; it stays false while the report screen offered at
    // the end is open.
    bool fechou = false;
};

// Faults read (with the report data typed on the fault screen), erased, read again, and the
// fuel pump relay run to the scanner's end: the report holds each in its section, and its
// files are the HTML shown and a PDF titled with the vehicle.
TEST_F(DiagnosisReportTest, TheReportHoldsWhatTheScreensDid)
{
    connectApp();
    ASSERT_FALSE(HasFatalFailure());
    openMenu();
    ASSERT_FALSE(HasFatalFailure());

    readFaults();
    ASSERT_FALSE(HasFatalFailure());
    QStringList codigos;
    // Codes of the first reading, taken before anything is erased.
    for (const auto &f : app->connectionManager->GetListaFalhasDTB().Lista())
        codigos << f->FFalhaPC;
    ASSERT_FALSE(codigos.isEmpty());
    // The report data of the fault screen.
    falhas->SetAnoAtual(2026);
    // Left and Return open the report data form, which the next assertion checks is showing.
    QTest::keyClick(falhas, Qt::Key_Left);
    dialogs.resultAnswers = {1};
    QTest::keyClick(falhas, Qt::Key_Return);
    ASSERT_TRUE(falhas->RelatorioInfo() && falhas->RelatorioInfo()->Showing());
    const auto campo = [this] { return falhas->window()->focusWidget(); };
    // Plate, year and mileage are typed, with Tab moving focus after each. The plate typed as
    // abc1234 is later expected in the report as ABC-1234.
    for (const char *texto : {"abc1234", "2019", "88000"}) {
        QTest::keyClicks(campo(), texto);
        QTest::keyClick(campo(), Qt::Key_Tab);
    }
    QTest::keyClicks(campo(), "9VLQNT13TB0005518");
    QTest::keyClick(campo(), Qt::Key_Return);
    pump(100);
    back(falhas);
    ASSERT_FALSE(HasFatalFailure());

    erase();
    ASSERT_FALSE(HasFatalFailure());
    // Faults left after the erase; the second reading has to list this many.
    const int restantes = vehicle->ActiveFaults();
    readFaults();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(app->connectionManager->GetListaFalhasDTB().Count(), restantes);
    back(falhas);

    choose(TMenuOptionTCUI::optionT, toActuators);
    lista = qobject_cast<TfrmListaAtuAjuOrva6 *>(ScreenHost::Instance().Top());
    ASSERT_TRUE(lista);
    // Title of the first test in the list; it has to appear in the report.
    const QString teste = lista->Lista()->item(0)->text();
    QTest::keyClick(lista, Qt::Key_Return);
    tela = qobject_cast<TfrmAtuAjuOrva6 *>(ScreenHost::Instance().Top());
    ASSERT_TRUE(tela);
    // Waits for button 1 to be enabled, or for the screen to close first.
    pump(10000, [this] { return !tela || tela->Botao(1)->isEnabled(); });
    ASSERT_TRUE(tela);
    dialogs.valueAnswers = {QStringLiteral("00 4A")};
    QTest::keyClick(tela, Qt::Key_Left);
    QTest::keyClick(tela, Qt::Key_Return);
    // The test screen closes on its own when the scanner ends the test, and the null QPointer
    // shows it.
    pump(15000, [this] { return !tela; });
    ASSERT_FALSE(tela) << "the test did not end";
    back(lista);
    ASSERT_FALSE(HasFatalFailure());

    // Two live values on the list, by keys; closing the list notes what it showed.
    QTest::keyClick(menu, Qt::Key_Right);
    QTest::keyClick(menu, Qt::Key_Return);
    QPointer<TfrmEscolhaParametroOrva6> escolha = qobject_cast<TfrmEscolhaParametroOrva6 *>(ScreenHost::Instance().Top());
    ASSERT_TRUE(escolha);
    // Space marks two rows with a Down between them; the Rights and Return then lead to the live
    // list, as the next cast checks.
    for (int k : {Qt::Key_Space, Qt::Key_Down, Qt::Key_Space, Qt::Key_Right, Qt::Key_Right, Qt::Key_Return})
        QTest::keyClick(escolha, Qt::Key(k));
    QPointer<TfrmContinuoOrva6> continuo = qobject_cast<TfrmContinuoOrva6 *>(ScreenHost::Instance().Top());
    ASSERT_TRUE(continuo);
    // A value in row 1 shows that live data has reached the second parameter.
    pump(3000, [&] { return !continuo->ValorDaLinha(1).isEmpty(); });
    ASSERT_FALSE(continuo->ValorDaLinha(1).isEmpty());
    const QStringList parametros{continuo->Lista()->item(0)->text(), continuo->Lista()->item(1)->text()};
    QTest::keyClick(continuo, Qt::Key_Escape);
    pump(2000, [&] { return !continuo; });
    ASSERT_FALSE(continuo);
    QTest::keyClick(escolha, Qt::Key_Escape);
    Settle();
    ASSERT_EQ(ScreenHost::Instance().Top(), menu.data());
    // The earlier Right had moved to C; this Left returns to T.
    QTest::keyClick(menu, Qt::Key_Left);

    openReport();
    ASSERT_FALSE(HasFatalFailure());
    // Journal entries follow the order of the actions, so reading [0] comes before the erase and
    // reading [1] after it.
    const DiagnosisJournal &j = *menu->Steps().Journal();
    ASSERT_EQ(j.Readings().size(), 2u);
    EXPECT_EQ(j.Readings()[0].faults.size(), size_t(codigos.size()));
    EXPECT_EQ(j.Readings()[1].faults.size(), size_t(restantes));
    ASSERT_EQ(j.Erases().size(), 1u);
    EXPECT_TRUE(j.Erases()[0].confirmed);
    EXPECT_EQ(j.Erases()[0].faults.size(), size_t(codigos.size()));
    ASSERT_EQ(j.Live().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(j.Live()[size_t(i)].title, parametros[i]);
        EXPECT_FALSE(j.Live()[size_t(i)].value.isEmpty());
    }
    ASSERT_EQ(j.Tests().size(), 1u);
    EXPECT_EQ(j.Tests()[0].outcome, DiagnosisJournal::Outcome::FinishedByScanner);

    const QString html = relatorio->Html();
    const TClass_Brisel *b = app->connectionManager->GetBrisel();
    ASSERT_TRUE(b);
    // Headings in the order of the report, each once.
    qsizetype depois = 0;
    for (const char *chave : {"relTitulo", "relVeiculo", "relEquipamento", "relIdentificacaoUce", "relFalhasLidas",
                              "relFalhasApagadas", "relValoresAoVivo", "relTestes"}) {
        const QString titulo = Traduz(QLatin1String(chave)).toHtmlEscaped();
        // Matching '>' + title + '</h' counts the title only as the text of a heading element.
        const qsizetype em = html.indexOf(QStringLiteral(">") + titulo + QStringLiteral("</h"), depois);
        EXPECT_GT(em, depois) << chave;
        depois = std::max(depois, em);
    }
    // Vehicle, equipment, typed data, scanner serial, the test and live titles, and two fixed
    // phrases must each appear, escaped as the HTML holds them.
    for (const QString &valor :
         {QStringLiteral("TARVEN"), QStringLiteral("LUMA 1.6 FLEX"), QStringLiteral("MOTRONIX T4 FLEX"),
          QStringLiteral("ABC-1234"), QStringLiteral("9VLQNT13TB0005518"), QStringLiteral("88000"),
          QString::number(const_cast<TClass_Brisel *>(b)->GetNrSerie()), teste, parametros[0], parametros[1],
          Traduz(QStringLiteral("relFinalizadoEquipamento")), Traduz(QStringLiteral("relApagadoConfirmado"))})
        EXPECT_TRUE(html.contains(valor.toHtmlEscaped())) << valor.toStdString();
    // Every fault of the first reading, in the reading and again among the erased ones; those
    // the ECU kept, in the second reading too.
    int mantidas = 0;
    // A code appears twice if the ECU dropped it (first reading and erased list) and three times
    // if it was kept (second reading too). With 3 codes and 1 kept, the counts 2, 2, 3 give
    // mantidas 1.
    for (const QString &c : codigos) {
        const qsizetype n = html.count(QStringLiteral("<td>") + c + QStringLiteral("</td>"));
        EXPECT_TRUE(n == 2 || n == 3) << c.toStdString();
        mantidas += n == 3 ? 1 : 0;
    }
    EXPECT_EQ(mantidas, restantes);
    // Each ECU identification value the menu read has to be present in the report.
    for (const TClassInfoUCE &i : menu->Steps().GetInfoUCEList())
        EXPECT_TRUE(html.contains(i.FValue.toHtmlEscaped())) << i.FValue.toStdString();

    // The files: the HTML shown, and a PDF titled with the vehicle, in the reports folder.
    const DiagnosisReport::Files &f = relatorio->Arquivos();
    // The HTML file sits in the reports folder derived from the connection's path, and its UTF-8
    // contents match the displayed HTML exactly.
    EXPECT_EQ(QFileInfo(f.html).absolutePath(), QDir(DiagnosisReport::Pasta(pathFiles())).absolutePath());
    EXPECT_EQ(QString::fromUtf8(Le(f.html)), html);
    const QByteArray pdf = Le(f.pdf);
    EXPECT_TRUE(pdf.startsWith("%PDF-")) << pdf.left(16).toStdString();
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    // The title is in the PDF metadata; the file name turns spaces and the dot into hyphens, so
    // "LUMA 1.6" becomes "LUMA-1-6", and a space follows the vehicle part.
    EXPECT_TRUE(PdfTem(pdf, QStringLiteral("TARVEN LUMA 1.6 FLEX")));
    EXPECT_TRUE(QFileInfo(f.pdf).fileName().startsWith(QStringLiteral("TARVEN-LUMA-1-6-FLEX ")));
    EXPECT_TRUE(relatorio->RotuloArquivos()->text().contains(QFileInfo(f.pdf).fileName()));

    // Open and print by keys alone.
    QStringList abertos;
    int impressos = 0;
    // The replaced opener and printer record the calls instead of launching a viewer or printing.
    relatorio->SetAbreArquivo([&](const QString &_A) {
        abertos << _A;
        return true;
    });
    relatorio->SetImprime([&](QTextDocument &_Doc) {
        impressos += _Doc.toPlainText().contains(QStringLiteral("TARVEN")) ? 1 : 0;
    });
    // Return on the first button opens the PDF; Right moves to the print button.
    QTest::keyClick(relatorio, Qt::Key_Return);
    EXPECT_EQ(abertos, QStringList{f.pdf});
    QTest::keyClick(relatorio, Qt::Key_Right);
    QTest::keyClick(relatorio, Qt::Key_Return);
    EXPECT_EQ(impressos, 1);
    // Up, Down, Page Up and Page Down scroll the report.
    QScrollBar *barra = relatorio->Visualizacao()->verticalScrollBar();
    ASSERT_GT(barra->maximum(), 0);
    // Starting from the top, Page Up returning to 0 shows that both page keys move by the same
    // amount.
    barra->setValue(0);
    QTest::keyClick(relatorio, Qt::Key_PageDown);
    const int pagina = barra->value();
    EXPECT_GT(pagina, 0);
    QTest::keyClick(relatorio, Qt::Key_Down);
    EXPECT_GT(barra->value(), pagina);
    QTest::keyClick(relatorio, Qt::Key_Up);
    EXPECT_EQ(barra->value(), pagina);
    QTest::keyClick(relatorio, Qt::Key_PageUp);
    EXPECT_EQ(barra->value(), 0);
    back(relatorio);
}

// Two searches of the vehicle with its engine's faults erased in between: the report of the
// next diagnosis sets them side by side, the engine marked as cleared, the gearbox unchanged.
// Closing a diagnosis that did something offers the report: no is no; yes opens it, and the
// diagnosis's end runs once it closes.
TEST_F(DiagnosisReportTest, TwoSearchesAroundAnEraseAreSetSideBySide)
{
    connectApp();
    ASSERT_FALSE(HasFatalFailure());
    // First search, before any erase; entry 0 is the engine and must have faults.
    const TClassResultadoBuscaAutomatica antes = search();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(antes.FSISTEMAS_COMUNI.size(), 2u);
    const int falhasMotor = antes.FSISTEMAS_COMUNI[0].FQTD_DTC;
    ASSERT_GT(falhasMotor, 0);

    openMenu();
    ASSERT_FALSE(HasFatalFailure());
    erase();
    ASSERT_FALSE(HasFatalFailure());
    // Close: yes to closing, no to the report.
    dialogs.resultAnswers = {1, 2};
    QTest::keyClick(menu, Qt::Key_Escape);
    pump(20000, [this] { return fechou; });
    ASSERT_TRUE(fechou) << dialogs.calls.join('\n').toStdString();
    // The report offer comes after the close confirmation; answering 2 declines it, so the close
    // callback runs with no report screen.
    EXPECT_TRUE(dialogs.called("Confirmation Confirmacao/relOferecer"));
    EXPECT_FALSE(qobject_cast<DiagnosisReportScreen *>(ScreenHost::Instance().Top()));

    const TClassResultadoBuscaAutomatica depois = search();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(depois.FSISTEMAS_COMUNI.size(), 2u);
    const int restantes = depois.FSISTEMAS_COMUNI[0].FQTD_DTC;
    EXPECT_LT(restantes, falhasMotor);

    const std::vector<ScanHistory::Scan> buscas =
        ScanHistory::Buscas(pathFiles(), ScanHistory::Chave({}, {}, {}, {}, kLuma));
    ASSERT_EQ(buscas.size(), 2u);
    // Compara yields one row per system, engine first: its count fell from falhasMotor to
    // restantes, so it is ClearedFaults, while the gearbox is None.
    const std::vector<ScanHistory::Row> linhas = ScanHistory::Compara(buscas[0], buscas[1]);
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].id, kMotor);
    EXPECT_EQ(linhas[0].before.value_or(-1), falhasMotor);
    EXPECT_EQ(linhas[0].after.value_or(-1), restantes);
    EXPECT_EQ(linhas[0].change, ScanHistory::Change::ClearedFaults);
    EXPECT_EQ(linhas[1].id, kCambio);
    EXPECT_EQ(linhas[1].change, ScanHistory::Change::None);

    openMenu();
    ASSERT_FALSE(HasFatalFailure());
    readFaults();
    ASSERT_FALSE(HasFatalFailure());
    back(falhas);
    ASSERT_FALSE(HasFatalFailure());
    // Yes to closing, and yes to the report this time.
    dialogs.resultAnswers = {1, 1};
    QTest::keyClick(menu, Qt::Key_Escape);
    pump(20000, [this] { return qobject_cast<DiagnosisReportScreen *>(ScreenHost::Instance().Top()); });
    relatorio = qobject_cast<DiagnosisReportScreen *>(ScreenHost::Instance().Top());
    ASSERT_TRUE(relatorio) << dialogs.calls.join('\n').toStdString();
    // The menu is already gone, yet the close callback waits until the report is closed.
    EXPECT_FALSE(menu);
    EXPECT_FALSE(fechou);
    waitSaved();
    ASSERT_FALSE(HasFatalFailure());
    const QString html = relatorio->Html();
    EXPECT_TRUE(html.contains(Traduz(QStringLiteral("relBuscas")).toHtmlEscaped()));
    // Only the engine row is marked changed; the gearbox row carries the no-change text once.
    EXPECT_EQ(html.count(QStringLiteral("class=\"changed\"")), 1);
    const qsizetype linha = html.indexOf(QStringLiteral("class=\"changed\""));
    // Markup from the changed row's class attribute to the end of that row, checked for the system
    // name, the bold earlier count and the cleared label.
    const QString marcada = html.mid(linha, html.indexOf(QStringLiteral("</tr>"), linha) - linha);
    EXPECT_TRUE(marcada.contains(antes.FSISTEMAS_COMUNI[0].FSTR_SISTEMA)) << marcada.toStdString();
    EXPECT_TRUE(marcada.contains(QStringLiteral("<b>%1</b>").arg(falhasMotor))) << marcada.toStdString();
    EXPECT_TRUE(marcada.contains(Traduz(QStringLiteral("relFalhasEliminadas")))) << marcada.toStdString();
    EXPECT_EQ(html.count(Traduz(QStringLiteral("relSemMudanca"))), 1);
    QTest::keyClick(relatorio, Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(relatorio);
    EXPECT_TRUE(fechou);
}

// Every common screen size, footer included.
TEST_F(DiagnosisReportTest, FitsEveryCommonScreenSize)
{
    UseLanguage(TTipoIdioma::Alemao);
    // A hand-built journal with one timed-out test, so no vehicle is needed.
    auto journal = std::make_shared<DiagnosisJournal>();
    journal->TestRan(QStringLiteral("Kraftstoffpumpenrelais"), false, DiagnosisJournal::Outcome::TimedOut);
    const QString pasta = QStringLiteral(ORVA6_SCREENSHOT_DIR "/../report");
    // Run first on a clean build, nothing has made the pictures' folder yet.
    QDir().mkpath(pasta);
    for (const QSize &size : kScreenSizes) {
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(tag.toStdString());
        // Each size is set as the screen geometry before the report screen is built, and the
        // geometry is reset to empty after the loop.
        ScreenMetrics::SetGeometry(QRect(QPoint(0, 0), size));
        DiagnosisReportScreen tela;
        relatorio = &tela;
        // The screen lives on the stack and is not opened through ScreenHost, so OpenedByHost is
        // called directly; relatorio goes null when it is destroyed at the end of each pass.
        tela.OpenedByHost();
        tela.Prepare(journal, dir.path());
        waitSaved();
        tela.show();
        ExpectFits(&tela, size, pasta + QStringLiteral("/fit-") + tag + QStringLiteral(".png"));
    }
    ScreenMetrics::SetGeometry({});
}

// A long workshop session: the screen is back at once and the files are written on a worker
// thread while the window keeps running.
TEST_F(DiagnosisReportTest, ALongSessionIsSavedWhileTheWindowRuns)
{
    UseLanguage(TTipoIdioma::Portugues);
    auto journal = std::make_shared<DiagnosisJournal>();
    TListaFalhasDTB falhasLidas;
    // 40 faults read 30 times plus 200 tests, with the flag alternating, make a long report body.
    for (int i = 0; i < 40; ++i) {
        TClassFalhaDTB f;
        f.FFalhaPC = QStringLiteral("P%1").arg(1000 + i);
        f.FDescricao = QStringLiteral("Circuito do sensor %1 - sinal fora da faixa esperada").arg(i);
        f.FStatusDesc = QStringLiteral("Presente");
        falhasLidas.Add(f);
    }
    for (int i = 0; i < 30; ++i)
        journal->FaultsRead(falhasLidas);
    for (int i = 0; i < 200; ++i)
        journal->TestRan(QStringLiteral("Injetor %1").arg(i), i % 2 == 1, DiagnosisJournal::Outcome::Cancelled);

    auto r = std::make_unique<DiagnosisReportScreen>();
    relatorio = r.get();
    QElapsedTimer t;
    t.start();
    // Prepare is timed on its own and must return within a second, before anything is written.
    relatorio->Prepare(journal, dir.path());
    const qint64 prepara = t.elapsed();
    // Nothing is written before the window runs again.
    EXPECT_FALSE(relatorio->Salvo());
    int ticks = 0;
    // A 5 ms timer counts event loop turns during the save; a count above zero shows the window
    // kept running.
    QTimer tique;
    QObject::connect(&tique, &QTimer::timeout, [&] { ++ticks; });
    tique.start(5);
    ScreenHost::Instance().Open(std::move(r), [](int) {});
    waitSaved();
    ASSERT_FALSE(HasFatalFailure());
    std::cout << "[ report ] long session: built in " << prepara << " ms, saved in " << relatorio->TempoSalvarMs()
              << " ms, " << ticks << " window ticks meanwhile" << std::endl;
    EXPECT_LT(prepara, 1000);
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(Le(relatorio->Arquivos().pdf).startsWith("%PDF-"));
    EXPECT_TRUE(relatorio->BotaoAbrir()->isEnabled());
}

struct ShotCase
{
    const char *sufixo;
    TMnuIdioma db;
    TTipoIdioma app;
};

class ReportScreenshots : public DiagnosisReportTest, public ::testing::WithParamInterface<ShotCase>
{};

// The screen after a reading, and the report's first page as the PDF lays it out.
TEST_P(ReportScreenshots, TheScreenAndARenderedPage)
{
    const ShotCase &c = GetParam();
    connectApp(c.db, c.app);
    ASSERT_FALSE(HasFatalFailure());
    openMenu();
    ASSERT_FALSE(HasFatalFailure());
    // The menu's report button shows the translated label in capitals followed by the F7 hint.
    EXPECT_EQ(menu->BotaoRelatorio()->text(), TraduzUpper(QStringLiteral("relBotaoMenu")) + QStringLiteral(" (F7)"));
    readFaults();
    ASSERT_FALSE(HasFatalFailure());
    back(falhas);
    ASSERT_FALSE(HasFatalFailure());
    const QString pasta = QStringLiteral(ORVA6_SCREENSHOT_DIR "/../report");
    SaveScreenshot(menu, pasta, QStringLiteral("menu-") + c.sufixo);
    // The visible button opens it as F7 does.
    menu->BotaoRelatorio()->click();
    relatorio = qobject_cast<DiagnosisReportScreen *>(ScreenHost::Instance().Top());
    ASSERT_TRUE(relatorio);
    waitSaved();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(relatorio->Title(), TraduzUpper(QStringLiteral("relTitulo")));
    EXPECT_EQ(relatorio->BotaoImprimir()->text(), TraduzUpper(QStringLiteral("relImprimir")));
    EXPECT_TRUE(relatorio->Html().contains(Traduz(QStringLiteral("relFalhasLidas"))));
    SaveScreenshot(relatorio, pasta, QStringLiteral("screen-") + c.sufixo);

    // Lays the report HTML out on one A4-sized image as a picture of the first page; the painter
    // is scoped so that it ends before the image is saved.
    QTextDocument doc;
    doc.setHtml(relatorio->Html());
    const QSize pagina(794, 1123); // A4 at 96 dpi
    doc.setPageSize(pagina);
    QImage imagem(pagina, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    {
        QPainter p(&imagem);
        doc.drawContents(&p, QRectF(QPointF(0, 0), pagina));
    }
    EXPECT_GE(doc.pageCount(), 1);
    QDir().mkpath(pasta);
    EXPECT_TRUE(imagem.save(pasta + QStringLiteral("/page-") + c.sufixo + QStringLiteral(".png")));
    back(relatorio);
}

INSTANTIATE_TEST_SUITE_P(Languages, ReportScreenshots,
                         ::testing::Values(ShotCase{"ptBr", TMnuIdioma::mnuPT, TTipoIdioma::Portugues},
                                           ShotCase{"de", TMnuIdioma::mnuGR, TTipoIdioma::Alemao}),
                         [](const auto &info) { return std::string(info.param.sufixo); });

} // namespace

// Saving again replaces both files whole; a folder that cannot be made fails with a reason
// and leaves nothing behind.
TEST(DiagnosisReportFiles, ASaveReplacesTheFilesWholeAndABlockedFolderFails)
{
    // Two saves to the same folder and name keep only the second content and leave exactly two
    // files. Then a plain file named bloqueio sits where a folder would have to be made, so Salva
    // fails and fills erro.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pasta = dir.filePath(QStringLiteral("Relatorios"));
    DiagnosisReport::Files arquivos;
    QString erro;
    ASSERT_TRUE(DiagnosisReport::Salva(pasta, QStringLiteral("r"), QStringLiteral("<p>um</p>"), QStringLiteral("t"),
                                       arquivos, erro))
        << erro.toStdString();
    ASSERT_TRUE(DiagnosisReport::Salva(pasta, QStringLiteral("r"), QStringLiteral("<p>dois</p>"), QStringLiteral("t"),
                                       arquivos, erro))
        << erro.toStdString();
    QFile html(arquivos.html), pdf(arquivos.pdf);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    EXPECT_EQ(html.readAll(), QByteArray("<p>dois</p>"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files).size(), 2) << "no working file is left";

    // An empty file is created where the save needs a folder.
    QFile bloqueio(dir.filePath(QStringLiteral("bloqueio")));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    erro.clear();
    EXPECT_FALSE(DiagnosisReport::Salva(dir.filePath(QStringLiteral("bloqueio/Relatorios")), QStringLiteral("r"),
                                        QStringLiteral("<p>x</p>"), QStringLiteral("t"), arquivos, erro));
    EXPECT_FALSE(erro.isEmpty());
}
