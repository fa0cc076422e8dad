#include "TClass_Brisel.h"

#include "Clock.h"
#include "FrameBrisel.h"
#include "LinkError.h"
#include "TClassSystemDebug.h"

#include <algorithm>
#include <exception>

namespace {
QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

TClass_Brisel::TClass_Brisel(std::unique_ptr<TClass_BriselConexao> _conexao, Clock &clock)
    : FNowUltComando(clock.nowMs()), FUltComandoRecebido(clock.nowMs()), FClock(clock), FConexao(std::move(_conexao)),
      FSendAndWaitList(clock)
{
    Init();
}

void TClass_Brisel::Init()
{
    // Only logs: the dispatch takes the next frame in its own loop instead of recursing
    // through this notification (thousands of levels on one large read).
    FTokenListaFrames = FListaFrames.Event_TrataFrame.Subscribe(
        [] { AddDebug(QStringLiteral("OnFrameApagado (TrataFrameEmLista) - out")); });
    // Subscribed once, straight to the transport's notifications (through the connection,
    // which has already ended Connecting when they reach us).
    TClass_BriselConexao &c = *FConexao;
    FTokensConexao.push_back(c.Event_BytesEnviados.Subscribe([this](const HexaString &f) { OnBytesEnviados(f); }));
    FTokensConexao.push_back(c.Event_BytesRecebidos.Subscribe([this](const QByteArray &b) { OnBytesRecebidos(b); }));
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
            HardReset();
        } catch (const std::exception &e) {
            AddDebug(QStringLiteral("TClass_Brisel.Destroy - ") + ExceptionText(e));
        }
        AddDebug(QStringLiteral("TClass_Brisel.Destroy - Desconectar"));
        // Nobody listens any more.
        FTokensConexao.clear();
        FConexao->Desconectar();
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
    const qint64 seconds = (FClock.nowMs() - FNowUltComando) / 1000;
    return quint16(std::clamp<qint64>(seconds, 0, 65535));
}

void TClass_Brisel::ResetTempoUltimoComando()
{
    FNowUltComando = FClock.nowMs();
}

// ---- sending and waiting ----------------------------------------------------------

bool TClass_Brisel::EnviaComando(const HexaString &_ComandoEnvia, const HexaString &_DadosEnvia)
{
    if (!GetConectado())
        return false;
    try {
        FConexao->EnviaFrame(BuildFrame(_ComandoEnvia, _DadosEnvia));
        return true;
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("EnviaAguarda - exceção: ") + ExceptionText(e));
        return false;
    }
}

void TClass_Brisel::RespondeAck(const HexaString &_Comando)
{
    EnviaComando(Cmd::RespondeAck.Codigo(), _Comando);
}

TTypeResultadoEnvio TClass_Brisel::EnviaAguardaResultado(const HexaString &_ComandoEnvia, const HexaString &_DadosEnvia,
                                                         const HexaString &_ComandoAguarda, int _TimeoutLeitura,
                                                         QString &_Erro)
{
    _Erro.clear();
    auto fim = [this](TTypeResultadoEnvio _r) { return FUltimoResultado = _r; };
    try {
        if (!GetConectado()) {
            AddDebug(QStringLiteral("EnviaAguarda não conectado"));
            return fim(TTypeResultadoEnvio::reNaoConectado);
        }
        const QString guid = FSendAndWaitList.Add(_ComandoEnvia, _DadosEnvia, _ComandoAguarda, _TimeoutLeitura);
        if (guid.isEmpty()) {
            AddDebug(QStringLiteral("EnviaAguarda - comando não enviado por repetição: ") + _ComandoEnvia);
            return fim(TTypeResultadoEnvio::reRepetido);
        }
        bool enviado = false;
        try {
            enviado = EnviaComando(_ComandoEnvia, _DadosEnvia);
        } catch (const std::exception &e) {
            AddDebug(QStringLiteral("EnviaComando - exceção: ") + ExceptionText(e));
        }
        if (!enviado) {
            FSendAndWaitList.Del(guid);
            // A write that fails because the link just went down is a lost link, not a bad frame.
            return fim(GetConectado() ? TTypeResultadoEnvio::reFalhaEnvio : TTypeResultadoEnvio::rePerdaConexao);
        }
        try {
            return fim(AguardaComandoResultado(guid, _Erro));
        } catch (const std::exception &e) {
            AddDebug(QStringLiteral("AguardaComando - exceção: ") + ExceptionText(e));
            FSendAndWaitList.Del(guid);
            return fim(TTypeResultadoEnvio::rePerdaConexao);
        }
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("EnviaAguarda - exceção: ") + ExceptionText(e));
        return fim(TTypeResultadoEnvio::rePerdaConexao);
    }
}

