#pragma once

#include "EventSlot.h"
#include "GatewayLogin.h"
#include "StepTimer.h"
#include "TType_Equipamento.h"

#include <QString>

#include <functional>
#include <memory>

struct AppObjects;
class TClassAdaptador;
class TClassMenu;
class TClass_Brisel;

// The states a system load passes through before the diagnosis menu opens.
enum class TControlStatusSistemas {
    taCreateConnection,
    taPreparaCargaSistema,
    taVerificaAdaptador,
    taVerificaoFamiliaX,
    taVerificaCRCFlx,
    taChamaDiagnostico,
    taOpenDiagnostico
};

// Loads the selected system of the menu model: a connected scanner, its service pack, the
// adapter, the CAN FD and AI checks, then the diagnosis menu. One instance, made by the main
// menu; every screen that starts a diagnosis arms it and listens to its events by token.
class TClass_ChargeManager
{
public:
    // The scanners that may carry a CAN FD adapter (the X family).
    static bool FamiliaX(TType_Equipamento _Tipo);
    // Opens the diagnosis menu for the loaded system; _AoFechar runs once it has closed (the
    // menu lives in the event loop, no nested loop). Given by whoever composes the screens: a
    // manager knows no screen. _DiagnosticoSGW: the chosen adapter is a security-gateway adapter.
    using TAbreDiagnostico = std::function<void(bool _DiagnosticoSGW, std::function<void()> _AoFechar)>;

    TClass_ChargeManager(AppObjects &_App, TAbreDiagnostico _AbreDiagnostico);
    ~TClass_ChargeManager();
    TClass_ChargeManager(const TClass_ChargeManager &) = delete;
    TClass_ChargeManager &operator=(const TClass_ChargeManager &) = delete;

    // Arms the next state; the load runs from the event loop (25 ms per state). Starts a
    // load: refused (with a log line) while another one runs.
    void HabilitaTimer(TControlStatusSistemas _Estado);
    // Starts the load of the menu model's selected system the one way every screen does: on
    // the connected scanner, else after finding one (a facade left without a connection goes
    // first).
    void CarregaSistemaSelecionado();
    // A load is running: from its arming until it stops, or until the diagnosis menu closed.
    bool CargaEmAndamento() const { return FEmCarga; }
    // The gateway service (not owned); nullptr: none, a gateway adapter cannot be used.
    void SetGatewayLogin(GatewayLogin *_Gateway);
    // The chosen adapter is a security-gateway adapter (valid once the adapter is chosen).
    bool DiagnosticoSGW() const { return FDiagnosticoSGW; }
    // The state armed last, and its timer (tests drive it on the manual clock).
    TControlStatusSistemas Estado() const { return TControlStatusSistemas(FTmrControl.Tag()); }
    StepTimer &TmrControl() { return FTmrControl; }

    // The technician closed the reminder shown after the diagnosis menu closed.
    EventSlot<> FEventAfterDiagnosisClose;
    // The load stopped; the argument is a dictionary key (or the gateway service's own text).
    EventSlot<const QString &> FEventError;

private:
    void tmrControlTimer(int _Estado);
    void Avanca(TControlStatusSistemas _Estado);
    void IniciaCarga();
    // The load ends here: the timer stops, nothing waits for the connection, the menu's
    // adapter is the one of before the load, and the status goes.
    void EncerraCarga();
    // Ends the load and tells the screen that started it.
    void Reporta(const QString &_Chave);
    // Runs one piece of the load; an exception ends it with "falhaCarga".
    template <typename Fn>
    void Protegido(const QString &_Contexto, Fn &&_Fn);
    // A callback of the load that began at _Geracao still applies.
    bool CargaAtual(quint64 _Geracao) const { return FEmCarga && FGeracao == _Geracao; }
    TClass_Brisel &Sessao() const;
    bool SelecaoValida();

    void CreateConnection();
    void PreparaCargaSistema();
    void VerificaAdaptador();
    void TrataAdaptadorEscolhido(const QString &_Valor);
    void OnResultadoGateway(GatewayLogin::Result _Resultado, const QString &_Erro);
    void VerificaFamiliaX();
    void ChamaDiagnostico();
    void OpenDiagnostico();
    void DiagnosticoFechado();

    AppObjects &FApp;
    TAbreDiagnostico FAbreDiagnostico;
    NoGatewayLogin FSemGateway;
    GatewayLogin *FGateway = &FSemGateway;
    StepTimer FTmrControl;

    bool FEmCarga = false;
    // Counts loads: a late answer (a dialog, the gateway, the connection) of an ended load
    // finds another number and does nothing.
    quint64 FGeracao = 0;
    bool FAguardaConexao = false;
    QString FAdapterSelected;
    TClassAdaptador *FAdap1 = nullptr;
    TClassAdaptador *FAdap2 = nullptr;
    // The menu's adapter when the load began, given back when it stops.
    TClassAdaptador *FAdaptadorAnterior = nullptr;
    const TClassMenu *FMenuDaCarga = nullptr;
    bool FDiagnosticoSGW = false;
    EventToken FTokenAfterConnect;
    EventToken FTokenDiagDestroyed;
    // Dropped when the manager goes: callbacks still held by dialogs or services see it.
    std::shared_ptr<const bool> FVivo = std::make_shared<const bool>(true);
};
