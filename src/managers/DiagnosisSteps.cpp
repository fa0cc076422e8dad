/*
 * Drives one diagnosis session with the scanner as a step machine: Vai arms the control timer with
 * a step number and tmrControlTimer runs that step, which arms the next, so loading, questions,
 * communication start, the security-gateway unlock, fault erasing and closing all pass through one
 * dispatch. Scanner events arrive through subscriptions on the TClass_Brisel facade made in Assina
 * and dropped in Fecha and the destructor. Four more timers poll the scanner while waiting for the
 * protocol, for an erase, for a gateway challenge and to supervise an idle link; none fires unless
 * RunDue is called. Dialog and service callbacks hold a weak pointer to FVivo and do nothing once
 * the object is gone, and FClosing, FFinalizado and FFechado let Fecha and then Fim run once each.
 */
#include "DiagnosisSteps.h"

#include "AiAnalysisSteps.h"
#include "AppError.h"
#include "Clock.h"
#include "DiagnosisJournal.h"
#include "DialogService.h"
#include "EsperaLink.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClassSgwManager.h"
#include "SecretText.h"
#include "TClassSystemDebug.h"
#include "TClass_Brisel.h"
#include "TClass_FalhasManager.h"

#include <QDateTime>

#include <cmath>

namespace {
// Message key compared with the message on screen so other steps neither hide nor interrupt this
// notice, whose OK is what closes the diagnosis.
const QString kProtocoloInativoGen = QStringLiteral("ProtocoloInativoGen");
} // namespace

// Pauses stack: each one counts itself in FPausas, stops the supervision timer and sets
// FStopTimers. FVivo is held weakly, so a pause that outlives the steps does nothing when it ends.
DiagnosisSteps::Pausa::Pausa(DiagnosisSteps &_Steps) : FVivo(_Steps.FVivo), FSteps(&_Steps)
{
    ++FSteps->FPausas;
    FSteps->FStopTimers = true;
    FSteps->FTmrConexaoAtiva.Stop();
}

DiagnosisSteps::Pausa::~Pausa()
{
    if (FVivo.expired())
        return;
    // Only the last pause to end resumes, through Retoma, which may run a close that was postponed
    // while the pause was held.
    if (--FSteps->FPausas == 0)
        FSteps->Retoma();
}

DiagnosisSteps::DiagnosisSteps(TClassConnectionManager &_Conexao, TClassMenu &_Menu, Clock &_Clock,
                               std::function<void()> _CarregaSistema, bool _DiagnosticoSGW)
    : FConexao(_Conexao), FMenu(_Menu), FClock(_Clock), FCarregaSistema(std::move(_CarregaSistema)),
      FDiagnosticoSGW(_DiagnosticoSGW), FJournal(std::make_shared<DiagnosisJournal>()), FTmrControl([this](int _Passo) { tmrControlTimer(_Passo); }, _Clock),
      FTmrConexaoAtiva([this](int) { tmrConexaoAtivaTimer(); }, _Clock, nullptr, kIntervaloConexaoAtivaMs),
      FTmrTimeoutComunicOK([this](int) { tmrTimeoutComunicOKTimer(); }, _Clock, nullptr, kIntervaloSegundoMs),
      FTmrTimeoutApagarFalhas([this](int) { tmrTimeoutApagarFalhasTimer(); }, _Clock, nullptr, kIntervaloSegundoMs),
      FTmrTimeoutChallengeSGW([this](int) { tmrTimeoutChallengeSGWTimer(); }, _Clock, nullptr, kIntervaloSegundoMs)
{
    // The AI analysis steps get Vai so their steps run through the same control timer. Assina is
    // called only here: without a facade at construction the steps never receive scanner events.
    FSagen = std::make_unique<AiAnalysisSteps>(*this, _Conexao, _Menu, [this](int _Passo) { Vai(_Passo); });
    Assina();
}

DiagnosisSteps::~DiagnosisSteps()
{
    // FVivo goes first so pending dialog callbacks and pauses see it expired; then the
    // subscriptions go and the cancellation object is taken back from the facade.
    FVivo.reset();
    FTokens.clear();
    FimCancelamento();
}

void DiagnosisSteps::FimCancelamento()
{
    // The facade's cancellation is cleared only when this object had set one.
    if (FCancelamento)
        if (TClass_Brisel *b = Brisel())
            b->SetCancelamento(nullptr);
    FCancelamento.reset();
}

void DiagnosisSteps::Vai(int _Passo)
{
    // Once the close is asked for, nothing but the close may take the step timer's tag.
    if (_Passo == psFecha)
        FFechaPedido = true;
    else if (FFechaPedido && _Passo != psFim)
        return;
    // psFim still passes after a close request, because Fecha ends by asking for it.
    FTmrControl.Arm(_Passo);
}

void DiagnosisSteps::MostraAguarde()
{
    // The loading progress already says so, and its Cancel must stay in reach.
    if (!Dialogs().ProgressShowing())
        Dialogs().WaitStatus();
}

void DiagnosisSteps::ProgressoCarga(int _Etapa)
{
    // Progress steps are shown only during the first load, not during a reconnection, which sets
    // its own progress values, nor while closing.
    if (FEmCarga && !FEmReconexao && !FClosing)
        Dialogs().ProgressValue(_Etapa);
}

int DiagnosisSteps::SistemaID() const
{
    // 0 when no system is selected; the steps compare this with fixed system numbers to choose
    // their path.
    return FMenu.SistemaSelecionado() ? int(FMenu.SistemaSelecionado()->FID) : 0;
}

TClass_Brisel *DiagnosisSteps::Brisel() const
{
    return FConexao.GetBrisel();
}

TClass_FalhasManager &DiagnosisSteps::FalhasManager()
{
    // Built on first use and reset in Fecha. It reads the diag object through a function on each
    // call instead of holding it, and learns whether keep-alive is paused from this object's flag.
    if (!FFalhasManager) {
        FFalhasManager =
            std::make_unique<TClass_FalhasManager>([this] { return FConexao.GetDiag(); }, FConexao.GetListaFalhasDTB(),
                                                   FConexao.GetListaFalhasDTBEstatistica(), FMenu, FClock);
        FFalhasManager->FKeepAliveParado = [this] { return FKeepAlivePausado; };
    }
    return *FFalhasManager;
}

// Every timer of the steps fires only from here; the falhas manager's two timers run only while it
// exists.
void DiagnosisSteps::RunDue()
{
    FTmrControl.RunDue();
    FTmrConexaoAtiva.RunDue();
    FTmrTimeoutComunicOK.RunDue();
    FTmrTimeoutApagarFalhas.RunDue();
    FTmrTimeoutChallengeSGW.RunDue();
    if (FFalhasManager) {
        FFalhasManager->TmrControl().RunDue();
        FFalhasManager->TmrAguardaFalhas().RunDue();
    }
}

QString DiagnosisSteps::ComandoInfo(int _Tipo)
{
    // Maps a question's info type to the command text sent with its answer; any other type throws
    // AppError, which the answer callback in Perguntas catches and logs.
    switch (_Tipo) {
    case 1:
        return QStringLiteral("40");
    case 2:
        return QStringLiteral("41");
    case 3:
        return QStringLiteral("42");
    case 4:
        return QStringLiteral("44");
    case 5:
        return QStringLiteral("45");
    case 6:
        return QStringLiteral("46");
    case 7:
        return QStringLiteral("47");
    case 8:
        return QStringLiteral("3E");
    case 99:
        return QStringLiteral("43");
    default:
        throw AppError(QStringLiteral("Código de Info inválido"));
    }
}

