/*
 * Drives the whole program through its main menu inside the AppRun fixture, with a stub server
 * and, where a scanner is needed, a simulator on a pseudo-terminal. Each test opens the menu, then
 * sends keys, clicks or direct action calls. It then waits with Settle or WaitFor, because
 * screens, dialogs and connections finish on the event loop. Finally it reads the top of
 * ScreenHost's stack, CommonDialogs' shown message key, the saved local configuration, the stub's
 * recorded requests and the fixture's quitCode. Message buttons are pressed as PressLeft to cancel
 * and PressRight to confirm, and a quitCode of -1 means the program has not asked to end.
 */
#include "AppRun.h"
#include "ScreensTestSupport.h"

#include "CategoryLook.h"
#include "CommonDialogs.h"
#include "DialogService.h"
#include "OrvaDialogService.h"
#include "ConfLocal.h"
#include "DebugCapture.h"
#include "TClassSelfUpdate.h"
#include "ScreenHost.h"

#include "TClassConnectionManager.h"
#include "TOrva6Plus_ControllerTuvora.h"
#include "TClassDictionaryManager.h"
#include "TClassUpdateManager.h"
#include "TfrmAtualizacoesOrva6.h"
#include "TfrmConfiguracoesOrva6.h"
#include "TfrmEntradaDadosOrva6.h"
#include "TfrmMsgOrva6.h"
#include "TfrmGrupoModeloOrva6.h"
#include "TfrmMenuDiagnosticoOrva6.h"
#include "TfrmMontadorasOrva6.h"
#include "TfrmSistemasOrva6.h"
#include "RecordingFileName.h"
#include "RecordingFormat.h"
#include "RecordingTestSupport.h"
#include "RecordingsScreen.h"
#include "ReplayScreen.h"
#include "ScreenList.h"
#include "TfrmEscolhaUltimosOrva6.h"
#include "TfrmUltAcessadosOrva6.h"
#include "TClassMenu.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Sends one arrow key per letter of _Keys to _W: 'R' right, 'L' left, 'U' up, and any other letter
// down. So "DRRL" sends Down, Right, Right, Left, and an unknown letter still moves down. The loop
// stops at the terminating null.
void Keys(QWidget *_W, const char *_Keys)
{
    for (const char *k = _Keys; *k; ++k) {
        const Qt::Key key = *k == 'R'   ? Qt::Key_Right
                            : *k == 'L' ? Qt::Key_Left
                            : *k == 'U' ? Qt::Key_Up
                                        : Qt::Key_Down;
        QTest::keyClick(_W, key);
    }
}

} // namespace

// The expected positions describe six buttons in two rows of three (0 to 2 above, 3 to 5 below),
// where a move off an edge leaves the cursor where it was.
TEST_F(AppRun, MainMenuShowsTheGridAndMovesWithoutWrapping)
{
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    TfrmSelecaoOrva6 *m = OpenMenu();
    ASSERT_NE(m, nullptr) << CommonDialogs::ShownMessageKey().toStdString();
    // Checks the header before any key: the title, the first and sixth tiles' translated
    // upper-case labels, the version line's fixed prefix, the "no last connection" text, and a
    // clock that has already been filled.
    EXPECT_EQ(m->Title(), QStringLiteral("ORVA 6"));
    EXPECT_EQ(m->Button(0)->text(), TraduzUpper(QStringLiteral("autoPlus")));
    EXPECT_EQ(m->Button(5)->text(), TraduzUpper(QStringLiteral("Configuracoes")));
    EXPECT_TRUE(
        m->VersionText().startsWith(TraduzUpper(QStringLiteral("versao")) + QStringLiteral(": 6.0.0.0\r\nSP ")));
    EXPECT_EQ(m->UltimoAcessadoText(), Traduz(QStringLiteral("ultimoConectado")) + QLatin1Char(' ')
                                           + Traduz(QStringLiteral("semInfoUltimoConectado")));
    EXPECT_FALSE(m->ClockText().isEmpty());

    // One key sequence and the cursor index expected after it, always starting from position 0.
    struct Caso
    {
        const char *keys;
        int position;
    };
    // Worked cases: "RRR" stops at 2 because the third Right is refused at the row's end. "RRDU"
    // goes 1, 2, 5 and back up to 2. "DRRR" goes 3, 4, 5 and stays at 5, so Right never wraps to
    // the next row.
    for (const Caso &c : {Caso{"R", 1}, Caso{"RR", 2}, Caso{"RRR", 2}, Caso{"L", 0}, Caso{"D", 3}, Caso{"DL", 3},
                          Caso{"DD", 3}, Caso{"RD", 4}, Caso{"RDD", 4}, Caso{"RRDD", 5}, Caso{"RRDU", 2}, Caso{"U", 0},
                          Caso{"DRRR", 5}, Caso{"DRRL", 4}}) {
        // Back to the first position.
        Keys(m, "UULL");
        // Two Ups and two Lefts reach position 0 from any of the six cells, so each case is
        // independent of the one before; the ASSERT stops the loop if that reset ever fails.
        ASSERT_EQ(m->CursorPosition(), 0);
        Keys(m, c.keys);
        EXPECT_EQ(m->CursorPosition(), c.position) << c.keys;
        // Exactly one button carries the "on" property, the one at the cursor, so the highlight
        // follows the cursor and leaves no stale mark behind.
        for (int i = 0; i < TfrmSelecaoOrva6::kQtdBotoes; ++i)
            EXPECT_EQ(m->Button(i)->property("on").toBool(), i == c.position) << c.keys << " button " << i;
    }
}