bool TClass_Brisel::EnviaAguarda(const HexaString &_ComandoEnvia, const HexaString &_DadosEnvia,
                                 const HexaString &_ComandoAguarda, int _TimeoutLeitura, QString &_Erro)
{
    return EnviaAguardaResultado(_ComandoEnvia, _DadosEnvia, _ComandoAguarda, _TimeoutLeitura, _Erro)
           == TTypeResultadoEnvio::reRespondido;
}

bool TClass_Brisel::AguardaComando(const QString &_guid, QString &_Erro)
{
    return AguardaComandoResultado(_guid, _Erro) == TTypeResultadoEnvio::reRespondido;
}

TTypeResultadoEnvio TClass_Brisel::AguardaComandoResultado(const QString &_guid, QString &_Erro)
{
    _Erro.clear();
    const TClassSendAndWaitInfo *info = FSendAndWaitList.GetInfoByGuid(_guid);
    if (!info) {
        // An empty GUID is a registration refused as a duplicate; an unknown one is gone.
        return FUltimoResultado = _guid.isEmpty() ? TTypeResultadoEnvio::reRepetido : TTypeResultadoEnvio::reDescartado;
    }
    const HexaString waited = info->FWaitedData;
    const int timeout = info->FTimeout;
    qint64 elapsed = 0;
    qint64 lastElapsed = -1;
    qint64 lastSilenceLogged = -1;
    TTypeResultadoEnvio resultado = TTypeResultadoEnvio::reTimeout;
    EsperaLink espera(FClock);

    for (;;) {
        // Looked up on every pass: a reset inside a nested wait may have removed it.
        info = FSendAndWaitList.GetInfoByGuid(_guid);
        if (!info) {
            resultado = TTypeResultadoEnvio::reDescartado;
            break;
        }
        elapsed = info->TimeoutElapsed(FClock);
        if (elapsed != lastElapsed) {
            lastElapsed = elapsed;
            _Erro.clear();
            LerConexao(_Erro);
            if (!_Erro.isEmpty()) {
                AddDebug(QStringLiteral("AguardaComando - vErro: ") + _Erro);
                resultado = TTypeResultadoEnvio::rePerdaConexao;
                break;
            }
        }
        // Frames may be queued without new bytes (left behind by a frame that stopped an
        // earlier dispatch): dispatch them now, not only when bytes arrive.
        if (GetTemFramePraTratar())
            TrataFrameEmLista();
        info = FSendAndWaitList.GetInfoByGuid(_guid);
        if (!info) {
            resultado = TTypeResultadoEnvio::reDescartado;
            break;
        }
        if (info->Aswered()) {
            resultado = TTypeResultadoEnvio::reRespondido;
            break;
        }
        if (GetCancelado()) {
            AddDebug(QStringLiteral("AguardaComando - cancelado"));
            resultado = TTypeResultadoEnvio::reCancelado;
            break;
        }
        if (elapsed <= timeout) {
            espera.Dormir(timeout - elapsed + 1);
            continue;
        }
        if (timeout < kTimeoutLongo)
            break;
        // A long wait goes on while the scanner keeps talking; silence beyond the
        // time-out ends it, in continuous reading too.
        const qint64 silence = qint64(GetTempoUltComando()) * 1000;
        if (silence != lastSilenceLogged) {
            lastSilenceLogged = silence;
            AddDebug(QStringLiteral("********** Timeout estourado, tempo do último comando: ")
                     + QString::number(silence));
        }
        if (silence > timeout) {
            AddDebug(QStringLiteral("********** Timeout estourado, tempo do último comando estourado: ")
                     + QString::number(silence) + QStringLiteral(" - Timeout: ") + QString::number(timeout));
            break;
        }
        espera.Dormir(EsperaLink::kPassoMaxMs);
    }

    const bool answered = resultado == TTypeResultadoEnvio::reRespondido;
    AddDebug(QStringLiteral("AguardaComando - (Result ") + boolText(answered) + QStringLiteral(") - Guid: ") + _guid
             + QStringLiteral(" - Waited: ") + waited + QStringLiteral(" - Timeout: ") + QString::number(timeout)
             + QStringLiteral(" - Elapsed: ") + QString::number(elapsed));
    FSendAndWaitList.Del(_guid);
    if (GetTemFramePraTratar())
        TrataFrameEmLista();
    return FUltimoResultado = resultado;
}