QString DiagnosisSteps::AnoHexa(int _Ano)
{
    // Two bytes, high then low, two upper-case hex digits each: 2010 is 0x07DA and gives "07 DA".
    // Bits above the lower 16 are dropped.
    return QStringLiteral("%1 %2")
        .arg((_Ano >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(_Ano & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString DiagnosisSteps::TagFechamento(int _Resultado, int _Sistema)
{
    // Result 1 gives OK_, any other result CANCEL_, then the system number padded to five digits:
    // result 2 with system 525 gives CANCEL_00525.
    return (_Resultado == 1 ? QStringLiteral("OK_") : QStringLiteral("CANCEL_"))
           + QStringLiteral("%1").arg(_Sistema, 5, 10, QLatin1Char('0'));
}

void DiagnosisSteps::Assina()
{
    // Without a facade nothing is subscribed.
    TClass_Brisel *b = Brisel();
    if (!b)
        return;
    FTokens.push_back(b->Event_MostraMsgUsuario.Subscribe(
        [this](int _T, int _B1, int _B2, const QString &_X) { OnMostraMsgUsuario(_T, _B1, _B2, _X); }));
    FTokens.push_back(b->Event_ProtocoloAtivo.Subscribe([this] { OnProtocoloAtivo(); }));
    // A challenge that arrives while no gateway manager is set is dropped.
    FTokens.push_back(b->Event_SgwChallengeRequested.Subscribe([this](const QString &_Challenge) {
        if (FSgw)
            FSgw->SetChallengeRequest(_Challenge.toLatin1());
    }));
    FTokens.push_back(b->Event_ProtocoloInativo.Subscribe([this] { OnProtocoloInativo(); }));
    FTokens.push_back(b->Event_ProtocoloInativoGen.Subscribe([this] { OnProtocoloInativoGen(); }));
    // A load failure from the scanner stops the communication wait and closes as cancelled once
    // the message is dismissed.
    FTokens.push_back(b->Event_FalhaCarga.Subscribe([this] {
        AddDebug(QStringLiteral("Falha Carga"));
        FTmrTimeoutComunicOK.Stop();
        InformaEFechaCancelado(QStringLiteral("Atencao"), QStringLiteral("FalhaCarga"));
    }));
    // Closing scanner messages leaves the generic inactive-protocol notice on screen.
    FTokens.push_back(b->Event_FechaMsg.Subscribe([] {
        if (Dialogs().ShownMessageKey() != kProtocoloInativoGen)
            Dialogs().HideMessages();
    }));
    // The ECU code read is listed with id 0 under the translated uce title, and a repeat is
    // dropped by AdicionaInfoUCE.
    FTokens.push_back(b->Event_CodigoUCELido.Subscribe([this](const QString &_Texto) {
        TClassInfoUCE info;
        info.FID = 0;
        info.FValue = _Texto;
        info.FTitulo = Traduz(QStringLiteral("uce"));
        AdicionaInfoUCE(info);
    }));
    FTokens.push_back(b->Event_InfoUCE.Subscribe([this](int _Id, const QString &_Texto) {
        TClassInfoUCE info;
        info.FID = quint16(_Id);
        info.FValue = _Texto;
        // An id with no known info type is still listed, with an empty title, and logged.
        if (const TClassTipo_Info_ECU *tipo = FMenu.GetInfoEcuByID(quint16(_Id)))
            info.FTitulo = tipo->FTitulo;
        else
            AddDebug(QStringLiteral("InfoUCE sem tipo: ") + QString::number(_Id));
        AdicionaInfoUCE(info);
    }));
    FTokens.push_back(b->Event_PerdaComunicacao.Subscribe([this] { FechaPerda(); }));
    // Only a flag: tmrTimeoutApagarFalhasTimer sees it on its next run and ends the wait as
    // confirmed.
    FTokens.push_back(b->Event_FalhasApagadas.Subscribe([this] { FApagaFalhasRecebida = true; }));
    FTokens.push_back(b->Event_StartLeitura.Subscribe([this] { HabilitaConexaoAtiva(false); }));
    FTokens.push_back(b->Event_FuncaoIndisp.Subscribe(
        [] { Dialogs().Information(QStringLiteral("Indisponivel"), QStringLiteral("SolicitacaoNaoDisponivel")); }));
    // The keep-alive pause is acknowledged to the scanner at once; while it lasts, supervision
    // resets the idle time instead of checking the link.
    FTokens.push_back(b->Event_StopKeepAlive.Subscribe([this] {
        FKeepAlivePausado = true;
        AddDebug(QStringLiteral("OnStopKeepAlive"));
        if (TClass_Brisel *s = Brisel())
            s->RespondeAck(QStringLiteral("4A"));
    }));
    FTokens.push_back(b->Event_StartKeepAlive.Subscribe([this] {
        FKeepAlivePausado = false;
        AddDebug(QStringLiteral("OnStartKeepAlive"));
    }));
    // ConfiguraEquipamento leaves the load to this event: once the log has started,
    // ProgramaECarrega continues it.
    FTokens.push_back(b->Event_EndLogV4.Subscribe([this] {
        if (FEmCarga && !FClosing)
            ProgramaECarrega();
    }));
}

// ---- loading ------------------------------------------------------------------------

void DiagnosisSteps::DownloadDoSistema()
{
    // Order matters: the system's files are loaded by the owner's function, the journal records
    // vehicle and start time, then a new cancellation object goes to the facade so the progress
    // dialog's Cancel can interrupt waits inside it.
    if (FCarregaSistema)
        FCarregaSistema();
    FJournal->Start(FMenu);
    if (TClass_Brisel *b = Brisel()) {
        b->IniciaNovoDiagnostico();
        FCancelamento = std::make_shared<CancelamentoEspera>();
        b->SetCancelamento(FCancelamento);
    }
    FEventHabilitaOpcoes(false);
    std::weak_ptr<bool> vivo = FVivo;
    // The Cancel callback holds only a weak pointer and calls CancelaCarga, which ignores repeats.
    Dialogs().ShowProgress(
        QStringLiteral("carregandoSistema"), QStringLiteral("aguarde"), true,
        [this, vivo] {
            if (!vivo.expired())
                CancelaCarga();
        },
        kEtapasCarga);
    Vai(psInicioCarga);
}

void DiagnosisSteps::CancelaCarga()
{
    // Ignored outside a load, while closing, or when already cancelled, so a double click cancels
    // once.
    if (!FEmCarga || FClosing || FCargaCancelada)
        return;
    AddDebug(QStringLiteral("Carga cancelada pelo usuário"));
    FCargaCancelada = true;
    if (FCancelamento)
        FCancelamento->Cancelar();
    Dialogs().CloseProgress();
    FTmrTimeoutComunicOK.Stop();
    // Result 2 is the cancelled result, written as CANCEL_ in the debug file's tag.
    FCloseResult = 2;
    Vai(psFecha);
}

void DiagnosisSteps::ConfirmaFechar()
{
    if (FClosing)
        return;
    std::weak_ptr<bool> vivo = FVivo;
    // Only the first button (result 1) closes; nothing happens either if closing began while the
    // dialog was open.
    Dialogs().Confirmation(QStringLiteral("Confirmacao"), QStringLiteral("ConfirmaFecharDiag"), [this, vivo](int _R) {
        if (vivo.expired() || FClosing || _R != 1)
            return;
        Vai(psFecha);
    });
}

void DiagnosisSteps::Encerra()
{
    if (FClosing)
        return;
    // During a load, ending takes the cancel path so the scanner's waits are interrupted first.
    if (FEmCarga) {
        CancelaCarga();
        return;
    }
    Vai(psFecha);
}

void DiagnosisSteps::tmrControlTimer(int _Passo)
{
    // After Fim no step runs any more.
    if (FFechado)
        return;
    // Any step but the two closing ones needs the facade; without it the session closes as a lost
    // connection.
    if (!Brisel() && _Passo != psFecha && _Passo != psFim) {
        // The link went away under the menu (the facade was destroyed).
        FechaPerda();
        return;
    }
    switch (_Passo) {
    case psFecha:
        Fecha();
        break;
    case psFim:
        Fim();
        break;
    case psPronto7:
        // Re-arms itself until 1500 ms have passed since Pronto set FControlDateTime, then enables
        // the options and starts supervision.
        if (FClock.nowMs() - FControlDateTime >= 1500) {
            FEventHabilitaOpcoes(true);
            Dialogs().HideStatus();
            HabilitaConexaoAtiva(false);
        } else {
            Vai(psPronto7);
        }
        break;
    case psInicioCarga:
        InicioCarga();
        break;
    case psGetUCE:
        try {
            // A failed ECU read is logged only; the session goes on.
            Brisel()->GetUCE();
        } catch (const std::exception &e) {
            AddDebug(QStringLiteral("Exceção no protocolo ativo: ") + AppError::Texto(e));
        }
        // In gateway mode a missing gateway manager ends the session; with one, the certificate
        // step follows.
        if (FDiagnosticoSGW && FSgw) {
            Vai(psSgwCert);
        } else if (FDiagnosticoSGW) {
            AddDebug(QStringLiteral("SGW - serviço de gateway indisponível"));
            InformaEFechaCancelado(QStringLiteral("Atencao"), QStringLiteral("semAcessoServerSGW"));
        } else {
            Vai(psPronto);
        }
        break;
    case psReconecta:
        // ResetDiagnostico tells whether the scanner came back; both automatic and
        // technician-requested reconnections arrive here.
        if (Brisel() && Brisel()->ResetDiagnostico()) {
            AddDebug(QStringLiteral("****************** ResetDiagnostico OK"));
            Vai(psAguarda14);
        } else {
            // The scanner did not come back: the diagnosis did not end well.
            FClosing = true;
            FCloseResult = 2;
            Vai(psFecha);
        }
        break;
    case psAguarda14:
        // The first load and a reconnection both pass here: ProgressoCarga acts only in the first,
        // ProgressValue(1) only in the second.
        ProgressoCarga(2);
        try {
            if (FEmReconexao)
                Dialogs().ProgressValue(1);
            Brisel()->Delay(1000);
            Vai(psModeloFLX);
        } catch (const std::exception &) {
            InformaEFechaCancelado(QStringLiteral("Atencao"), QStringLiteral("ContinuaAfter0x00"));
        }
        break;
    case psModeloFLX:
        try {
            const TClassInfoSistema *info = FMenu.SistemaSelecionadoInfo();
            Brisel()->ProgramarModeloFLX(info ? info->FID_ModeloFlx : 0);
        } catch (const std::exception &) {
            InformaEFechaCancelado(QStringLiteral("Atencao"), QStringLiteral("FalhaConfModeloFLX"));
            return;
        }
        ProgressoCarga(3);
        // The questions are copied from the menu so answering can pop them without changing the
        // menu's list.
        FPerguntas.assign(FMenu.FListaInfoSolicitada.begin(), FMenu.FListaInfoSolicitada.end());
        // Systems 525 and 107 ask the year instead of the menu's questions.
        if (SistemaID() == 525 || SistemaID() == 107)
            PerguntaAno();
        else
            Perguntas(false);
        break;
    case psPronto:
        Pronto();
        break;
    case psTrataFrames:
        if (TClass_Brisel *b = Brisel())
            b->TrataFrameEmLista();
        break;
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case psSgwPolicy:
        // Steps 19 to 23 and psSgwPolicy each read one item of the vehicle's gateway data.
        SgwLeDado(_Passo);
        break;
    case psSgwCert:
        SgwCert();
        break;
    case psSgwEnviaCert:
        SgwEnviaCert();
        break;
    case psSgwAntesOpcao:
        SgwAntesOpcao();
        break;
    case psSgwVerifica:
        SgwVerifica();
        break;
    case psSgwEnviaChallenge:
        SgwEnviaChallenge();
        break;
    case psSgwTrack:
        SgwTrack();
        break;
    case psSgwOpcao:
        SgwOpcao();
        break;
    case psApagaFalhas: {
        FEventHabilitaOpcoes(false);
        Dialogs().WaitStatus();
        FApagaFalhasRecebida = false;
        // The erase is requested and the timeout timer started even if sending threw; that timer
        // decides between confirmed and timed out.
        try {
            Brisel()->ApagaFalhas();
        } catch (const std::exception &e) {
            AddDebug(QStringLiteral("ApagaFalhas: ") + AppError::Texto(e));
        }
        FTmrTimeoutApagarFalhas.Arm(0);
        break;
    }
    default:
        // A step this switch does not name goes to the AI analysis steps when they claim it, and
        // is ignored otherwise.
        if (AiAnalysisSteps::EhPasso(_Passo))
            FSagen->Passo(_Passo);
        break;
    }
}

void DiagnosisSteps::InicioCarga()
{
    // A missing facade is turned into an exception so it takes the same cancel path as a failed
    // reset.
    TClass_Brisel *b = Brisel();
    ProgressoCarga(1);
    MostraAguarde();
    try {
        if (!b)
            throw AppError(QStringLiteral("sem conexão"));
        b->Reset();
    } catch (const std::exception &) {
        InformaEFechaCancelado(QStringLiteral("Informacao"), QStringLiteral("CargaCancelada"));
        return;
    }
    // Statistics from an earlier diagnosis are cleared before the new load.
    FConexao.LimpaFalhasEstatistica();
    // System 700 skips the scanner configuration and loads at once; the others continue in
    // ConfiguraEquipamento and then the end-of-log event.
    if (SistemaID() == 700)
        ProgramaECarrega();
    else
        ConfiguraEquipamento();
}

void DiagnosisSteps::ConfiguraEquipamento()
{
    TClass_Brisel *b = Brisel();
    const auto nome = [](const auto *_item) { return _item ? _item->FNome : QString(); };
    const TClassAssocSistema *sistema = FMenu.SistemaSelecionado();
    const TClassModelo *modelo = FMenu.ModeloSelecionado();
    const TClassAdaptador *adaptador = FMenu.AdaptadorSelecionado();
    const bool pesado = FMenu.CategoriaSelecionada() == TMontadoraCategoria::montPesados;
    const int modeloID = modelo ? modelo->FID : 0;
    // Six texts sent in index order 0 to 5; the first failing index picks the matching key from
    // kErros and the remaining requests are skipped.
    const QStringList textos{QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yy HH:mm")),
                             nome(FMenu.MontadoraSelecionada()),
                             nome(FMenu.GrupoSelecionado()),
                             nome(modelo),
                             nome(sistema),
                             sistema ? sistema->FFaixaAno : QString()};
    // Indices 6 and 7 belong to the two closing requests after the six texts.
    static const char *const kErros[] = {"falhaDataHora", "falhaMontadora", "falhaGrupo",       "falhaModelo",
                                         "falhaSistema",  "falhaAno",       "falhaTipoSistema", "falhaIniciarLog"};
    QString erro;
    try {
        for (int i = 0; i < textos.size() && erro.isEmpty(); ++i)
            if (!b->RequestSetInfoLastSystem(i, textos[i]))
                erro = QString::fromLatin1(kErros[i]);
        if (erro.isEmpty() && !b->RequestSetInfoLastSystemEnd(modeloID, SistemaID(), pesado))
            erro = QString::fromLatin1(kErros[6]);
        // The adaptor number sent is its id plus one, or 1 without an adaptor.
        if (erro.isEmpty()
            && !b->RequestStartLogV4(modeloID, SistemaID(), pesado, adaptador ? int(adaptador->FID) + 1 : 1,
                                     adaptador ? adaptador->GetProgramacaoAsHex() : QString()))
            erro = QString::fromLatin1(kErros[7]);
    } catch (const std::exception &e) {
        erro = QStringLiteral("Exceção ao configurar equipamento: ") + AppError::Texto(e);
    }
    // The error key, or the exception text, becomes the message shown before the cancel close.
    if (!erro.isEmpty()) {
        AddDebug(erro);
        InformaEFechaCancelado(QStringLiteral("Atencao"), erro);
    }
    // Otherwise the scanner's end-of-log event goes on with ProgramaECarrega.
}

void DiagnosisSteps::ProgramaECarrega()
{
    TClass_Brisel *b = Brisel();
    const TClassAdaptador *adaptador = FMenu.AdaptadorSelecionado();
    try {
        // A failed adaptor programming ends the load at once; only a failed CarregarFLX may be
        // retried.
        b->ProgramarAdaptador(adaptador ? adaptador->GetProgramacaoAsHex() : QString());
    } catch (const std::exception &) {
        InformaEFechaCancelado(QStringLiteral("Atencao"), QStringLiteral("FalhaProgramacaoMA"));
        return;
    }
    try {
        if (b->CarregarFLX(quint32(SistemaID()))) {
            Vai(psAguarda14);
            return;
        }
        // The whole load restarts from psInicioCarga until kCargasMax failures in this session, or
        // earlier when the facade has counted two or more refusals.
        ++FQtdCargas;
        AddDebug(QStringLiteral("Falha na carga: ") + QString::number(FQtdCargas));
        if (FQtdCargas >= kCargasMax) {
            InformaEFechaCancelado(QStringLiteral("Atencao"), QStringLiteral("FalhaCarga"));
            return;
        }
        AddDebug(QStringLiteral("Falha na carga (5A)"));
        if (b->GetQtd5ARecebidos() < 2)
            Vai(psInicioCarga);
        else
            // The scanner already refused the program twice: another try cannot load it.
            InformaEFechaCancelado(QStringLiteral("Atencao"), QStringLiteral("FalhaCarga"));
    } catch (const std::exception &) {
        InformaEFechaCancelado(QStringLiteral("Atencao"), QStringLiteral("FalhaCarga"));
    }
}

// Called with false to show the first question and with true from each answer to drop the answered
// one; an empty list starts the communication.
void DiagnosisSteps::Perguntas(bool _Respondida)
{
    if (FClosing)
        return;
    if (_Respondida && !FPerguntas.empty())
        FPerguntas.pop_front();
    if (FPerguntas.empty()) {
        IniciaComunicacao();
        return;
    }
    // The question is copied into the callback so the answer uses its own info type even if the
    // list changes meanwhile.
    const TClassInfo_Solicitada atual = FPerguntas.front();
    std::weak_ptr<bool> vivo = FVivo;
    Dialogs().TwoChoice(QStringLiteral("InfoAdicional"), atual.FTitulo, atual.FTITULO_OPCAO_1, atual.FTITULO_OPCAO_2,
                        TClassInfo_Solicitada::GetIdToHex(atual.FID_OPCAO_1),
                        TClassInfo_Solicitada::GetIdToHex(atual.FID_OPCAO_2),
                        [this, vivo, atual](int, const QString &_Valor) {
                            if (vivo.expired() || FClosing)
                                return;
                            try {
                                // A failed answer is only logged, and the next question still
                                // follows.
                                Brisel()->RespondeInfoAdicional(ComandoInfo(atual.FID_INFO), _Valor);
                            } catch (const std::exception &e) {
                                AddDebug(QStringLiteral("RespondeInfoAdicional: ") + AppError::Texto(e));
                            }
                            Perguntas(true);
                        });
}

void DiagnosisSteps::PerguntaAno()
{
    std::weak_ptr<bool> vivo = FVivo;
    auto resposta = [this, vivo](bool _Ok, const QString &_Ano) {
        if (vivo.expired() || FClosing)
            return;
        bool numero = false;
        const int ano = _Ano.toInt(&numero);
        // Anything but a confirmed number cancels the load, e.g. an empty entry or "20x".
        if (!_Ok || !numero) {
            InformaEFechaCancelado(QStringLiteral("Atencao"), QStringLiteral("CargaCancelada"));
            return;
        }
        try {
            Brisel()->RespondeInfoAdicional(QStringLiteral("43"), AnoHexa(ano));
        } catch (const std::exception &) {
            InformaEFechaCancelado(QStringLiteral("Atencao"), QStringLiteral("CargaCancelada"));
            return;
        }
        IniciaComunicacao();
    };
    // With no year dialog installed the answer counts as refused, which cancels the load.
    if (FPedeAno)
        FPedeAno(resposta);
    else
        resposta(false, {});
}

// Starts the link to the vehicle and, unless the protocol is already active, arms the
// communication wait, which OnProtocoloAtivo stops when the scanner reports success.
void DiagnosisSteps::IniciaComunicacao()
{
    if (FClosing)
        return;
    if (FEmReconexao)
        Dialogs().ProgressValue(2);
    // From here the scanner's answers belong to this attempt again.
    FReconectando = false;
    try {
        if (FDiagnosticoSGW)
            Brisel()->SGW_SetAdapter(true);
        Brisel()->InicioComunicacao();
    } catch (const std::exception &) {
        InformaEFechaCancelado(QStringLiteral("Atencao"), QStringLiteral("NaoComunicou"));
        return;
    }
    if (Brisel() && Brisel()->GetProtocoloAtivo() != TTypeStatusProtocolo::protAtivo)
        FTmrTimeoutComunicOK.Arm(0);
}

// Reads the scanner's identity for the journal, failures only logged, then leaves load mode: the
// cancellation goes back, the progress closes and psPronto7 later enables the options.
void DiagnosisSteps::Pronto()
{
    QString versaoFLX;
    try {
        versaoFLX = Brisel()->GetVersaoFLX();
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("GetVersaoFLX: ") + AppError::Texto(e));
    }
    DiagnosisJournal::Scanner scanner;
    scanner.program = versaoFLX;
    try {
        scanner.model = Brisel()->GetTipoEquipamentoLabel();
        scanner.serial = QString::number(Brisel()->GetNrSerie());
        scanner.firmware = Brisel()->GetVersaoFirmware();
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("Relatório - identificação do equipamento: ") + AppError::Texto(e));
    }
    FJournal->SetScanner(scanner);
    FEventPronto(versaoFLX);
    ProgressoCarga(kEtapasCarga);
    FimCancelamento();
    Dialogs().CloseProgress();
    // Until this line HabilitaConexaoAtiva refuses to arm, so supervision cannot start during a
    // load.
    FEmCarga = false;
    Dialogs().HideStatus();
    Brisel()->Delay(100);
    Dialogs().ShowStatus(QStringLiteral("ProtocoloAtivo"));
    FControlDateTime = FClock.nowMs();
    Vai(psPronto7);
}

// ---- waiting for the ECU and supervision ---------------------------------------------

bool DiagnosisSteps::MensagemAberta() const
{
    return Dialogs().MessageShowing();
}

// True during the steps' own reconnection round or while the facade reports one.
bool DiagnosisSteps::Reconectando() const
{
    return FEmReconexao || (Brisel() && Brisel()->GetReconectando());
}

// Polls the scanner once per run while waiting for the protocol to become active, showing the time
// left, and at the time-out tries a reset with a reconnection, or closes.
void DiagnosisSteps::tmrTimeoutComunicOKTimer()
{
    TClass_Brisel *b = Brisel();
    if (!b || FClosing)
        return;
    // The time since the scanner's last command, in the unit of kTimeoutComunicacaoS; reaching
    // that constant ends the wait.
    const int e = b->GetTempoUltComando();
    // The count is not shown while a message is open, for system 700, or during a reconnection.
    if (!MensagemAberta() && SistemaID() != 700 && !Reconectando()) {
        const int restam = std::max(0, kTimeoutComunicacaoS - e);
        // While loading, the progress dialog (with its Cancel) counts down instead.
        if (Dialogs().ProgressShowing())
            Dialogs().ProgressCountdown(restam);
        else
            Dialogs().ShowStatusArgs(QStringLiteral("AguardandoComunicacao"), {QString::number(restam)});
    }
    if (e < kTimeoutComunicacaoS) {
        // An open message restarts the count, so the technician's reading time does not run down
        // the wait.
        if (MensagemAberta())
            b->ResetTempoUltimoComando();
        if (b->GetTemFramePraTratar()) {
            b->TrataFrameEmLista();
        } else {
            QString erro;
            b->FazerLeitura(erro);
        }
        // Re-armed only while the protocol is still inactive; OnProtocoloAtivo also stops it.
        if (!FClosing && b->GetProtocoloAtivo() != TTypeStatusProtocolo::protAtivo)
            FTmrTimeoutComunicOK.Arm(0);
        return;
    }
    if (MensagemAberta()) {
        b->ResetTempoUltimoComando();
        FTmrTimeoutComunicOK.Arm(0);
        return;
    }
    FTmrConexaoAtiva.Stop();
    FTmrTimeoutComunicOK.Stop();
    Dialogs().HideStatus();
    try {
        // A scanner that answers the reset gets a reconnection attempt; one that does not closes
        // the session as lost.
        if (b->Reset()) {
            FReconectando = false;
            Reconexao();
        } else {
            AddDebug(QStringLiteral("Perda comunicação: não respondeu reset"));
            FechaPerda();
        }
    } catch (const std::exception &ex) {
        AddDebug(QStringLiteral("Perda comunicação busca autom: ") + AppError::Texto(ex));
        FechaPerda();
    }
}

// Duplicates are matched on id and value together; the journal receives the whole list after each
// addition.
void DiagnosisSteps::AdicionaInfoUCE(const TClassInfoUCE &_Info)
{
    // The code is raised again whenever it is asked for once known, and a scanner may repeat
    // an item: each item is listed once.
    for (const TClassInfoUCE &i : FInfoUCEList)
        if (i.FID == _Info.FID && i.FValue == _Info.FValue)
            return;
    FInfoUCEList.push_back(_Info);
    FJournal->SetEcuIdentification(FInfoUCEList);
}

// The first activation leads to the ECU read, or to the gateway data in gateway mode, after a 2000
// ms wait and only outside continuous reading. Any activation ends a running reconnection and
// refills the attempts.
void DiagnosisSteps::OnProtocoloAtivo()
{
    FTmrTimeoutComunicOK.Stop();
    if (FClosing || FFechaPedido)
        return;
    if (!FRodouProtocoloAtivo) {
        FRodouProtocoloAtivo = true;
        if (!Brisel()->GetEmContinuo()) {
            MostraAguarde();
            Brisel()->Delay(2000);
            Vai(FDiagnosticoSGW && FSgw ? psSgwVIN : psGetUCE);
        }
    }
    if (FEmReconexao) {
        FEmReconexao = false;
        Dialogs().ProgressValue(4);
        // The progress stays open only when FReiniciaContinuo is set and returns true.
        if (!(FReiniciaContinuo && FReiniciaContinuo()))
            Dialogs().CloseProgress();
        HabilitaConexaoAtiva(false);
    }
    // Every activation restores the full number of reconnection attempts.
    FQtdTentativasReconexao = kTentativasReconexao;
}

void DiagnosisSteps::OnProtocoloInativo()
{
    if (FReconectando) {
        // The scanner is being reloaded: its answers to the old attempt do not count.
        AddDebug(QStringLiteral("ProtocoloInativo ignorado: reconexão em andamento"));
        return;
    }
    Reconexao();
}

// Each call uses one attempt. With attempts left it shows the reconnection progress and runs
// psReconecta; with none left it asks the technician to try another round, which refills the
// attempts, or to close.
void DiagnosisSteps::Reconexao()
{
    // Nothing happens while the generic inactive-protocol notice is shown, since that notice
    // closes the session itself.
    if (FClosing || Dialogs().ShownMessageKey() == kProtocoloInativoGen)
        return;
    AddDebug(QStringLiteral("ProtocoloInativo"));
    --FQtdTentativasReconexao;
    if (FQtdTentativasReconexao <= 0) {
        FQtdTentativasReconexao = 0;
        Dialogs().CloseProgress();
        std::weak_ptr<bool> vivo = FVivo;
        // Set before asking, so inactive-protocol reports arriving while the question is open are
        // ignored.
        FReconectando = true;
        Dialogs().Confirmation(QStringLiteral("Atencao"), QStringLiteral("perdaComunicacaoVeiculo"),
                               [this, vivo](int _R) {
                                   if (vivo.expired() || FClosing)
                                       return;
                                   if (_R == 1) {
                                       AddDebug(QStringLiteral("Tentar nova rodada de reconexão"));
                                       FQtdTentativasReconexao = kTentativasReconexao;
                                       FEmReconexao = true;
                                       Vai(psReconecta);
                                   } else {
                                       AddDebug(QStringLiteral("Cancelar reconexão - fechar form"));
                                       FechaPerda();
                                   }
                               });
        return;
    }
    AddDebug(QStringLiteral("INICIANDO RECONEXÃO"));
    // The progress has 7 steps in continuous reading and 4 otherwise; an open progress is reused.
    if (!Dialogs().ProgressShowing())
        Dialogs().ShowProgress(Traduz(QStringLiteral("reconectando")), Traduz(QStringLiteral("aguarde")), false, {},
                               Brisel() && Brisel()->GetEmContinuo() ? 7 : 4);
    FReconectando = true;
    FEmReconexao = true;
    Vai(psReconecta);
}

// The communication wait stops at once, but the session closes only when the technician dismisses
// the notice.
void DiagnosisSteps::OnProtocoloInativoGen()
{
    AddDebug(QStringLiteral("ProtocoloInativoOBDGen"));
    FTmrTimeoutComunicOK.Stop();
    std::weak_ptr<bool> vivo = FVivo;
    Dialogs().Information(QStringLiteral("Atencao"), kProtocoloInativoGen, [this, vivo](int) {
        if (!vivo.expired())
            Vai(psFecha);
    });
}

// During a reconnection round message 1 is answered automatically so no click is needed. Other
// messages with buttons open a scanner dialog whose chosen code is sent back; messages without
// buttons become a status line unless reconnecting.
void DiagnosisSteps::OnMostraMsgUsuario(int _Texto, int _Btn1, int _Btn2, const QString &_Extra)
{
    TClass_Brisel *b = Brisel();
    if (!b)
        return;
    if (FEmReconexao && FRodouProtocoloAtivo && FQtdTentativasReconexao > 0 && _Texto == 1) {
        AddDebug(QStringLiteral("Msg p/ Usuário: responde automaticamente o ligue ignição"));
        Dialogs().ProgressValue(3);
        try {
            b->RespondeInfoAdicional(QStringLiteral("50"), QStringLiteral("00 4A"));
        } catch (const std::exception &) {
            FechaPerda();
        }
        return;
    }
    if (_Btn1 != 0 || _Btn2 != 0) {
        // Cancel is offered except for message 1 during an actuator or adjustment test.
        const bool cancela = !(_Texto == 1 && (b->GetEmAtuador() || b->GetEmAjuste()));
        std::weak_ptr<bool> vivo = FVivo;
        Dialogs().ScannerMessage(
            _Texto, _Btn1, _Btn2, cancela,
            [this, vivo, _Texto](int, const QString &_Codigo) {
                if (vivo.expired() || FClosing)
                    return;
                // The code "00 00" for message 1 closes the diagnosis instead of being sent.
                if (_Texto == 1 && _Codigo == QLatin1String("00 00")) {
                    Vai(psFecha);
                    return;
                }
                // A failed send closes the session as a lost connection.
                try {
                    if (TClass_Brisel *s = Brisel())
                        s->RespondeInfoAdicional(QStringLiteral("50"), _Codigo);
                } catch (const std::exception &) {
                    FechaPerda();
                }
            },
            _Extra);
    } else if (!Reconectando()) {
        Dialogs().StatusByMessageNumber(_Texto, _Extra);
    }
}

// Idle supervision, one read per run: when the protocol is active and the link has been idle
// beyond kOciosoMaxS, it checks that the diagnosis is still alive and closes after more than
// kFalhasDAMax failed checks in a row.
void DiagnosisSteps::tmrConexaoAtivaTimer()
{
    // A pause or a close ends the chain here; it restarts only through HabilitaConexaoAtiva.
    if (FStopTimers || FClosing)
        return;
    TClass_Brisel *b = Brisel();
    // An open message or a missing facade only waits for the next run.
    if (MensagemAberta() || !b) {
        FTmrConexaoAtiva.Arm(0);
        return;
    }
    if (b->GetTemFramePraTratar()) {
        b->TrataFrameEmLista();
        FTmrConexaoAtiva.Arm(0);
        return;
    }
    try {
        QString erro;
        b->FazerLeitura(erro);
        if (!erro.isEmpty()) {
            AddDebug(QStringLiteral("tmrConexaoAtiva: ") + erro);
            FechaPerda();
            return;
        }
    } catch (const std::exception &) {
        FechaPerda();
        return;
    }
    if (FClosing || FStopTimers)
        return;
    // Protocol inactive or not idle long enough: only the next run is scheduled.
    if (b->GetProtocoloAtivo() != TTypeStatusProtocolo::protAtivo || b->GetTempoUltComando() <= kOciosoMaxS) {
        HabilitaConexaoAtiva(false);
        return;
    }
    const bool emTeste = b->GetEmAtuador() || b->GetEmAjuste();
    // Continuous reading that went idle without a test counts as a lost link.
    if (b->GetEmContinuo() && !emTeste) {
        FechaPerda();
        return;
    }
    // A running test or the communication wait has the link; supervision only waits.
    if (emTeste || FTmrTimeoutComunicOK.Enabled()) {
        HabilitaConexaoAtiva(false);
        return;
    }
    // While the scanner has keep-alive paused the idle time is reset each run, so the idle check
    // does not fire.
    if (FKeepAlivePausado) {
        b->ResetTempoUltimoComando();
        HabilitaConexaoAtiva(false);
        return;
    }
    // Failed checks add up across runs; one success sets the count back to 0.
    if (b->DiagnosticoAtivo()) {
        FQtdDAFault = 0;
        HabilitaConexaoAtiva(false);
    } else if (++FQtdDAFault > kFalhasDAMax) {
        FechaPerda();
    } else {
        HabilitaConexaoAtiva(false);
    }
}

// Only true clears a pause flag; false arms the supervision timer unless paused, closing or
// loading.
void DiagnosisSteps::HabilitaConexaoAtiva(bool _Retomar)
{
    if (_Retomar)
        FStopTimers = false;
    if (FClosing)
        return;
    if (FStopTimers) {
        AddDebug(QStringLiteral("Habilita0xDA - FStopTimers = true"));
        return;
    }
    if (FEmCarga) {
        AddDebug(QStringLiteral("Habilita0xDA - Em Carga"));
        return;
    }
    FTmrConexaoAtiva.Arm(0);
}

// A close postponed while pauses were held runs first; otherwise supervision resumes.
void DiagnosisSteps::Retoma()
{
    if (FFechamentoPendente) {
        FFechamentoPendente = false;
        Vai(psFecha);
        return;
    }
    if (!FClosing)
        HabilitaConexaoAtiva(true);
}

// ---- erasing faults -----------------------------------------------------------------

void DiagnosisSteps::ApagaFalhas()
{
    // Refused while closing, loading, or when GetApagando reports an erase under way. FPausaApagar
    // keeps supervision off until termina resets it.
    if (FClosing || FEmCarga || GetApagando())
        return;
    FPausaApagar = PausaSupervisao();
    Vai(psApagaFalhas);
}

// Polls until the scanner confirms the erase or kTimeoutApagarS passes since its last command;
// either way the erase goes into the journal, the options come back and the pause ends.
void DiagnosisSteps::tmrTimeoutApagarFalhasTimer()
{
    TClass_Brisel *b = Brisel();
    if (FClosing || !b)
        return;
    auto termina = [this] {
        FEventHabilitaOpcoes(true);
        FPausaApagar.reset();
    };
    if (FApagaFalhasRecebida) {
        AddDebug(QStringLiteral("tmrTimeoutApagarFalhas - apagar falhas recebidas, HABILITAR BOTÕES"));
        FJournal->FaultsErased(true);
        Dialogs().HideStatus();
        termina();
        return;
    }
    // r is the time left, never below 0.
    const int r = std::max(0, kTimeoutApagarS - int(b->GetTempoUltComando()));
    if (!MensagemAberta() && SistemaID() != 700 && !Reconectando()) {
        AddDebug(QStringLiteral("tmrTimeoutApagarFalhas - Mostrando Aguarde..."));
        Dialogs().WaitStatus();
    }
    if (r > 0) {
        if (MensagemAberta())
            b->ResetTempoUltimoComando();
        if (b->GetTemFramePraTratar()) {
            b->TrataFrameEmLista();
        } else {
            QString erro;
            b->FazerLeitura(erro);
        }
        AddDebug(QStringLiteral("tmrTimeoutApagarFalhas - ainda não estorou timeout, Contagem Regressiva: ")
                 + QString::number(r));
        if (!FClosing)
            FTmrTimeoutApagarFalhas.Arm(0);
        return;
    }
    // At the time-out an open message restarts the count instead of ending the wait.
    if (MensagemAberta()) {
        AddDebug(QStringLiteral(
            "tmrTimeoutApagarFalhas - Timeout estourou, mas tem mensagem visivel, RESET TEMPO ULT COMANDO..."));
        b->ResetTempoUltimoComando();
        FTmrTimeoutApagarFalhas.Arm(0);
        return;
    }
    // Timed out: both communication timers stop and the erase is noted as unconfirmed. Ending the
    // pause restarts supervision through Retoma when it was the last pause.
    FTmrConexaoAtiva.Stop();
    FTmrTimeoutComunicOK.Stop();
    if (Dialogs().ShownMessageKey() != kProtocoloInativoGen)
        Dialogs().HideStatusMessages();
    AddDebug(QStringLiteral(
        "tmrTimeoutApagarFalhas - Timeout estourou, mas NÃOOOOO tem mensagem visivel, HABILITAR BOTÕES"));
    FJournal->FaultsErased(false);
    termina();
}

// ---- closing ------------------------------------------------------------------------

void DiagnosisSteps::InformaEFechaCancelado(const QString &_TituloKey, const QString &_Key)
{
    // Shows the message and closes as cancelled once it is dismissed; after a cancel by the
    // technician it closes without a message.
    if (FClosing)
        return;
    if (FCargaCancelada) {
        // The technician stopped the load: what failed because of it needs no message.
        FechaCancelado();
        return;
    }
    FCloseResult = 2;
    FTmrTimeoutComunicOK.Stop();
    std::weak_ptr<bool> vivo = FVivo;
    Dialogs().Information(_TituloKey, _Key, [this, vivo](int) {
        if (!vivo.expired())
            FechaCancelado();
    });
}

// Sets the cancelled result before asking for the close, so Fim's tag reads CANCEL_.
void DiagnosisSteps::FechaCancelado()
{
    FCloseResult = 2;
    Vai(psFecha);
}

// Does nothing once Fecha has finished; otherwise every timer stops first so no poll runs between
// the request and the close.
void DiagnosisSteps::FechaPerda()
{
    if (FFinalizado)
        return;
    ParaTimers();
    FechaCancelado();
}

void DiagnosisSteps::ParaTimers()
{
    FTmrControl.Stop();
    FTmrConexaoAtiva.Stop();
    FTmrTimeoutComunicOK.Stop();
    FTmrTimeoutApagarFalhas.Stop();
    FTmrTimeoutChallengeSGW.Stop();
}

// Runs in two passes when FFechaTelaAberta is set and returns true: the close is marked pending
// and returns, and the last Pausa's end, or this call when no pause is held, brings it back here.
void DiagnosisSteps::Fecha()
{
    // Close requests after finishing only make sure Fim runs.
    if (FFinalizado) {
        if (!FFechado)
            Vai(psFim);
        return;
    }
    if (!FClosing)
        AddDebug(QStringLiteral("FinalizaDiagnostico"));
    // Set before anything else so events and callbacks arriving during the close are ignored.
    FClosing = true;
    ParaTimers();
    Dialogs().CloseProgress();
    FPausaApagar.reset();
    FPausaSgw.reset();
    FSagen->Cancela();
    FAbreOpcaoSgw = nullptr;
    if (FFechaTelaAberta && FFechaTelaAberta()) {
        // The open option screen still runs inside its own call: end after it has returned.
        FFechamentoPendente = true;
        if (FPausas == 0) {
            FFechamentoPendente = false;
            Vai(psFecha);
        }
        return;
    }
    FFinalizado = true;
    // The end of the diagnosis must reach the scanner even after a cancelled load.
    FimCancelamento();
    Dialogs().WaitStatus();
    // Subscriptions go so scanner events during the teardown no longer reach the steps.
    FTokens.clear();
    FInfoUCEList.clear();
    // A continuous reading, adjustment or actuator test still running is ended first; errors are
    // only logged.
    if (TClass_Brisel *b = Brisel()) {
        try {
            if (b->GetEmContinuo())
                b->ComandoFinalizaContinuo();
            if (b->GetEmAjuste())
                FConexao.FinalizaAjuste();
            if (b->GetEmAtuador())
                FConexao.FinalizaAtuador();
        } catch (const std::exception &e) {
            AddDebug(QStringLiteral("FinalizaDiagnostico: ") + AppError::Texto(e));
        }
    }
    // A connected scanner is told the diagnosis ended and is reset; without a connection the diag
    // object is destroyed instead.
    if (FConexao.GetConnected()) {
        try {
            Brisel()->FinalizaDiagnostico();
            Brisel()->Reset();
            Brisel()->Delay(500);
        } catch (const std::exception &e) {
            AddDebug(QStringLiteral("FinalizaDiagnostico: ") + AppError::Texto(e));
        }
    } else {
        FConexao.DestroyDiag();
    }
    FFalhasManager.reset();
    Vai(psFim);
}

// Writes the debug file tagged with the result and system, marks the steps closed so
// tmrControlTimer ignores later steps, and reports the result to the owner.
void DiagnosisSteps::Fim()
{
    Dialogs().HideMessages();
    const QString tag = TagFechamento(FCloseResult, SistemaID());
    AddDebug(QStringLiteral("Arquivo de depuração: ") + tag);
    SaveDebugFile(tag, true);
    FFechado = true;
    FEventFechado(FCloseResult);
}

// ---- security gateway -----------------------------------------------------------------

void DiagnosisSteps::SgwLeDado(int _Passo)
{
    // Each row holds the facade read and the gateway setter for one step; the step number minus
    // psSgwVIN is the row, so those steps must stay consecutive and in this order.
    struct Dado
    {
        const char *nome;
        QString (TClass_Brisel::*le)();
        void (TClassSgwManager::*guarda)(const QString &);
    };
    static const Dado dados[] = {
        {"VIN", &TClass_Brisel::SGW_SolicitaVIN, &TClassSgwManager::SetSGW_VIN},
        {"NrSerieSGW", &TClass_Brisel::SGW_SolicitaNrSerieSGW, &TClassSgwManager::SetSGW_NrSerieSGW},
        {"EcuCanID", &TClass_Brisel::SGW_SolicitaEcuCanID, &TClassSgwManager::SetSGW_EcuCanID},
        {"CertStoreUUID", &TClass_Brisel::SGW_SolicitaCertStoreUUID, &TClassSgwManager::SetSGW_CertStoreUUID},
        {"NrSerieECU", &TClass_Brisel::SGW_SolicitaNrSerieECU, &TClassSgwManager::SetSGW_NrSerieECU},
        {"ECUPolicy", &TClass_Brisel::SGW_SolicitaECUPolicy, &TClassSgwManager::SetSGW_ECUPolicy},
    };
    const Dado &d = dados[_Passo - psSgwVIN];
    const QString nome = QLatin1String(d.nome);
    QString valor;
    try {
        valor = (Brisel()->*d.le)();
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("SGW - ") + nome + QStringLiteral(": ") + AppError::Texto(e));
    }
    // A read that threw also leaves the value empty, so both end the session as lost.
    if (valor.isEmpty()) {
        AddDebug(QStringLiteral("SGW - %1: Não foi possível obter o %1 do veículo").arg(nome));
        FechaPerda();
        return;
    }
    (FSgw->*d.guarda)(valor);
    // The VIN names the vehicle: the log keeps only its start.
    AddDebug(QStringLiteral("SGW - ") + nome + QStringLiteral(": ")
             + (_Passo == psSgwVIN ? SecretText::Mascara(valor) : valor));
    // After the policy, the last row, the ECU identification read follows.
    Vai(_Passo == psSgwPolicy ? psGetUCE : _Passo + 1);
}

// Asks the service for the diagnosis certificate; the answer continues in SgwCertRecebido through
// ChamaSgw.
void DiagnosisSteps::SgwCert()
{
    Dialogs().ShowStatus(QStringLiteral("lblObtendoCertSGW"));
    FSgw->SetEmAutenticacao(true);
    ChamaSgw([sgw = FSgw](auto _Fim) { sgw->GetDiagCert(std::move(_Fim)); },
             [this](GatewayLogin::Result r) { SgwCertRecebido(r); });
}

void DiagnosisSteps::SgwCertRecebido(GatewayLogin::Result r)
{
    if (r != GatewayLogin::Result::DiagCertOk) {
        SgwFalhou(QStringLiteral("SGW_GetDiagCert - Falha obter Diag Cert: "), r);
        return;
    }
    Dialogs().ShowStatus(QStringLiteral("lblUnlockingSGW"));
    AddDebug(QStringLiteral("SGW_GetDiagCert OK - Session ID: ") + FSgw->GetDiagCertResponse()->sessionID);
    Vai(psSgwEnviaCert);
}

// The challenge request is cleared before sending, so the challenge timer waits for a new one from
// the scanner's event.
void DiagnosisSteps::SgwEnviaCert()
{
    bool ok = false;
    const auto &cert = FSgw->GetDiagCertResponse();
    FSgw->SetChallengeRequest({});
    try {
        // The scanner takes the certificate's bytes one character each.
        ok = cert && Brisel()->SGW_SendDiagCert(QString::fromLatin1(cert->certificate));
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("SGW_SendDiagCert: ") + AppError::Texto(e));
    }
    if (!ok) {
        AddDebug(QStringLiteral("SGW_SendDiagCert - Falha ao enviar certificado"));
        FechaPerda();
        return;
    }
    // The challenge timer then polls up to kTentativasChallenge times before giving up.
    FTentativasChallenge = kTentativasChallenge;
    FTmrTimeoutChallengeSGW.Arm(0);
}

