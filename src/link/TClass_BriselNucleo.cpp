/*
 * Core of the link: sending, waiting for replies, and splitting and dispatching received bytes.
 * OnBytesRecebidos appends bytes to FSplitter, which cuts them into FListaFrames.
 * TrataFrameEmLista then hands each frame to the pending wait whose waited data it matches, drops
 * it while a reset is awaited, or passes it to the trataFrameEspecial hook. EnviaAguardaResultado
 * registers a wait in FSendAndWaitList and sends the frame. AguardaComandoResultado then reads the
 * connection until an answer, time-out, cancel or loss. FNowUltComando tracks the last activity
 * for the long-wait silence test. The Ganchos hooks supply the continuous-reading state and
 * receive invalid-frame and lost-link notices.
 */
#include "TClass_BriselNucleo.h"

#include "Clock.h"
#include "FrameBrisel.h"
#include "LinkError.h"
#include "TClassSystemDebug.h"
#include "TClass_BriselConexao.h"

#include <algorithm>
#include <exception>

namespace {
QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

// Both timestamps start at construction, so TempoUltComando counts from then until the first bytes
// or dispatch.
TClass_BriselNucleo::TClass_BriselNucleo(TClass_BriselConexao &_conexao, Clock &_clock, Ganchos _ganchos)
    : FConexao(_conexao), FClock(_clock), FGanchos(std::move(_ganchos)), FSendAndWaitList(_clock),
      FNowUltComando(_clock.nowMs()), FUltComandoRecebido(_clock.nowMs())
{
    // Only logs: the dispatch takes the next frame in its own loop instead of recursing
    // through this notification (thousands of levels on one large read).
    FTokenListaFrames = FListaFrames.Event_TrataFrame.Subscribe(
        [] { AddDebug(QStringLiteral("OnFrameApagado (TrataFrameEmLista) - out")); });
}

bool TClass_BriselNucleo::Conectado() const
{
    return FConexao.Conectado();
}

// Whole seconds since the last activity, clamped to 0–65535: 2500 ms gives 2, and a clock that
// went backwards gives 0.
quint16 TClass_BriselNucleo::TempoUltComando() const
{
    const qint64 seconds = (FClock.nowMs() - FNowUltComando) / 1000;
    return quint16(std::clamp<qint64>(seconds, 0, 65535));
}

void TClass_BriselNucleo::ResetTempoUltimoComando()
{
    FNowUltComando = FClock.nowMs();
}

// ---- sending and waiting ----------------------------------------------------------

bool TClass_BriselNucleo::EnviaComando(const HexaString &_ComandoEnvia, const HexaString &_DadosEnvia)
{
    // When not connected, returns false without touching the connection. A throwing send is logged
    // and also gives false.
    if (!Conectado())
        return false;
    try {
        FConexao.EnviaFrame(BuildFrame(_ComandoEnvia, _DadosEnvia));
        return true;
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("EnviaAguarda - exceção: ") + ExceptionText(e));
        return false;
    }
}

void TClass_BriselNucleo::RespondeAck(const HexaString &_Comando)
{
    // The acknowledgement is sent without a wait entry, and its success is not checked.
    EnviaComando(Cmd::RespondeAck.Codigo(), _Comando);
}

