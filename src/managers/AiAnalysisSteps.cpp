/*
 * Runs the AI options of the diagnosis menu as a small state machine that the menu's step timer
 * advances. Each public entry sets FOcupado, and each step then either arms the next step through
 * FVai, waits for a dialog answer or a scanner event, or ends the flow through Termina. The
 * entries refuse to start while a flow is busy or the menu is closing, and Passo ignores any step
 * that arrives after the flow has ended. Callbacks that may arrive later hold a weak_ptr to FVivo,
 * so an answer that reaches a destroyed object is dropped.
 */
#include "AiAnalysisSteps.h"

#include "AiService.h"
#include "AppError.h"
#include "DialogService.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClassSystemDebug.h"
#include "TClass_Brisel.h"
#include "TClass_FalhasManager.h"
#include "TListaFalhasDTB.h"
#include "V1_ReportSagenClass.h"

namespace {
const QString kInformacao = QStringLiteral("Informacao");
// Dictionary key of the notice shown whenever a confirmation is refused or interrupted by the menu
// closing.
const QString kCancelada = QStringLiteral("operacaoCancelada");
} // namespace

AiAnalysisSteps::AiAnalysisSteps(DiagnosisSteps &_Steps, TClassConnectionManager &_Conexao, TClassMenu &_Menu,
                                 std::function<void(int)> _Vai)
    : FSteps(_Steps), FConexao(_Conexao), FMenu(_Menu), FVai(std::move(_Vai))
{
}

AiAnalysisSteps::~AiAnalysisSteps() = default;

// Lets the menu route only these step numbers to Passo; any other value gives false and is left to
// the menu.
bool AiAnalysisSteps::EhPasso(int _Passo)
{
    switch (_Passo) {
    case psDepoisAnalise:
    case psRelatorioPids:
    case psRequisicao:
    case psAssistente:
    case psAnalise:
    case psVerificaPids:
    case psVerificaFalhas:
    case psLeFalhas:
        return true;
    default:
        return false;
    }
}

// Every fault adds its title id and code, in list order, but only out-of-range parameters are
// taken, and only until kMaxPidsChave have been collected. For example, with eight parameters of
// which the 2nd, 4th, 5th, 6th, 7th and 8th are out of range, the key carries the ids of the 2nd,
// 4th, 5th, 6th and 7th.
QString AiAnalysisSteps::MontaChave(int _Idioma, quint32 _Serie, int _Sistema, int _Modelo,
                                    const TListaFalhasDTB &_Falhas, const std::vector<V1_ReportSagenClass> &_Pids)
{
    QStringList titulos, codigos, pids;
    for (const auto &f : _Falhas.Lista()) {
        titulos << QString::number(f->FTituloID);
        codigos << f->FFalhaPC;
    }
    for (const V1_ReportSagenClass &p : _Pids) {
        if (pids.size() >= kMaxPidsChave)
            break;
        if (p.ForaDaFaixa())
            pids << QString::number(p.FParamId);
    }
    return AiService::ChaveTexto(_Idioma, _Serie, quint32(_Sistema), quint32(_Modelo), titulos, codigos, pids);
}

// A missing scanner object counts as closing, which is what lets Passo and UltimaAnalise
// dereference Brisel() without a null check once this returned false.
bool AiAnalysisSteps::Fechando() const
{
    return FSteps.GetFechando() || !FSteps.Brisel();
}

void AiAnalysisSteps::Informa(const QString &_Key)
{
    Dialogs().Information(kInformacao, _Key);
}

void AiAnalysisSteps::Termina(bool _EscondeStatus)
{
    // Clearing both flags and both subscriptions means a late progress event or fault-list event
    // can no longer reach a flow that has finished.
    FOcupado = false;
    FLendoFalhas = false;
    FTokenProgresso.Reset();
    FTokenFalhas.Reset();
    if (_EscondeStatus && Dialogs().StatusShowing())
        Dialogs().HideStatus();
    // Last: dropping the pause may resume the supervision at once.
    FPausa.reset();
}

void AiAnalysisSteps::Cancela()
{
    // The close that cancels owns the status it shows.
    if (FOcupado)
        Termina(false);
}