// Waits for the scanner's challenge; once it is there the service is asked for the response and
// the steps go on at psSgwEnviaChallenge.
void DiagnosisSteps::tmrTimeoutChallengeSGWTimer()
{
    TClass_Brisel *b = Brisel();
    if (FClosing || !b || !FSgw)
        return;
    if (!FSgw->GetChallengeRequest().isEmpty()) {
        ChamaSgw([sgw = FSgw](auto _Fim) { sgw->GetChallengeResponse(std::move(_Fim)); },
                 [this](GatewayLogin::Result r) {
                     if (r != GatewayLogin::Result::ChallengeOk) {
                         SgwFalhou(QStringLiteral("tmrTimeoutChallengeSGW - Falha: "), r);
                         return;
                     }
                     AddDebug(QStringLiteral("tmrTimeoutChallengeSGW OK - Challenge Response: ")
                              + SecretText::Mascara(QString::fromLatin1(FSgw->GetChallengeResponseBytes())));
                     Vai(psSgwEnviaChallenge);
                 });
        return;
    }
    if (FTentativasChallenge <= 0) {
        AddDebug(QStringLiteral("tmrTimeoutChallengeSGW - Timeout Challenge"));
        FechaPerda();
        return;
    }
    --FTentativasChallenge;
    const TTypeConexao tipo = FConexao.GetConnectionType();
    // Only USB and Bluetooth links are read here and checked against kTimeoutChallengeS; with
    // other link types the runs only use up attempts.
    if (tipo == TTypeConexao::tcUSB || tipo == TTypeConexao::tcBluetooth) {
        if (b->GetTempoUltComando() >= kTimeoutChallengeS) {
            AddDebug(QStringLiteral("Perda comunicação: não recebeu challenge"));
            FechaPerda();
            return;
        }
        if (b->GetTemFramePraTratar()) {
            b->TrataFrameEmLista();
        } else {
            QString erro;
            b->FazerLeitura(erro);
        }
    }
    if (!FClosing)
        FTmrTimeoutChallengeSGW.Arm(0);
}

