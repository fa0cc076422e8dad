/*
 * Runs one actuator or adjustment test against the scanner as a step machine on a control timer
 * whose tag is the current step, with a status timer and a blink timer beside it on the same
 * clock. PrepareAtuador or PrepareAjuste must come first: it fills the parameter list and buttons,
 * then starts the chain LimpaPids, ConfiguraTeste, ConfiguraPids, IniciarTeste or IniciaContinuo,
 * and loops on AtualizaValores. Scanner events, subscribed in Assina, only set flags, fill
 * parameter values or open dialogs; the next control tick acts on them. Buttons queue increment,
 * decrement or step commands, and Back runs FinalizaContinuo, FinalizaTeste,
 * AguardaAjusteFinalizado, LimpaPids and CloseForm. GaranteFinalizacao sends the finish command at
 * most once from any way out, and the destructor writes the outcome to the journal and releases
 * the entry held in use.
 */
#include "TfrmAtuAjuOrva6.h"

#include "AppError.h"
#include "Clock.h"
#include "CommonDialogs.h"
#include "DialogService.h"
#include "HexaString.h"
#include "ScreenList.h"
#include "SessionWait.h"
#include "TClassAjusteCompleto.h"
#include "TClassAtuadorCompleto.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClassMsgUsuario.h"
#include "TClassStatus_Parametros.h"
#include "TClassSystemDebug.h"
#include "TClass_Brisel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// The older data-entry form's type for a test whose entry names none: one hex digit per
// character (the text-entry dialog's hexadecimal kind).
constexpr int kTipoEntradaPadrao = 1;
// Bytes at the start of a values frame that come before the first record.
constexpr int kBytesCabecalhoValores = 2;
// One record: 2 bytes of parameter ID (high byte first), 1 byte of format and 4 bytes of value.
constexpr int kBytesRegistroValor = 7;

// Message text of a caught exception, used in every log line of this screen.
QString Ex(const std::exception &_E)
{
    return AppError::Texto(_E);
}

// Runs one scanner command of a step: an exception is logged ("Exceção no " + _Nome) and the
// steps go on as if the command had returned. _Excecao tells whether it threw.
void Comando(const char *_Nome, const std::function<void()> &_Comando, bool *_Excecao = nullptr)
{
    try {
        _Comando();
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("Exceção no ") + QLatin1String(_Nome) + QStringLiteral(". Ex: ") + Ex(e));
        // Only ever sets the flag to true, so the caller starts it at false.
        if (_Excecao)
            *_Excecao = true;
    }
}

} // namespace

// The control timer's tag is the step to run; the blink timer's tag counts how many times the
// alert has been switched; the status timer ignores its tag.
TfrmAtuAjuOrva6::TfrmAtuAjuOrva6(TClassConnectionManager &_Conexao, TClassMenu &_Menu, Clock &_Clock,
                                 std::function<bool()> _KeepAlivePausado, QWidget *_Parent)
    : ScreenBase(_Parent), FConexao(_Conexao), FMenu(_Menu), FClock(_Clock),
      FKeepAlivePausado(std::move(_KeepAlivePausado)),
      FTmrControl([this](int _Passo) { tmrControlTimer(_Passo); }, _Clock),
      FTmrStatus([this](int) { tmrStatusTimer(); }, _Clock),
      FTmrBlink([this](int _Trocas) { tmrBlinkTimer(_Trocas); }, _Clock, nullptr, kIntervaloBlinkMs)
{
    // Default dialog openers; SetEntradas can replace either one before any request arrives.
    FAbreEntrada = [](const QString &_TitleKey, const QString &_Msg, TTipoValor _Tipo, int _Qtd,
                      ValueCallback _Resposta) {
        CommonDialogs::TextEntry(_TitleKey, _Msg, _Tipo, _Qtd, std::move(_Resposta));
    };
    FAbreEntradaBrisel = [](const QString &_TitleKey, const QString &_Msg, int _Tipo, int _SubTipo, int _QtdDecimais,
                            int _Qtd, const QString &_PreValor, ValueCallback _Resposta) {
        return CommonDialogs::ScannerEntry(_TitleKey, _Msg, _Tipo, _SubTipo, _QtdDecimais, _Qtd, _PreValor,
                                           std::move(_Resposta));
    };

    UpdateFooter();
    SetTitle(TraduzUpper(QStringLiteral("atuadores")));
    setWindowTitle(Title());

    auto *layout = new QVBoxLayout(Content());
    layout->setContentsMargins(U(32), U(14), U(32), U(16));
    layout->setSpacing(U(10));

    FSubtitulo = new QLabel(Content());
    FSubtitulo->setObjectName(QStringLiteral("lblSubtitulo"));
    FSubtitulo->setWordWrap(true);
    layout->addWidget(FSubtitulo);

    FAlerta = new QLabel(Content());
    FAlerta->setObjectName(QStringLiteral("lblAlerta"));
    FAlerta->setAlignment(Qt::AlignCenter);
    FAlerta->setWordWrap(true);
    FAlerta->hide();
    layout->addWidget(FAlerta);

    FLista = new ScreenList(Content());
    FLista->setObjectName(QStringLiteral("lstParametros"));
    FLista->SetMetrics(U(76), U(22), U(26), 0);
    FLista->setFocusPolicy(Qt::NoFocus);
    FLista->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(FLista, 1);

    FLinhaBotoes = new QWidget(Content());
    auto *botoes = new QHBoxLayout(FLinhaBotoes);
    botoes->setContentsMargins(0, 0, 0, 0);
    botoes->setSpacing(U(20));
    // Button i calls ClicaBotao(i + 1), so buttons are numbered 1 to 3, the same numbers Botao,
    // Choose and the highlight use.
    for (int i = 0; i < 3; ++i) {
        FBotoes[i] = new QPushButton(FLinhaBotoes);
        FBotoes[i]->setObjectName(QStringLiteral("btnComando%1").arg(i + 1));
        FBotoes[i]->setFocusPolicy(Qt::NoFocus);
        FBotoes[i]->setCursor(Qt::PointingHandCursor);
        FBotoes[i]->setMinimumHeight(U(72));
        // Usable once the test is configured.
        FBotoes[i]->setEnabled(false);
        // The row is shared evenly among the visible buttons.
        botoes->addWidget(FBotoes[i], 1);
        connect(FBotoes[i], &QPushButton::clicked, this, [this, i] { ClicaBotao(i + 1); });
    }
    layout->addWidget(FLinhaBotoes);

    // Subscribes once here; if there is no scanner connection yet, this screen receives no scanner
    // events at all.
    Assina();
    // Applies the look, which also styles the three buttons and so needs them already built.
    LookChanged();
}

