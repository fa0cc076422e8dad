/*
 * Runs the program's main menu: a grid of large buttons for the menu actions, plus version text, a
 * last-connection line, the scanner state and a clock. On first show it opens the start-up screen.
 * Only when that screen reports success does ResultInit reveal the grid, start the clock and set
 * FStartupDone, which gates keys, clicks and the close handler. Actions that need the scanner
 * record a target in FFormToOpen and go through acnConectar; AfterConnect then opens that target
 * once connected. Finaliza sets FClosing so late callbacks stop, saves, frees the connection
 * manager and reports an exit code through FEventQuit.
 */
#include "TfrmSelecaoOrva6.h"

#include "AppError.h"
#include "AppObjects.h"
#include "CommonDialogs.h"
#include "ConfLocal.h"
#include "RecordingFileName.h"
#include "RecordingsScreen.h"
#include "ReplayScreen.h"
#include "ScreenHost.h"
#include "SystemInfo.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClassSgwManager.h"
#include "TClassSystemDebug.h"
#include "TClassUpdateManager.h"
#include "TClass_Brisel.h"
#include "TClass_ChargeManager.h"
#include "TfrmEscolhaUltimosOrva6.h"
#include "TfrmResultadoBuscaAutomaticaOrva6.h"
#include "TfrmUltAcessadosOrva6.h"
#include "TfrmAtualizacoesOrva6.h"
#include "TfrmConfiguracoesOrva6.h"
#include "TfrmInicialOrva6.h"
#include "TfrmMenuDiagnosticoOrva6.h"
#include "TfrmMontadorasOrva6.h"
#include "TdmImages.h"

#include <QDateTime>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// caption is a dictionary key shown translated under the button. picture is the image base name,
// to which ButtonPicture adds _on or _off.
struct BotaoMenu
{
    const char *caption;
    const char *picture;
};

// Grid order: position = row * 3 + column.
constexpr BotaoMenu kBotoes[TfrmSelecaoOrva6::kQtdBotoes] = {
    {"autoPlus", "auto"},   {"ultAcessados", "ult"}, {"atualizacoes", "update"},
    {"heavyPlus", "heavy"}, {"generico", "gen"},     {"Configuracoes", "conf"},
};

// Image group names passed to TdmImages for the menu pictures and the small icons.
const QString kMenu = QStringLiteral("menu");
const QString kIcones = QStringLiteral("icones");

} // namespace