TEST_F(AppRun, CategoryTilesOpenTheirManufacturersAndTheKeysReachASystem)
{
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    TfrmSelecaoOrva6 *m = OpenMenu();
    ASSERT_NE(m, nullptr);
    struct Caso
    {
        int position;
        TMontadoraCategoria categoria;
    };
    // Tile 0 is expected to select the passenger-car category and tile 3 the heavy-vehicle one.
    for (const Caso &c : {Caso{0, TMontadoraCategoria::montOtto}, Caso{3, TMontadoraCategoria::montPesados}}) {
        // A click must also move the cursor onto the clicked tile; the keyboard part below relies
        // on this, because the last click leaves the highlight on tile 3.
        m->ClickButton(c.position);
        Settle();
        EXPECT_EQ(m->CursorPosition(), c.position);
        EXPECT_FALSE(CommonDialogs::MessageShowing()) << CommonDialogs::ShownMessageKey().toStdString();
        auto *mont = dynamic_cast<TfrmMontadorasOrva6 *>(ScreenHost::Instance().Top());
        ASSERT_NE(mont, nullptr) << c.position;
        EXPECT_EQ(MenuModel()->CategoriaSelecionada(), c.categoria);
        // The manufacturer screen shows at most one page, so the expected tile count is the
        // category list's size capped at FQtdItensPorPagina; with 20 makers and 12 per page it
        // would be 12.
        const size_t qtd = c.categoria == TMontadoraCategoria::montOtto ? MenuModel()->FListaOtto.size()
                                                                        : MenuModel()->FListaDiesel.size();
        EXPECT_EQ(mont->TileCount(), int(std::min<size_t>(qtd, TfrmMontadorasOrva6::FQtdItensPorPagina)));
        // Escape on the manufacturer screen must pop it, leaving the stack empty before the next
        // case clicks again.
        QTest::keyClick(mont, Qt::Key_Escape);
        Settle();
        EXPECT_EQ(ScreenHost::Instance().Depth(), 0);
    }

    // Keys only: the heavy-vehicle tile, the first manufacturer, its first model, its systems.
    const auto tecla = &AppRun::KeyToTop;
    QTest::keyClick(m, Qt::Key_Return); // the highlight is still on the heavy vehicles
    Settle();
    ASSERT_NE(dynamic_cast<TfrmMontadorasOrva6 *>(ScreenHost::Instance().Top()), nullptr);
    // Return on the manufacturer screen takes the first entry, which the check on FListaDiesel[0]
    // below relies on.
    tecla(Qt::Key_Return);
    ASSERT_NE(dynamic_cast<TfrmGrupoModeloOrva6 *>(ScreenHost::Instance().Top()), nullptr);
    // Right then Return on the model screen opens the systems, making the stack menu-less depth 3:
    // manufacturers, models, systems.
    tecla(Qt::Key_Right);
    tecla(Qt::Key_Return);
    auto *sis = dynamic_cast<TfrmSistemasOrva6 *>(ScreenHost::Instance().Top());
    ASSERT_NE(sis, nullptr);
    EXPECT_EQ(ScreenHost::Instance().Depth(), 3);
    EXPECT_EQ(MenuModel()->MontadoraSelecionada(), MenuModel()->FListaDiesel[0].get());
    // The systems screen keeps the heavy-vehicle look chosen at the tile, which the reset after
    // Home is later compared against.
    EXPECT_EQ(sis->Look().categoria, TMontadoraCategoria::montPesados);
    // Right on the systems screen selects a system, and the footer must then match the model's
    // footer text for that selection.
    tecla(Qt::Key_Right);
    ASSERT_NE(MenuModel()->SistemaSelecionado(), nullptr);
    EXPECT_EQ(sis->Footer(), MenuModel()->GetInfoRodapeSelecao());
    // Home from the systems lands on the main menu.
    tecla(Qt::Key_Home);
    Settle();
    EXPECT_EQ(ScreenHost::Instance().Depth(), 0);
    EXPECT_TRUE(m->isVisible());
    // Leaving the heavy-vehicle screens must put the shared look back to the passenger-car
    // category; otherwise later dialogs on the main menu would keep the heavy colours.
    EXPECT_EQ(CategoryLook::Current().categoria, TMontadoraCategoria::montOtto)
        << "the main menu's dialogs no longer wear the heavy vehicles' colours";
    // Updates while the server cannot be reached: no scanner is looked for.
    StopStub();
    m->ClickButton(2);
    Settle();
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("lblConnectTotInternetToProceed"));
    EXPECT_FALSE(app->connectionManager->GetConnectionCreated());
}