TfrmAtuAjuOrva6::~TfrmAtuAjuOrva6()
{
    FTokens.clear();
    // A screen destroyed without passing through csCloseForm still asks the scanner to finish;
    // false defers the command past the current handler.
    if (!FFechando)
        GaranteFinalizacao(QStringLiteral("tela destruída"), false);
    // Logged only when a test was prepared; with no outcome set by any event or by Back, it counts
    // as Cancelled.
    if (auto diario = FDiario.lock(); diario && (FAtuador || FAjuste))
        diario->TestRan(Titulo(), FAjuste != nullptr, FDesfecho.value_or(DiagnosisJournal::Outcome::Cancelled));
    // Clears the started flag on the entry and releases it only if the connection still points to
    // this entry, so an entry taken meanwhile by another screen stays.
    if (FAtuador) {
        FAtuador->FINICIADO = false;
        if (FConexao.GetAtuadorEmUso() == FAtuador)
            FConexao.SetAtuadorEmUso(nullptr);
    }
    if (FAjuste) {
        FAjuste->FINICIADO = false;
        if (FConexao.GetAjusteEmUso() == FAjuste)
            FConexao.SetAjusteEmUso(nullptr);
    }
}

// An empty function leaves the current opener, so either one can be replaced alone.
void TfrmAtuAjuOrva6::SetEntradas(TAbreEntrada _Texto, TAbreEntradaBrisel _Brisel)
{
    if (_Texto)
        FAbreEntrada = std::move(_Texto);
    if (_Brisel)
        FAbreEntradaBrisel = std::move(_Brisel);
}

TClass_Brisel *TfrmAtuAjuOrva6::Brisel() const
{
    return FConexao.GetBrisel();
}

void TfrmAtuAjuOrva6::Assina()
{
    // Without a scanner connection nothing is subscribed and the screen never hears of values,
    // messages or the test's end.
    TClass_Brisel *b = Brisel();
    if (!b)
        return;
    FTokens.push_back(b->Event_AtuadorAjusteFinalizado.Subscribe([this] { OnFinalizado(); }));
    FTokens.push_back(b->Event_AtuadorAjusteInvalido.Subscribe([this] { OnInvalido(); }));
    FTokens.push_back(b->Event_EmContinuo.Subscribe([] { AddDebug(QStringLiteral("***** Continuo Iniciado")); }));
    // User status messages carry no time of their own and stay up for kTempoStatusUsuarioMs.
    FTokens.push_back(
        b->Event_MostraStatusUsuario.Subscribe([this](int _Msg) { OnStatusTemporizado(_Msg, kTempoStatusUsuarioMs); }));
    // The scanner gives the time in seconds.
    FTokens.push_back(b->Event_MostraMsgTemporizada.Subscribe(
        [this](int _Msg, int _Tempo) { OnStatusTemporizado(_Msg, _Tempo * 1000); }));
    FTokens.push_back(b->Event_MostraStatusSinalizacao.Subscribe([this](int _Msg) { OnSinalizacao(_Msg); }));
    FTokens.push_back(b->Event_DadosPidsRecebidos.Subscribe([this](const HexaString &_D) { OnDadosPids(_D); }));
    FTokens.push_back(b->Event_EntradaDados.Subscribe([this](int _Msg, int _Qtd) { OnEntradaDados(_Msg, _Qtd); }));
    FTokens.push_back(b->Event_EntradaDadosNew.Subscribe(
        [this](int _Tipo, int _SubTipo, int _Msg, int _Qtd, int _Dec, const HexaString &_Pre) {
            OnEntradaDadosNew(_Tipo, _SubTipo, _Msg, _Qtd, _Dec, _Pre);
        }));
}

// ---- preparing -----------------------------------------------------------------------------

void TfrmAtuAjuOrva6::PrepareAtuador(TClassAtuadorCompleto &_Obj)
{
    // The other entry is cleared so ID, Titulo and Params, which check the actuator first, answer
    // for this one.
    FTipoTeste = TTipoTeste::ttAtuador;
    FAtuador = &_Obj;
    FAjuste = nullptr;
    FConexao.SetAtuadorEmUso(&_Obj);
    // FINICIA_ATUANDO equal to 1 means the test starts as soon as it is configured, without
    // waiting for a button.
    Prepara(_Obj.FTITULO_ATUADOR, _Obj.FCOMANDO_ON, _Obj.FCOMANDO_OFF, _Obj.FCOMANDO_ADD, _Obj.FLISTA_PARAM,
            _Obj.FINICIA_ATUANDO == 1);
}

void TfrmAtuAjuOrva6::PrepareAjuste(TClassAjusteCompleto &_Obj)
{
    FTipoTeste = TTipoTeste::ttAjuste;
    FAjuste = &_Obj;
    FAtuador = nullptr;
    FConexao.SetAjusteEmUso(&_Obj);
    Prepara(_Obj.FTITULO_AJUSTE, _Obj.FCOMANDO_ON, _Obj.FCOMANDO_OFF, _Obj.FCOMANDO_ADD, _Obj.FLISTA_PARAM,
            _Obj.FINICIA_AJUSTANDO == 1);
}

void TfrmAtuAjuOrva6::Prepara(const QString &_Titulo, const QString &_On, const QString &_Off, const QString &_Add,
                              std::vector<TClassParamBase> &_Params, bool _IniciaExecutando)
{
    const bool atuador = FTipoTeste == TTipoTeste::ttAtuador;
    SetTitle(TraduzUpper(atuador ? QStringLiteral("atuadores") : QStringLiteral("ajustes")));
    setWindowTitle(Title());
    // A test opened again starts anew: whatever the last run left is not this run's state.
    SetIniciado(false);
    // FValorLinha is kept parallel to the list rows; each starts empty, as do the parameter values
    // reset just below, so rows stay blank until a value differs.
    FLista->clear();
    FValorLinha.clear();
    for (TClassParamBase &p : _Params) {
        // Values from the last run of this entry must not show in the new one.
        p.SetValueHex(HexaString());
        FLista->AddLine(p.FTitulo, QString(), QPixmap(), p.FID);
        FValorLinha << QString();
    }
    FParamCount = int(_Params.size());
    FIniciaExecutando = _IniciaExecutando;
    FSubtitulo->setText(_Titulo);

    // A button appears only when its caption is not empty, and the row hides when all three are
    // empty; with only an On caption, button 1 shows alone and takes the whole row.
    const QString legendas[3] = {_On, _Off, _Add};
    int visiveis = 0;
    for (int i = 0; i < 3; ++i) {
        FBotoes[i]->setText(legendas[i]);
        FBotoes[i]->setVisible(!legendas[i].isEmpty());
        visiveis += legendas[i].isEmpty() ? 0 : 1;
    }
    FLinhaBotoes->setVisible(visiveis > 0);
    // No button is highlighted until the keys or a click pick one.
    Destaca(TTypeOpcaoBtnAtuAju::obNone);

    AddDebug((atuador ? QStringLiteral("Configurar Atuador: ") : QStringLiteral("Configurar Ajuste: ")) + _Titulo);
    // LimpaPids runs first and then hands over to the step held in FNextStep, here the test's
    // configuration.
    FNextStep = csConfiguraTeste;
    Vai(csLimpaPids);
}

