#pragma once

#include "FrameSplitter.h"
#include "HexaString.h"
#include "TClassSendAndWaitList.h"
#include "TClass_BriselConexao.h"
#include "TTypeConexao.h"
#include "TTypeListaFrame.h"

#include <functional>
#include <memory>

class Clock;

enum class TTypeStatusProtocolo { protNone, protAtivo, protInativo };

// The session with the scanner: sends commands as frames, waits for their replies while
// pulling bytes from the link, and hands every frame nobody waits for to the unsolicited
// handling. Runs on the UI thread; waits poll the link and never run the event loop.
class TClass_Brisel
{
public:
    TClass_Brisel(const QString &_Path, TTypeConexao _type, Clock &clock);
    // With a ready connection (tests, fakes, the in-process simulator).
    TClass_Brisel(std::unique_ptr<TClass_BriselConexao> _conexao, Clock &clock);
    virtual ~TClass_Brisel();
    TClass_Brisel(const TClass_Brisel &) = delete;
    TClass_Brisel &operator=(const TClass_Brisel &) = delete;

    // Long waits (this and more) go on while the scanner keeps talking.
    static constexpr int kTimeoutLongo = 25000;
    // Silence after which an incomplete head that hides a complete frame is dropped.
    static constexpr qint64 kSilencioCabecaMs = 200;

    void Conectar(const QString &_Value, TTypeConexao _Tipo);
    void Desconectar();

    // Sending and waiting.
    bool EnviaComando(const HexaString &_ComandoEnvia, const HexaString &_DadosEnvia);
    bool EnviaAguarda(const HexaString &_ComandoEnvia, const HexaString &_DadosEnvia,
                      const HexaString &_ComandoAguarda, int _TimeoutLeitura, QString &_Erro);
    bool AguardaComando(const QString &_guid, QString &_Erro);
    void RespondeAck(const HexaString &_Comando);

    // Receiving: the screens' timers pump the link with these while nothing waits.
    void FazerLeitura(QString &_Erro);
    void TrataFrameEmLista();
    void ResetTempoUltimoComando();

    // Reset and liveness.
    bool Reset();
    void HardReset();
    bool ResetDiagnostico();
    void FinalizaDiagnostico();
    void IniciaNovoDiagnostico() { FQtd5ARecebidos = 0; }
    bool ConexaoAtiva();
    bool DiagnosticoAtivo();

    // A pause in 1 ms steps that processes nothing; not re-entrant.
    void Delay(int _ms);

    // Properties.
    bool GetConectado() const;
    bool GetConnecting() const;
    TTypeConexao GetTipoConexao() const;
    QString GetPortaConectada() const;
    QString GetNomeConexao() const { return GetPortaConectada(); }
    bool GetBTEnabled() const;
    const std::vector<TClass_BTBrisel> &GetBTBriselList() const;
    bool GetTemFramePraTratar() const { return !FListaFrames.IsEmpty(); }
    quint16 GetTempoUltComando() const;
    bool GetEmContinuo() const { return FEmContinuo; }
    bool GetEmAtuador() const { return FEmAtuador; }
    bool GetEmAjuste() const { return FEmAjuste; }
    TTypeStatusProtocolo GetProtocoloAtivo() const { return FProtocoloAtivo; }
    quint8 GetQtd5ARecebidos() const { return FQtd5ARecebidos; }
    bool GetFalhaRespondida() const { return FFalhaRespondida; }
    bool GetSagenAvailable() const { return FSagenAvailable; }
    bool GetReconectando() const { return FReconectando; }
    bool GetAguardandoRespostaUsuario() const { return FAguardandoRespostaUsuario; }
    TTypeFrameBrisel GetFrameConfirmado() const { return FFrameConfirmado; }
    HexaString GetHeader35() const { return FHeader35; }
    HexaString GetBuffer() const { return FSplitter.Text(); }
    const TTypeListaFrame &GetListaFrames() const { return FListaFrames; }
    TClassSendAndWaitList &GetSendAndWaitList() { return FSendAndWaitList; }
    TClass_BriselConexao &GetConexao() { return *FConexao; }
    Clock &GetClock() const { return FClock; }

    // Session events; an unassigned one is skipped.
    std::function<void()> Event_Conectado;
    std::function<void()> Event_ConnectionError;
    std::function<void(const QString &)> Event_ConnectionErrorWithMessage;
    std::function<void()> Event_Desconectado;
    std::function<void(const QString &)> Event_BytesEnviados;
    std::function<void(const QString &)> Event_DebugStatus;
    std::function<void()> Event_PerdaComunicacao;
    std::function<void()> Event_ListaLida;

protected:
    // A frame that no pending entry accepts; removes it from the list. False stops the
    // dispatch (the frames behind it wait for the next one).
    virtual bool TrataFrameEspecial();
    void RaisePerdaComunicacao();

    // State shared with the command groups.
    TTypeListaFrame FListaFrames;
    bool FEmContinuo = false;
    bool FRecebeuAckIniciaContinuo = false;
    HexaString FHeader35;
    const HexaString FFimContinuo = QStringLiteral("02 55 32 FF 77");
    bool FEmAjuste = false;
    bool FEmAtuador = false;
    TTypeStatusProtocolo FProtocoloAtivo = TTypeStatusProtocolo::protNone;
    bool FFalhaRespondida = false;
    bool FSagenAvailable = false;
    quint8 FQtd5ARecebidos = 0;
    bool FAguardandoRespostaUsuario = false;
    bool FRecebeu0x41 = false;
    bool FReconectando = false;
    HexaString FModeloFLX;
    TTypeFrameBrisel FDados72;
    TTypeFrameBrisel FFrameConfirmado;
    HexaString FUltimaMensagem;
    HexaString FDadosUCE;
    bool FWaitingFileC4 = false;
    bool FWaitingFileBF = false;
    bool FErrorFileC4 = false;
    bool FErrorFileBF = false;
    qint64 FNowUltComando;
    qint64 FUltComandoRecebido;

private:
    void Init();
    void LerConexao(QString &_Erro);
    void OnBytesRecebidos(const QByteArray &_bytes);
    void OnConectado();
    void OnDesconectado();
    void OnBytesEnviados(const HexaString &_frame);
    void Dividir(bool _silencio);
    void LimpaEstadoContinuo();

    Clock &FClock;
    std::unique_ptr<TClass_BriselConexao> FConexao;
    TClassSendAndWaitList FSendAndWaitList;
    FrameSplitter FSplitter;
    bool FDelayAtivo = false;
    bool FTratarProximo = false;
};