// F3 and the top bar's button open the recordings of the program's files folder, which is
// made when missing, once the start-up is done; the grid and its highlight stay as they were.
TEST_F(AppRun, F3AndTheTopBarButtonOpenTheRecordings)
{
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    ShowNewMenu();
    // F3 pressed before start-up has ended must be ignored: no recordings screen opens, and the
    // top-bar button is still hidden.
    QTest::keyClick(menu.get(), Qt::Key_F3);
    Settle();
    EXPECT_EQ(dynamic_cast<RecordingsScreen *>(ScreenHost::Instance().Top()), nullptr);
    EXPECT_FALSE(menu->RecordingsButton()->isVisible());
    // Waits up to a minute for start-up to end, or for a message that would block it; the next
    // ASSERT tells the two apart and prints the message key.
    ASSERT_TRUE(WaitFor([this] { return menu->StartupDone() || CommonDialogs::MessageShowing(); }, 60000));
    ASSERT_TRUE(menu->StartupDone()) << CommonDialogs::ShownMessageKey().toStdString();
    Settle();
    TfrmSelecaoOrva6 *m = menu.get();
    const QString pasta = RecordingFileName::Pasta(app->updateManager->PathManager().PathFiles());
    // Removes the recordings folder so that opening the screen must create it again, which the
    // isDir check below proves.
    QDir(pasta).removeRecursively();
    ASSERT_TRUE(m->RecordingsButton()->isVisible());
    EXPECT_EQ(m->RecordingsButton()->text(), TraduzUpper(QStringLiteral("menuGravacoes")));
    EXPECT_TRUE(m->RecordingsButton()->text().contains(QStringLiteral("(F3)")));
    // Moves the highlight to 1 so the checks after the loop can prove that opening and closing the
    // recordings leaves the cursor alone.
    QTest::keyClick(m, Qt::Key_Right);
    // Pass 0 opens the recordings with F3 and pass 1 with the top-bar button; each pass must reach
    // the same screen over the menu at depth 1.
    for (int via = 0; via < 2; ++via) {
        if (via == 0)
            QTest::keyClick(m, Qt::Key_F3);
        else
            m->RecordingsButton()->click();
        Settle();
        auto *tela = dynamic_cast<RecordingsScreen *>(ScreenHost::Instance().Top());
        ASSERT_NE(tela, nullptr) << via;
        EXPECT_EQ(ScreenHost::Instance().Depth(), 1);
        // Both paths are made absolute before comparing, because the screen's folder and the
        // computed one may be spelled differently.
        EXPECT_EQ(QFileInfo(tela->Pasta()).absoluteFilePath(), QFileInfo(pasta).absoluteFilePath());
        EXPECT_TRUE(QFileInfo(pasta).isDir());
        // The folder is read off the window's thread, so the empty-list notice is only checked
        // once Lida reports the reading is done.
        ASSERT_TRUE(WaitFor([tela] { return tela->Lida(); }));
        EXPECT_EQ(tela->Aviso()->text(), Traduz(QStringLiteral("gravacoesVazia")));
        QTest::keyClick(tela, Qt::Key_Escape);
        Settle();
        EXPECT_EQ(ScreenHost::Instance().Depth(), 0);
    }
    EXPECT_EQ(m->CursorPosition(), 1);
    for (int i = 0; i < TfrmSelecaoOrva6::kQtdBotoes; ++i)
        EXPECT_TRUE(m->Button(i)->isVisible()) << i;

    // A recording in the folder plays from the list: Enter opens its replay over the list.
    {
        using namespace recording_test;
        // Builds a recording file by hand: the format's preamble, an encoded header naming the
        // vehicle and system, and two values at distinct times for the one channel the header
        // declares.
        RecordingHeader h = header({{1, QStringLiteral("Rotação"), QStringLiteral("rpm"), 0, 8000}});
        h.fabricante = QStringLiteral("TARVEN");
        h.modelo = QStringLiteral("LUMA 1.6 FLEX");
        h.sistema = QStringLiteral("MOTRONIX T4 FLEX");
        QByteArray b = RecordingFormat::Preambulo() + RecordingFormat::Encode(RecordingFormat::Kind::Header, h.ToJson());
        RecordingFormat::AppendValue(b, value(1000, 1, 0x11, floatBytes(850), QStringLiteral("850 rpm")));
        RecordingFormat::AppendValue(b, value(3000, 1, 0x11, floatBytes(900), QStringLiteral("900 rpm")));
        // The file is written and closed at the end of this block, before F3 reads the folder.
        QFile f(QDir(pasta).filePath(QStringLiteral("TARVEN-LUMA_MOTRONIX_20261213-100000.o6rec")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    }
    QTest::keyClick(m, Qt::Key_F3);
    Settle();
    auto *lista = dynamic_cast<RecordingsScreen *>(ScreenHost::Instance().Top());
    ASSERT_NE(lista, nullptr);
    ASSERT_TRUE(WaitFor([lista] { return lista->Lida(); }));
    QTest::keyClick(lista, Qt::Key_Return);
    // Enter on the list's first entry opens the replay on top of the list; the wait is needed
    // because the file is read before the screen appears.
    ASSERT_TRUE(WaitFor([] { return dynamic_cast<ReplayScreen *>(ScreenHost::Instance().Top()) != nullptr; }));
    auto *replay = dynamic_cast<ReplayScreen *>(ScreenHost::Instance().Top());
    // The replay info starts with manufacturer and model on one line and the system on the next,
    // taken from the header's fields.
    EXPECT_TRUE(replay->Info()->text().startsWith(QStringLiteral("TARVEN LUMA 1.6 FLEX\nMOTRONIX T4 FLEX")))
        << replay->Info()->text().toStdString();
    QTest::keyClick(replay, Qt::Key_Escape);
    Settle();
    // Escape on the replay returns to the same list object rather than to the menu, and a second
    // Escape empties the stack.
    EXPECT_EQ(ScreenHost::Instance().Top(), lista);
    QTest::keyClick(lista, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(ScreenHost::Instance().Depth(), 0);
}

TEST_F(AppRun, ForgetConnectionAndExit)
{
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    // Debug output is turned on so the exit below can be checked by the single apk_close file it
    // writes.
    DebugOn();
    TfrmSelecaoOrva6 *m = OpenMenu();
    ASSERT_NE(m, nullptr);

    // With nothing remembered about the connection, the action only tells the user so, and there
    // is nothing to confirm.
    m->acnZeraConfLocal();
    Settle();
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("nenhumaInformacaoConexao"));
    CommonDialogs::Message()->PressRight();
    Settle();

    // Stores a serial number, connection type and port so the same action now has something to
    // delete and asks first.
    ConfLocalAddString(ConfLocalNomes::Equipamento, ConfLocalNomes::NrSerie, QStringLiteral("123456"));
    ConfLocalAddString(ConfLocalNomes::Equipamento, ConfLocalNomes::TipoConexao, QStringLiteral("USB"));
    ConfLocalAddString(ConfLocalNomes::Equipamento, ConfLocalNomes::PortaUsb, QStringLiteral("/dev/ttyUSB3"));
    m->acnZeraConfLocal();
    Settle();
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("confirmaApagarConfLocalConexao"));
    // Cancel (left) must keep the stored serial unchanged; only a confirmed third attempt clears
    // it.
    CommonDialogs::Message()->PressLeft();
    Settle();
    EXPECT_EQ(ConfLocalReadString(ConfLocalNomes::Equipamento, ConfLocalNomes::NrSerie, {}), QStringLiteral("123456"));
    m->acnZeraConfLocal();
    Settle();
    CommonDialogs::Message()->PressRight();
    Settle();
    EXPECT_TRUE(ConfLocalReadString(ConfLocalNomes::Equipamento, ConfLocalNomes::NrSerie, {}).isEmpty());
    // Once cleared, the menu's last-connection line falls back to the "no information" text shown
    // at start-up.
    EXPECT_EQ(m->UltimoAcessadoText(), Traduz(QStringLiteral("ultimoConectado")) + QLatin1Char(' ')
                                           + Traduz(QStringLiteral("semInfoUltimoConectado")));

    // Exit: Cancel keeps the program, OK saves, frees the scanner link and ends.
    QTest::keyClick(m, Qt::Key_Escape);
    // Escape asks to close the program; Cancel leaves quitCode at -1 and the menu visible.
    Settle();
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("ConfirmaFecharSW"));
    CommonDialogs::Message()->PressLeft();
    Settle();
    EXPECT_EQ(quitCode, -1);
    EXPECT_TRUE(m->isVisible());
    const QString confFile = app->updateManager->PathManager().PathFiles() + QStringLiteral("conf_locais.jsn");
    // Removes the configuration file so that its reappearance proves the confirmed exit saves the
    // configuration.
    QFile::remove(confFile);
    // Backspace raises the same exit question as Escape, and this time it is confirmed.
    QTest::keyClick(m, Qt::Key_Backspace);
    Settle();
    CommonDialogs::Message()->PressRight();
    Settle();
    // A confirmed exit ends with status 0, marks the menu as closing, hides it, destroys the
    // connection manager, writes the configuration file and leaves one apk_close debug file.
    EXPECT_EQ(quitCode, 0);
    EXPECT_TRUE(m->Closing());
    EXPECT_FALSE(m->isVisible());
    EXPECT_EQ(app->connectionManager, nullptr);
    EXPECT_TRUE(QFileInfo::exists(confFile));
    EXPECT_EQ(DebugFiles(QStringLiteral("apk_close")).size(), 1);
}