// ---- step machine --------------------------------------------------------------------------

void TfrmAtuAjuOrva6::Vai(int _Passo)
{
    // Arms the control timer with the step as its tag; the step runs on the next tick.
    FTmrControl.Arm(_Passo);
}

void TfrmAtuAjuOrva6::Rearma()
{
    // Runs the same step again on the next tick, used by steps that poll.
    FTmrControl.Arm(FTmrControl.Tag());
}

void TfrmAtuAjuOrva6::Espera(int _Ms)
{
    // Sets a deadline; until it passes, tmrControlTimer re-arms the armed step without running it.
    FEsperaAteMs = FClock.nowMs() + _Ms;
}

void TfrmAtuAjuOrva6::RunDue()
{
    // Lets each of the three timers run a tick that is due on the shared clock.
    FTmrControl.RunDue();
    FTmrStatus.RunDue();
    FTmrBlink.RunDue();
}

// A frame already queued is handled before anything new is read, so frames are taken in order;
// returns true when neither an error text nor an exception came back.
bool TfrmAtuAjuOrva6::Le(TClass_Brisel &_B)
{
    QString erro;
    try {
        if (_B.GetTemFramePraTratar())
            _B.TrataFrameEmLista();
        else
            _B.FazerLeitura(erro);
    } catch (const std::exception &e) {
        erro = Ex(e);
    }
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("TfrmAtuAjuOrva6 FazerLeitura: ") + erro);
    return erro.isEmpty();
}

bool TfrmAtuAjuOrva6::EsperaResposta(TClass_Brisel &_B, const char *_Passo)
{
    // No reply pending: the wait timer is reset, so the next wait starts counting afresh.
    if (!_B.GetAguardandoRespostaUsuario()) {
        FInicioEsperaResposta = 0;
        return false;
    }
    const qint64 agora = FClock.nowMs();
    // Zero means no wait is running; the first tick of a wait records its start.
    if (FInicioEsperaResposta == 0)
        FInicioEsperaResposta = agora;
    // After kEsperaRespostaMaxMs the step stops waiting and goes on as if the user had answered.
    if (agora - FInicioEsperaResposta >= kEsperaRespostaMaxMs) {
        AddDebug(QLatin1String(_Passo) + QStringLiteral(" - tempo esgotado aguardando resposta do usuário"));
        FInicioEsperaResposta = 0;
        return false;
    }
    // A screen asked to close does not wait for an answer that may never come.
    if (Finished())
        return false;
    if (qstrcmp(_Passo, "csIniciaContinuo") == 0)
        AddDebug(QStringLiteral("Aguardando usuário responder ultima mensagem."));
    // While waiting it keeps reading, then retries the same step 100 ms later; true tells the
    // caller to leave this tick.
    Le(_B);
    Espera(100);
    Rearma();
    return true;
}

