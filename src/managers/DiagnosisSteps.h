#pragma once

#include "EventSlot.h"
#include "GatewayLogin.h"
#include "StepTimer.h"
#include "TClassInfoUCE.h"
#include "TClassInfo_Solicitada.h"

#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class AiAnalysisSteps;
class CancelamentoEspera;
class DiagnosisJournal;
class Clock;
class TClassConnectionManager;
class TClassMenu;
class TClass_Brisel;
class TClass_FalhasManager;
class TClassSgwManager;

// The diagnosis menu's step machine: loading the system into the scanner (configuration,
// adapter, program, questions, start of communication, waiting for the ECU), keeping the
// conversation alive while the menu is open (keep-alive, reconnection, the scanner's own
// events), erasing faults, and closing (end of diagnosis, reset, debug file). It talks to
// people only through the dialog service and runs on StepTimers, never inside a session
// wait; the screen shows tabs and options and listens to its events.
//
// A security-gateway diagnosis reads the gateway's data from the vehicle once the protocol is
// active and unlocks it through the gateway service (certificate, signed challenge, report);
// erase, actuators and adjustments check the gateway first and unlock it again when closed.
// Without a service such a diagnosis ends with "semAcessoServerSGW" (close cancelled).
class DiagnosisSteps
{
public:
    // Steps of tmrControl (the tag is the step number).
    enum Passo {
        psFecha = 0,
        psFim = 1,
        psPronto7 = 7,
        psInicioCarga = 8,
        psGetUCE = 9,
        psReconecta = 13,
        psAguarda14 = 14,
        psModeloFLX = 15,
        psPronto = 17,
        psTrataFrames = 18,
        psSgwVIN = 19, // 19 to 24: the gateway's data, read from the vehicle
        psSgwPolicy = 24,
        psSgwCert = 25,
        psSgwEnviaCert = 26,
        psSgwAntesOpcao = 27,
        psSgwVerifica = 28,
        psSgwEnviaChallenge = 29,
        psSgwTrack = 30,
        psSgwOpcao = 31,
        psApagaFalhas = 32,
    };
    // The option that waits for the gateway to open.
    enum class TSgwTestRequested { sgwNone, sgwDtcErase, sgwActuator, sgwAdjust };
    static constexpr int kTentativasChallenge = 10;
    static constexpr int kTimeoutChallengeS = 10;
    static constexpr int kIntervaloConexaoAtivaMs = 500;
    static constexpr int kIntervaloSegundoMs = 1000;
    static constexpr int kTimeoutComunicacaoS = 30;
    static constexpr int kTimeoutApagarS = 5;
    static constexpr int kOciosoMaxS = 4;
    static constexpr int kTentativasReconexao = 3;
    static constexpr int kFalhasDAMax = 5;
    static constexpr int kCargasMax = 3;

    // _CarregaSistema loads the selected system's database groups (faults, parameters,
    // questions, actuators, adjustments). Subscribes to the session's events at once.
    DiagnosisSteps(TClassConnectionManager &_Conexao, TClassMenu &_Menu, Clock &_Clock,
                   std::function<void()> _CarregaSistema, bool _DiagnosticoSGW = false);
    ~DiagnosisSteps();
    DiagnosisSteps(const DiagnosisSteps &) = delete;
    DiagnosisSteps &operator=(const DiagnosisSteps &) = delete;

    // Loads the database groups, starts a new diagnosis in the scanner and arms step 8.
    void DownloadDoSistema();
    // The technician gave up during loading (the progress dialog's Cancel, Escape): the
    // running wait ends at once, the load stops without a further message and the menu
    // closes cancelled after ending the diagnosis in the scanner.
    void CancelaCarga();
    bool GetCargaCancelada() const { return FCargaCancelada; }
    // Stages of the loading progress.
    static constexpr int kEtapasCarga = 4;
    // Back at the top level: asks "ConfirmaFecharDiag"; OK closes with result OK.
    void ConfirmaFechar();
    // Closes as an accepted ConfirmaFechar does, without asking: for a caller that has no
    // one to ask (the console at the end of its work). While loading, cancels the load.
    void Encerra();
    // Erase faults (step 32), supervision paused until it ends.
    void ApagaFalhas();
    // The gateway service of a gateway diagnosis (not owned; none: such a diagnosis cannot
    // be unlocked).
    void SetSgw(TClassSgwManager *_Sgw) { FSgw = _Sgw; }
    // An option that changes the vehicle: on a gateway diagnosis the gateway is checked (and
    // unlocked when closed) first, under the wait status with the supervision paused; _Abre
    // runs once it is open. Otherwise _Abre runs at once.
    void AbreOpcaoSgw(TSgwTestRequested _Teste, std::function<void()> _Abre);
    TSgwTestRequested GetTestRequested() const { return FTestRequested; }
    // A gateway service call is in flight and nothing but its answer moves the steps on (a
    // step armed meanwhile, the close, goes without it).
    bool GetAguardaServico() const { return FAguardaServico && !FClosing && !FTmrControl.Enabled(); }