TEST_F(AppRun, FifthLogoClickAsksForTheAccessCode)
{
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    TfrmSelecaoOrva6 *m = OpenMenu();
    ASSERT_NE(m, nullptr);
    // Calls the logo handler _N times and then lets the event loop show whatever the last call
    // opened.
    auto clicks = [m](int _N) {
        for (int i = 0; i < _N; ++i)
            m->LogoClicked();
        Settle();
    };
    // Four clicks must not open the code entry; the fifth does, a password-style field limited to
    // 10 characters.
    clicks(4);
    EXPECT_EQ(CommonDialogs::TextEntryDialog(), nullptr);
    clicks(1);
    ASSERT_NE(CommonDialogs::TextEntryDialog(), nullptr);
    EXPECT_EQ(CommonDialogs::TextEntryDialog()->Edit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(CommonDialogs::TextEntryDialog()->Edit()->maxLength(), 10);
    // This code is not accepted: the click counter goes back to 0, no message shows and
    // homologation stays off.
    CommonDialogs::TextEntryDialog()->Edit()->setText(QStringLiteral("pint@6842"));
    CommonDialogs::TextEntryDialog()->PressOk();
    Settle();
    EXPECT_EQ(m->CountLogoClicked(), 0);
    EXPECT_FALSE(CommonDialogs::MessageShowing());
    EXPECT_FALSE(ConfLocalHomologacao());

    // Five new clicks are needed again, because the counter was reset, before a second code can be
    // tried.
    clicks(5);
    ASSERT_NE(CommonDialogs::TextEntryDialog(), nullptr);
    CommonDialogs::TextEntryDialog()->Edit()->setText(QStringLiteral("pint@6841"));
    CommonDialogs::TextEntryDialog()->PressOk();
    Settle();
    // The accepted code saves the homologation flag at once and tells the user; confirming ends
    // the program with status 0, so the switch takes effect on the next start.
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("sistemaAlterado"));
    EXPECT_TRUE(ConfLocalReadBoolean(ConfLocalNomes::AppConfig, ConfLocalNomes::Homolog, false));
    CommonDialogs::Message()->PressRight();
    Settle();
    EXPECT_EQ(quitCode, 0) << "the switch applies from the next start";
}

