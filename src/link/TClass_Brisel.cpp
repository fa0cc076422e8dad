/*
 * Fronts one scanner session. It owns the connection and builds on it a core that sends frames and
 * matches replies, plus protocol, gateway, information, file and spontaneous-frame helpers that
 * share the core and the session state FEstado. Most public methods forward to one of these parts.
 * The session itself handles the connection's notifications, clearing reception, pending waits and
 * per-link state on each connect, and it runs the reset and liveness commands. The core calls back
 * through hooks that capture this object, so the destructor frees the helpers and the core before
 * the connection.
 */
#include "TClass_Brisel.h"

#include "Clock.h"
#include "FrameBrisel.h"
#include "LinkError.h"
#include "TClassSystemDebug.h"

#include <exception>

TClass_Brisel::TClass_Brisel(std::unique_ptr<TClass_BriselConexao> _conexao, Clock &clock)
    : FClock(clock), FConexao(std::move(_conexao))
{
    // The hooks send the core's special frames to the spontaneous-frame handler, its loss of
    // communication to Event_PerdaComunicacao and invalid frames to the file helper, and they
    // answer its continuous-mode question from FEstado.
    FNucleo = std::make_unique<TClass_BriselNucleo>(
        *FConexao, FClock,
        TClass_BriselNucleo::Ganchos{[this] { return TrataFrameEspecial(); }, [this] { RaisePerdaComunicacao(); },
                                     [this] { return FEstado.FEmContinuo; }, [this] { FArquivos->FrameInvalido(); }});
    // The helpers are built after the core because each one holds a reference to it. The
    // spontaneous-frame helper comes last because it also takes the protocol helper.
    FSagen = std::make_unique<TClass_BriselSagen>(*FNucleo, *this);
    FSgw = std::make_unique<TClass_BriselSgw>(*FNucleo);
    FInfo = std::make_unique<TClass_BriselInfo>(*FNucleo, FEstado, *this);
    FArquivos = std::make_unique<TClass_BriselArquivos>(*FNucleo, FEstado);
    FEspontaneos = std::make_unique<TClass_BriselEspontaneos>(*FNucleo, FEstado, *FSagen, *this);

    // Subscribed once, straight to the transport's notifications (through the connection,
    // which has already ended Connecting when they reach us).
    TClass_BriselConexao &c = *FConexao;
    FTokensConexao.push_back(c.Event_BytesEnviados.Subscribe([this](const HexaString &f) { OnBytesEnviados(f); }));
    // Received bytes go straight to the core's receive path without passing through this object's
    // own events.
    FTokensConexao.push_back(
        c.Event_BytesRecebidos.Subscribe([this](const QByteArray &b) { FNucleo->OnBytesRecebidos(b); }));
    FTokensConexao.push_back(c.Event_Conectado.Subscribe([this] { OnConectado(); }));
    FTokensConexao.push_back(c.Event_Desconectado.Subscribe([this] { OnDesconectado(); }));
    FTokensConexao.push_back(c.Event_ConnectionError.Forward(Event_ConnectionError));
    FTokensConexao.push_back(c.Event_ConnectionErrorWithMessage.Forward(Event_ConnectionErrorWithMessage));
    FTokensConexao.push_back(c.Event_DebugStatus.Forward(Event_DebugStatus));
    FTokensConexao.push_back(c.Event_ListaLida.Forward(Event_ListaLida));
}

TClass_Brisel::~TClass_Brisel()
{
    AddDebug(QStringLiteral("TClass_Brisel.Destroy"));
    if (FConexao) {
        try {
            // A failure of the hard reset is logged and destruction goes on.
            HardReset();
        } catch (const std::exception &e) {
            AddDebug(QStringLiteral("TClass_Brisel.Destroy - ") + ExceptionText(e));
        }
        AddDebug(QStringLiteral("TClass_Brisel.Destroy - Desconectar"));
        // Nobody listens any more.
        FTokensConexao.clear();
        // The disconnect comes after the tokens are dropped, so its notifications no longer reach
        // this object while it is being torn down.
        FConexao->Desconectar();
        // The parts are freed in reverse order of creation: the helpers before the core they refer
        // to, and the core before the connection it was built on.
        FEspontaneos.reset();
        FArquivos.reset();
        FInfo.reset();
        FSgw.reset();
        FSagen.reset();
        FNucleo.reset();
        FConexao.reset();
    }
}