    // Pauses the supervision for as long as it lives (an option screen, an erase); the last
    // one to go resumes it (resume form of re-arming). Never resumes once the menu closes.
    class Pausa
    {
    public:
        explicit Pausa(DiagnosisSteps &_Steps);
        ~Pausa();
        Pausa(const Pausa &) = delete;
        Pausa &operator=(const Pausa &) = delete;

    private:
        std::weak_ptr<bool> FVivo;
        DiagnosisSteps *FSteps;
    };
    std::unique_ptr<Pausa> PausaSupervisao() { return std::make_unique<Pausa>(*this); }

    // Hooks given by the screen.
    // Asks the vehicle's year (4 digits); _Resposta(false, {}) when cancelled.
    std::function<void(std::function<void(bool _Ok, const QString &_Ano)> _Resposta)> FPedeAno;
    // Closes the option screen open above the menu (if any); true when one was open. Its
    // modal call returns later, dropping its pause: the close then goes on.
    std::function<bool()> FFechaTelaAberta;
    // Restarts the live-data reading of the open screen; false when none is open.
    std::function<bool()> FReiniciaContinuo;

    // Option buttons and list usable (false while loading and while an erase runs).
    EventSlot<bool> FEventHabilitaOpcoes;
    // Ready: the scanner's system-program version.
    EventSlot<const QString &> FEventPronto;
    // Step 1 ran: the menu ends with this modal result (1 OK, 2 cancel).
    EventSlot<int> FEventFechado;

    // State (tests and the screen read it).
    bool GetEmCarga() const { return FEmCarga; }
    bool GetStopTimers() const { return FStopTimers; }
    bool GetApagando() const { return FTmrTimeoutApagarFalhas.Enabled(); }
    bool GetDiagnosticoSGW() const { return FDiagnosticoSGW; }
    int GetQtdDAFault() const { return FQtdDAFault; }
    int GetQtdTentativasReconexao() const { return FQtdTentativasReconexao; }
    bool GetKeepAlivePausado() const { return FKeepAlivePausado; }
    bool GetApagaFalhasRecebida() const { return FApagaFalhasRecebida; }
    const std::vector<TClassInfoUCE> &GetInfoUCEList() const { return FInfoUCEList; }
    int SistemaID() const;
    TClass_Brisel *Brisel() const;
    // What this diagnosis has done, for its report; shared so that the report can be offered
    // after the menu has gone.
    const std::shared_ptr<DiagnosisJournal> &Journal() const { return FJournal; }
    // The one fault manager of this diagnosis (made on first use; freed when the menu closes).
    TClass_FalhasManager &FalhasManager();
    // The AI options' flow, on this timer's steps 2 to 6 and 10 to 12.
    AiAnalysisSteps &Sagen() { return *FSagen; }
    // The close has been asked for (or runs): nothing new may start.
    bool GetFechando() const { return FClosing || FFechaPedido; }

    StepTimer &TmrControl() { return FTmrControl; }
    StepTimer &TmrConexaoAtiva() { return FTmrConexaoAtiva; }
    StepTimer &TmrTimeoutComunicOK() { return FTmrTimeoutComunicOK; }
    StepTimer &TmrTimeoutChallengeSGW() { return FTmrTimeoutChallengeSGW; }
    // Runs every timer that is due (tests on the manual clock).
    void RunDue();

    // Command of a question type ("40" ... "43"); throws for an unknown type.
    static QString ComandoInfo(int _Tipo);
    // A year as two hex bytes, most significant first (2015: "07 DF").
    static QString AnoHexa(int _Ano);
    // The debug-file tag of a close: "OK_" or "CANCEL_" and the system number in five digits.
    static QString TagFechamento(int _Resultado, int _Sistema);

private:
    void Assina();
    void tmrControlTimer(int _Passo);
    void tmrConexaoAtivaTimer();
    void tmrTimeoutComunicOKTimer();
    void tmrTimeoutApagarFalhasTimer();
    void tmrTimeoutChallengeSGWTimer();