TfrmSelecaoOrva6::TfrmSelecaoOrva6(AppObjects &_App, QWidget *_Parent) : ScreenBase(_Parent), FApp(_App)
{
    // The charge manager gets a callback that opens the diagnosis menu. It passes the
    // gateway-diagnosis flag and what to run when that menu closes.
    FCharge =
        std::make_unique<TClass_ChargeManager>(_App, [&_App](bool _DiagnosticoSGW, std::function<void()> _AoFechar) {
            TfrmMenuDiagnosticoOrva6::Abre(_App, _DiagnosticoSGW, std::move(_AoFechar));
        });
    FCharge->SetGatewayLogin(_App.sgwManager.get());
    // A generic-OBD load started here reports here; a load the systems screen started reports there.
    FTokenCargaErro = FCharge->FEventError.Subscribe([this](const QString &_Chave) {
        // std::exchange reads and clears the flag in one step. So only a load started from
        // acnGenerico's path is handled here, and only once.
        if (!std::exchange(FCargaGenerica, false))
            return;
        CommonDialogs::WaitStatus();
        if (TClassConnectionManager *cm = FApp.connectionManager.get())
            cm->DestroyDiag();
        CommonDialogs::HideStatus();
        CommonDialogs::Information(QStringLiteral("Atencao"), _Chave);
    });
    // After a generic load's diagnosis closes, the diagnosis connection is destroyed only if one
    // was created and the scanner is gone or no longer connected. Otherwise the connection is kept
    // for the next action.
    FTokenCargaFim = FCharge->FEventAfterDiagnosisClose.Subscribe([this] {
        if (!std::exchange(FCargaGenerica, false))
            return;
        TClassConnectionManager *cm = FApp.connectionManager.get();
        if (cm && cm->GetConnectionCreated() && (!cm->GetScannerPresente() || !cm->GetConnected()))
            cm->DestroyDiag();
        ReativaMenu();
    });
    SetTitle(QStringLiteral("ORVA 6"));

    auto *lay = new QVBoxLayout(Content());
    lay->setContentsMargins(U(48), U(20), U(48), U(16));
    lay->setSpacing(U(16));

    auto *top = new QHBoxLayout;
    FLogo = new QPushButton(Content());
    FLogo->setObjectName(QStringLiteral("imgLogo"));
    FLogo->setFlat(true);
    FLogo->setFocusPolicy(Qt::NoFocus);
    FLogo->setIcon(TdmImages::Instance().Image(QStringLiteral("logo"), QStringLiteral("orva6"), QSize(U(200), U(78))));
    FLogo->setIconSize(QSize(U(200), U(78)));
    FLogo->setStyleSheet(QStringLiteral("border: none;"));
    connect(FLogo, &QPushButton::clicked, this, [this] { LogoClicked(); });
    FVersao = new QLabel(Content());
    FVersao->setObjectName(QStringLiteral("lblVersao"));
    FExit = new QPushButton(Content());
    FExit->setObjectName(QStringLiteral("imgExit"));
    FExit->setFocusPolicy(Qt::NoFocus);
    FExit->setIcon(TdmImages::Instance().Image(kIcones, QStringLiteral("close_black"), QSize(U(56), U(56))));
    FExit->setIconSize(QSize(U(56), U(56)));
    FExit->setFlat(true);
    FExit->setStyleSheet(QStringLiteral("border: none;"));
    connect(FExit, &QPushButton::clicked, this, [this] { acnConfirmaSaida(); });
    FGravacoes = new QPushButton(Content());
    FGravacoes->setObjectName(QStringLiteral("btnGravacoes"));
    FGravacoes->setFocusPolicy(Qt::NoFocus);
    FGravacoes->setCursor(Qt::PointingHandCursor);
    FGravacoes->setMinimumHeight(U(56));
    // Hidden until ResultInit, like the grid and the footer lines.
    FGravacoes->hide();
    connect(FGravacoes, &QPushButton::clicked, this, [this] { acnGravacoes(); });
    top->addWidget(FLogo);
    top->addSpacing(U(16));
    top->addWidget(FVersao, 1);
    top->addWidget(FGravacoes, 0, Qt::AlignTop);
    top->addSpacing(U(16));
    top->addWidget(FExit, 0, Qt::AlignTop);
    lay->addLayout(top);

    FGrid = new QWidget(Content());
    auto *grid = new QGridLayout(FGrid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(U(24));
    for (int i = 0; i < kQtdBotoes; ++i) {
        auto *b = new QToolButton(FGrid);
        b->setObjectName(QStringLiteral("btn%1").arg(i));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFocusPolicy(Qt::NoFocus);
        b->setIconSize(QSize(U(324), U(180)));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(b, &QToolButton::clicked, this, [this, i] { ClickButton(i); });
        // The row is i / FQtdColunas and the column is i % FQtdColunas. With FQtdColunas at 3,
        // button 4 sits at row 1, column 1, matching the grid order of kBotoes.
        grid->addWidget(b, i / FQtdColunas, i % FQtdColunas);
        FBotoes[i] = b;
    }
    lay->addWidget(FGrid, 1);
    FGrid->hide();

    FUltimoAcessado = new QPushButton(Content());
    FUltimoAcessado->setObjectName(QStringLiteral("lblUltimoAcessado"));
    FUltimoAcessado->setFocusPolicy(Qt::NoFocus);
    FUltimoAcessado->setFlat(true);
    FUltimoAcessado->setIconSize(QSize(U(32), U(32)));
    // Starts with the black close icon. eventFilter swaps in the white one while the pointer
    // hovers over the accent background.
    FUltimoAcessado->setIcon(TdmImages::Instance().Image(kIcones, QStringLiteral("close_black"), QSize(U(32), U(32))));
    FUltimoAcessado->setAttribute(Qt::WA_Hover);
    FUltimoAcessado->installEventFilter(this);
    connect(FUltimoAcessado, &QPushButton::clicked, this, [this] { acnZeraConfLocal(); });
    FScanner = new QLabel(Content());
    FScanner->setObjectName(QStringLiteral("lblScannerConectado"));
    // The state never widens the window: it takes the room left beside the last connection.
    FScanner->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FScanner->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *rodape = new QHBoxLayout;
    rodape->addWidget(FUltimoAcessado, 0, Qt::AlignLeft);
    rodape->addWidget(FScanner, 1);
    lay->addLayout(rodape);
    FUltimoAcessado->hide();
    FScanner->hide();

    // Each widget carries its own sheet, like the dialogs do.
    const CategoryLook &l = Look();
    FVersao->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(l.detailText.name()).arg(U(18)));
    FUltimoAcessado->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; font-size: %2px; border: none; text-align: left; padding: 0 %5px; }"
                       "QPushButton:hover { color: %3; background: %4; border-radius: %5px; }") // white icon on accent
            .arg(l.text.name())
            .arg(U(20))
            .arg(l.accentText.name(), l.accent.name())
            .arg(U(6)));
    FScanner->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px; font-weight: bold;").arg(l.text.name()).arg(U(20)));
    // All buttons start in the off style; MoveTo restyles the highlighted one.
    for (int i = 0; i < kQtdBotoes; ++i)
        FBotoes[i]->setStyleSheet(ButtonSheet(false));
    FGravacoes->setStyleSheet(l.ButtonStyle(false, U(10), U(18))
                              + QStringLiteral("QPushButton { padding: 0 %1px; }").arg(U(20)));

    SetFooter(QString());
    // Ticks once a second, but the timer starts only in ResultInit.
    FTmrRelogio.setInterval(1000);
    connect(&FTmrRelogio, &QTimer::timeout, this, [this] { TickClock(); });
}

