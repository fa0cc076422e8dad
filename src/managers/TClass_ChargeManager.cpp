/*
 * Loads the menu model's selected system as a chain of states run by one step timer: each state
 * does its check and arms the next, in the order connection, service pack and reset, adapter
 * choice, optional gateway login, CAN FD check, AI diagnosis check, then opening the diagnosis
 * menu. A state that waits on a dialog, the gateway or the connection hands over a callback that
 * captures the current generation number and a weak pointer to FVivo. An answer that arrives after
 * its load ended, or after the manager died, therefore does nothing. EncerraCarga is the only
 * place FEmCarga is cleared; Reporta also raises the error event, and Protegido turns an exception
 * in a state into "falhaCarga".
 */
#include "TClass_ChargeManager.h"

#include "AppError.h"
#include "AppObjects.h"
#include "DialogService.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClassSystemDebug.h"
#include "TClass_Brisel.h"

namespace {

// Scanners from this service pack on know every system program this database sends.
constexpr int kUltimoServicePackAntigo = 82;
// Adapter numbers at or above this name a group of two adapters to choose from.
constexpr int kPrimeiroGrupoAdaptador = 200;
// Number 0 stands for the plain OBD cable.
constexpr quint32 kAdaptadorPadrao = 86;
constexpr quint32 kAdaptadorCanFd = 85;

bool AdaptadorSgw(const TClassAdaptador &_Adap)
{
    // Adapters numbered 93 to 95 are treated as security-gateway adapters: choosing one leads to
    // the gateway login and an SGW diagnosis.
    return _Adap.FID >= 93 && _Adap.FID <= 95;
}

QString NomeAdaptador(const TClassAdaptador &_Adap)
{
    // Gateway adapters are shown to the technician as OBD plus the translated gateway label, not
    // by their stored name.
    if (AdaptadorSgw(_Adap))
        return QStringLiteral("OBD (") + Traduz(QStringLiteral("strAuthSGW")) + QLatin1Char(')');
    return _Adap.FNome;
}

TClassAdaptador *AdaptadorPorNumero(TClassMenu &_Menu, quint32 _Numero)
{
    // A system's adapter number 0 is looked up as kAdaptadorPadrao: 0 gives ID 86, while 12 is
    // looked up as 12. Callers treat a nullptr result as "not found".
    return _Menu.GetAdaptadorByID(qint32(_Numero == 0 ? kAdaptadorPadrao : _Numero));
}

// The scanners that run the AI diagnosis.
bool FazDiagnosticoIA(TType_Equipamento _Tipo)
{
    // Every X-family scanner also counts as running the AI diagnosis, through FamiliaX.
    return _Tipo == TType_Equipamento::BriselV5 || _Tipo == TType_Equipamento::BriselPad3 || TClass_ChargeManager::FamiliaX(_Tipo);
}

QString NomeOuVazio(const TClassDefaultMnuValue *_Item)
{
    // A menu level with nothing selected appears as empty text in the log line.
    return _Item ? _Item->FNome : QString();
}

} // namespace

TClass_ChargeManager::TClass_ChargeManager(AppObjects &_App, TAbreDiagnostico _AbreDiagnostico)
    : FApp(_App), FAbreDiagnostico(std::move(_AbreDiagnostico)),
      FTmrControl([this](int _Estado) { tmrControlTimer(_Estado); }, _App.clock)
{
}

TClass_ChargeManager::~TClass_ChargeManager()
{
    // The timer is stopped and the connection subscriptions dropped first, so none of them reaches
    // a manager being destroyed. Resetting FVivo expires the weak pointers held by open dialogs
    // and by the gateway callback. FGateway is never null, because SetGatewayLogin falls back to
    // FSemGateway.
    FTmrControl.Stop();
    FTokenAfterConnect.Reset();
    FTokenDiagDestroyed.Reset();
    FVivo.reset();
    FGateway->CleanAuth();
}

void TClass_ChargeManager::SetGatewayLogin(GatewayLogin *_Gateway)
{
    // A null gateway falls back to the member no-op gateway, so FGateway is dereferenced
    // everywhere without checks.
    FGateway = _Gateway ? _Gateway : &FSemGateway;
}