    void SgwLeDado(int _Passo);
    void SgwCert();
    void SgwCertRecebido(GatewayLogin::Result _Resultado);
    void ChamaSgw(std::function<void(std::function<void(GatewayLogin::Result)>)> _Pede,
                  std::function<void(GatewayLogin::Result)> _Fim);
    void SgwEnviaCert();
    void SgwAntesOpcao();
    void SgwVerifica();
    // A gateway service call failed: logs _Log + the reason, tells the technician, closes.
    void SgwFalhou(const QString &_Log, GatewayLogin::Result _Resultado);
    void SgwEnviaChallenge();
    void SgwTrack();
    void SgwOpcao();
    // Gateway open: the load goes on to ready, an option opens.
    void SgwSegue();

    void InicioCarga();
    void ConfiguraEquipamento();
    void ProgramaECarrega();
    void Perguntas(bool _Respondida);
    void PerguntaAno();
    void IniciaComunicacao();
    void Pronto();
    void Fecha();
    void Fim();

    void FechaCancelado();
    void FechaPerda();
    void InformaEFechaCancelado(const QString &_TituloKey, const QString &_Key);
    void ParaTimers();
    void ProgressoCarga(int _Etapa);
    void MostraAguarde();
    void Vai(int _Passo);
    void FimCancelamento();
    void HabilitaConexaoAtiva(bool _Retomar);
    void Retoma();
    bool MensagemAberta() const;
    bool Reconectando() const;
    void Reconexao();

    void AdicionaInfoUCE(const TClassInfoUCE &_Info);
    void OnProtocoloAtivo();
    void OnProtocoloInativo();
    void OnProtocoloInativoGen();
    void OnMostraMsgUsuario(int _Texto, int _Btn1, int _Btn2, const QString &_Extra);

    TClassConnectionManager &FConexao;
    TClassMenu &FMenu;
    Clock &FClock;
    std::function<void()> FCarregaSistema;
    bool FDiagnosticoSGW;

    bool FClosing = false;
    bool FFechado = false;
    bool FFinalizado = false;
    bool FFechamentoPendente = false;
    bool FFechaPedido = false;
    bool FEmCarga = true;
    bool FRodouProtocoloAtivo = false;
    // A reconnection runs (progress shown) until the protocol is active again.
    bool FEmReconexao = false;
    // The scanner is being reset and reloaded: its inactive-protocol answers are stale.
    bool FReconectando = false;
    bool FStopTimers = false;
    bool FKeepAlivePausado = false;
    bool FApagaFalhasRecebida = false;
    int FPausas = 0;
    int FQtdCargas = 0;
    int FQtdDAFault = 0;
    int FQtdTentativasReconexao = kTentativasReconexao;
    int FCloseResult = 1;
    qint64 FControlDateTime = 0;
    std::vector<TClassInfoUCE> FInfoUCEList;
    // The questions still to ask, copied from the menu model when the asking starts: the
    // model's list is left whole, so a reconnection asks them all again.
    std::deque<TClassInfo_Solicitada> FPerguntas;
    std::unique_ptr<Pausa> FPausaApagar;
    // Ends the session's waits while loading when the technician cancels.
    std::shared_ptr<CancelamentoEspera> FCancelamento;
    bool FCargaCancelada = false;
    std::unique_ptr<TClass_FalhasManager> FFalhasManager;
    std::shared_ptr<DiagnosisJournal> FJournal;
    std::shared_ptr<bool> FVivo = std::make_shared<bool>(true);

    StepTimer FTmrControl;
    StepTimer FTmrConexaoAtiva;
    StepTimer FTmrTimeoutComunicOK;
    StepTimer FTmrTimeoutApagarFalhas;
    StepTimer FTmrTimeoutChallengeSGW;
    TClassSgwManager *FSgw = nullptr;
    TSgwTestRequested FTestRequested = TSgwTestRequested::sgwNone;
    std::function<void()> FAbreOpcaoSgw;
    std::unique_ptr<Pausa> FPausaSgw;
    // A gateway service call is in flight (its answer comes through the manager).
    bool FAguardaServico = false;
    int FTentativasChallenge = 0;
    std::vector<EventToken> FTokens;
    std::unique_ptr<AiAnalysisSteps> FSagen;
};