void DiagnosisSteps::SgwEnviaChallenge()
{
    bool ok = false;
    try {
        // The response bytes go as Latin-1 characters, one per byte, like the certificate.
        ok = Brisel()->SGW_SendChallengeResponse(QString::fromLatin1(FSgw->GetChallengeResponseBytes()));
        Brisel()->Delay(500);
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("SGW_SendChallengeResponse: ") + AppError::Texto(e));
    }
    if (!ok) {
        AddDebug(QStringLiteral("SGW_SendChallengeToScanner - Falha ao enviar certificado"));
        FechaPerda();
        return;
    }
    Vai(psSgwTrack);
}

// The track response is forwarded even when it is empty after a failed read; the service's result
// decides what follows.
void DiagnosisSteps::SgwTrack()
{
    QString resposta;
    try {
        resposta = Brisel()->SGW_SolicitaTrackResponse();
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("SGW_SolicitaTrackResponse: ") + AppError::Texto(e));
    }
    ChamaSgw([sgw = FSgw, resposta](auto _Fim) { sgw->SendTrackResponse(resposta, std::move(_Fim)); },
             [this](GatewayLogin::Result r) {
                 if (r != GatewayLogin::Result::TrackResponseOk) {
                     SgwFalhou(QStringLiteral("TRACK RESPONSE - Falha: "), r);
                     return;
                 }
                 AddDebug(QStringLiteral("TRACK RESPONSE - enviado com sucesso!"));
                 MostraAguarde();
                 Vai(psSgwVerifica);
             });
}