void TClass_ChargeManager::HabilitaTimer(TControlStatusSistemas _Estado)
{
    // A request made while a load runs is dropped, with one exception. If the running load still
    // waits for a connection that the connection manager has given up on (none created and no
    // pending action), that load is ended and the new one takes its place.
    if (FEmCarga) {
        // A connection attempt that ended without a word (the connection kind was never
        // chosen) leaves nothing running: the new load takes its place.
        TClassConnectionManager *conexao = FApp.connectionManager.get();
        const bool conexaoParada =
            !conexao || (!conexao->GetConnectionCreated() && conexao->GetAcaoPendente() == TTypeAction::aacNone);
        if (!(FAguardaConexao && conexaoParada)) {
            AddDebug(QStringLiteral("Carga do sistema em andamento: pedido ignorado"));
            return;
        }
        AddDebug(QStringLiteral("Carga do sistema: conexão anterior abandonada"));
        EncerraCarga();
    }
    // IniciaCarga bumps the generation before the first state is armed, so callbacks from any
    // earlier load become stale.
    IniciaCarga();
    Avanca(_Estado);
}

void TClass_ChargeManager::IniciaCarga()
{
    FEmCarga = true;
    ++FGeracao;
    FAguardaConexao = false;
    FDiagnosticoSGW = false;
    FAdapterSelected.clear();
    FAdap1 = FAdap2 = nullptr;
    // The model and its adapter are remembered so that EncerraCarga can give the adapter back.
    FMenuDaCarga = MenuModel();
    FAdaptadorAnterior = FMenuDaCarga ? FMenuDaCarga->AdaptadorSelecionado() : nullptr;
}

void TClass_ChargeManager::Avanca(TControlStatusSistemas _Estado)
{
    // Arm stores the state as the timer's tag, which Estado() reads back; the state runs later
    // from the event loop, not inside this call.
    FTmrControl.Arm(int(_Estado));
}

void TClass_ChargeManager::EncerraCarga()
{
    // This may be called when no load runs: the adapter restore below is then skipped, because
    // FEmCarga is already false.
    FTmrControl.Stop();
    FTokenAfterConnect.Reset();
    FTokenDiagDestroyed.Reset();
    FAguardaConexao = false;
    // A model loaded meanwhile has its own selection.
    if (FEmCarga && MenuModel() && MenuModel() == FMenuDaCarga)
        MenuModel()->SetAdaptadorSelecionado(FAdaptadorAnterior);
    FEmCarga = false;
    FDiagnosticoSGW = false;
    Dialogs().HideStatus();
}

// The load is ended before the event is raised, so a listener already sees CargaEmAndamento() as
// false.
void TClass_ChargeManager::Reporta(const QString &_Chave)
{
    EncerraCarga();
    if (FEventError)
        FEventError(_Chave);
}

template <typename Fn>
void TClass_ChargeManager::Protegido(const QString &_Contexto, Fn &&_Fn)
{
    // Only exceptions derived from std::exception are caught here.
    try {
        _Fn();
    } catch (const std::exception &e) {
        AddDebug(_Contexto + AppError::Texto(e));
        Reporta(QStringLiteral("falhaCarga"));
    }
}

// Throws AppError when there is no connection manager, no scanner, or the scanner is disconnected;
// inside Protegido this ends the load with "falhaCarga".
TClass_Brisel &TClass_ChargeManager::Sessao() const
{
    TClassConnectionManager *conexao = FApp.connectionManager.get();
    TClass_Brisel *brisel = conexao ? conexao->GetBrisel() : nullptr;
    if (!brisel || !brisel->GetConectado())
        throw AppError(QStringLiteral("Scanner não conectado"));
    return *brisel;
}

// With no model or no selected system, the load ends with "sistemaNaoSelecionado" and callers
// simply return.
bool TClass_ChargeManager::SelecaoValida()
{
    if (MenuModel() && MenuModel()->SistemaSelecionado())
        return true;
    AddDebug(QStringLiteral("Carga do sistema: nenhum sistema selecionado"));
    Reporta(QStringLiteral("sistemaNaoSelecionado"));
    return false;
}