void TClass_Brisel::Delay(int _ms)
{
    if (FDelayAtivo) {
        AddDebug(QStringLiteral("Delay - already waiting"));
        return;
    }
    FDelayAtivo = true;
    const qint64 start = FClock.nowMs();
    EsperaLink espera(FClock);
    for (qint64 passed = 0; passed < _ms; passed = FClock.nowMs() - start)
        espera.Dormir(_ms - passed);
    FDelayAtivo = false;
}

// ---- receiving ------------------------------------------------------------------

void TClass_Brisel::LerConexao(QString &_Erro)
{
    FConexao->LerFrame(_Erro, false);
    // A stray head can hide a complete frame that nothing will push out: look again once
    // the link has been quiet.
    if (!FWaitingFileBF && !FSplitter.IsEmpty() && FClock.nowMs() - FUltComandoRecebido >= kSilencioCabecaMs)
        Dividir(true);
}

void TClass_Brisel::FazerLeitura(QString &_Erro)
{
    _Erro.clear();
    try {
        LerConexao(_Erro);
        if (!_Erro.isEmpty())
            AddDebug(QStringLiteral("FazerLeitura - Erro: ") + _Erro);
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("FazerLeitura"));
        RaisePerdaComunicacao();
    }
}

void TClass_Brisel::OnBytesRecebidos(const QByteArray &_bytes)
{
    FNowUltComando = FUltComandoRecebido = FClock.nowMs();
    FSplitter.Append(_bytes);
    if (DebugLigado())
        AddDebug(QStringLiteral("< ") + HexaFromBytes(_bytes));
    if (!FWaitingFileBF)
        Dividir(false);
}

void TClass_Brisel::Dividir(bool _silencio)
{
    const FrameSplitter::Result r = FSplitter.Split(FListaFrames, FEmContinuo, _silencio);
    if (r.invalidFrame && FWaitingFileC4)
        FErrorFileC4 = true;
    if (GetTemFramePraTratar())
        TrataFrameEmLista();
}

void TClass_Brisel::TrataFrameEmLista()
{
    while (!FListaFrames.IsEmpty()) {
        const TTypeFrameBrisel frame = FListaFrames.First();
        try {
            if (FSendAndWaitList.Count() == 0) {
                if (!TrataFrameEspecial())
                    break;
                continue;
            }
            if (TClassSendAndWaitInfo *info = FSendAndWaitList.GetInfoByWaitedData(frame)) {
                FListaFrames.ApagarPrimeiroFrame(false);
                info->FFrameConfirmed = frame;
                info->FDateTimeAnswer = FClock.nowMs();
                FFrameConfirmado = frame;
                break; // the waiter takes its reply before anything behind it is handled
            }
            if (FSendAndWaitList.FirstWaited() == Cmd::Reset.Padrao()) {
                // A reset is in progress: whatever else comes is stale.
                FListaFrames.ApagarPrimeiroFrame(false);
                continue;
            }
            if (!TrataFrameEspecial())
                break;
        } catch (const std::exception &e) {
            AddDebug(QStringLiteral("TrataFrameEmLista - ") + frame);
            RaisePerdaComunicacao();
            break;
        }
    }
    FNowUltComando = FClock.nowMs();
}