void DiagnosisSteps::ChamaSgw(std::function<void(std::function<void(GatewayLogin::Result)>)> _Pede,
                              std::function<void(GatewayLogin::Result)> _Fim)
{
    // The service may take up to its time-out: its HTTP runs off the window's thread and the
    // steps wait, idle, for the answer, which is dropped when the diagnosis ended meanwhile.
    FTmrControl.Stop();
    FAguardaServico = true;
    std::weak_ptr<bool> vivo = FVivo;
    // A late answer after the object is gone is dropped; one after a close only clears
    // FAguardaServico.
    _Pede([this, vivo, fim = std::move(_Fim)](GatewayLogin::Result r) {
        if (vivo.expired())
            return;
        FAguardaServico = false;
        if (!FClosing && !FFinalizado)
            fim(r);
    });
}

// Logs the service's message and, unless the close has finished, stops every timer and closes as
// cancelled after telling the technician why.
void DiagnosisSteps::SgwFalhou(const QString &_Log, GatewayLogin::Result _Resultado)
{
    AddDebug(_Log + FSgw->GetLastErrorMessage());
    // After the close has finished the failure is only logged.
    if (FFinalizado)
        return;
    // The technician learns why the diagnosis ends: the service's refusal in its own words,
    // or that it could not be reached (also when it answered too late).
    const QString texto = _Resultado == GatewayLogin::Result::Error && !FSgw->GetLastErrorMessage().isEmpty()
                              ? FSgw->GetLastErrorMessage()
                              : QStringLiteral("semAcessoServerSGW");
    ParaTimers();
    Dialogs().HideStatus();
    InformaEFechaCancelado(QStringLiteral("Atencao"), texto);
}