void TClass_ChargeManager::tmrControlTimer(int _Estado)
{
    // A tick that fires after the load ended is ignored.
    if (!FEmCarga)
        return;
    switch (TControlStatusSistemas(_Estado)) {
    case TControlStatusSistemas::taCreateConnection:
        Protegido(QStringLiteral("Exceção ao criar conexão. Ex: "), [this] { CreateConnection(); });
        break;
    case TControlStatusSistemas::taPreparaCargaSistema:
        Protegido(QStringLiteral("Exceção ao preparar carga do sistema. Ex: "), [this] { PreparaCargaSistema(); });
        break;
    case TControlStatusSistemas::taVerificaAdaptador:
        Protegido(QStringLiteral("Exceção ao verificar adaptador. Ex: "), [this] { VerificaAdaptador(); });
        break;
    case TControlStatusSistemas::taVerificaoFamiliaX:
        Protegido(QStringLiteral("Exceção ao verificar CAN FD. Ex: "), [this] { VerificaFamiliaX(); });
        break;
    // This state only shows the wait status and moves on to the AI diagnosis check.
    case TControlStatusSistemas::taVerificaCRCFlx:
        Dialogs().WaitStatus();
        Avanca(TControlStatusSistemas::taChamaDiagnostico);
        break;
    case TControlStatusSistemas::taChamaDiagnostico:
        Protegido(QStringLiteral("Exceção ao verificar diagnóstico IA. Ex: "), [this] { ChamaDiagnostico(); });
        break;
    // OpenDiagnostico has its own try/catch, so it is not wrapped in Protegido.
    case TControlStatusSistemas::taOpenDiagnostico:
        OpenDiagnostico();
        break;
    }
}

// There are three cases. A connected scanner goes straight to preparing the load. A facade that
// was created but is not connected is destroyed first. With no connection, the search is started.
void TClass_ChargeManager::CarregaSistemaSelecionado()
{
    TClassConnectionManager *cm = FApp.connectionManager.get();
    if (cm && cm->GetConnectionCreated() && cm->GetConnected()) {
        HabilitaTimer(TControlStatusSistemas::taPreparaCargaSistema);
        return;
    }
    if (cm && cm->GetConnectionCreated()) {
        AddDebug(QStringLiteral("Conexão criada - não conectado"));
        // The stale facade goes first, so the connection search in CreateConnection starts from
        // nothing.
        cm->DestroyDiag();
    } else {
        AddDebug(QStringLiteral("Conexão não criada"));
    }
    HabilitaTimer(TControlStatusSistemas::taCreateConnection);
}

void TClass_ChargeManager::CreateConnection()
{
    TClassConnectionManager *conexao = FApp.connectionManager.get();
    if (!SelecaoValida())
        return;
    if (!conexao) {
        Reporta(QStringLiteral("falhaCarga"));
        return;
    }
    // The generation is captured so that both callbacks can tell whether they still belong to this
    // load.
    const quint64 geracao = FGeracao;
    FAguardaConexao = true;
    // On connect, both subscriptions are dropped so that a later destruction of the facade is not
    // taken for a failed search; then the load prepares the system.
    FTokenAfterConnect = conexao->Event_AfterConnect.Subscribe([this, geracao] {
        if (!CargaAtual(geracao) || !FAguardaConexao)
            return;
        FAguardaConexao = false;
        FTokenAfterConnect.Reset();
        FTokenDiagDestroyed.Reset();
        Avanca(TControlStatusSistemas::taPreparaCargaSistema);
    });
    // A search that fails says why itself and lets the facade go: the load ends with it. A
    // facade replaced by a new one is no end.
    FTokenDiagDestroyed = conexao->Event_DiagDestroyed.Subscribe([this, geracao, conexao] {
        // A destruction is ignored while a connection still exists, which is the case when the
        // facade was replaced by a new one.
        if (!CargaAtual(geracao) || !FAguardaConexao || conexao->GetConnectionCreated())
            return;
        AddDebug(QStringLiteral("Carga do sistema: scanner não conectado"));
        // The load ends without the error event, since the failed search reports itself.
        EncerraCarga();
    });
    conexao->CreateConnection();
}