void AiAnalysisSteps::ExecutaAnalise()
{
    if (FOcupado || Fechando())
        return;
    FOcupado = true;
    // With adOpenIAPids, psDepoisAnalise leads to the parameter report once the analysis is done.
    FAfterSagen = adOpenIAPids;
    PedeAnalise();
}

void AiAnalysisSteps::UltimaAnalise()
{
    if (FOcupado || Fechando())
        return;
    TClass_Brisel *b = FSteps.Brisel();
    FOcupado = true;
    // A report from an earlier analysis already exists, so the flow goes straight to it without
    // asking.
    if (!b->GetPidSagenList().empty()) {
        FVai(psRelatorioPids);
        return;
    }
    // Otherwise the user is asked first; on OK the analysis runs and then the report opens, and on
    // a refusal Pergunta ends the flow.
    Pergunta(kInformacao, QStringLiteral("sagENnaoExecutado"), [this] {
        FAfterSagen = adOpenIAPids;
        PedeAnalise();
    });
}

void AiAnalysisSteps::Assistente()
{
    if (FOcupado || Fechando())
        return;
    FOcupado = true;
    // The check may take its time off the UI thread: nothing else starts meanwhile.
    FPausa = FSteps.PausaSupervisao();
    Dialogs().WaitStatus();
    std::weak_ptr<bool> vivo = FVivo;
    // The answer may come late and off the UI thread, so it is dropped when the object is gone,
    // the flow was cancelled, or the menu began closing.
    auto segue = [this, vivo](bool _Online) {
        if (vivo.expired() || !FOcupado || Fechando())
            return;
        if (!_Online) {
            Termina();
            Informa(QStringLiteral("lblConnectTotInternetToProceed"));
            return;
        }
        // If reading the type throws, VersaoDesc stays and fails the V6 check below, so the flow
        // ends with the V6-only notice.
        TType_Equipamento tipo = TType_Equipamento::VersaoDesc;
        try {
            tipo = FSteps.Brisel()->GetTipoEquipamento();
        } catch (const std::exception &e) {
            AddDebug(QStringLiteral("Assistente IA, tipo de equipamento: ") + AppError::Texto(e));
        }
        if (tipo != TType_Equipamento::BriselV6 && tipo != TType_Equipamento::BriselV6S) {
            Termina();
            Informa(QStringLiteral("lblBriselV6FunctionOnly"));
            return;
        }
        FVai(psVerificaPids);
    };
    // With no checker assigned, the flow behaves as offline and ends at once with the internet
    // notice.
    if (FVerificaInternet)
        FVerificaInternet(segue);
    else
        segue(false);
}

void AiAnalysisSteps::PedeAnalise()
{
    const TClassSiglaSistema *sigla = FMenu.SiglaSelecionada();
    // Any system other than "IJ", or no selected system at all, runs the analysis without asking.
    if (!sigla || sigla->FSigla != QLatin1String("IJ")) {
        FVai(psAnalise);
        return;
    }
    // An injection system is analysed with the engine running hot.
    const QString texto = Traduz(QStringLiteral("sagENVeiculoDeve")) + QStringLiteral("\r\n")
                          + Traduz(QStringLiteral("sagENMotorLigado")) + QStringLiteral("\r\n")
                          + Traduz(QStringLiteral("sagENTemperaturaAlta"));
    if (Dialogs().StatusShowing())
        Dialogs().HideStatus();
    Pergunta(QStringLiteral("Atencao"), texto, [this] { FVai(psAnalise); });
}