// Ends authentication mode and checks whether the gateway is open. During the load a closed
// gateway still lets the diagnosis go on; later it shows a message and ends the option's pause
// without opening the option.
void DiagnosisSteps::SgwVerifica()
{
    FSgw->SetEmAutenticacao(false);
    bool aberto = false;
    try {
        aberto = Brisel()->SGW_CheckON();
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("SGW_CheckON: ") + AppError::Texto(e));
    }
    if (aberto) {
        SgwSegue();
        return;
    }
    if (FEmCarga) {
        // The diagnosis still reads; what changes the vehicle will ask again.
        Dialogs().ShowStatus(QStringLiteral("lblSemAutenticacaoSgw"));
        Vai(psPronto);
        return;
    }
    FAbreOpcaoSgw = nullptr;
    FTestRequested = TSgwTestRequested::sgwNone;
    Dialogs().HideStatus();
    std::weak_ptr<bool> vivo = FVivo;
    Dialogs().Information(QStringLiteral("Atencao"), QStringLiteral("lblSemAutenticacaoSgw"), [this, vivo](int) {
        if (!vivo.expired())
            FPausaSgw.reset();
    });
}

// During the load the unlock leads back to Pronto; afterwards it opens the option that asked for
// it.
void DiagnosisSteps::SgwSegue()
{
    if (FEmCarga)
        Vai(psPronto);
    else
        Vai(psSgwOpcao);
}