void TClass_ChargeManager::PreparaCargaSistema()
{
    Dialogs().WaitStatus();
    if (!SelecaoValida())
        return;
    TClass_Brisel &brisel = Sessao();
    // A scanner at service pack kUltimoServicePackAntigo or lower is asked to update: 82 stops the
    // load, 83 goes on.
    if (brisel.GetVersaoServicePack() <= kUltimoServicePackAntigo) {
        EncerraCarga();
        Dialogs().Information(QStringLiteral("Atencao"), QStringLiteral("AtualizarEquipamento"));
        return;
    }
    const TClassMenu &menu = *MenuModel();
    const TClassAssocSistema &sistema = *menu.SistemaSelecionado();
    AddDebug(QStringLiteral("Carregando sistema: ") + sistema.FNome + QStringLiteral(" (")
             + QString::number(sistema.FID) + QStringLiteral(") ") + NomeOuVazio(menu.MontadoraSelecionada())
             + QStringLiteral(" / ") + NomeOuVazio(menu.GrupoSelecionado()) + QLatin1Char(' ')
             + NomeOuVazio(menu.ModeloSelecionado()));
    // When the reset fails, the facade is destroyed as well, so the next load reconnects from
    // scratch.
    if (!brisel.Reset()) {
        EncerraCarga();
        Dialogs().Information(QStringLiteral("Atencao"), QStringLiteral("falhaReset"));
        FApp.connectionManager->DestroyDiag();
        return;
    }
    Avanca(TControlStatusSistemas::taVerificaAdaptador);
}

void TClass_ChargeManager::VerificaAdaptador()
{
    // The gateway flag and both adapters are cleared first, so an early failure leaves nothing
    // from a previous run.
    FDiagnosticoSGW = false;
    FAdap1 = FAdap2 = nullptr;
    if (!SelecaoValida())
        return;
    TClassMenu &menu = *MenuModel();
    const quint32 numero = menu.SistemaSelecionado()->FAdaptadorID;
    // Numbers below 200 name a single adapter, for example 85 for the CAN FD adapter. Numbers of
    // 200 or more are a group ID, and both adapters of the group must resolve.
    if (numero < kPrimeiroGrupoAdaptador) {
        FAdap1 = AdaptadorPorNumero(menu, numero);
        if (!FAdap1) {
            AddDebug(QStringLiteral("Adaptador não encontrado: ") + QString::number(numero));
            Reporta(QStringLiteral("adaptadorNaoEncontrado"));
            return;
        }
        // A single adapter acts as choice "0", which selects FAdap1.
        TrataAdaptadorEscolhido(QStringLiteral("0"));
        return;
    }
    const TClassGrupoAdaptador *grupo = menu.GetGrupoAdaptadorByID(qint32(numero));
    if (grupo) {
        FAdap1 = AdaptadorPorNumero(menu, grupo->FAdaptador_1);
        FAdap2 = AdaptadorPorNumero(menu, grupo->FAdaptador_2);
    }
    if (!FAdap1 || !FAdap2) {
        AddDebug(QStringLiteral("Grupo de adaptadores incompleto: ") + QString::number(numero));
        Reporta(QStringLiteral("adaptadorNaoEncontrado"));
        return;
    }
    // The wait status is hidden so that the choice dialog is visible.
    Dialogs().HideStatus();
    const quint64 geracao = FGeracao;
    std::weak_ptr<const bool> vivo = FVivo;
    Dialogs().TwoChoice(
        QStringLiteral("Atencao"), QStringLiteral("selecioneAdaptador"), NomeAdaptador(*FAdap1), NomeAdaptador(*FAdap2),
        QStringLiteral("0"), QStringLiteral("1"), [this, vivo, geracao](int, const QString &_Valor) {
            // Any answer other than "0" or "1" is taken as a cancel.
            if (vivo.expired() || !CargaAtual(geracao))
                return;
            if (_Valor != QLatin1String("0") && _Valor != QLatin1String("1")) {
                AddDebug(QStringLiteral("Escolha do adaptador cancelada"));
                EncerraCarga();
                Dialogs().Information(QStringLiteral("Informacao"), QStringLiteral("diagnosticoCancelado"));
                return;
            }
            // The answer arrives outside the timer, so it gets its own Protegido.
            Protegido(QStringLiteral("Exceção ao verificar adaptador. Ex: "),
                      [this, _Valor] { TrataAdaptadorEscolhido(_Valor); });
        });
}