// Every exit stores its result in FUltimoResultado through fim. An empty GUID from Add means the
// same wait is already registered, so nothing is sent.
TTypeResultadoEnvio TClass_BriselNucleo::EnviaAguardaResultado(const HexaString &_ComandoEnvia,
                                                               const HexaString &_DadosEnvia,
                                                               const HexaString &_ComandoAguarda, int _TimeoutLeitura,
                                                               QString &_Erro)
{
    _Erro.clear();
    auto fim = [this](TTypeResultadoEnvio _r) { return FUltimoResultado = _r; };
    try {
        if (!Conectado()) {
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
            // The wait is removed at once so that no later frame can be matched to a command that
            // never went out.
            FSendAndWaitList.Del(guid);
            // A write that fails because the link just went down is a lost link, not a bad frame.
            return fim(Conectado() ? TTypeResultadoEnvio::reFalhaEnvio : TTypeResultadoEnvio::rePerdaConexao);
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

bool TClass_BriselNucleo::EnviaAguarda(const HexaString &_ComandoEnvia, const HexaString &_DadosEnvia,
                                       const HexaString &_ComandoAguarda, int _TimeoutLeitura, QString &_Erro)
{
    return EnviaAguardaResultado(_ComandoEnvia, _DadosEnvia, _ComandoAguarda, _TimeoutLeitura, _Erro)
           == TTypeResultadoEnvio::reRespondido;
}

bool TClass_BriselNucleo::EnviaAguarda(const TDefComando &_Def, const HexaString &_Dados, QString &_Erro)
{
    return EnviaAguarda(_Def.Codigo(), _Dados, _Def.Padrao(), _Def.timeoutMs, _Erro);
}

bool TClass_BriselNucleo::AguardaComando(const QString &_guid, QString &_Erro)
{
    return AguardaComandoResultado(_guid, _Erro) == TTypeResultadoEnvio::reRespondido;
}

// Waits for the reply of a registered entry. The connection is read only when the elapsed time has
// changed since the last pass. Within the time-out, the loop sleeps until just past it. A short
// time-out then ends as reTimeout. A time-out at or above kTimeoutLongo goes on while the scanner
// keeps talking: with a 30000 ms time-out, 31000 ms elapsed and the last frame 2 s ago, silence is
// 2000, so it waits on in kPassoMaxMs steps.
TTypeResultadoEnvio TClass_BriselNucleo::AguardaComandoResultado(const QString &_guid, QString &_Erro)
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
        if (TemFramePraTratar())
            TrataFrameEmLista();
        // Dispatch runs handlers, which can reset the list, so the entry is looked up again before
        // it is read.
        info = FSendAndWaitList.GetInfoByGuid(_guid);
        if (!info) {
            resultado = TTypeResultadoEnvio::reDescartado;
            break;
        }
        if (info->Aswered()) {
            resultado = TTypeResultadoEnvio::reRespondido;
            break;
        }
        if (Cancelado()) {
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
        const qint64 silence = qint64(TempoUltComando()) * 1000;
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
    // The entry is deleted on every outcome. Dispatch stops right after filling an answer, so
    // frames queued behind the reply are handled here.
    FSendAndWaitList.Del(_guid);
    if (TemFramePraTratar())
        TrataFrameEmLista();
    return FUltimoResultado = resultado;
}

// Errors are logged only when a name is given. _Erro is optional and, when given, receives the
// error text.
bool TClass_BriselNucleo::Comando(const QString &_Nome, const HexaString &_Cmd, const HexaString &_Dados,
                                  const HexaString &_Padrao, int _Timeout, QString *_Erro)
{
    QString erro;
    const bool ok = EnviaAguarda(_Cmd, _Dados, _Padrao, _Timeout, erro);
    if (!erro.isEmpty() && !_Nome.isEmpty())
        AddDebug(_Nome + QStringLiteral(": ") + erro);
    if (_Erro)
        *_Erro = erro;
    return ok;
}

bool TClass_BriselNucleo::Comando(const TDefComando &_Def, const HexaString &_Dados, const HexaString &_Variavel,
                                  QString *_Erro)
{
    // An empty name suppresses the log, so only definitions with logaErro log failures under their
    // operation name.
    return Comando(_Def.logaErro ? QString::fromUtf8(_Def.operacao) : QString(), _Def.Codigo(), _Dados,
                   _Def.Padrao(_Variavel), _Def.timeoutMs, _Erro);
}

// Not reentrant: a call made while a delay is running returns at once. Otherwise it sleeps the
// remaining time until at least _ms have passed.
void TClass_BriselNucleo::Delay(int _ms)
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

void TClass_BriselNucleo::LerConexao(QString &_Erro)
{
    FConexao.LerFrame(_Erro, false);
    // A stray head can hide a complete frame that nothing will push out: look again once
    // the link has been quiet.
    if (!FLeituraBruta && !FSplitter.IsEmpty() && FClock.nowMs() - FUltComandoRecebido >= kSilencioCabecaMs)
        Dividir(true);
}

void TClass_BriselNucleo::FazerLeitura(QString &_Erro)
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

void TClass_BriselNucleo::OnBytesRecebidos(const QByteArray &_bytes)
{
    // Both the activity time and the last-received time move, so the silence tests in LerConexao
    // and AguardaComandoResultado restart.
    FNowUltComando = FUltComandoRecebido = FClock.nowMs();
    FSplitter.Append(_bytes);
    if (DebugLigado())
        AddDebug(QStringLiteral("< ") + HexaFromBytes(_bytes));
    // In raw reading, bytes only pile up in the splitter, with no frames cut or dispatched.
    if (!FLeituraBruta)
        Dividir(false);
}

void TClass_BriselNucleo::Dividir(bool _silencio)
{
    // The continuous-reading state from the hook goes to the splitter, and _silencio says the link
    // has been quiet.
    const FrameSplitter::Result r = FSplitter.Split(FListaFrames, FGanchos.emContinuo(), _silencio);
    if (r.invalidFrame)
        FGanchos.frameInvalido();
    if (TemFramePraTratar())
        TrataFrameEmLista();
}

void TClass_BriselNucleo::LimpaRecepcao()
{
    // Drops both the partial bytes and the frames not yet handled.
    FSplitter.Clear();
    FListaFrames.Clear();
}

// With no wait pending, every frame goes to the hook. When the hook returns true, the loop
// continues, so the hook must have removed the first frame or it would see the same frame again. A
// matching reply is taken off the list, stored in its entry and in FFrameConfirmado, and the loop
// stops. While a reset is awaited, other frames are dropped. A false from the hook or an exception
// stops the loop and leaves the rest queued.
void TClass_BriselNucleo::TrataFrameEmLista()
{
    while (!FListaFrames.IsEmpty()) {
        const TTypeFrameBrisel frame = FListaFrames.First();
        try {
            if (FSendAndWaitList.Count() == 0) {
                if (!FGanchos.trataFrameEspecial())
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
            if (!FGanchos.trataFrameEspecial())
                break;
        } catch (const std::exception &e) {
            AddDebug(QStringLiteral("TrataFrameEmLista - ") + frame);
            RaisePerdaComunicacao();
            break;
        }
    }
    // Counts a dispatch as activity, so TempoUltComando restarts even when no frame was handled.
    FNowUltComando = FClock.nowMs();
}

void TClass_BriselNucleo::RaisePerdaComunicacao()
{
    // Only forwards to the hook; what a lost link does is decided there.
    FGanchos.perdaComunicacao();
}