TfrmSelecaoOrva6::~TfrmSelecaoOrva6()
{
    // Set here so callbacks and a close event arriving during destruction take their quiet path.
    FClosing = true;
}

void TfrmSelecaoOrva6::closeEvent(QCloseEvent *_Event)
{
    // Finaliza has already run, or the object is being destroyed, so the close goes ahead
    // unchanged.
    if (FClosing) {
        ScreenBase::closeEvent(_Event);
        return;
    }
    // Every way out saves the configuration, frees the scanner and saves the debug file.
    if (FStartupDone) {
        // The close is refused here. The confirmation decides, and Finaliza closes the window if
        // the user accepts.
        _Event->ignore();
        acnConfirmaSaida();
        return;
    }
    // Start-up unfinished or failed: nothing to confirm. The finish's own close() is
    // ignored inside this one: this event closes the window.
    Finaliza(1);
    _Event->accept();
}

void TfrmSelecaoOrva6::showEvent(QShowEvent *_Event)
{
    ScreenBase::showEvent(_Event);
    // Start-up is requested only on the first show; StartStartup checks the same flag again.
    if (!FStartupRequested)
        StartStartup();
}

TfrmAtualizacoesOrva6::ProgramUpdate TfrmSelecaoOrva6::AtualizacaoPrograma()
{
    // Handing over to the updater is a normal end (status 0), not a failed start.
    return TfrmAtualizacoesOrva6::ProgramUpdateFor(FApp, [this] {
        if (FEventQuit)
            FEventQuit(0);
    });
}

void TfrmSelecaoOrva6::StartStartup()
{
    if (FStartupRequested)
        return;
    // Set before anything else so a second show cannot open a second start-up screen.
    FStartupRequested = true;
    FGrid->hide();
    auto inicial = std::make_unique<TfrmInicialOrva6>(FApp);
    // The host takes ownership of the screen; this pointer is kept so Finaliza can stop the
    // screen's timer.
    FInicial = inicial.get();
    FInicial->FEventResultInit = [this](bool _Ok) { ResultInit(_Ok); };
    // A quit from the start-up screen reports code 1, as a failed start does.
    FInicial->FEventQuit = [this] {
        if (FEventQuit)
            FEventQuit(1);
    };
    FInicial->SetProgramUpdate(AtualizacaoPrograma());
    FInicial->Init();
    ScreenHost::Instance().Open(std::move(inicial));
}

void TfrmSelecaoOrva6::ResultInit(bool _Ok)
{
    if (!_Ok) {
        // With start-up unfinished, close() goes through closeEvent, which runs Finaliza(1).
        close();
        if (FEventQuit)
            FEventQuit(1);
        return;
    }
    // Set first, because keys, clicks, MoveHighlight, Choose and the close handler all check it.
    FStartupDone = true;
    // Created only now, so logo clicks before a good start do nothing.
    FTroca = std::make_unique<TClassTrocaHomologacao>(FApp.homologacao);
    FillTexts();
    for (int i = 0; i < kQtdBotoes; ++i) {
        FBotoes[i]->setIcon(ButtonPicture(i, false));
        FBotoes[i]->setProperty("on", false);
    }
    // With the cursor at 0, MoveTo(0) paints button 0 off and then on again. This leaves it
    // highlighted after the loop above set every button off.
    FCursorPosition = 0;
    MoveTo(0);
    FGrid->show();
    FGravacoes->show();
    FUltimoAcessado->show();
    AtualizaUltimoAcessado();
    // The subscription is held in a token that Finaliza resets before freeing the connection
    // manager.
    if (FApp.connectionManager)
        FTokenEstadoScanner =
            FApp.connectionManager->Event_EstadoScanner.Subscribe([this] { AtualizaEstadoScanner(); });
    FScanner->show();
    AtualizaEstadoScanner();
    // The clock shows at once instead of waiting for the first tick.
    TickClock();
    FTmrRelogio.start();
    ReativaMenu();
}

QPixmap TfrmSelecaoOrva6::ButtonPicture(int _Position, bool _On) const
{
    // For position 0 with _On true, this asks the menu group for "auto_on" at the button's current
    // icon size.
    return TdmImages::Instance().Image(kMenu, QString::fromLatin1(kBotoes[_Position].picture) + (_On ? "_on" : "_off"),
                                       FBotoes[_Position]->iconSize());
}