void TfrmAtuAjuOrva6::tmrControlTimer(int _Passo)
{
    if (Finished())
        return;
    // The end event is handled here and not in the event handler, so a step in progress is never
    // cut in the middle.
    if (FFinalizacaoPendente) {
        // The scanner reported the end while a step ran: close, whatever that step set next.
        FFinalizacaoPendente = false;
        FEsperaAteMs = 0;
        FNextStep = csCloseForm;
        _Passo = csLimpaPids;
    } else if (FEsperaAteMs > FClock.nowMs()) {
        Vai(_Passo);
        return;
    }
    FEsperaAteMs = 0;
    TClass_Brisel *b = Brisel();
    // Every step but csCloseForm uses the connection, so without one the screen goes straight to
    // closing.
    if (!b && _Passo != csCloseForm) {
        AddDebug(QStringLiteral("TfrmAtuAjuOrva6: sem conexão com o equipamento"));
        _Passo = csCloseForm;
    }
    // Commands can run a session wait that ends the diagnosis and destroys this screen; foi is
    // checked after each command before any member is touched.
    QPointer<TfrmAtuAjuOrva6> eu(this);
    // A session wait may end the diagnosis, and this screen with it.
    auto foi = [&eu] { return !eu || eu->Finished(); };
    // Copied to locals because the command lambdas capture them by value.
    const bool atuador = FTipoTeste == TTipoTeste::ttAtuador;
    const int id = ID();

    switch (_Passo) {
    case csNone:
        // The idle step keeps re-arming itself so the timer keeps ticking.
        Vai(csNone);
        break;
    case csLimpaPids: {
        AddDebug(QStringLiteral("***** LimpaPids"));
        DesabilitaBotoes();
        Comando("LimpaPIDS", [b] { b->LimpaPIDS(); });
        if (foi())
            return;
        // With nothing queued the chain stops and the timer is left unarmed until something calls
        // Vai.
        if (FNextStep != csNone) {
            const int proximo = FNextStep;
            FNextStep = csNone;
            Vai(proximo);
        }
        break;
    }
    case csConfiguraTeste:
        AddDebug(QStringLiteral("***** ConfiguraTeste"));
        // Counted as configured before the answer: a scanner that took the command and
        // lost the reply still gets the finish.
        FConfigurado = true;
        Comando("ConfiguraTeste", [b, atuador, id] { atuador ? b->ConfiguraAtuador(id) : b->ConfiguraAjuste(id); });
        if (foi())
            return;
        // With parameters they are configured first; with none the test either starts or waits in
        // the value loop for a button.
        if (FParamCount > 0) {
            AddDebug(QStringLiteral("Configurar Parâmetros: ") + QString::number(FParamCount));
            Vai(csConfiguraPids);
        } else {
            // Not starting at once: the buttons start it, so they must be usable.
            Vai(FIniciaExecutando ? csIniciarTeste : csAtualizaValores);
        }
        break;
    case csConfiguraPids: {
        std::vector<TClassParamBase> *params = Params();
        for (size_t i = 0; params && i < params->size(); ++i) {
            const quint16 numero = (*params)[i].FID;
            AddDebug(QStringLiteral("***** ConfiguraPids: ") + QString::number(numero) + QStringLiteral(" - ")
                     + (*params)[i].FTitulo);
            Comando("ConfiguraPids", [b, numero] { b->ConfiguraPID(numero); });
            if (foi())
                return;
        }
        // A test that starts at once goes through IniciarTeste; otherwise the stream starts with
        // the test still idle.
        Vai(FIniciaExecutando ? csIniciarTeste : csIniciaContinuo);
        break;
    }
    case csIniciarTeste: {
        AddDebug(QStringLiteral("***** Iniciando IniciaTeste"));
        bool ok = false, excecao = false;
        Comando("IniciaTeste", [&] { ok = atuador ? b->IniciaAtuador(id) : b->IniciaAjuste(id); }, &excecao);
        if (foi())
            return;
        // A thrown start leaves both the started flag and the start time as they were.
        if (!excecao) {
            // A refused start leaves the test not started, so the next button press tries
            // IniciarTeste again.
            if (ok)
                SetIniciado(true);
            FDTInicioTeste = FClock.nowMs();
        }
        // A button press queues csAtualizaValores here; a start straight after configuration has
        // nothing queued and waits for the stream when there are parameters.
        if (FNextStep != csNone) {
            const int proximo = FNextStep;
            FNextStep = csNone;
            Vai(proximo);
        } else {
            Vai(FParamCount == 0 ? csAtualizaValores : csAguardaContinuo);
        }
        break;
    }
    case csAguardaContinuo:
        // Clearing the flag lets the next wait for the user be logged once again.
        if (!b->GetAguardandoRespostaUsuario())
            FLogouEsperaResposta = false;
        // Checked in this order: a received end closes, a running stream goes to values, a pending
        // question waits, and only then does the timeout start the stream.
        if (FFinalizaRecebido) {
            FNextStep = csCloseForm;
            Vai(csLimpaPids);
        } else if (b->GetEmContinuo()) {
            AddDebug(QStringLiteral("csAguardaContinuo - identificado continuo"));
            Vai(csAtualizaValores);
        } else if (b->GetAguardandoRespostaUsuario() && FDTInicioTeste != 0) {
            // Once per wait: the technician may take minutes, at 40 ticks a second.
            if (!FLogouEsperaResposta)
                AddDebug(QStringLiteral("csAguardaContinuo - aguardando resposta usuário"));
            FLogouEsperaResposta = true;
            // The start time moves with each tick of the wait, so the timeout counts from when the
            // user answered, not from the start of the test.
            FDTInicioTeste = FClock.nowMs();
            Le(*b);
            if (!foi())
                Rearma();
        } else if (FClock.nowMs() - FDTInicioTeste > kTempoAguardaContinuoMs) {
            AddDebug(QStringLiteral("csAguardaContinuo - estorou o tempo - habilitando continuo"));
            Vai(csIniciaContinuo);
        } else {
            Le(*b);
            if (!foi())
                Rearma();
        }
        break;
    case csIniciaContinuo:
        // The stream is not started while the scanner still waits for the user's answer.
        if (EsperaResposta(*b, "csIniciaContinuo"))
            return;
        if (foi())
            return;
        AddDebug(QStringLiteral("mensagem respondida - iniciar continuo."));
        AddDebug(QStringLiteral("***** Iniciando Continuo"));
        Comando("IniciaContinuo", [b] { b->ComandoIniciaContinuo(); });
        if (foi())
            return;
        Vai(csAtualizaValores);
        break;
    case csAtualizaValores:
        // Buttons become usable in the value loop only once any signalling blink has ended.
        if (!FBotoesHabilitados && FFimSinalizacao)
            HabilitaBotoes();
        if (FParamCount == 0) {
            Le(*b);
        } else if (b->GetTempoUltComando() <= kSilencioMaxS) {
            if (FValorAlterado)
                AtualizaValores();
            else
                Le(*b);
        } else if (FKeepAlivePausado && FKeepAlivePausado()) {
            b->ResetTempoUltimoComando();
        } else {
            // The wait notice is raised once per silence and never over another message;
            // AtualizaValores takes it down when values come back.
            if (!Dialogs().MessageShowing() && !FSilencioMostrado) {
                AddDebug(QStringLiteral("Continuo - tmrTimeout - Show Aguarde"));
                Dialogs().ShowStatus(QStringLiteral("Aguarde"));
                FSilencioMostrado = true;
            }
            Le(*b);
        }
        if (!foi())
            Rearma();
        break;
    case csIncrementaTeste:
    case csDecrementaTeste:
    case csPassoTeste: {
        // Button 1 maps to increment, button 2 to decrement and button 3 to step, per ClicaBotao.
        const char *nome = _Passo == csIncrementaTeste   ? "IncrementaTeste"
                           : _Passo == csDecrementaTeste ? "DecrementaTeste"
                                                         : "PassoTeste";
        AddDebug(QStringLiteral("***** Iniciando ") + QLatin1String(nome));
        Comando(nome, [b, atuador, id, _Passo] {
            if (_Passo == csIncrementaTeste)
                atuador ? b->IncAtuador(id) : b->IncAjuste(id);
            else if (_Passo == csDecrementaTeste)
                atuador ? b->DecAtuador(id) : b->DecAjuste(id);
            else
                atuador ? b->PassoAtuador(id) : b->PassoAjuste(id);
        });
        if (foi())
            return;
        Vai(csAtualizaValores);
        break;
    }
    case csFinalizaContinuo: {
        Dialogs().WaitStatus();
        bool ok = false;
        Comando("FinalizaContinuo", [b, &ok] { ok = b->ComandoFinalizaContinuo(); });
        if (foi())
            return;
        // Only a stream that stopped leads to the normal finish; otherwise the finish is sent
        // directly and the screen closes.
        if (ok) {
            Vai(csFinalizaTeste);
        } else {
            AddDebug(QStringLiteral("***** falha ao finalizar contínuo"));
            // The reading may still run, but the actuator must not stay driven.
            GaranteFinalizacao(QStringLiteral("falha ao finalizar contínuo"), true);
            if (foi())
                return;
            FNextStep = csCloseForm;
            Vai(csLimpaPids);
        }
        break;
    }
    case csFinalizaTeste: {
        if (EsperaResposta(*b, "csFinalizaTeste"))
            return;
        if (foi())
            return;
        AddDebug(QStringLiteral("***** Iniciando FinalizaTeste"));
        // Marked sent before the command, so GaranteFinalizacao will not send a second finish from
        // any later way out.
        FFinalizaEnviado = true;
        FInicioFinalizacao = FClock.nowMs();
        bool excecao = false;
        Comando("FinalizaTeste", [b, atuador, id] { atuador ? b->FinalizaAtuador(id) : b->FinalizaAjuste(id); },
                &excecao);
        if (foi())
            return;
        if (excecao)
            FNextStep = csCloseForm;
        // Waits for the scanner to leave the actuator or adjustment state before closing.
        Vai(csAguardaAjusteFinalizado);
        break;
    }
    case csAguardaAjusteFinalizado:
        // While the scanner still reports the test running, frames are handled one per tick until
        // it stops.
        if (b->GetEmAtuador() || b->GetEmAjuste()) {
            if (b->GetTemFramePraTratar()) {
                AddDebug(QStringLiteral("csAguardaAjusteFinalizado - tinha frame na lista"));
                b->TrataFrameEmLista();
            } else {
                Le(*b);
            }
            if (!foi())
                Rearma();
        } else if (!FFinalizaRecebido) {
            const bool esgotou = FClock.nowMs() - FInicioFinalizacao >= kEsperaRespostaMaxMs;
            // A message on screen holds the countdown: the silence counter is reset and the step
            // retried each second, up to kEsperaRespostaMaxMs from the finish.
            if (Dialogs().MessageShowing() && !esgotou) {
                b->ResetTempoUltimoComando();
                Espera(1000);
                Rearma();
                break;
            }
            // Counts down from the last command: 4 s after it, resta is kContagemFinalS minus 4;
            // at kContagemFinalS seconds or past the wait limit it is zero or less and the screen
            // closes.
            const int resta = esgotou ? 0 : kContagemFinalS - int(b->GetTempoUltComando());
            if (resta > 0) {
                Le(*b);
                if (foi())
                    return;
                AddDebug(QStringLiteral("csAguardaAjusteFinalizado - ainda não estorou timeout, Contagem Regressiva: ")
                         + QString::number(resta));
                Espera(1000);
                Rearma();
            } else {
                AddDebug(QStringLiteral("csAguardaAjusteFinalizado - not atuador / not ajuste - estorou timeout"));
                // The scanner never said the test ended: that stands above a cancel.
                if (FDesfecho.value_or(DiagnosisJournal::Outcome::Cancelled) == DiagnosisJournal::Outcome::Cancelled)
                    FDesfecho = DiagnosisJournal::Outcome::TimedOut;
                FNextStep = csCloseForm;
                Vai(csLimpaPids);
            }
        }
        break;
    case csCloseForm:
        Dialogs().HideStatus();
        // Sends the finish unless it was already sent or the scanner reported the end.
        GaranteFinalizacao(QStringLiteral("csCloseForm"), true);
        if (foi())
            return;
        // Ended by the scanner while values streamed: the menu's supervision takes a
        // stream nobody reads for a lost ECU.
        if (b && b->GetEmContinuo()) {
            AddDebug(QStringLiteral("csCloseForm - finalizando contínuo"));
            Comando("FinalizaContinuo", [b] { b->ComandoFinalizaContinuo(); });
            if (foi())
                return;
        }
        // Marked before Finish so hideEvent and the destructor do not finalize a second time.
        FFechando = true;
        FTmrStatus.Stop();
        FTmrBlink.Stop();
        Finish(1);
        break;
    default:
        break;
    }
}