void TClass_Brisel::RaisePerdaComunicacao()
{
    if (Event_PerdaComunicacao)
        Event_PerdaComunicacao();
}

// ---- connection notifications ---------------------------------------------------

void TClass_Brisel::LimpaEstadoContinuo()
{
    FEmContinuo = false;
    FContinuoSolicitado = false;
    FRecebeuAckIniciaContinuo = false;
    FEmAtuador = false;
    FEmAjuste = false;
    FHeader35.clear();
}

void TClass_Brisel::OnConectado()
{
    LimpaEstadoContinuo();
    FDados72.clear();
    FModeloFLX.clear();
    FFrameConfirmado.clear();
    FSplitter.Clear();
    FListaFrames.Clear();
    FSendAndWaitList.Clear();
    if (Event_Conectado)
        Event_Conectado();
}

void TClass_Brisel::OnDesconectado()
{
    FSplitter.Clear();
    FListaFrames.Clear();
    if (Event_Desconectado)
        Event_Desconectado();
}

void TClass_Brisel::OnBytesEnviados(const HexaString &_frame)
{
    const QString text = QStringLiteral("> ") + _frame;
    AddDebug(text);
    if (Event_BytesEnviados)
        Event_BytesEnviados(text);
}

// ---- reset and liveness ---------------------------------------------------------

bool TClass_Brisel::Reset()
{
    QString erro;
    const bool ok = EnviaAguarda(Cmd::Reset.Codigo(), {}, Cmd::Reset.Padrao(), Cmd::Reset.timeoutMs, erro);
    LimpaEstadoContinuo();
    FProtocoloAtivo = TTypeStatusProtocolo::protNone;
    FListaFrames.Clear();
    FDados72.clear();
    FFrameConfirmado.clear();
    FSplitter.Clear();
    FUltimaMensagem.clear();
    FDadosUCE.clear();
    FNowUltComando = FClock.nowMs();
    FSendAndWaitList.Clear();
    if (!ok || !erro.isEmpty())
        AddDebug(QStringLiteral("Erro Reset: ") + erro);
    return ok;
}

void TClass_Brisel::HardReset()
{
    LimpaEstadoContinuo();
    EnviaComando(Cmd::HardReset.Codigo(), {});
}

bool TClass_Brisel::ResetDiagnostico()
{
    AddDebug(QStringLiteral("******************* ResetDiagnostico"));
    FReconectando = true;
    QString erro;
    const bool ok = EnviaAguarda(Cmd::ResetDiagnostico.Codigo(), {}, Cmd::ResetDiagnostico.Padrao(),
                                 Cmd::ResetDiagnostico.timeoutMs, erro);
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("ResetDiagnostico: ") + erro);
    if (ok)
        RespondeAck(HexaComando(TComandoBrisel::cbPronto));
    else
        AddDebug(QStringLiteral("Comando 01 00 FF FF não recebido"));
    FRecebeu0x41 = false;
    return ok;
}

void TClass_Brisel::FinalizaDiagnostico()
{
    LimpaEstadoContinuo();
}

bool TClass_Brisel::ConexaoAtiva()
{
    if (!GetConectado())
        return false;
    QString erro;
    bool ok = false;
    try {
        ok =
            EnviaAguarda(Cmd::ConexaoAtiva.Codigo(), {}, Cmd::ConexaoAtiva.Padrao(), Cmd::ConexaoAtiva.timeoutMs, erro);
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
    const bool ok = EnviaAguarda(Cmd::DiagnosticoAtivo.Codigo(), {}, Cmd::DiagnosticoAtivo.Padrao(),
                                 Cmd::DiagnosticoAtivo.timeoutMs, erro);
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("DiagnosticoAtivo: ") + erro);
    return ok;
}