QString TfrmSelecaoOrva6::ButtonSheet(bool _On) const
{
    // The picture is the button; the caption below it takes the highlight colour.
    return QStringLiteral("QToolButton { background: transparent; border: none; color: %1; font-size: %2px;"
                          " font-weight: bold; padding: %3px; }")
        .arg((_On ? Look().accent : Look().text).name())
        .arg(U(24))
        .arg(U(4));
}

QString TfrmSelecaoOrva6::VersionText() const
{
    return FVersao->text();
}

QString TfrmSelecaoOrva6::UltimoAcessadoText() const
{
    return FUltimoAcessado->text();
}

QString TfrmSelecaoOrva6::ScannerText() const
{
    return FScanner->text();
}

void TfrmSelecaoOrva6::AtualizaEstadoScanner()
{
    TClassConnectionManager *cm = FApp.connectionManager.get();
    // Nothing is updated while closing or without a connection manager.
    if (FClosing || !cm)
        return;
    if (!cm->GetScannerPresente()) {
        FScanner->setText(Traduz(QStringLiteral("nenhumScannerConectado")));
        return;
    }
    // Short: the port itself is on the last-connection line beside it.
    TClass_Brisel *brisel = cm->GetBrisel();
    QString texto = Traduz(QStringLiteral("scannerConectado")) + QLatin1Char(' ');
    // The serial number appears only when there is a scanner object. The type reads Bluetooth,
    // Bluetooth LE, or USB for any other type.
    if (brisel)
        texto += QString::number(brisel->GetNrSerie()) + QStringLiteral(" - ");
    switch (cm->GetConnectionType()) {
    case TTypeConexao::tcBluetooth:
        texto += Traduz(QStringLiteral("bluetoothClassic"));
        break;
    case TTypeConexao::tcBluetoothLE:
        texto += Traduz(QStringLiteral("bluetoothLE"));
        break;
    default:
        texto += Traduz(QStringLiteral("usb"));
        break;
    }
    FScanner->setText(texto);
}

void TfrmSelecaoOrva6::FillTexts()
{
    // Lines are joined with \r\n. SP shows 0 without an update manager, and test mode and debug
    // mode each add a line.
    QString versao = TraduzUpper(QStringLiteral("versao")) + QStringLiteral(": ") + FApp.settings.programVersion
                     + QStringLiteral("\r\nSP ") + QString::number(FApp.updateManager ? FApp.updateManager->SP() : 0)
                     + QStringLiteral("\r\n") + SystemInfo::OsName();
    if (FApp.homologacao)
        versao += QStringLiteral("\r\nEm Homologação");
    if (GetDebugAtivo())
        versao += QStringLiteral("\r\nEm Debug");
    FVersao->setText(versao);
    SetTitle(QStringLiteral("Orva 6").toUpper());
    for (int i = 0; i < kQtdBotoes; ++i)
        FBotoes[i]->setText(TraduzUpper(QString::fromLatin1(kBotoes[i].caption)));
    FGravacoes->setText(TraduzUpper(QStringLiteral("menuGravacoes")));
}

void TfrmSelecaoOrva6::MoveTo(int _Position)
{
    // Positions outside the grid are ignored, so the highlight never leaves a valid button.
    if (_Position < 0 || _Position >= kQtdBotoes)
        return;
    auto paint = [this](int _P, bool _On) {
        FBotoes[_P]->setIcon(ButtonPicture(_P, _On));
        FBotoes[_P]->setProperty("on", _On);
        FBotoes[_P]->setStyleSheet(ButtonSheet(_On));
    };
    // The old button is repainted off before the cursor moves, so only one button shows
    // highlighted.
    paint(FCursorPosition, false);
    FCursorPosition = _Position;
    paint(FCursorPosition, true);
}

void TfrmSelecaoOrva6::acnRight()
{
    // Moves right only when not in the last column. With 3 columns, from 4 (4 % 3 + 1 = 2) it goes
    // to 5; from 5 (result 3) it stays.
    if (FCursorPosition % FQtdColunas + 1 < FQtdColunas)
        MoveTo(FCursorPosition + 1);
}

void TfrmSelecaoOrva6::acnLeft()
{
    // The test holds for any column but the first. With 3 columns, from 3 (3 % 3 + 1 = 1) nothing
    // happens; from 4 it goes to 3.
    if (FCursorPosition % FQtdColunas + 1 > 1)
        MoveTo(FCursorPosition - 1);
}

void TfrmSelecaoOrva6::acnUp()
{
    // With 3 columns, from 4 it goes to 1; from 1 (1 - 3 < 0) it stays.
    if (FCursorPosition - FQtdColunas >= 0)
        MoveTo(FCursorPosition - FQtdColunas);
}

