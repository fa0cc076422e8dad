#pragma once

#include "EsperaLink.h"
#include "FrameSplitter.h"
#include "HexaString.h"
#include "ResultadoEnvio.h"
#include "TClassSendAndWaitList.h"
#include "TTypeListaFrame.h"
#include "VocabularioBrisel.h"

#include <functional>
#include <memory>

class Clock;
class TClass_BriselConexao;

// The session's send-and-wait core: writes frames, cuts what arrives into frames, hands
// each frame to the wait that expects it or else to the unsolicited handling, and says why
// a wait ended. It knows nothing of what the frames mean.
class TClass_BriselNucleo
{
public:
    struct Ganchos
    {
        // A frame that no pending wait accepts (first in the list); false stops the dispatch.
        std::function<bool()> trataFrameEspecial;
        std::function<void()> perdaComunicacao;
        // Continuous reading changes how the splitter treats a frame without its end.
        std::function<bool()> emContinuo;
        // The splitter threw away bytes that were no frame.
        std::function<void()> frameInvalido;
    };

    // Long waits (this and more) go on while the scanner keeps talking.
    static constexpr int kTimeoutLongo = 25000;
    // Silence after which an incomplete head that hides a complete frame is dropped.
    static constexpr qint64 kSilencioCabecaMs = 200;

    TClass_BriselNucleo(TClass_BriselConexao &_conexao, Clock &_clock, Ganchos _ganchos);
    TClass_BriselNucleo(const TClass_BriselNucleo &) = delete;
    TClass_BriselNucleo &operator=(const TClass_BriselNucleo &) = delete;

    bool Conectado() const;
    bool EnviaComando(const HexaString &_ComandoEnvia, const HexaString &_DadosEnvia);
    void RespondeAck(const HexaString &_Comando);
    TTypeResultadoEnvio EnviaAguardaResultado(const HexaString &_ComandoEnvia, const HexaString &_DadosEnvia,
                                              const HexaString &_ComandoAguarda, int _TimeoutLeitura, QString &_Erro);
    bool EnviaAguarda(const HexaString &_ComandoEnvia, const HexaString &_DadosEnvia, const HexaString &_ComandoAguarda,
                      int _TimeoutLeitura, QString &_Erro);
    // One command of the vocabulary with its own reply pattern and time-out.
    bool EnviaAguarda(const TDefComando &_Def, const HexaString &_Dados, QString &_Erro);
    TTypeResultadoEnvio AguardaComandoResultado(const QString &_guid, QString &_Erro);
    bool AguardaComando(const QString &_guid, QString &_Erro);
    // One send-and-wait that logs "_Nome: " + the wait's error text when there is one.
    bool Comando(const QString &_Nome, const HexaString &_Cmd, const HexaString &_Dados, const HexaString &_Padrao,
                 int _Timeout, QString *_Erro = nullptr);
    // The same for an operation of the vocabulary; _Variavel fills the "%1" of its pattern.
    bool Comando(const TDefComando &_Def, const HexaString &_Dados, const HexaString &_Variavel = {},
                 QString *_Erro = nullptr);

    TTypeResultadoEnvio UltimoResultado() const { return FUltimoResultado; }
    void SetUltimoResultado(TTypeResultadoEnvio _r) { FUltimoResultado = _r; }
    const std::shared_ptr<const CancelamentoEspera> &Cancelamento() const { return FCancelamento; }
    void SetCancelamento(std::shared_ptr<const CancelamentoEspera> _Token) { FCancelamento = std::move(_Token); }
    bool Cancelado() const { return FCancelamento && FCancelamento->Cancelado(); }

    // A pause that keeps the window alive (EsperaLink) and reads nothing; not re-entrant.
    void Delay(int _ms);

    // Receiving.
    void LerConexao(QString &_Erro);
    void FazerLeitura(QString &_Erro);
    void OnBytesRecebidos(const QByteArray &_bytes);
    void TrataFrameEmLista();
    void RaisePerdaComunicacao();
    // While set, the bytes received stay raw in the splitter: they are file bytes, not frames.
    void SetLeituraBruta(bool _on) { FLeituraBruta = _on; }
    // Drops whatever was received and not yet handled.
    void LimpaRecepcao();

    quint16 TempoUltComando() const;
    void ResetTempoUltimoComando();

    TTypeFrameBrisel FrameConfirmado() const { return FFrameConfirmado; }
    void LimpaFrameConfirmado() { FFrameConfirmado.clear(); }
    bool TemFramePraTratar() const { return !FListaFrames.IsEmpty(); }
    TTypeListaFrame &ListaFrames() { return FListaFrames; }
    const TTypeListaFrame &ListaFrames() const { return FListaFrames; }
    FrameSplitter &Splitter() { return FSplitter; }
    const FrameSplitter &Splitter() const { return FSplitter; }
    TClassSendAndWaitList &SendAndWaitList() { return FSendAndWaitList; }
    Clock &GetClock() const { return FClock; }

private:
    void Dividir(bool _silencio);

    TClass_BriselConexao &FConexao;
    Clock &FClock;
    Ganchos FGanchos;
    TTypeListaFrame FListaFrames;
    TClassSendAndWaitList FSendAndWaitList;
    FrameSplitter FSplitter;
    TTypeFrameBrisel FFrameConfirmado;
    bool FDelayAtivo = false;
    bool FLeituraBruta = false;
    TTypeResultadoEnvio FUltimoResultado = TTypeResultadoEnvio::reRespondido;
    std::shared_ptr<const CancelamentoEspera> FCancelamento;
    qint64 FNowUltComando;
    qint64 FUltComandoRecebido;
    EventToken FTokenListaFrames;
};
