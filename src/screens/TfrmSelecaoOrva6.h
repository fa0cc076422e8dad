#pragma once

#include "EventSlot.h"
#include "ScreenBase.h"
#include "TfrmAtualizacoesOrva6.h"
#include "TClassTrocaHomologacao.h"
#include "TfrmInicialOrva6.h"

#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

struct AppObjects;
class QLabel;
class TClass_ChargeManager;
class QPushButton;
class QToolButton;

enum class TFormToOpen { foConfiguracoes = 0, foUltAcessados = 1, foObdGenerico = 2, foAtualizacoes = 3 };

// The main menu: the application's main form. Its first show runs the start-up screen;
// then a 2 x 3 grid of the program's areas, moved with the arrow keys, the version, the
// recordings (F3), the last scanner connected (click to forget it), the clock passed down to
// the open screens, and the exit with confirmation.
class TfrmSelecaoOrva6 : public ScreenBase
{
    Q_OBJECT
public:
    static constexpr int FQtdLinhas = 2;
    static constexpr int FQtdColunas = 3;
    static constexpr int kQtdBotoes = FQtdLinhas * FQtdColunas;
    // The quit code of an end that asks for a new start (a new language applies from one).
    static constexpr int kSaidaReinicio = 4;

    explicit TfrmSelecaoOrva6(AppObjects &_App, QWidget *_Parent = nullptr);
    ~TfrmSelecaoOrva6() override;

    // Ends the program (the application's quit; tests observe it).
    std::function<void(int _Code)> FEventQuit;

    void acnMontadorasOtto();
    void acnMontadorasDiesel();
    void acnUltAcessados();
    void acnAtualizacoes();
    void acnGenerico();
    void acnConfiguracoes();
    // The live-data recordings (F3 and the top bar's button).
    void acnGravacoes();
    void acnConectar();
    void acnConfirmaSaida();
    void acnFinalizar();
    void acnZeraConfLocal();
    void acnLeft();
    void acnRight();
    void acnUp();
    void acnDown();
    // One click on the company logo.
    void LogoClicked();
    // Runs the action of button _Position (0..5) after moving the highlight to it.
    void ClickButton(int _Position);

    void UpdateClock(const QString &_Text) override;
    // The clock timer's tick: the local time as "dd/MM/yyyy hh:mm".
    void TickClock();

    int CursorPosition() const { return FCursorPosition; }
    TFormToOpen FormToOpen() const { return FFormToOpen; }
    bool Closing() const { return FClosing; }
    bool StartupDone() const { return FStartupDone; }
    TfrmInicialOrva6 *StartupScreen() const { return FInicial; }
    QString VersionText() const;
    QString UltimoAcessadoText() const;
    // The scanner connected now, or that there is none.
    QString ScannerText() const;
    QToolButton *Button(int _Position) const { return FBotoes[_Position]; }
    QPushButton *RecordingsButton() const { return FGravacoes; }
    int CountLogoClicked() const { return FTroca ? FTroca->CountLogoClicked() : 0; }

    // Connects the scanner as the buttons do, then only refreshes the last-connection line
    // and calls _Done (the screenshot run).
    void ConnectOnly(std::function<void()> _Done);

    // The start-up screen opens on the first show; tests may start it themselves.
    void StartStartup();
    // The start-up handler.
    void ResultInit(bool _Ok);

protected:
    void showEvent(QShowEvent *_Event) override;
    // The window manager's close (Alt+F4, the title bar) goes the way of the exit action.
    void closeEvent(QCloseEvent *_Event) override;
    void keyPressEvent(QKeyEvent *_Event) override;
    bool eventFilter(QObject *_Watched, QEvent *_Event) override;
    void Back() override { acnConfirmaSaida(); }
    void Choose() override;
    void MoveHighlight(int _Delta) override;

private:
    void MoveTo(int _Position);
    void RunAction(int _Position);
    void AfterConnect();
    // The program's self-update, ending the program normally once the updater runs.
    TfrmAtualizacoesOrva6::ProgramUpdate AtualizacaoPrograma();
    // Opens a screen over the main menu, which comes back when it closes.
    void AbreTela(std::unique_ptr<ScreenBase> _Tela);
    // The choice between the recently accessed vehicles and the last automatic search.
    void AbreUltimos();
    // The companion tool's update for the connected scanner; failures are only logged.
    void VerificaAtualizacaoIDE();
    void DiagDestroyed();
    void AtualizaUltimoAcessado();
    void AtualizaEstadoScanner();
    // acnFinalizar, ending the program with _Code.
    void Finaliza(int _Code);
    void ReativaMenu();
    void FillTexts();
    void NaoDisponivel();
    // The manufacturers of _Categoria, above this menu.
    void AbreMontadoras(TMontadoraCategoria _Categoria);
    QPixmap ButtonPicture(int _Position, bool _On) const;
    QString ButtonSheet(bool _On) const;

    AppObjects &FApp;
    std::unique_ptr<TClass_ChargeManager> FCharge;
    bool FClosing = false;
    bool FStartupDone = false;
    bool FStartupRequested = false;
    int FCursorPosition = 0;
    TFormToOpen FFormToOpen = TFormToOpen::foConfiguracoes;
    std::unique_ptr<TClassTrocaHomologacao> FTroca;
    QPointer<TfrmInicialOrva6> FInicial;
    QTimer FTmrRelogio;
    std::function<void()> FOnlyConnect;
    // The connection manager calls back only while this menu lives.
    EventToken FTokenAfterConnect;
    EventToken FTokenDiagDestroyed;
    EventToken FTokenEstadoScanner;
    // The load running was started by the generic-OBD button.
    bool FCargaGenerica = false;
    EventToken FTokenCargaErro;
    EventToken FTokenCargaFim;

    QWidget *FGrid = nullptr;
    std::array<QToolButton *, kQtdBotoes> FBotoes{};
    QPushButton *FLogo = nullptr;
    QPushButton *FExit = nullptr;
    QPushButton *FGravacoes = nullptr;
    QLabel *FVersao = nullptr;
    QPushButton *FUltimoAcessado = nullptr;
    QLabel *FScanner = nullptr;
};