// Only rows whose raw value changed are redrawn; the walk stops at the shorter of the list and the
// parameters.
void TfrmAtuAjuOrva6::AtualizaValores()
{
    AddDebug(QStringLiteral("Valor alterado - update relógios"));
    std::vector<TClassParamBase> *params = Params();
    const auto busca = [this](quint16 _Id) { return FMenu.GetStatusParamByID(_Id); };
    for (int linha = 0; params && linha < FLista->count() && linha < int(params->size()); ++linha) {
        const TClassParamBase &p = (*params)[size_t(linha)];
        if (p.ValueHex() == FValorLinha[linha])
            continue;
        // The shown text comes from the parameter itself, which may look up status texts in the
        // menu by ID.
        FLista->item(linha)->setData(ScreenList::kDetailRole, p.GetValorExibido(busca));
        FValorLinha[linha] = p.ValueHex();
    }
    FValorAlterado = false;
    // The wait notice is taken down only if it is still the status on screen, so a newer status
    // stays.
    if (FSilencioMostrado) {
        FSilencioMostrado = false;
        if (Dialogs().StatusKey() == QLatin1String("Aguarde"))
            Dialogs().HideStatus();
    }
    // Reads the next frame right away, so values keep flowing while they change.
    if (TClass_Brisel *b = Brisel())
        Le(*b);
}

// ---- buttons and keys ------------------------------------------------------------------------

QPushButton *TfrmAtuAjuOrva6::Botao(int _Botao) const
{
    // Buttons are numbered from 1; any other number gives null, which BotaoVisivel and ClicaBotao
    // treat as no button.
    return _Botao >= 1 && _Botao <= 3 ? FBotoes[_Botao - 1] : nullptr;
}

bool TfrmAtuAjuOrva6::BotaoVisivel(int _Botao) const
{
    const QPushButton *b = Botao(_Botao);
    // Visibility is judged against this screen, so a shown button counts as visible even while the
    // screen is hidden.
    return b && b->isVisibleTo(const_cast<TfrmAtuAjuOrva6 *>(this));
}

bool TfrmAtuAjuOrva6::Iniciado() const
{
    // The started flag lives on the entry object, not on the screen; with no entry prepared the
    // test is never started.
    return FAtuador ? FAtuador->FINICIADO : FAjuste ? FAjuste->FINICIADO : false;
}

void TfrmAtuAjuOrva6::SetIniciado(bool _Iniciado)
{
    if (FAtuador)
        FAtuador->FINICIADO = _Iniciado;
    if (FAjuste)
        FAjuste->FINICIADO = _Iniciado;
}

void TfrmAtuAjuOrva6::HabilitaBotoes()
{
    // A status raised by a scanner message number stays up for its own time; any other status is
    // closed when the buttons become usable.
    if (Dialogs().StatusShowing()) {
        AddDebug(QStringLiteral("Habilitando botões - fechando status"));
        if (!Dialogs().StatusShownByMessageNumber())
            Dialogs().HideStatus();
    }
    for (QPushButton *b : FBotoes)
        b->setEnabled(true);
    FBotoesHabilitados = true;
}

void TfrmAtuAjuOrva6::DesabilitaBotoes()
{
    AddDebug(QStringLiteral("Desabilitando botões - mostrando status aguarde"));
    Dialogs().WaitStatus();
    for (QPushButton *b : FBotoes)
        b->setEnabled(false);
    FBotoesHabilitados = false;
}