void TfrmSelecaoOrva6::acnDown()
{
    // Moves down only while the target is still a button, e.g. from 1 to 4 with 3 columns.
    if (FCursorPosition + FQtdColunas < kQtdBotoes)
        MoveTo(FCursorPosition + FQtdColunas);
}

void TfrmSelecaoOrva6::MoveHighlight(int _Delta)
{
    // Only the sign of _Delta counts. Any positive value moves one column right, and anything else
    // moves one column left.
    if (!FStartupDone)
        return;
    _Delta > 0 ? acnRight() : acnLeft();
}

void TfrmSelecaoOrva6::Choose()
{
    if (FStartupDone)
        RunAction(FCursorPosition);
}

void TfrmSelecaoOrva6::keyPressEvent(QKeyEvent *_Event)
{
    // Before start-up every key is swallowed, so nothing acts on the hidden menu.
    if (!FStartupDone) {
        _Event->accept();
        return;
    }
    if (_Event->key() == Qt::Key_Up) {
        acnUp();
        _Event->accept();
    } else if (_Event->key() == Qt::Key_Down) {
        acnDown();
        _Event->accept();
    } else if (_Event->key() == Qt::Key_F3) {
        acnGravacoes();
        _Event->accept();
    } else {
        // Keys not handled here, including left, right and Enter, go to ScreenBase.
        ScreenBase::keyPressEvent(_Event);
    }
}

bool TfrmSelecaoOrva6::eventFilter(QObject *_Watched, QEvent *_Event)
{
    // Only hover enter and hover leave on the last-connection line swap its icon.
    if (_Watched == FUltimoAcessado && (_Event->type() == QEvent::HoverEnter || _Event->type() == QEvent::HoverLeave)) {
        const bool dentro = _Event->type() == QEvent::HoverEnter;
        FUltimoAcessado->setIcon(
            TdmImages::Instance().Image(kIcones, dentro ? QStringLiteral("close_white") : QStringLiteral("close_black"),
                                        FUltimoAcessado->iconSize()));
    }
    // The event is always passed on, so the button still gets its own hover and click handling.
    return ScreenBase::eventFilter(_Watched, _Event);
}

void TfrmSelecaoOrva6::ClickButton(int _Position)
{
    // Clicks before start-up or outside the grid are ignored.
    if (!FStartupDone || _Position < 0 || _Position >= kQtdBotoes)
        return;
    MoveTo(_Position);
    RunAction(_Position);
}

void TfrmSelecaoOrva6::RunAction(int _Position)
{
    // Positions follow kBotoes. 0 and 3 open the manufacturers for cars or for heavy vehicles; 1,
    // 2, 4 and 5 go through the connection first.
    switch (_Position) {
    case 0:
        acnMontadorasOtto();
        break;
    case 1:
        acnUltAcessados();
        break;
    case 2:
        acnAtualizacoes();
        break;
    case 3:
        acnMontadorasDiesel();
        break;
    case 4:
        acnGenerico();
        break;
    case 5:
        acnConfiguracoes();
        break;
    default:
        break;
    }
}

void TfrmSelecaoOrva6::NaoDisponivel()
{
    // Any wait status is hidden before the message is shown.
    CommonDialogs::HideStatus();
    CommonDialogs::Information(QStringLiteral("Informacao"), QStringLiteral("funcaoNaoDisponivel"));
}

void TfrmSelecaoOrva6::acnMontadorasOtto()
{
    AbreMontadoras(TMontadoraCategoria::montOtto);
}

void TfrmSelecaoOrva6::acnMontadorasDiesel()
{
    AbreMontadoras(TMontadoraCategoria::montPesados);
}

void TfrmSelecaoOrva6::AbreMontadoras(TMontadoraCategoria _Categoria)
{
    TClassMenu *menu = MenuModel();
    if (!menu) {
        NaoDisponivel();
        return;
    }
    // The category is set before the screen loads its manufacturers.
    menu->SetCategoriaSelecionada(_Categoria);
    FCargaGenerica = false; // a generic load that stopped without a word is over
    auto tela = std::make_unique<TfrmMontadorasOrva6>(FApp, *FCharge);
    tela->LoadMontadoras();
    AbreTela(std::move(tela));
}

void TfrmSelecaoOrva6::acnUltAcessados()
{
    // FFormToOpen tells AfterConnect which screen to open once the scanner is connected.
    FFormToOpen = TFormToOpen::foUltAcessados;
    acnConectar();
}

void TfrmSelecaoOrva6::acnGenerico()
{
    FFormToOpen = TFormToOpen::foObdGenerico;
    acnConectar();
}

void TfrmSelecaoOrva6::acnConfiguracoes()
{
    FFormToOpen = TFormToOpen::foConfiguracoes;
    acnConectar();
}