void TClass_ChargeManager::TrataAdaptadorEscolhido(const QString &_Valor)
{
    // The choice is kept so that OnResultadoGateway selects the same adapter once the login has
    // succeeded.
    FAdapterSelected = _Valor;
    TClassAdaptador *adaptador = _Valor == QLatin1String("1") ? FAdap2 : FAdap1;
    // A non-gateway adapter is set on the menu at once; a gateway adapter is set only after the
    // login succeeds.
    if (!AdaptadorSgw(*adaptador)) {
        MenuModel()->SetAdaptadorSelecionado(adaptador);
        Avanca(TControlStatusSistemas::taVerificaoFamiliaX);
        return;
    }
    FDiagnosticoSGW = true;
    TClass_Brisel &brisel = Sessao();
    const quint32 serie = brisel.GetNrSerie();
    const QString identificador = brisel.GetUUID();
    const quint64 geracao = FGeracao;
    std::weak_ptr<const bool> vivo = FVivo;
    // One answer per login, whatever the service does.
    auto respondido = std::make_shared<bool>(false);
    FGateway->Login(serie, identificador,
                    [this, vivo, geracao, respondido](GatewayLogin::Result _Resultado, const QString &_Erro) {
                        if (*respondido || vivo.expired() || !CargaAtual(geracao))
                            return;
                        *respondido = true;
                        OnResultadoGateway(_Resultado, _Erro);
                    });
}

void TClass_ChargeManager::OnResultadoGateway(GatewayLogin::Result _Resultado, const QString &_Erro)
{
    // Every result except LoggedIn ends the load. For Error, the service's own text is passed on
    // as the event argument.
    switch (_Resultado) {
    case GatewayLogin::Result::NoAccess:
        AddDebug(QStringLiteral("****** Não foi possível acessar api SGW!"));
        Reporta(QStringLiteral("semAcessoServerSGW"));
        break;
    case GatewayLogin::Result::Error:
        AddDebug(QStringLiteral("****** Erro: ") + _Erro);
        Reporta(_Erro);
        break;
    case GatewayLogin::Result::LoggedIn:
        MenuModel()->SetAdaptadorSelecionado(FAdapterSelected == QLatin1String("1") ? FAdap2 : FAdap1);
        Avanca(TControlStatusSistemas::taVerificaoFamiliaX);
        break;
    case GatewayLogin::Result::LoggedOut:
        AddDebug(QStringLiteral("****** logout realizado com sucesso!"));
        Reporta(QStringLiteral("logoutSgwSucesso"));
        break;
    case GatewayLogin::Result::WebLoginNeeded:
        AddDebug(QStringLiteral("****** nenhuma autenticacao localizada - autenticação cancelada? usuário inválido?"));
        Reporta(QStringLiteral("authNaoLocalizada"));
        break;
    default:
        // A login answers none of the others: nothing goes on from here.
        AddDebug(QStringLiteral("Resultado SGW inesperado no login: ") + QString::number(int(_Resultado)));
        EncerraCarga();
        break;
    }
}

bool TClass_ChargeManager::FamiliaX(TType_Equipamento _Tipo)
{
    // Exactly four scanner types form the X family.
    return _Tipo == TType_Equipamento::BriselV5X || _Tipo == TType_Equipamento::BriselPad3X
           || _Tipo == TType_Equipamento::BriselV6 || _Tipo == TType_Equipamento::BriselV6S;
}

void TClass_ChargeManager::VerificaFamiliaX()
{
    TClass_Brisel &brisel = Sessao();
    const TClassAdaptador *adaptador = MenuModel() ? MenuModel()->AdaptadorSelecionado() : nullptr;
    // The CAN FD check applies only to an X-family scanner with adapter 85 selected; any other
    // case goes straight on.
    if (!FamiliaX(brisel.GetTipoEquipamento()) || !adaptador || adaptador->FID != kAdaptadorCanFd) {
        AddDebug(QStringLiteral("Scanner não é da família X"));
        Avanca(TControlStatusSistemas::taVerificaCRCFlx);
        return;
    }
    // CAN FD is already programmed, so no question is asked.
    if (brisel.GetCanFD_OK()) {
        Avanca(TControlStatusSistemas::taVerificaCRCFlx);
        return;
    }
    AddDebug(QStringLiteral("CAN FD NÃO PROGRAMADO!"));
    const quint64 geracao = FGeracao;
    std::weak_ptr<const bool> vivo = FVivo;
    Dialogs().TwoChoice(QStringLiteral("atencao"), QStringLiteral("canFDnaoProgramado"), QStringLiteral("cancelar"),
                        QStringLiteral("continuar"), QStringLiteral("0"), QStringLiteral("1"),
                        [this, vivo, geracao](int, const QString &_Valor) {
                            if (vivo.expired() || !CargaAtual(geracao))
                                return;
                            // "1" means continue; any other answer ends the load with the cancel
                            // message.
                            if (_Valor == QLatin1String("1")) {
                                Avanca(TControlStatusSistemas::taVerificaCRCFlx);
                                return;
                            }
                            EncerraCarga();
                            Dialogs().Information(QStringLiteral("Informacao"), QStringLiteral("diagnosticoCancelado"));
                        });
}