// Ignores clicks while closing, on hidden or disabled buttons; the buttons are disabled at once so
// a second click cannot queue another command.
void TfrmAtuAjuOrva6::ClicaBotao(int _Botao)
{
    if (Finished() || FFechando || !BotaoVisivel(_Botao) || !Botao(_Botao)->isEnabled())
        return;
    const bool iniciado = Iniciado();
    DesabilitaBotoes();
    // Before the test is started any button starts it and then returns to the value loop;
    // afterwards the button number picks the command, button 2 giving csDecrementaTeste.
    if (!iniciado) {
        FNextStep = csAtualizaValores;
        Vai(csIniciarTeste);
        return;
    }
    Vai(_Botao == 1 ? csIncrementaTeste : _Botao == 2 ? csDecrementaTeste : csPassoTeste);
}

void TfrmAtuAjuOrva6::Choose()
{
    // Nothing highlighted yet: the user is told to choose an option instead of a command being
    // sent.
    if (FOpcaoEscolhida == TTypeOpcaoBtnAtuAju::obNone) {
        Dialogs().Information(QStringLiteral("Informacao"), QStringLiteral("escolhaOpcao"));
        return;
    }
    ClicaBotao(int(FOpcaoEscolhida));
}

void TfrmAtuAjuOrva6::MoveHighlight(int _Delta)
{
    // Only visible buttons can be highlighted, in number order.
    std::vector<int> visiveis;
    for (int i = 1; i <= 3; ++i)
        if (BotaoVisivel(i))
            visiveis.push_back(i);
    if (visiveis.empty())
        return;
    int alvo;
    if (FOpcaoEscolhida == TTypeOpcaoBtnAtuAju::obNone) {
        // With nothing highlighted, moving forward lands on the last visible button and backward
        // on the first.
        alvo = _Delta > 0 ? visiveis.back() : visiveis.front();
    } else {
        const auto it = std::find(visiveis.begin(), visiveis.end(), int(FOpcaoEscolhida));
        // A highlight on a button that is no longer visible counts as the first position; the move
        // is clamped, so with buttons 1 and 3 visible and 1 highlighted, +1 gives 3 and a further
        // +1 stays on 3.
        const int pos = it == visiveis.end() ? 0 : int(it - visiveis.begin());
        alvo = visiveis[size_t(qBound(0, pos + (_Delta > 0 ? 1 : -1), int(visiveis.size()) - 1))];
    }
    Destaca(TTypeOpcaoBtnAtuAju(alvo));
}

void TfrmAtuAjuOrva6::Destaca(TTypeOpcaoBtnAtuAju _Opcao)
{
    FOpcaoEscolhida = _Opcao;
    // Each button is restyled so only the highlighted one shows as selected; obNone leaves all
    // three plain.
    const CategoryLook &l = Look();
    for (int i = 0; i < 3; ++i)
        FBotoes[i]->setStyleSheet(l.ButtonStyle(int(_Opcao) == i + 1, U(10), U(22)));
}

void TfrmAtuAjuOrva6::Back()
{
    if (Finished() || FFechando)
        return;
    // Already on the way out: the stop, finish and wait run once.
    const int passo = FTmrControl.Tag();
    if (FTmrControl.Enabled()
        && (passo == csFinalizaContinuo || passo == csFinalizaTeste || passo == csAguardaAjusteFinalizado
            || passo == csCloseForm || (passo == csLimpaPids && FNextStep == csCloseForm)))
        return;
    AddDebug(QStringLiteral("**** solicitando Fechamento do form"));
    // An outcome already set by an event is kept; only an unset one becomes Cancelled.
    FDesfecho = FDesfecho.value_or(DiagnosisJournal::Outcome::Cancelled);
    Dialogs().WaitStatus();
    // The finish runs at once, without any pending delay, and FNextStep is cleared so LimpaPids
    // cannot resume configuring.
    FEsperaAteMs = 0;
    FNextStep = csNone;
    Vai(csFinalizaContinuo);
}

void TfrmAtuAjuOrva6::hideEvent(QHideEvent *_Event)
{
    ScreenBase::hideEvent(_Event);
    // Only a screen finished from outside that did not close itself needs this; csCloseForm sets
    // FFechando first.
    if (!Finished() || FFechando)
        return;
    // Closed from outside (the diagnosis ended, the host closed the screens above the menu).
    FFechando = true;
    FTmrControl.Stop();
    FTmrStatus.Stop();
    FTmrBlink.Stop();
    // False defers the finish past the hide, outside any session wait.
    GaranteFinalizacao(QStringLiteral("tela fechada"), false);
}

void TfrmAtuAjuOrva6::GaranteFinalizacao(const QString &_Origem, bool _Agora)
{
    // Nothing to finish when the test was never configured or started, and the finish goes out
    // only once whether it was received or sent.
    if ((!FConfigurado && !Iniciado()) || FFinalizaRecebido || FFinalizaEnviado)
        return;
    FFinalizaEnviado = true;
    AddDebug(QStringLiteral("Finalizando teste não finalizado (") + _Origem + QStringLiteral(")"));
    // The deferred command captures the connection and copies of the type and ID, not the screen,
    // so it can run after the screen is destroyed.
    TClassConnectionManager *conexao = &FConexao;
    const bool ajuste = FTipoTeste == TTipoTeste::ttAjuste;
    const int id = ID();
    auto envia = [conexao, ajuste, id] {
        TClass_Brisel *b = conexao->GetBrisel();
        // The connection is checked when the command runs, which may be well after this call.
        if (!b || !b->GetConectado()) {
            AddDebug(QStringLiteral("Finalizando teste: sem conexão com o equipamento"));
            return;
        }
        try {
            // A running stream is stopped before the test is finished.
            if (b->GetEmContinuo())
                b->ComandoFinalizaContinuo();
            if (ajuste)
                b->FinalizaAjuste(id);
            else
                b->FinalizaAtuador(id);
        } catch (const std::exception &e) {
            AddDebug(QStringLiteral("Exceção no FinalizaTeste. Ex: ") + Ex(e));
        }
    };
    // Sent on the spot only when asked and no session wait is running; otherwise it is posted to
    // the application object, which outlives the screen.
    if (_Agora && SessionWait::Depth() == 0) {
        envia();
        return;
    }
    // From a close or a destructor: after the current handler, outside any session wait.
    QCoreApplication *app = QCoreApplication::instance();
    QTimer::singleShot(0, app, [app, envia] {
        // Inside the posted call, a session wait still running may take the command for later;
        // when Postpone declines, it is sent now.
        if (!SessionWait::Postpone(app, envia))
            envia();
    });
}

// ---- session events ----------------------------------------------------------------------