void AiAnalysisSteps::Passo(int _Passo)
{
    // A step armed before the flow ended does nothing, and a step that meets a closing menu
    // cancels the flow instead of running.
    if (!FOcupado)
        return;
    if (Fechando()) {
        Cancela();
        return;
    }
    TClass_Brisel *b = FSteps.Brisel();
    switch (_Passo) {
    case psDepoisAnalise:
        // adOpenIAPids, set by ExecutaAnalise and UltimaAnalise, opens the report; adCheckDTC, set
        // by psVerificaPids, carries the assistant chain on to the faults.
        FVai(FAfterSagen == adOpenIAPids ? psRelatorioPids : psVerificaFalhas);
        break;
    case psRelatorioPids:
        if (b->GetPidSagenList().empty()) {
            // A scanner that analysed nothing: say so rather than show an empty report.
            Termina();
            Informa(QStringLiteral("sagENsemParametros"));
            return;
        }
        AbreTela(FAbreRelatorioPids);
        break;
    case psRequisicao:
        Requisicao();
        break;
    case psAssistente:
        AbreTela(FAbreAssistente);
        break;
    case psAnalise:
        Analise();
        break;
    case psVerificaPids:
        // With analysis results present, the faults are checked next; without them, the analysis
        // runs first and rejoins this chain at psVerificaFalhas.
        if (!b->GetPidSagenList().empty()) {
            FVai(psVerificaFalhas);
        } else {
            FAfterSagen = adCheckDTC;
            PedeAnalise();
        }
        break;
    case psVerificaFalhas:
        // Faults already held in the connection's list skip the read.
        FVai(FConexao.GetListaFalhasDTB().Count() > 0 ? psRequisicao : psLeFalhas);
        break;
    case psLeFalhas:
        LeFalhas();
        break;
    default:
        break;
    }
}

void AiAnalysisSteps::AbreTela(const std::function<void()> &_Abre)
{
    if (Dialogs().StatusShowing())
        Dialogs().HideStatus();
    // The screen's own pause is taken before this flow's goes, so the supervision stays off.
    if (_Abre)
        _Abre();
    // Termina clears FOcupado, so the menu's entries accept a new option while the opened screen
    // is still showing.
    Termina();
}

void AiAnalysisSteps::Analise()
{
    // Assistente already holds a pause; ExecutaAnalise and UltimaAnalise arrive here without one.
    if (!FPausa)
        FPausa = FSteps.PausaSupervisao();
    TClass_Brisel *b = FSteps.Brisel();
    if (!b) {
        FalhaAnalise(QStringLiteral("Não completou o 66 02"));
        return;
    }
    // -1 forces Progresso to open the bar on the first event, whatever total that event carries.
    FMaxProgresso = -1;
    Dialogs().WaitStatus();
    FTokenProgresso =
        b->Event_ProgressSagenRuning.Subscribe([this](int _Total, int _Valor) { Progresso(_Total, _Valor); });
    // Type 2 runs first, then type 3 after kPausaEntreAnalisesMs. If either request fails,
    // PedeTipo has already ended or cancelled the flow, so nothing more happens here.
    if (!PedeTipo(*b, 2, 0) || !PedeTipo(*b, 3, kPausaEntreAnalisesMs))
        return;
    // Both requests returned: the progress subscription is dropped before the bar closes, so no
    // late event can reopen it.
    FTokenProgresso.Reset();
    Dialogs().CloseProgress();
    FVai(psDepoisAnalise);
}

// The request runs inside this call. An exception is logged and treated as a refusal. vivo is
// checked again afterwards, because the object may have gone meanwhile, and then no member is
// touched.
bool AiAnalysisSteps::PedeTipo(TClass_Brisel &_B, int _Tipo, int _PausaMs)
{
    // Each request waits with the window alive: the menu may close, or go, meanwhile.
    std::weak_ptr<bool> vivo = FVivo;
    bool ok = false;
    try {
        if (_PausaMs > 0)
            _B.Delay(_PausaMs);
        ok = !vivo.expired() && !Fechando() && _B.RequestSAGENType(_Tipo);
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("RequestSAGENType(%1): ").arg(_Tipo) + AppError::Texto(e));
    }
    if (vivo.expired())
        return false;
    if (Fechando()) {
        Cancela();
        return false;
    }
    if (!ok) {
        FalhaAnalise(QStringLiteral("Não completou o 66 0%1").arg(_Tipo));
        return false;
    }
    return true;
}

void AiAnalysisSteps::Pergunta(const QString &_Titulo, const QString &_Texto, std::function<void()> _Sim)
{
    std::weak_ptr<bool> vivo = FVivo;
    Dialogs().Confirmation(_Titulo, _Texto, [this, vivo, _Sim](int _R) {
        // An answer that arrives after the object went, or after the flow ended, does nothing.
        if (vivo.expired() || !FOcupado)
            return;
        // Only the result 1 goes on. Any other result, or a menu that began closing while the
        // dialog was open, ends the flow with the cancelled notice.
        if (_R != 1 || Fechando()) {
            Termina();
            Informa(kCancelada);
            return;
        }
        _Sim();
    });
}