void TClass_Brisel::Conectar(const QString &_Value, TTypeConexao _Tipo)
{
    FConexao->Conectar(_Value, _Tipo);
}

void TClass_Brisel::Desconectar()
{
    AddDebug(QStringLiteral("TClass_Brisel.Desconectar"));
    FConexao->Desconectar();
}

// ---- properties -------------------------------------------------------------------

bool TClass_Brisel::GetConectado() const
{
    return FConexao->Conectado();
}

bool TClass_Brisel::GetConnecting() const
{
    return FConexao->Connecting();
}

TTypeConexao TClass_Brisel::GetTipoConexao() const
{
    return FConexao->TipoConexao();
}

QString TClass_Brisel::GetPortaConectada() const
{
    return FConexao->DeviceName();
}

bool TClass_Brisel::GetBTEnabled() const
{
    return FConexao->BTEnabled();
}

const std::vector<TClass_BTBrisel> &TClass_Brisel::GetBTBriselList() const
{
    return FConexao->BTBriselList();
}

quint16 TClass_Brisel::GetTempoUltComando() const
{
    return FNucleo->TempoUltComando();
}

void TClass_Brisel::ResetTempoUltimoComando()
{
    FNucleo->ResetTempoUltimoComando();
}

// ---- sending and waiting (the core) -------------------------------------------------

bool TClass_Brisel::EnviaComando(const HexaString &_ComandoEnvia, const HexaString &_DadosEnvia)
{
    return FNucleo->EnviaComando(_ComandoEnvia, _DadosEnvia);
}

void TClass_Brisel::RespondeAck(const HexaString &_Comando)
{
    FNucleo->RespondeAck(_Comando);
}

TTypeResultadoEnvio TClass_Brisel::EnviaAguardaResultado(const HexaString &_ComandoEnvia, const HexaString &_DadosEnvia,
                                                         const HexaString &_ComandoAguarda, int _TimeoutLeitura,
                                                         QString &_Erro)
{
    return FNucleo->EnviaAguardaResultado(_ComandoEnvia, _DadosEnvia, _ComandoAguarda, _TimeoutLeitura, _Erro);
}

bool TClass_Brisel::EnviaAguarda(const HexaString &_ComandoEnvia, const HexaString &_DadosEnvia,
                                 const HexaString &_ComandoAguarda, int _TimeoutLeitura, QString &_Erro)
{
    return FNucleo->EnviaAguarda(_ComandoEnvia, _DadosEnvia, _ComandoAguarda, _TimeoutLeitura, _Erro);
}

bool TClass_Brisel::AguardaComando(const QString &_guid, QString &_Erro)
{
    return FNucleo->AguardaComando(_guid, _Erro);
}

TTypeResultadoEnvio TClass_Brisel::AguardaComandoResultado(const QString &_guid, QString &_Erro)
{
    return FNucleo->AguardaComandoResultado(_guid, _Erro);
}

void TClass_Brisel::Delay(int _ms)
{
    FNucleo->Delay(_ms);
}

void TClass_Brisel::FazerLeitura(QString &_Erro)
{
    FNucleo->FazerLeitura(_Erro);
}

void TClass_Brisel::TrataFrameEmLista()
{
    FNucleo->TrataFrameEmLista();
}

bool TClass_Brisel::TrataFrameEspecial()
{
    return FEspontaneos->Trata();
}

void TClass_Brisel::RaisePerdaComunicacao()
{
    // The callbacks are called only when set, so an unset event is a no-op.
    if (Event_PerdaComunicacao)
        Event_PerdaComunicacao();
}

// ---- connection notifications ---------------------------------------------------