void TfrmSelecaoOrva6::acnAtualizacoes()
{
    FFormToOpen = TFormToOpen::foAtualizacoes;
    // Updates need the internet. Without it the user is told, and no connection is attempted.
    if (!FApp.internet.Online(false)) {
        CommonDialogs::Information(QStringLiteral("Informacao"), QStringLiteral("lblConnectTotInternetToProceed"));
        return;
    }
    acnConectar();
}

void TfrmSelecaoOrva6::acnGravacoes()
{
    // Ignored before start-up, while closing, or without the update manager, whose paths give the
    // folder.
    if (!FStartupDone || FClosing || !FApp.updateManager)
        return;
    const QString pasta = RecordingFileName::Pasta(FApp.updateManager->PathManager().PathFiles());
    // Without the folder the screen says there are no recordings yet, which is true.
    if (!QDir().mkpath(pasta))
        AddDebug(QStringLiteral("Pasta de gravações não criada: ") + pasta);
    auto tela = std::make_unique<RecordingsScreen>(pasta);
    // A recording plays over the list without the scanner, on the program's own clock.
    tela->FReproduz = [this](const QString &_Caminho) {
        // Replay needs the connection manager; without it, choosing a recording does nothing.
        if (FApp.connectionManager)
            ReplayScreen::Abre(_Caminho, *FApp.connectionManager, FApp.clock);
    };
    AbreTela(std::move(tela));
}

void TfrmSelecaoOrva6::acnConectar()
{
    TClassConnectionManager *cm = FApp.connectionManager.get();
    if (!cm)
        return;
    // Already connected, so the target opens at once. The wait status shown here is hidden by
    // AfterConnect.
    if (cm->GetConnectionCreated() && cm->GetConnected()) {
        CommonDialogs::WaitStatus();
        AfterConnect();
        return;
    }
    // A connection that was created but is not connected is destroyed before a new one is made.
    if (cm->GetConnectionCreated())
        cm->DestroyDiag();
    // AfterConnect runs when the new connection is up. DiagDestroyed refreshes the last-connection
    // line when the connection goes away.
    FTokenAfterConnect = cm->Event_AfterConnect.Subscribe([this] { AfterConnect(); });
    FTokenDiagDestroyed = cm->Event_DiagDestroyed.Subscribe([this] { DiagDestroyed(); });
    cm->CreateConnection();
}

void TfrmSelecaoOrva6::VerificaAtualizacaoIDE()
{
    TClassConnectionManager *cm = FApp.connectionManager.get();
    TClass_Brisel *b = cm ? cm->GetBrisel() : nullptr;
    // Needs both a scanner object and the update manager; otherwise there is nothing to check.
    if (!b || !FApp.updateManager)
        return;
    try {
        FApp.updateManager->CheckUpdateIDE(qint64(b->GetNrSerie()));
    } catch (const std::exception &e) {
        // The companion tool never stands in the way of the work with the scanner.
        AddDebug(QStringLiteral("****************** FALHA AO VERIFICAR ATUALIZAÇÃO WIN ") + AppError::Texto(e));
    }
}

void TfrmSelecaoOrva6::ConnectOnly(std::function<void()> _Done)
{
    // AfterConnect runs this callback instead of opening FFormToOpen.
    FOnlyConnect = std::move(_Done);
    acnConectar();
}

void TfrmSelecaoOrva6::AfterConnect()
{
    // Runs on every connection, whatever is opened next.
    VerificaAtualizacaoIDE();
    AtualizaUltimoAcessado();
    if (FOnlyConnect) {
        CommonDialogs::HideStatus();
        // std::exchange clears the member before the call. So the callback runs once, and it may
        // store a new one by calling ConnectOnly again.
        std::exchange(FOnlyConnect, nullptr)();
        return;
    }
    TClassConnectionManager *cm = FApp.connectionManager.get();
    switch (FFormToOpen) {
    case TFormToOpen::foConfiguracoes: {
        auto tela = std::make_unique<TfrmConfiguracoesOrva6>();
        tela->UpdateInfoMeuBrisel(cm ? cm->GetBrisel() : nullptr);
        // A new language applies from the next start: the exit sequence saves and ends.
        tela->FEventQuit = [this] { Finaliza(kSaidaReinicio); };
        CommonDialogs::HideStatus();
        AbreTela(std::move(tela));
        break;
    }
    case TFormToOpen::foUltAcessados: {
        TClass_Brisel *brisel = cm ? cm->GetBrisel() : nullptr;
        // The last-accessed lists need a scanner where the C4 command applies. Otherwise the
        // firmware message is shown.
        if (brisel && brisel->GetCheckC4CommandApplicable()) {
            CommonDialogs::HideStatus();
            AbreUltimos();
        } else {
            CommonDialogs::HideStatus();
            CommonDialogs::Information(QStringLiteral("Informacao"), QStringLiteral("firmwareInvalid"));
        }
        break;
    }
    case TFormToOpen::foObdGenerico: {
        TClassMenu *menu = MenuModel();
        if (menu)
            menu->SetCategoriaSelecionada(TMontadoraCategoria::montGenerico);
        // The load starts only when the generic OBD model can be set. FCargaGenerica marks it so
        // the charge manager's error and close handlers in the constructor act on it.
        if (menu && menu->SetObdGenerico()) {
            FCargaGenerica = true;
            FCharge->HabilitaTimer(TControlStatusSistemas::taPreparaCargaSistema);
        } else {
            CommonDialogs::HideStatus();
            CommonDialogs::Information(QStringLiteral("Atencao"), QStringLiteral("modeloOuSistemaNLocal"));
        }
        break;
    }
    case TFormToOpen::foAtualizacoes: {
        CommonDialogs::HideStatus();
        // The updates screen gets the store address from the settings and the same program-update
        // handover as start-up.
        auto tela = std::make_unique<TfrmAtualizacoesOrva6>(FApp.settings.storeUrl);
        tela->SetProgramUpdate(AtualizacaoPrograma());
        tela->Prepare();
        AbreTela(std::move(tela));
        break;
    }
    }
}