void TfrmAtuAjuOrva6::OnFinalizado()
{
    // The flag is set even when closing, so GaranteFinalizacao sends no finish for a test the
    // scanner already ended.
    FFinalizaRecebido = true;
    AddDebug(QStringLiteral("***** OnAtuadorAjusteFinalizado"));
    // An outcome set earlier, such as Cancelled by Back, is kept.
    FDesfecho = FDesfecho.value_or(DiagnosisJournal::Outcome::FinishedByScanner);
    if (Finished() || FFechando)
        return;
    // The pending flag makes the next control tick close whatever step it was on.
    FFinalizacaoPendente = true;
    Vai(csLimpaPids);
}

void TfrmAtuAjuOrva6::OnInvalido()
{
    AddDebug(QStringLiteral("***** OnAtuadorAjusteInvalido"));
    // Refused only when no earlier outcome was recorded.
    FDesfecho = FDesfecho.value_or(DiagnosisJournal::Outcome::Refused);
    if (Finished() || FFechando)
        return;
    // Refused: nothing runs on the vehicle to finish.
    const bool avisa = !FFinalizaRecebido;
    FFinalizaRecebido = true;
    FFinalizacaoPendente = true;
    Vai(csLimpaPids);
    if (avisa)
        Dialogs().Information(QStringLiteral("Atencao"), QStringLiteral("atuadorAjusteRecusado"));
}

QString TfrmAtuAjuOrva6::TextoMsg(int _Msg) const
{
    // A message ID unknown to the menu shows as its number.
    const TClassMsgUsuario *m = FMenu.GetMsgUsuarioByID(quint16(_Msg));
    return m ? m->FTitulo : QString::number(_Msg);
}

void TfrmAtuAjuOrva6::OnStatusTemporizado(int _Msg, int _TempoMs)
{
    if (Finished() || FFechando)
        return;
    // A negative time counts as zero; the status timer re-arms each tick until the time has
    // passed.
    FTempoEspera = qMax(0, _TempoMs);
    FInicioTimer = FClock.nowMs();
    FTextoStatus = TextoMsg(_Msg);
    // Shown as a scanner text: enabling the buttons leaves it on screen for its time.
    Dialogs().ShowStatus(FTextoStatus, true);
    FTmrStatus.Arm(0);
}

void TfrmAtuAjuOrva6::tmrStatusTimer()
{
    if (Finished())
        return;
    if (FClock.nowMs() - FInicioTimer < FTempoEspera) {
        FTmrStatus.Arm(0);
        return;
    }
    // Hides the status only while it still shows this text; a newer status stays.
    if (Dialogs().StatusShowing() && Dialogs().StatusKey() == FTextoStatus)
        Dialogs().HideStatus();
    FTextoStatus.clear();
}

void TfrmAtuAjuOrva6::OnSinalizacao(int _Msg)
{
    if (Finished() || FFechando)
        return;
    FFimSinalizacao = false;
    // The alert keeps its size when hidden, so the switching does not move the list.
    const QString texto = TextoMsg(_Msg);
    FAlerta->setText(texto);
    // Blinking must not make the lines below jump.
    QSizePolicy politica = FAlerta->sizePolicy();
    politica.setRetainSizeWhenHidden(true);
    FAlerta->setSizePolicy(politica);
    FAlerta->show();
    AddDebug(QStringLiteral("******** Msg de sinalização: ") + texto);
    // Buttons stay disabled until the blink ends; tmrBlinkTimer enables them.
    DesabilitaBotoes();
    FTmrBlink.Arm(0);
}

void TfrmAtuAjuOrva6::tmrBlinkTimer(int _Trocas)
{
    if (Finished())
        return;
    // Each tick switches the alert and arms the next count; on the kTrocasBlink-th tick the alert
    // is left shown and the buttons are enabled.
    const int trocas = _Trocas + 1;
    if (trocas >= kTrocasBlink) {
        FAlerta->show();
        FFimSinalizacao = true;
        HabilitaBotoes();
        return;
    }
    FAlerta->setVisible(!FAlerta->isVisibleTo(this));
    FTmrBlink.Arm(trocas);
}

std::vector<TfrmAtuAjuOrva6::RegistroValor> TfrmAtuAjuOrva6::Registros(const QString &_Dados)
{
    // With a 9-byte frame one record is read at offset 2; with 16 bytes records start at 2 and 9,
    // and offset 16 stops the loop since 16 + 7 passes the end.
    const QByteArray bytes = HexaToBytes(_Dados);
    std::vector<RegistroValor> r;
    // Only whole records: a short tail is not read past the frame's end.
    for (qsizetype pos = kBytesCabecalhoValores; pos + kBytesRegistroValor <= bytes.size();
         pos += kBytesRegistroValor) {
        RegistroValor reg;
        // The ID is big-endian: bytes 0x01 and 0x2C give 300.
        reg.id = quint16((quint8(bytes[pos]) << 8) | quint8(bytes[pos + 1]));
        reg.formato = quint8(bytes[pos + 2]);
        reg.valor = HexaFromBytes(bytes.mid(pos + 3, 4));
        r.push_back(reg);
    }
    return r;
}

void TfrmAtuAjuOrva6::OnDadosPids(const QString &_Dados)
{
    std::vector<TClassParamBase> *params = Params();
    if (!params || Finished())
        return;
    for (const RegistroValor &reg : Registros(_Dados)) {
        // Only the test's own parameters: a value for any other is not this screen's.
        const auto it = std::find_if(params->begin(), params->end(),
                                     [&reg](const TClassParamBase &_P) { return _P.FID == reg.id; });
        if (it == params->end())
            continue;
        TClassParamBase *p = &*it;
        // The format from the frame is taken only when the parameter has none of its own.
        if (p->FFormato == 0)
            p->FFormato = reg.formato;
        p->SetValueHex(TClassParamBase::ValorDaEntrada(p->FFormato, reg.valor));
    }
    // Set even when no record matched; AtualizaValores compares each row and skips unchanged ones.
    FValorAlterado = true;
}

// ---- data requests -------------------------------------------------------------------------

QString TfrmAtuAjuOrva6::TextoEntrada(const QString &_Titulo, int _Qtd)
{
    // A title "X" with 4 characters becomes "X (4 chr)".
    return _Titulo + QStringLiteral(" (") + QString::number(_Qtd) + QStringLiteral(" chr)");
}

QString TfrmAtuAjuOrva6::TextoPreValor(const QString &_Hexa)
{
    // The hex text is turned into bytes and cut at the first zero byte: 41 42 00 43 gives "AB".
    const QByteArray bytes = HexaToBytes(_Hexa);
    const qsizetype zero = bytes.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? bytes : bytes.left(zero));
}