// The clock reaches the open screen, and only screens still open.
TEST_F(AppRun, ClockReachesOpenScreensOnly)
{
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    TfrmSelecaoOrva6 *m = OpenMenu();
    ASSERT_NE(m, nullptr);
    // A QPointer is used because Finish below is expected to delete the screen, and the pointer
    // must read null afterwards rather than dangle.
    QPointer<ScreenBase> tela =
        ScreenHost::Instance().Open(std::make_unique<TfrmAtualizacoesOrva6>(QStringLiteral("x")));
    // The menu's clock text is pushed to the screen open on the stack, so the screen shows exactly
    // the string given.
    m->UpdateClock(QStringLiteral("01/02/2027 10:20"));
    EXPECT_EQ(tela->ClockText(), QStringLiteral("01/02/2027 10:20"));
    tela->Finish(1);
    Settle();
    EXPECT_TRUE(tela.isNull());
    // After the screen has gone, a tick must only update the menu, filled from the current time in
    // day, month, year, hour and minute format.
    m->TickClock();
    EXPECT_EQ(m->ClockText(), QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")));
}

// "Conectar" finds the simulated scanner on its remembered port and opens the settings with
// the scanner's identity; the connection is then remembered on the main menu.
// The technician's whole path by keys alone: the heavy-vehicle tile, a manufacturer, a model,
// a system, Enter. The loading manager connects the scanner (the simulator on a
// pseudo-terminal), the diagnosis menu loads the system until the ECU answers, and closing it
// returns to the systems, with the scanner still connected.
TEST_F(AppRun, FromTheMainMenuToACommunicatingEcuAndBack)
{
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    // The simulator answers as the vehicle in this file and accepts any system with that same
    // vehicle, so whatever system the keys pick will communicate.
    const QString carro = QStringLiteral(VEHICLES_DIR "/mirelda-orbe-14.json");
    ASSERT_TRUE(StartSim({QStringLiteral("--vehicle"), carro, QStringLiteral("--any-system"), carro}));
    TfrmSelecaoOrva6 *m = OpenMenu();
    ASSERT_NE(m, nullptr);
    const auto tecla = &AppRun::KeyToTop;
    // Down moves the cursor to tile 3, the heavy vehicles; Return then opens their manufacturers.
    Keys(m, "D");
    QTest::keyClick(m, Qt::Key_Return);
    Settle();
    ASSERT_NE(dynamic_cast<TfrmMontadorasOrva6 *>(ScreenHost::Instance().Top()), nullptr);
    // Return picks the first manufacturer, then Right and Return pick a model, and the systems
    // screen follows.
    tecla(Qt::Key_Return);
    tecla(Qt::Key_Right);
    tecla(Qt::Key_Return);
    auto *sis = dynamic_cast<TfrmSistemasOrva6 *>(ScreenHost::Instance().Top());
    ASSERT_NE(sis, nullptr);
    tecla(Qt::Key_Right);
    ASSERT_NE(MenuModel()->SistemaSelecionado(), nullptr);
    // Return on the selected system starts the loading, which connects the scanner and opens the
    // diagnosis menu.
    tecla(Qt::Key_Return);

    // On the way the technician may be asked to confirm (the adapter, the connection): OK.
    QStringList perguntas;
    // Filled inside the lambda on every poll, so after WaitFor returns it holds the last screen
    // seen on top.
    TfrmMenuDiagnosticoOrva6 *diag = nullptr;
    const bool pronto = WaitFor(
        [&] {
            // Any confirmation that appears on the way is answered OK and its key recorded, so a
            // failing wait prints every question that was asked.
            if (CommonDialogs::MessageShowing() && CommonDialogs::Message()->isVisible()) {
                perguntas << CommonDialogs::ShownMessageKey();
                CommonDialogs::Message()->PressRight();
            }
            diag = dynamic_cast<TfrmMenuDiagnosticoOrva6 *>(ScreenHost::Instance().Top());
            // Loading is done when the diagnosis menu is on top and its T tab is enabled; up to 90
            // seconds are allowed for the connection and the ECU's answer.
            return diag && diag->Tab(TMenuOptionTCUI::optionT)->isEnabled();
        },
        90000);
    ASSERT_TRUE(pronto) << perguntas.join(QLatin1Char('|')).toStdString() << " "
                        << CommonDialogs::ShownMessageKey().toStdString();
    EXPECT_EQ(diag->Look().categoria, TMontadoraCategoria::montPesados);
    // The diagnosis menu must load the system chosen on the systems screen, and keep the
    // heavy-vehicle look.
    EXPECT_EQ(diag->Steps().SistemaID(), int(MenuModel()->SistemaSelecionado()->FID));
    EXPECT_FALSE(diag->VersaoLabel()->text().isEmpty()) << "the ready step shows the scanner program's version";
    EXPECT_TRUE(app->connectionManager->GetConnected());

    // Escape asks to end the diagnosis; OK ends it in the scanner and goes back to the systems.
    QTest::keyClick(diag, Qt::Key_Escape);
    // Escape only asks; the diagnosis ends in the scanner after OK, and the systems screen may
    // take up to 30 seconds to come back on top.
    ASSERT_TRUE(WaitFor([] { return CommonDialogs::MessageShowing(); }, 5000));
    CommonDialogs::Message()->PressRight();
    ASSERT_TRUE(WaitFor([sis] { return ScreenHost::Instance().Top() == sis; }, 30000))
        << CommonDialogs::ShownMessageKey().toStdString();
    // Closing the diagnosis ends it in the scanner but keeps the connection up.
    EXPECT_TRUE(app->connectionManager->GetConnected());
    // The reminder after a diagnosis, then the keys are the systems screen's again.
    ASSERT_TRUE(CommonDialogs::MessageShowing());
    // The reminder appears after the return; once it is confirmed no status box may remain, so the
    // keys reach the systems screen again.
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("NaoEsquecaScanner"));
    CommonDialogs::Message()->PressRight();
    Settle();
    EXPECT_FALSE(CommonDialogs::StatusShowing()) << CommonDialogs::StatusKey().toStdString();
    tecla(Qt::Key_Home);
    EXPECT_EQ(ScreenHost::Instance().Depth(), 0);
}