void TClass_Brisel::OnConectado()
{
    // A new link starts with continuous mode off, no data-72 cache, no FLX model, no confirmed
    // frame, empty reception and no pending waits, so nothing left from an earlier link can answer
    // a wait on this one.
    FEstado.LimpaContinuo();
    FInfo->LimpaDados72();
    FEstado.FModeloFLX.clear();
    FNucleo->LimpaFrameConfirmado();
    FNucleo->LimpaRecepcao();
    FNucleo->SendAndWaitList().Clear();
    if (Event_Conectado)
        Event_Conectado();
}

void TClass_Brisel::OnDesconectado()
{
    // Only reception is cleared here; pending waits stay until the next connect or reset clears
    // them.
    FNucleo->LimpaRecepcao();
    if (Event_Desconectado)
        Event_Desconectado();
}

void TClass_Brisel::OnBytesEnviados(const HexaString &_frame)
{
    // Each sent frame is logged and re-emitted with a "> " prefix.
    const QString text = QStringLiteral("> ") + _frame;
    AddDebug(text);
    if (Event_BytesEnviados)
        Event_BytesEnviados(text);
}

// ---- reset and liveness ---------------------------------------------------------

bool TClass_Brisel::Reset()
{
    QString erro;
    const bool ok = FNucleo->EnviaAguarda(Cmd::Reset, {}, erro);
    // The state is cleared whether or not the scanner answered; the return value reflects only the
    // reset command.
    FEstado.LimpaContinuo();
    FEstado.FProtocoloAtivo = TTypeStatusProtocolo::protNone;
    FInfo->LimpaDados72();
    FNucleo->LimpaFrameConfirmado();
    FNucleo->LimpaRecepcao();
    FEstado.FUltimaMensagem.clear();
    FEstado.FDadosUCE.clear();
    FNucleo->ResetTempoUltimoComando();
    FNucleo->SendAndWaitList().Clear();
    if (!ok || !erro.isEmpty())
        AddDebug(QStringLiteral("Erro Reset: ") + erro);
    return ok;
}

void TClass_Brisel::HardReset()
{
    FEstado.LimpaContinuo();
    // The hard reset is sent without waiting for a reply, which is how the destructor can use it.
    EnviaComando(Cmd::HardReset.Codigo(), {});
}

bool TClass_Brisel::ResetDiagnostico()
{
    AddDebug(QStringLiteral("******************* ResetDiagnostico"));
    // FReconectando is set before the command and is not cleared in this method.
    FEstado.FReconectando = true;
    QString erro;
    const bool ok = FNucleo->EnviaAguarda(Cmd::ResetDiagnostico, {}, erro);
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("ResetDiagnostico: ") + erro);
    if (ok)
        RespondeAck(HexaComando(TComandoBrisel::cbPronto));
    else
        AddDebug(QStringLiteral("Comando 01 00 FF FF não recebido"));
    // FRecebeu0x41 is cleared on both outcomes.
    FEstado.FRecebeu0x41 = false;
    return ok;
}

void TClass_Brisel::FinalizaDiagnostico()
{
    FEstado.LimpaContinuo();
}

bool TClass_Brisel::ConexaoAtiva()
{
    // No frame is sent when not connected, and an exception during the wait counts as a session
    // that is not alive.
    if (!GetConectado())
        return false;
    QString erro;
    bool ok = false;
    try {
        ok = FNucleo->EnviaAguarda(Cmd::ConexaoAtiva, {}, erro);
    } catch (const std::exception &) {
        ok = false;
    }
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("ConexaoAtiva: ") + erro);
    return ok;
}

bool TClass_Brisel::DiagnosticoAtivo()
{
    QString erro;
    const bool ok = FNucleo->EnviaAguarda(Cmd::DiagnosticoAtivo, {}, erro);
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("DiagnosticoAtivo: ") + erro);
    return ok;
}

// ---- device identification (TClass_BriselInfo) ------------------------------------