void AiAnalysisSteps::FalhaAnalise(const QString &_Log)
{
    AddDebug(_Log);
    // The subscription is dropped before the dialog closes, so no progress event reopens the bar
    // after the failure notice.
    FTokenProgresso.Reset();
    Dialogs().CloseProgress();
    Termina();
    Informa(QStringLiteral("naoPossivelSagen"));
}

void AiAnalysisSteps::Progresso(int _Total, int _Valor)
{
    if (Dialogs().StatusShowing())
        Dialogs().HideStatus();
    // The reports' count differs from the analysis' steps: the bar follows the current total.
    if (!Dialogs().ProgressShowing() || _Total != FMaxProgresso) {
        FMaxProgresso = _Total;
        Dialogs().ShowProgress(Traduz(QStringLiteral("analisandoVeiculo")),
                               Traduz(QStringLiteral("analiseInteligente")) + QStringLiteral("\r\n")
                                   + Traduz(QStringLiteral("analiseBigData")),
                               false, {}, _Total);
    }
    Dialogs().ProgressValueAndPercent(_Valor);
}

void AiAnalysisSteps::LeFalhas()
{
    TClass_FalhasManager &falhas = FSteps.FalhasManager();
    // Polling through the step timer: while a request is out, each visit re-arms psLeFalhas until
    // either the ready event or the manager's give-up ends the wait.
    if (FLendoFalhas) {
        // The manager gives up after its own wait and says so: the flow ends there.
        if (!falhas.GetFalhasRecebidas() && falhas.GetContadorEspera() >= TClass_FalhasManager::kMaxEsperas
            && !falhas.TmrAguardaFalhas().Enabled()) {
            AddDebug(QStringLiteral("Assistente IA: falhas não recebidas"));
            Termina();
            return;
        }
        FVai(psLeFalhas);
        return;
    }
    AddDebug(QStringLiteral("RequestDTC"));
    FLendoFalhas = true;
    // Only the first ready event after the request counts; a later event, or one that arrives
    // after Termina, finds the flag cleared and does nothing.
    FTokenFalhas = falhas.FEventDtcListReady.Subscribe([this] {
        if (!FLendoFalhas)
            return;
        FLendoFalhas = false;
        FVai(psRequisicao);
    });
    falhas.SolicitaFalhas();
    // The manager may fire the event inside SolicitaFalhas, which already arms psRequisicao;
    // polling is armed only when it did not.
    if (FLendoFalhas)
        FVai(psLeFalhas);
}

void AiAnalysisSteps::Requisicao()
{
    FTokenFalhas.Reset();
    TClass_Brisel *b = FSteps.Brisel();
    const TListaFalhasDTB &falhas = FConexao.GetListaFalhasDTB();
    // With no out-of-range parameter and no fault, there is nothing to ask, so the flow ends with
    // that notice.
    if (b->QtdPidOutRange() == 0 && falhas.Count() == 0) {
        Termina();
        Informa(QStringLiteral("lblNoFaultAndOutlayerParams"));
        return;
    }
    // The serial stays 0 when reading it throws, and the key is still built.
    quint32 serie = 0;
    try {
        serie = b->GetNrSerie();
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("Assistente IA, número de série: ") + AppError::Texto(e));
    }
    const TClassModelo *modelo = FMenu.ModeloSelecionado();
    // The language comes from the hook first, then from the dictionary, and is 0 when neither is
    // available.
    const int idioma = FIdioma ? FIdioma() : DictionaryManager() ? int(DictionaryManager()->IdiomaApp()) : 0;
    // The key is kept for GetParamChatGPT before psAssistente opens the cloud-text screen.
    FParamChatGPT =
        MontaChave(idioma, serie, FSteps.SistemaID(), modelo ? int(modelo->FID) : 0, falhas, b->GetPidSagenList());
    AddDebug(FParamChatGPT);
    FVai(psAssistente);
}