// A recent vehicle by keys alone, on the scanner of ./run with its vehicles: the
// recently-accessed button, the choice, a line of the scanner's list; the diagnosis menu loads
// that system until the ECU answers, and closing it returns to the list, read again.
TEST_F(AppRun, ARecentVehicleReopensItsDiagnosis)
{
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    QStringList veiculos;
    // Gives the simulator every vehicle file in name order, plus a fallback for any other system,
    // so the scanner's list of recent accesses is made from these vehicles.
    for (const QFileInfo &f : QDir(QStringLiteral(VEHICLES_DIR)).entryInfoList({"*.json"}, QDir::Files, QDir::Name))
        veiculos << QStringLiteral("--vehicle") << f.filePath();
    veiculos << QStringLiteral("--any-system") << QStringLiteral(VEHICLES_DIR "/mirelda-orbe-14.json");
    ASSERT_TRUE(StartSim(veiculos));
    TfrmSelecaoOrva6 *m = OpenMenu();
    ASSERT_NE(m, nullptr);
    const auto tecla = &AppRun::KeyToTop;
    // Messages on the way (the connection, the adapter) are confirmed.
    QStringList perguntas;
    // Answers OK to a visible message and records its key; it is called on every poll of the waits
    // below.
    auto confirma = [&] {
        if (CommonDialogs::MessageShowing() && CommonDialogs::Message()->isVisible()) {
            perguntas << CommonDialogs::ShownMessageKey();
            CommonDialogs::Message()->PressRight();
        }
    };
    // Right moves to tile 1, whose Return opens the choice between the kinds of recent list.
    Keys(m, "R");
    QTest::keyClick(m, Qt::Key_Return);
    ASSERT_TRUE(WaitFor(
        [&] {
            confirma();
            return dynamic_cast<TfrmEscolhaUltimosOrva6 *>(ScreenHost::Instance().Top()) != nullptr;
        },
        30000))
        << perguntas.join(QLatin1Char('|')).toStdString();
    // Left then Return choose the scanner's list, which is read from the scanner before Carregada
    // turns true.
    tecla(Qt::Key_Left);
    tecla(Qt::Key_Return);
    TfrmUltAcessadosOrva6 *lista = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            lista = dynamic_cast<TfrmUltAcessadosOrva6 *>(ScreenHost::Instance().Top());
            return lista && lista->Carregada();
        },
        30000))
        << CommonDialogs::ShownMessageKey().toStdString();
    // The simulator's data gives four recent accesses, with the heavy vehicle first and the
    // passenger car second.
    ASSERT_EQ(lista->Lista()->count(), 4);
    EXPECT_EQ(lista->Lista()->item(0)->text(), QStringLiteral("BRONTAR (HEAVY) BX SERIES BX 2430 (14~22)"));
    EXPECT_EQ(lista->Lista()->item(1)->text(), QStringLiteral("VELORA QUENTA QUENTA 1.3 TURBO (20~25)"));

    // Down then Return reopen the second entry, which must load system 301 of model 6101 with the
    // passenger-car look.
    tecla(Qt::Key_Down);
    tecla(Qt::Key_Return);
    TfrmMenuDiagnosticoOrva6 *diag = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            confirma();
            diag = dynamic_cast<TfrmMenuDiagnosticoOrva6 *>(ScreenHost::Instance().Top());
            return diag && diag->Tab(TMenuOptionTCUI::optionT)->isEnabled();
        },
        90000))
        << perguntas.join(QLatin1Char('|')).toStdString() << " " << CommonDialogs::ShownMessageKey().toStdString();
    EXPECT_EQ(diag->Steps().SistemaID(), 301);
    EXPECT_EQ(MenuModel()->ModeloSelecionado()->FID, 6101);
    EXPECT_EQ(diag->Look().categoria, TMontadoraCategoria::montOtto);

    QTest::keyClick(diag, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([] { return CommonDialogs::MessageShowing(); }, 5000));
    CommonDialogs::Message()->PressRight();
    // Closing the diagnosis returns to the same list object, not to the menu, after the scanner
    // reminder.
    ASSERT_TRUE(WaitFor([lista] { return ScreenHost::Instance().Top() == lista; }, 30000))
        << CommonDialogs::ShownMessageKey().toStdString();
    ASSERT_TRUE(CommonDialogs::MessageShowing());
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("NaoEsquecaScanner"));
    CommonDialogs::Message()->PressRight();
    // The list is read again, and the scanner noted the load: that access now comes first.
    const QString velora = QStringLiteral("VELORA QUENTA QUENTA 1.3 TURBO (20~25)");
    // The list is read again after the reminder; the scanner has noted the new load, so the
    // reopened vehicle moves to the top, still with four entries.
    ASSERT_TRUE(WaitFor(
        [lista, &velora] {
            return lista->Carregada() && lista->Lista()->count() == 4 && lista->Lista()->item(0)->text() == velora;
        },
        30000))
        << CommonDialogs::ShownMessageKey().toStdString();
    // The first line's side text must differ from the older stored access time, showing the
    // reopened entry now carries a new time.
    EXPECT_NE(lista->Lista()->Side(0), QStringLiteral("27/05/2025 17:40:12"));
    EXPECT_EQ(lista->Lista()->item(1)->text(), QStringLiteral("BRONTAR (HEAVY) BX SERIES BX 2430 (14~22)"));
    // Escape on the list returns straight to the main menu, leaving depth 0.
    tecla(Qt::Key_Escape);
    EXPECT_EQ(ScreenHost::Instance().Depth(), 0);
}