// Without gateway mode the option opens at once. With it, the option waits in FAbreOpcaoSgw behind
// a supervision pause until the gateway is found open or has been unlocked.
void DiagnosisSteps::AbreOpcaoSgw(TSgwTestRequested _Teste, std::function<void()> _Abre)
{
    FTestRequested = TSgwTestRequested::sgwNone;
    if (!FDiagnosticoSGW) {
        if (_Abre)
            _Abre();
        return;
    }
    // A request while another one is pending, with FPausaSgw held, is dropped.
    if (FClosing || FEmCarga || FPausaSgw)
        return;
    FPausaSgw = PausaSupervisao();
    Dialogs().WaitStatus();
    FTestRequested = _Teste;
    FAbreOpcaoSgw = std::move(_Abre);
    Vai(psSgwAntesOpcao);
}

void DiagnosisSteps::SgwAntesOpcao()
{
    // The text is chosen by the requested test's enum value and passed with the check.
    static const char *const origens[] = {"indefinido", "apagar falhas", "atuadores", "ajustes"};
    bool aberto = false;
    try {
        aberto = Brisel()->SGW_CheckON(QLatin1String(origens[int(FTestRequested)]));
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("SGW_CheckON: ") + AppError::Texto(e));
    }
    if (aberto) {
        SgwSegue();
        return;
    }
    if (!FSgw) {
        AddDebug(QStringLiteral("SGW - serviço de gateway indisponível"));
        InformaEFechaCancelado(QStringLiteral("Atencao"), QStringLiteral("semAcessoServerSGW"));
        return;
    }
    // During the load a certificate already obtained is sent again; otherwise it is dropped and a
    // new one is fetched.
    if (FEmCarga && FSgw->GetDiagCertResponse()) {
        Vai(psSgwEnviaCert);
        return;
    }
    FSgw->CleanDiagCert();
    FSgw->SetEmAutenticacao(true);
    Vai(psSgwCert);
}

void DiagnosisSteps::SgwOpcao()
{
    Dialogs().HideStatus();
    // The stored option is taken out before it runs, so it opens only once.
    std::function<void()> abre = std::exchange(FAbreOpcaoSgw, nullptr);
    FTestRequested = TSgwTestRequested::sgwNone;
    // The option takes its own pause before this one goes.
    if (abre)
        abre();
    FPausaSgw.reset();
}