int TfrmAtuAjuOrva6::TipoEntradaDados() const
{
    // An actuator entry names no data-entry type: the older form's default.
    if (!FAjuste)
        return kTipoEntradaPadrao;
    // The adjustment names its type in the new or old field depending on GetISNEW_ENTRADADOS; zero
    // or negative falls back to the default.
    const int tipo = FAjuste->GetISNEW_ENTRADADOS() ? int(FAjuste->FENTRADA_DADOS_NEW) : int(FAjuste->FENTRADA_DADOS);
    return tipo > 0 ? tipo : kTipoEntradaPadrao;
}

void TfrmAtuAjuOrva6::OnEntradaDados(int _Msg, int _Qtd)
{
    if (Finished() || FFechando)
        return;
    AddDebug(QStringLiteral("OnMostraEntradaDados"));
    FEntradaDadosNew = false;
    const QString texto = TextoEntrada(TextoMsg(_Msg), _Qtd);
    // Entry types count from 1 and the dialog's kinds from 0, so type 1 becomes TTipoValor 0.
    int tipo = TipoEntradaDados() - 1;
    // A type outside the dialog's kinds would give it nothing to validate by.
    if (tipo < int(TTipoValor::tvHexa) || tipo > int(TTipoValor::tvPass))
        tipo = kTipoEntradaPadrao - 1;
    AddDebug(QStringLiteral("Solicitação de entrada de dados. Ajuste: ") + QString::number(ID())
             + QStringLiteral(" Grupo: ")
             + QString::number(FAjuste    ? FAjuste->FID_GRUPO_AJUSTES
                               : FAtuador ? FAtuador->FID_GRUPO_ATUADORES
                                          : 0)
             + QStringLiteral(" Titulo: ") + Titulo() + QStringLiteral(" Msg: ") + texto + QStringLiteral(" Tipo: ")
             + QString::number(tipo));
    QPointer<TfrmAtuAjuOrva6> eu(this);
    // The reply goes through a QPointer, so an answer after the screen is gone is dropped.
    FAbreEntrada(QStringLiteral("EntradaDados"), texto, TTipoValor(tipo), _Qtd, [eu](int _R, const QString &_V) {
        if (eu)
            eu->RespostaEntradaDados(_R, _V);
    });
}

void TfrmAtuAjuOrva6::OnEntradaDadosNew(int _Tipo, int _SubTipo, int _Msg, int _Qtd, int _QtdDecimais,
                                        const QString &_PreValor)
{
    if (Finished() || FFechando)
        return;
    AddDebug(QStringLiteral("OnMostraEntradaDadosNew"));
    // Remembers which request is open, so the answer is sent with the matching reply command.
    FEntradaDadosNew = true;
    const QString texto = TextoEntrada(TextoMsg(_Msg), _Qtd);
    const QString pre = TextoPreValor(_PreValor);
    if (FAjuste && FAjuste->GetISNEW_ENTRADADOS())
        AddDebug(QStringLiteral("ISNEW_ENTRADADOS - OK"));
    AddDebug(QStringLiteral("Solicitação de entrada de dados NEW. Ajuste: ") + QString::number(ID())
             + QStringLiteral(" Grupo: ")
             + QString::number(FAjuste    ? FAjuste->FID_GRUPO_AJUSTES
                               : FAtuador ? FAtuador->FID_GRUPO_ATUADORES
                                          : 0)
             + QStringLiteral(" Titulo: ") + Titulo() + QStringLiteral(" Msg: ") + texto + QStringLiteral(" Tipo: ")
             + QString::number(_Tipo) + QStringLiteral(" SubTipo: ") + QString::number(_SubTipo)
             + QStringLiteral(" PreValor: ") + pre);
    QPointer<TfrmAtuAjuOrva6> eu(this);
    FAbreEntradaBrisel(QStringLiteral("EntradaDados"), texto, _Tipo, _SubTipo, _QtdDecimais, _Qtd, pre,
                       [eu](int _R, const QString &_V) {
                           if (eu)
                               eu->RespostaEntradaDados(_R, _V);
                       });
}

void TfrmAtuAjuOrva6::RespostaEntradaDados(int _Resultado, const QString &_Valor)
{
    AddDebug(QStringLiteral("RespostaEntradaDados, AValue: ") + _Valor);
    // Only result 1 counts as confirmed; any other shows a cancellation notice and sends nothing
    // to the scanner.
    if (_Resultado != 1) {
        Dialogs().Information(QStringLiteral("Informacao"), QStringLiteral("operacaoCancelada"));
        return;
    }
    TClass_Brisel *b = Brisel();
    if (!b)
        return;
    try {
        if (FEntradaDadosNew) {
            AddDebug(QStringLiteral("NOVO COMANDO DE ENTRADA DE DADOS"));
            b->RespondeEntradaDadosNew(_Valor);
        } else {
            AddDebug(QStringLiteral("ANTIGO COMANDO DE ENTRADA DE DADOS"));
            // The old reply needs the entry type again, taken the same way as when the request
            // opened.
            b->RespondeEntradaDados(_Valor, TipoEntradaDados());
        }
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("RespostaEntradaDados Exceção: ") + Ex(e));
    }
}

// ---- the entry ---------------------------------------------------------------------------

quint16 TfrmAtuAjuOrva6::ID() const
{
    // The actuator is checked first; with no entry prepared the ID is 0.
    return FAtuador ? FAtuador->FID_ATUADOR : FAjuste ? FAjuste->FID_AJUSTE : 0;
}

QString TfrmAtuAjuOrva6::Titulo() const
{
    return FAtuador ? FAtuador->FTITULO_ATUADOR : FAjuste ? FAjuste->FTITULO_AJUSTE : QString();
}

// Points into the entry's own list, so values written here are what the entry holds.
std::vector<TClassParamBase> *TfrmAtuAjuOrva6::Params() const
{
    return FAtuador ? &FAtuador->FLISTA_PARAM : FAjuste ? &FAjuste->FLISTA_PARAM : nullptr;
}

void TfrmAtuAjuOrva6::LookChanged()
{
    const CategoryLook &l = Look();
    FLista->SetLook(l);
    FSubtitulo->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px; font-weight: bold;").arg(l.text.name()).arg(U(26)));
    FAlerta->setStyleSheet(QStringLiteral("background: #C62828; color: #FFFFFF; font-size: %1px; font-weight: bold;"
                                          " padding: %2px; border-radius: %3px;")
                               .arg(U(24))
                               .arg(U(10))
                               .arg(U(8)));
    // The highlight is applied again so the buttons follow the new look.
    Destaca(FOpcaoEscolhida);
}