// After the scanner connects, the companion tool installed on this machine is checked against
// the server's list for that scanner's serial number (the simulator's is 123456) before the
// settings open.
TEST_F(AppRun, SettingsOpenAfterConnectingTheScanner)
{
    const QString ide = docs.filePath(QStringLiteral("BriselIDE/"));
    ASSERT_TRUE(QDir().mkpath(ide));
    auto write = [](const QString &_File, const QByteArray &_Bytes) {
        QFile f(_File);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(_Bytes);
    };
    write(ide + SelfUpdateFiles::IdeExeName(), "#!/bin/sh\n");
    write(ide + SelfUpdateFiles::IdeExeName() + QStringLiteral(".version"), "5.1.0.0\n");
    ASSERT_TRUE(QDir().mkpath(server.filePath(QStringLiteral("briselide/files/exe"))));
    // The server's update list offers that version only to serial number 123456, the simulator's
    // serial.
    write(server.filePath(QStringLiteral("briselide/files/exe/update_bside.json")),
          R"({"appVersions":[{"serialEnabled":[123456],"tipoVersao":"tveNew","fileName":"BriselIDE_5_1_0_0.zip","versao":"5.1.0.0"}]})");
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    ASSERT_TRUE(StartSim());
    TfrmSelecaoOrva6 *m = OpenMenu();
    ASSERT_NE(m, nullptr);
    // Points the update manager at the folder made above so the version check looks there and not
    // in its default place.
    app->updateManager->SetIdeFolder(ide);
    // Captures the debug log from here on, so the log lines of the login and of the tool check can
    // be asserted.
    DebugCapture log;
    // Down and two Rights reach tile 5, the settings, which connect the scanner before opening.
    Keys(m, "DRR");
    QTest::keyClick(m, Qt::Key_Return);
    ASSERT_TRUE(
        WaitFor([] { return dynamic_cast<TfrmConfiguracoesOrva6 *>(ScreenHost::Instance().Top()) != nullptr; }, 60000))
        << CommonDialogs::ShownMessageKey().toStdString() << " "
        << app->connectionManager->GetLastError().toStdString();
    auto *conf = static_cast<TfrmConfiguracoesOrva6 *>(ScreenHost::Instance().Top());
    // The serial field holds the serial and more text joined by " - ", and the firmware field is
    // filled from the connected scanner.
    EXPECT_TRUE(conf->FieldText(QStringLiteral("NrSerie")).contains(QStringLiteral(" - ")));
    EXPECT_FALSE(conf->FieldText(QStringLiteral("Firmware")).isEmpty());
    // The port's absolute path follows the connection type with one slash.
    ASSERT_TRUE(simLink.startsWith(QLatin1Char('/')));
    // The last-connection line reads the serial, " - ", the translated connection type and the
    // port path with no separator added; the path's own leading slash is the only one.
    EXPECT_EQ(m->UltimoAcessadoText(), Traduz(QStringLiteral("ultimoConectado")) + QStringLiteral(" 123456 - ")
                                           + Traduz(QStringLiteral("usb")) + simLink);
    // The accepted connection is reported to the portal's general service it was given.
    // The report goes off the window's thread: it may land a moment after the screen opened.
    std::vector<std::string> historico;
    // The report is sent off the window's thread, so the stub's requests are scanned again on each
    // poll until a POST to the general service appears.
    EXPECT_TRUE(WaitFor(
        [&] {
            historico.clear();
            for (const nlohmann::json &r : stub.Requests())
                if (r.value("service", "") == "general" && r.value("method", "") == "POST")
                    historico.push_back(r.value("path", ""));
            return !historico.empty();
        },
        10000));
    // Exactly one report is expected, and its path starts with the service's route for this
    // program and the scanner's serial.
    ASSERT_EQ(historico.size(), 1u);
    EXPECT_EQ(historico[0].rfind("/v1/GER_CF_HIST_SW/v2/Orva6Pc/123456/", 0), 0u) << historico[0];
    // Before that report, the workshop's account was fetched with the scanner's serial.
    const QStringList gets = stub.Paths("GET");
    // The account lookup carries the serial base64-encoded in its path.
    EXPECT_TRUE(gets.contains(QStringLiteral("/tuvoradiagapi/Empresa/GetEnderecoByNrSerie/") + QByteArray("123456").toBase64()));
    EXPECT_TRUE(log.contains(QStringLiteral("OnEndLoginTuvora")));
    ASSERT_TRUE(app->tuvora);
    EXPECT_TRUE(app->tuvora->GetAuthenticated());
    // The update list was fetched and the log shows the installed tool was found and judged up to
    // date for serial 123456.
    EXPECT_TRUE(stub.Paths("GET").contains(QStringLiteral("/briselide/files/exe/update_bside.json")));
    EXPECT_TRUE(log.contains(QStringLiteral("Brisel IDE instalado - verificando versão")));
    EXPECT_TRUE(log.contains(QStringLiteral("****************** IDE ATUALIZADO"))) << "chosen for serial 123456";
    // The settings opened with no message or status box left, and Escape closes them back to an
    // empty stack.
    EXPECT_FALSE(CommonDialogs::MessageShowing()) << CommonDialogs::ShownMessageKey().toStdString();
    EXPECT_FALSE(CommonDialogs::StatusShowing()) << CommonDialogs::StatusKey().toStdString();
    QTest::keyClick(conf, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(ScreenHost::Instance().Top(), nullptr);
}

// The homologation switch takes the test server's folders, the database in language 0
// whatever the program's language, and says so under the version.
TEST_F(AppRun, HomologationStartUsesTheTestFoldersAndSaysSo)
{
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    // A full first start makes the files folder and dictionary, so the language and the
    // homologation flag can then be saved before the menu opens again.
    ASSERT_EQ(Start(), Outcome::Finished);
    ASSERT_TRUE(DictionaryManager()->SaveNewLanguage(TTipoIdioma::Alemao));
    ConfLocalAddBoolean(ConfLocalNomes::AppConfig, ConfLocalNomes::Homolog, true);
    ASSERT_TRUE(ConfLocalSave(app->updateManager->PathManager().PathFiles()));

    TfrmSelecaoOrva6 *m = OpenMenu();
    ASSERT_NE(m, nullptr) << CommonDialogs::ShownMessageKey().toStdString();
    // The program keeps German as its language while the database path below asks for language 0.
    EXPECT_TRUE(app->homologacao);
    EXPECT_EQ(DictionaryManager()->IdiomaApp(), TTipoIdioma::Alemao);
    // The version text ends with the homologation notice on its own line.
    EXPECT_TRUE(m->VersionText().endsWith(QStringLiteral("\r\nEm Homologação"))) << m->VersionText().toStdString();
    EXPECT_TRUE(stub.Paths("GET").contains(QStringLiteral("/briselv6/Homolog/mnu/0/FileCrcControl.json")))
        << stub.Paths("GET").join(' ').toStdString();
}

// The window manager's close (Alt+F4, the title bar) asks like the exit button and then runs
// the whole finish; before start-up has ended it finishes at once.
TEST_F(AppRun, WindowManagerCloseRunsTheExitSequence)
{
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    DebugOn();
    TfrmSelecaoOrva6 *m = OpenMenu();
    ASSERT_NE(m, nullptr);
    const QString confFile = app->updateManager->PathManager().PathFiles() + QStringLiteral("conf_locais.jsn");
    QFile::remove(confFile);

    // close() returns false because the question is still open; the window only closes after the
    // answer.
    EXPECT_FALSE(m->close()) << "the close waits for the answer";
    Settle();
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("ConfirmaFecharSW"));
    // Cancel keeps quitCode at -1, the menu visible and the connection manager alive.
    CommonDialogs::Message()->PressLeft();
    Settle();
    EXPECT_EQ(quitCode, -1);
    EXPECT_TRUE(m->isVisible());
    EXPECT_NE(app->connectionManager, nullptr);

    // A close event sent straight to the window, as the window manager does, is ignored and raises
    // the same question.
    QCloseEvent wm;
    QCoreApplication::sendEvent(m, &wm);
    EXPECT_FALSE(wm.isAccepted());
    Settle();
    ASSERT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("ConfirmaFecharSW"));
    // OK then runs the whole finish: status 0, hidden window, destroyed connection manager, saved
    // configuration and one apk_close file.
    CommonDialogs::Message()->PressRight();
    Settle();
    EXPECT_EQ(quitCode, 0);
    EXPECT_FALSE(m->isVisible());
    EXPECT_EQ(app->connectionManager, nullptr);
    EXPECT_TRUE(QFileInfo::exists(confFile));
    EXPECT_EQ(DebugFiles(QStringLiteral("apk_close")).size(), 1);

    // Closed while the start-up screen still runs: no question, the finish, status 1.
    ShowNewMenu();
    ASSERT_FALSE(menu->StartupDone());
    menu->close();
    Settle();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(quitCode, 1);
    EXPECT_FALSE(CommonDialogs::MessageShowing());
    EXPECT_EQ(ScreenHost::Instance().Top(), nullptr) << "the start-up screen went with it";
    EXPECT_EQ(app->connectionManager, nullptr);
}