QString TClass_Brisel::GetVersaoFirmware()
{
    return FInfo->GetVersaoFirmware();
}

int TClass_Brisel::GetTipoEquipamentoOrdinal()
{
    return FInfo->GetTipoEquipamentoOrdinal();
}

TType_Equipamento TClass_Brisel::GetTipoEquipamento()
{
    return FInfo->GetTipoEquipamento();
}

QString TClass_Brisel::GetTipoEquipamentoLabel()
{
    return FInfo->GetTipoEquipamentoLabel();
}

TFamiliaEquipamento TClass_Brisel::GetFamilia()
{
    return FInfo->GetFamilia();
}

int TClass_Brisel::GetVersaoServicePack()
{
    return FInfo->GetVersaoServicePack();
}

QString TClass_Brisel::GetIdioma()
{
    return FInfo->GetIdioma();
}

QString TClass_Brisel::GetUUID()
{
    return FInfo->GetUUID();
}

QString TClass_Brisel::GetDataUltAtualizacao()
{
    return FInfo->GetDataUltAtualizacao();
}

QString TClass_Brisel::GetDataHoraV4()
{
    return FInfo->GetDataHoraV4();
}

quint32 TClass_Brisel::GetNrSerie()
{
    return FInfo->GetNrSerie();
}

bool TClass_Brisel::GetCanFD_OK()
{
    return FInfo->GetCanFD_OK();
}

bool TClass_Brisel::GetCheckC4CommandApplicable()
{
    return FInfo->GetCheckC4CommandApplicable();
}

bool TClass_Brisel::GetCheckC6CommandApplicable()
{
    return FInfo->GetCheckC6CommandApplicable();
}

QString TClass_Brisel::GetVersaoFLX()
{
    return FInfo->GetVersaoFLX();
}

int TClass_Brisel::GetQtdDiagnosticos()
{
    return FInfo->GetQtdDiagnosticos();
}

void TClass_Brisel::GetUCE()
{
    FInfo->GetUCE();
}

// ---- programs and files (TClass_BriselArquivos) -----------------------------------

QString TClass_Brisel::NomeArquivoFLX(quint32 _SistemaID, TType_Equipamento _tipo)
{
    return TClass_BriselArquivos::NomeArquivoFLX(_SistemaID, _tipo);
}

bool TClass_Brisel::CarregarFLX(quint32 _SistemaID)
{
    // The generic system's file name uses the scanner's equipment type, and every other system
    // uses VersaoDesc. The PIDs are cleared after every load.
    const bool result = FArquivos->CarregarFLX(
        _SistemaID, _SistemaID == kSistemaGenerico ? GetTipoEquipamento() : TType_Equipamento::VersaoDesc);
    FSagen->LimpaPids();
    if (FNucleo->UltimoResultado() == TTypeResultadoEnvio::reCancelado) {
        // The scanner may still be loading: bring it back to rest, as after any failed load.
        AddDebug(QStringLiteral("CarregarFLX: cancelado"));
        // The cancel token is set aside so that Reset's own wait is not cancelled too. It is then
        // put back, and the last result is set to reCancelado again, because Reset's wait has
        // overwritten it and callers must still see the cancellation.
        const std::shared_ptr<const CancelamentoEspera> token = FNucleo->Cancelamento();
        FNucleo->SetCancelamento(nullptr);
        Reset();
        FNucleo->SetCancelamento(token);
        FNucleo->SetUltimoResultado(TTypeResultadoEnvio::reCancelado);
    }
    return result;
}

qint64 TClass_Brisel::RequestFileSize(const QString &_FileName)
{
    return FArquivos->RequestFileSize(_FileName);
}

bool TClass_Brisel::RequestFileBytesC4(const QString &_FileName)
{
    return FArquivos->RequestFileBytesC4(_FileName);
}

bool TClass_Brisel::RequestFileBytesBF(const QString &_FileName, quint32 _PosInicial, quint32 _QtdBytes)
{
    return FArquivos->RequestFileBytesBF(_FileName, _PosInicial, _QtdBytes);
}