void TfrmSelecaoOrva6::DiagDestroyed()
{
    // Skipped while closing.
    if (!FClosing)
        AtualizaUltimoAcessado();
}

void TfrmSelecaoOrva6::AbreUltimos()
{
    auto escolha = std::make_unique<TfrmEscolhaUltimosOrva6>();
    TfrmEscolhaUltimosOrva6 *dialogo = escolha.get();
    // The choice is read in the close callback through the pointer kept to the dialog. Choosing
    // nothing returns to the menu; the other choices open a screen that returns to it through
    // AbreTela.
    ScreenHost::Instance().Open(std::move(escolha), [this, dialogo](int) {
        switch (dialogo->OpcaoEscolhida()) {
        case TTypeOpcaoUltimos::ouUltAcessados: {
            auto tela = std::make_unique<TfrmUltAcessadosOrva6>(FApp, *FCharge);
            tela->Prepare();
            AbreTela(std::move(tela));
            break;
        }
        case TTypeOpcaoUltimos::ouUltBuscaAutom: {
            auto tela = std::make_unique<TfrmResultadoBuscaAutomaticaOrva6>(FApp, *FCharge);
            tela->Prepare();
            AbreTela(std::move(tela));
            break;
        }
        case TTypeOpcaoUltimos::ouNone:
            ReativaMenu();
            break;
        }
    });
    // Puts the time on the dialog at once, as AbreTela does for its screens.
    UpdateClock(ClockText());
}

void TfrmSelecaoOrva6::AbreTela(std::unique_ptr<ScreenBase> _Tela)
{
    // Every screen opened from here reactivates the menu when it closes.
    ScreenHost::Instance().Open(std::move(_Tela), [this](int) { ReativaMenu(); });
    // The new screen shows the time at once, not a second later.
    UpdateClock(ClockText());
}

void TfrmSelecaoOrva6::ReativaMenu()
{
    if (FClosing)
        return;
    // Back at the main menu no category is chosen: its dialogs take the plain look again,
    // not the colours of the last diagnosis.
    if (ScreenHost::Instance().Depth() == 0)
        if (TClassMenu *menu = MenuModel())
            menu->SetCategoriaSelecionada(TMontadoraCategoria::montOtto);
    // Brings the menu window to the front with focus, so its keys work again.
    raise();
    activateWindow();
    setFocus();
}