namespace {

// The translated "no scanner connected" text, which the scanner line must show whenever the link
// is down.
QString SemScanner()
{
    return Traduz(QStringLiteral("nenhumScannerConectado"));
}

} // namespace

// The main menu shows the scanner connected now; the transport's own notice of a dropped
// link changes it, without asking the scanner. After a failed search has forgotten the
// remembered port, the extra candidate port finds the restarted simulator.
TEST_F(AppRun, ScannerStateFollowsTheLinkAndTheExtraPortFindsItAgain)
{
    // The connection manager's questions and messages on the program's own dialogs.
    OrvaDialogService dialogos;
    // Makes the connection manager's questions appear on the program's dialogs so the test can
    // answer them; the guard removes the service when the test ends, even on a failed ASSERT.
    SetDialogService(&dialogos);
    const auto restaura = qScopeGuard([] { SetDialogService(nullptr); });
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    ASSERT_TRUE(StartSim());
    // Adds the simulator's link as an extra candidate port, which the last search relies on once
    // the remembered port has been forgotten.
    extraPorts = {simLink};
    TfrmSelecaoOrva6 *m = OpenMenu();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->ScannerText(), SemScanner());

    bool conectado = false;
    // ConnectOnly calls the lambda once connected, and the scanner line then shows serial and
    // connection type.
    m->ConnectOnly([&conectado] { conectado = true; });
    ASSERT_TRUE(WaitFor([&] { return conectado; }, 60000)) << CommonDialogs::ShownMessageKey().toStdString();
    EXPECT_EQ(m->ScannerText(), Traduz(QStringLiteral("scannerConectado")) + QStringLiteral(" 123456 - ")
                                    + Traduz(QStringLiteral("usb")));

    // The simulator ends while the menu just sits there.
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(15000));
    EXPECT_TRUE(WaitFor([&] { return m->ScannerText() == SemScanner(); }, 10000)) << m->ScannerText().toStdString();
    EXPECT_FALSE(app->connectionManager->GetScannerPresente());

    // A search now finds nothing and forgets the remembered scanner.
    m->ConnectOnly([] {});
    ASSERT_TRUE(WaitFor([] { return CommonDialogs::MessageShowing(); }, 60000));
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("nenhumDispositivo"));
    CommonDialogs::Message()->PressRight();
    Settle();
    EXPECT_TRUE(ConfLocalReadString(ConfLocalNomes::Equipamento, ConfLocalNomes::PortaUsb, {}).isEmpty());

    // The simulator is back: USB, then the search of every port takes the extra port.
    ASSERT_TRUE(StartSim());
    conectado = false;
    m->ConnectOnly([&conectado] { conectado = true; });
    ASSERT_TRUE(WaitFor([] { return CommonDialogs::MessageShowing(); }, 10000));
    ASSERT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("usbOrBT"));
    CommonDialogs::Message()->PressLeft();
    ASSERT_TRUE(WaitFor([&] { return conectado; }, 60000)) << CommonDialogs::ShownMessageKey().toStdString();
    EXPECT_EQ(m->ScannerText(), Traduz(QStringLiteral("scannerConectado")) + QStringLiteral(" 123456 - ")
                                    + Traduz(QStringLiteral("usb")));
    EXPECT_EQ(ConfLocalReadString(ConfLocalNomes::Equipamento, ConfLocalNomes::PortaUsb, {}), simLink);
}

// A confirmed language change finishes like the exit and asks main() for a new start.
TEST_F(AppRun, LanguageChangeEndsForANewStart)
{
    ASSERT_TRUE(StartStub()) << stub.Error().toStdString();
    // The simulator is needed because opening the settings connects the scanner first.
    ASSERT_TRUE(StartSim());
    DebugOn();
    TfrmSelecaoOrva6 *m = OpenMenu();
    ASSERT_NE(m, nullptr);
    m->ClickButton(5);
    ASSERT_TRUE(
        WaitFor([] { return dynamic_cast<TfrmConfiguracoesOrva6 *>(ScreenHost::Instance().Top()) != nullptr; }, 60000))
        << CommonDialogs::ShownMessageKey().toStdString();
    auto *conf = static_cast<TfrmConfiguracoesOrva6 *>(ScreenHost::Instance().Top());
    // Switches to the language tab, picks English and confirms; the first OK accepts the change
    // and the next message announces the finish.
    conf->acnTabIdiomas();
    conf->acnSelectLanguage(int(TTipoIdioma::Ingles));
    conf->acnConfirmaIdioma();
    Settle();
    CommonDialogs::Message()->PressRight();
    Settle();
    ASSERT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("finalizandoAplicacao"));
    // The program has not ended while the finishing message is open; only the second OK ends it.
    EXPECT_EQ(quitCode, -1);
    CommonDialogs::Message()->PressRight();
    Settle();
    // Ends with the restart status instead of 0, after the same finish as the exit: connection
    // manager destroyed and one apk_close file.
    EXPECT_EQ(quitCode, TfrmSelecaoOrva6::kSaidaReinicio);
    EXPECT_EQ(app->connectionManager, nullptr);
    EXPECT_EQ(DebugFiles(QStringLiteral("apk_close")).size(), 1);
    // The chosen language is stored as an integer, read back here with -1 as the value for a
    // missing entry.
    EXPECT_EQ(ConfLocalReadInteger(ConfLocalNomes::AppConfig, ConfLocalNomes::IdiomaApp, -1), 2);
}