void TClass_ChargeManager::ChamaDiagnostico()
{
    TClass_Brisel &brisel = Sessao();
    // The AI check runs only for AI-capable scanners with a selected system; the model is 0 when
    // none is selected. The load stops only if the check is accepted, SAGEN is available and
    // RequestSAGENType(1) fails; in every other case it goes on.
    if (FazDiagnosticoIA(brisel.GetTipoEquipamento()) && MenuModel() && MenuModel()->SistemaSelecionado()) {
        const TClassMenu &menu = *MenuModel();
        const TClassAssocSistema &sistema = *menu.SistemaSelecionado();
        const int modelo = menu.ModeloSelecionado() ? menu.ModeloSelecionado()->FID : 0;
        if (brisel.RequestCheckSAGEN(sistema.FModeloFLX, modelo, int(sistema.FID)) && brisel.GetSagenAvailable()
            && !brisel.RequestSAGENType(1)) {
            EncerraCarga();
            Dialogs().Information(QStringLiteral("Informacao"), QStringLiteral("sagenNaoPossivel"));
            FApp.connectionManager->DestroyDiag();
            return;
        }
    }
    Avanca(TControlStatusSistemas::taOpenDiagnostico);
}

void TClass_ChargeManager::OpenDiagnostico()
{
    Dialogs().HideStatus();
    // The gateway flag is handed to the connection manager and to the gateway before the menu
    // opens.
    const bool sgw = FDiagnosticoSGW;
    if (FApp.connectionManager)
        FApp.connectionManager->SetDiagnosticoSGW(sgw);
    FGateway->SetEmAutenticacao(sgw);
    std::weak_ptr<const bool> vivo = FVivo;
    // Heard once, and only by the load that opened the menu (not when the program is closing).
    auto aoFechar = [this, vivo, geracao = FGeracao] {
        if (!vivo.expired() && geracao == FGeracao)
            DiagnosticoFechado();
    };
    try {
        if (FAbreDiagnostico) {
            FAbreDiagnostico(sgw, aoFechar);
        } else {
            AddDebug(QStringLiteral("Carga do sistema: nenhuma tela de diagnóstico"));
            aoFechar();
        }
    } catch (const std::exception &e) {
        // If the manager was destroyed inside the opener, nothing else is touched.
        if (vivo.expired())
            return;
        AddDebug(QStringLiteral("Exceção ao abrir diagnóstico. Ex: ") + AppError::Texto(e));
        Reporta(QStringLiteral("falhaCarga"));
    }
}

void TClass_ChargeManager::DiagnosticoFechado()
{
    // This guards against a second close call and against a load that has already ended.
    if (!FEmCarga)
        return; // told twice, or the load already ended
    std::weak_ptr<const bool> vivo = FVivo;
    AddDebug(QStringLiteral("frmMenuDiagnosticoOrva6 - fechado"));
    // The system stays loaded for the menu's own use: the adapter chosen is kept.
    FAdaptadorAnterior = MenuModel() ? MenuModel()->AdaptadorSelecionado() : nullptr;
    EncerraCarga();
    // The after-close event fires only once the reminder is closed, and only if the manager is
    // still alive.
    Dialogs().Information(QStringLiteral("Atencao"), QStringLiteral("NaoEsquecaScanner"), [this, vivo](int) {
        if (!vivo.expired() && FEventAfterDiagnosisClose)
            FEventAfterDiagnosisClose();
    });
}