void TfrmSelecaoOrva6::AtualizaUltimoAcessado()
{
    TClassConnectionManager *cm = FApp.connectionManager.get();
    if (!cm)
        return;
    // The saved connection info is reloaded each time, so the line follows connecting and erasing.
    cm->LoadInfoLocal();
    QString texto = Traduz(QStringLiteral("ultimoConectado")) + QLatin1Char(' ');
    if (cm->GetNrSerieArqConf().isEmpty()) {
        texto += Traduz(QStringLiteral("semInfoUltimoConectado"));
    } else {
        texto += cm->GetNrSerieArqConf() + QStringLiteral(" - ") + cm->GetTipoConexaoArqConfAsString();
        // A port given as an absolute path brings its own slash.
        if (cm->GetTipoConexaoArqConf() == TTypeConexao::tcUSB) {
            const QString porta = cm->GetPortaUsbArqConf();
            // A port "ttyUSB0" is appended as "/ttyUSB0", while "/dev/ttyUSB0" is appended as it
            // is.
            texto += (porta.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + porta;
        }
    }
    FUltimoAcessado->setText(texto);
}

void TfrmSelecaoOrva6::acnZeraConfLocal()
{
    TClassConnectionManager *cm = FApp.connectionManager.get();
    if (!cm)
        return;
    cm->LoadInfoLocal();
    // Without a saved serial number there is nothing to erase.
    if (cm->GetNrSerieArqConf().isEmpty()) {
        CommonDialogs::Information(QStringLiteral("Informacao"), QStringLiteral("nenhumaInformacaoConexao"));
        return;
    }
    CommonDialogs::Confirmation(QStringLiteral("Confirmacao"), QStringLiteral("confirmaApagarConfLocalConexao"),
                                [this](int _R) {
                                    TClassConnectionManager *cm = FApp.connectionManager.get();
                                    // Only answer 1 erases. The manager is fetched again because
                                    // Finaliza may have freed it before the answer came.
                                    if (_R != 1 || !cm)
                                        return;
                                    CommonDialogs::WaitStatus();
                                    // The saved info is erased in the update manager's files
                                    // folder, then the diagnosis connection is destroyed and the
                                    // line refreshed.
                                    cm->ZeraConfLocalConexao(FApp.updateManager->PathManager().PathFiles());
                                    cm->DestroyDiag();
                                    AtualizaUltimoAcessado();
                                    CommonDialogs::HideStatus();
                                });
}

void TfrmSelecaoOrva6::acnConfirmaSaida()
{
    if (FClosing)
        return;
    CommonDialogs::Confirmation(QStringLiteral("Confirmacao"), QStringLiteral("ConfirmaFecharSW"), [this](int _R) {
        if (_R != 1)
            return;
        // The exit button is disabled first, so no further click reaches it during the finish.
        FExit->setEnabled(false);
        acnFinalizar();
    });
}

void TfrmSelecaoOrva6::acnFinalizar()
{
    Finaliza(0);
}

void TfrmSelecaoOrva6::Finaliza(int _Code)
{
    try {
        CommonDialogs::HideStatus();
        // Set before anything is freed, so the scanner-state, diag-destroyed and menu callbacks
        // and the close event below take their quiet path.
        FClosing = true;
        FTmrRelogio.stop();
        // Screens still open (a start-up still running, the settings that asked for the end)
        // close first: none may go on with the objects freed below.
        if (FInicial)
            FInicial->Timer().Stop();
        if (ScreenBase *aberta = ScreenHost::Instance().Above(this))
            aberta->Finish(0);
        if (FApp.updateManager)
            ConfLocalSave(FApp.updateManager->PathManager().PathFiles());
        if (FApp.connectionManager) {
            if (FApp.connectionManager->GetConnected())
                FApp.connectionManager->Disconnect();
            // The tokens are reset before the manager is freed, so no subscription outlives it.
            FTokenAfterConnect.Reset();
            FTokenDiagDestroyed.Reset();
            FTokenEstadoScanner.Reset();
            FApp.connectionManager.reset();
        }
        SaveDebugFile(QStringLiteral("apk_close"), false);
        // With FClosing set, closeEvent lets this close through.
        close();
        // The code goes out last: 0 for a normal end, 1 from a failed start, and kSaidaReinicio
        // after a settings change.
        if (FEventQuit)
            FEventQuit(_Code);
    } catch (const std::exception &e) {
        // An exception stops the rest of the sequence and is only logged.
        AddDebug(QStringLiteral("Exceção ao finalizar aplicação: ") + AppError::Texto(e));
    }
}

void TfrmSelecaoOrva6::LogoClicked()
{
    // FTroca decides from the clicks when the password prompt opens; until then a click does
    // nothing more.
    if (!FTroca || !FTroca->LogoClicado())
        return;
    CommonDialogs::TextEntry(
        TClassTrocaHomologacao::ChaveTituloPrompt(), Traduz(FTroca->ChaveMensagemPrompt()), TTipoValor::tvPass,
        TClassTrocaHomologacao::TamanhoMaximoSenha, [this](int _R, const QString &_Valor) {
            // The entry, a password limited to TamanhoMaximoSenha, goes back to FTroca. Only an
            // answer it accepts shows the change message and then ends the program with code 0.
            if (!FTroca || !FTroca->RespostaPrompt(_R == 1, _Valor))
                return;
            CommonDialogs::Information(QStringLiteral("Informacao"), TClassTrocaHomologacao::ChaveSistemaAlterado(),
                                       [this](int) { acnFinalizar(); });
        });
}

void TfrmSelecaoOrva6::UpdateClock(const QString &_Text)
{
    // The base passes the text on only to screens still open (the host drops freed ones).
    ScreenBase::UpdateClock(_Text);
}

void TfrmSelecaoOrva6::TickClock()
{
    // The text is day/month/year and hours:minutes, passed on through UpdateClock.
    UpdateClock(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")));
}
