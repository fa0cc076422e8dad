#pragma once

#include "EsperaLink.h"
#include "HexaString.h"
#include "ResultadoEnvio.h"
#include "TClassSendAndWaitList.h"
#include "TClass_BriselArquivos.h"
#include "TClass_BriselConexao.h"
#include "TClass_BriselEspontaneos.h"
#include "TClass_BriselInfo.h"
#include "TClass_BriselNucleo.h"
#include "TClass_BriselSagen.h"
#include "TClass_BriselSgw.h"
#include "TEstadoSessaoBrisel.h"
#include "TTypeConexao.h"
#include "TTypeListaFrame.h"
#include "TType_Equipamento.h"
#include "V1_Dtc_SagenClass.h"
#include "V1_ReportSagenClass.h"
#include "VocabularioBrisel.h"

#include <memory>

class Clock;

// The session with the scanner: sends commands as frames, waits for their replies while
// pulling bytes from the link, and hands every frame nobody waits for to the unsolicited
// handling. Runs on the UI thread; its waits sleep in the event loop (EsperaLink) so the
// window stays alive, while session-driving timers are held back until they return.
// A facade: the send-and-wait core (TClass_BriselNucleo), the unsolicited frames
// (TClass_BriselEspontaneos), the device information (TClass_BriselInfo), the scanner's
// files (TClass_BriselArquivos), the security gateway (TClass_BriselSgw) and the AI
// exchange (TClass_BriselSagen) do the work; the diagnostic commands and the events stay here.
class TClass_Brisel
{
public:
    // The connection carries its transport: TransportFactory (transports) makes the real
    // ones; tests, fakes and the in-process simulator bring their own.
    TClass_Brisel(std::unique_ptr<TClass_BriselConexao> _conexao, Clock &clock);
    virtual ~TClass_Brisel();
    TClass_Brisel(const TClass_Brisel &) = delete;
    TClass_Brisel &operator=(const TClass_Brisel &) = delete;

    // Long waits (this and more) go on while the scanner keeps talking.
    static constexpr int kTimeoutLongo = TClass_BriselNucleo::kTimeoutLongo;
    // Silence after which an incomplete head that hides a complete frame is dropped.
    static constexpr qint64 kSilencioCabecaMs = TClass_BriselNucleo::kSilencioCabecaMs;

    void Conectar(const QString &_Value, TTypeConexao _Tipo);
    void Desconectar();

    // Scanner search on serial ports: a port answers when the scanner acknowledges 80.
    // The port that answers stays open and raises Event_Conectado; the search over every
    // port raises Event_ConnectionError when none answers. True when found. A cancelled
    // search (SetCancelamento) stops at once and raises nothing.
    static constexpr int kTimeoutProbeMs = 5000;
    bool LocalizarBriselNaUSB(const QString &_Porta);
    bool LocalizarBriselEmTodasPortasUSB();
    // Bluetooth search (the list comes with Event_ListaLida).
    void LimpaBTBriselList() { FConexao->LimpaBTBriselList(); }
    void LocalizarBTBrisel() { FConexao->LocalizarBTBrisel(); }

    // Sending and waiting. The Resultado forms say why a wait ended; the Boolean forms
    // are true only for reRespondido. Either way the session keeps the last result.
    bool EnviaComando(const HexaString &_ComandoEnvia, const HexaString &_DadosEnvia);
    TTypeResultadoEnvio EnviaAguardaResultado(const HexaString &_ComandoEnvia, const HexaString &_DadosEnvia,
                                              const HexaString &_ComandoAguarda, int _TimeoutLeitura, QString &_Erro);
    bool EnviaAguarda(const HexaString &_ComandoEnvia, const HexaString &_DadosEnvia, const HexaString &_ComandoAguarda,
                      int _TimeoutLeitura, QString &_Erro);
    TTypeResultadoEnvio AguardaComandoResultado(const QString &_guid, QString &_Erro);
    bool AguardaComando(const QString &_guid, QString &_Erro);
    TTypeResultadoEnvio GetUltimoResultado() const { return FNucleo->UltimoResultado(); }

    // While set, every wait ends with reCancelado once the token is cancelled (the
    // operation's progress dialog holds the other end). nullptr: nothing cancels.
    void SetCancelamento(std::shared_ptr<const CancelamentoEspera> _Token)
    {
        FNucleo->SetCancelamento(std::move(_Token));
    }
    bool GetCancelado() const { return FNucleo->Cancelado(); }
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
    void IniciaNovoDiagnostico() { FEstado.FQtd5ARecebidos = 0; }
    bool ConexaoAtiva();
    bool DiagnosticoAtivo();

    // A pause that keeps the window alive (EsperaLink) and reads nothing; not re-entrant.
    void Delay(int _ms);

    // ---- diagnostic commands ----------------------------------------------------------
    // Operations documented as raising throw LinkError with their fixed message; the
    // others log and report through their result. IDs go out as two bytes, most
    // significant first (their low 16 bits).

    // System program and start of communication.
    void ProgramarModeloFLX(int _ID);
    // "0X" and 16 hex digits; anything else is refused before sending.
    void ProgramarAdaptador(const QString &_ProgramacaoV3);
    void InicioComunicacao();

    // Faults: the records come as unsolicited frames ending with 0x37; a clear is
    // confirmed by 0x38. True when the scanner acknowledged.
    bool SolicitaFalhas();
    bool ApagaFalhas();

    // Live data. Continuous reading: start (31) and stop (32) with the loaded program's M.
    bool LimpaPIDS();
    bool ConfiguraPID(int _ID);
    void SelecionaTodosPids();
    void ComandoIniciaContinuo();
    bool ComandoFinalizaContinuo();
    int QtdPidOutRange() const;

    // Actuator tests and adjustments.
    void ConfiguraAtuador(int _ID);
    bool IniciaAtuador(int _ID);
    bool IncAtuador(int _ID);
    bool DecAtuador(int _ID);
    void FinalizaAtuador(int _ID);
    bool PassoAtuador(int _ID);
    void ConfiguraAjuste(int _ID);
    bool IniciaAjuste(int _ID);
    bool IncAjuste(int _ID);
    bool DecAjuste(int _ID);
    void FinalizaAjuste(int _ID);
    bool PassoAjuste(int _ID);

    // Answers to the scanner's messages and data requests.
    bool RespondeInfoAdicional(const HexaString &_Comando, const HexaString &_BtnCod);
    // The kind is the low byte of _Tipo (the high byte may hold a subkind). Kind 2: each
    // character's decimal code read as two hex digits (codes 10..99); other kinds: each
    // character is one hex digit. Text the kind cannot carry, or a kind outside 0..65535,
    // is refused with LinkError before anything is sent.
    void RespondeEntradaDados(const QString &_Dados, int _Tipo);
    void RespondeEntradaDadosNew(const QString &_Dados);

    // What the scanner keeps about the vehicle in diagnosis, and its log.
    bool RequestSetInfoLastSystem(int _infoID, const QString &_text);
    bool RequestSetInfoLastSystemEnd(int _modelID, int _systemID, bool _diesel);
    bool RequestSetInfoDtc(int _total, int _index, const QString &_falhaPC, const QString &_descricao,
                           const QString &_status);
    bool RequestStartLogV4(int _modelID, int _systemID, bool _diesel, int _adapID, const QString &_adapProg);

    // Automatic search driven by the scanner.
    bool DefineBACommand(int _subCommand, const QString &_value);
    bool DefineBASystemInfo(int _systemQtd, int _systemIdx, int _modFlx, int _modID, int _sisID, int _otto,
                            int _adapID);

    // AI-diagnosis exchange.
    bool RequestCheckSAGEN(int _modelFlxID, int _modelID, int _systemID);
    bool RequestSAGENType(int _typeID);

    // Vehicle identification: the VIN, empty when unanswered.
    QString RequestVIN();

    // Security gateway (command 68). Texts are empty when unanswered.
    bool SGW_SetAdapter(bool _authenticated);
    QString SGW_SolicitaVIN();
    QString SGW_SolicitaNrSerieSGW();
    QString SGW_SolicitaEcuCanID();
    QString SGW_SolicitaCertStoreUUID();
    QString SGW_SolicitaNrSerieECU();
    QString SGW_SolicitaECUPolicy();
    bool SGW_SendChallengeResponse(const QString &_value);
    bool SGW_SendDiagCert(const QString &_value);
    QString SGW_SolicitaTrackResponse();
    bool SGW_CheckON(const QString &_Origem = {});

    static constexpr int kSgwChunk = TClass_BriselSgw::kSgwChunk;

    // Polls for the scanner's own acknowledgement of 62 or 65.
    static constexpr qint64 kTimeoutAckComandoMs = 60000;
    bool AguardaAckComando();
    bool AguardaAckComandoNew(const HexaString &_comandoAguardado);
    void LimpaAckComando();

    // Device identification. Each information property refreshes the information block
    // first (cached for 5 s, never asked while a protocol is active).
    QString GetVersaoFirmware();
    int GetTipoEquipamentoOrdinal();
    TType_Equipamento GetTipoEquipamento();
    QString GetTipoEquipamentoLabel();
    TFamiliaEquipamento GetFamilia();
    bool GetIsV3Family() { return GetFamilia() == TFamiliaEquipamento::V3; }
    bool GetIsV4Family() { return GetFamilia() == TFamiliaEquipamento::V4; }
    bool GetIsV5Family() { return GetFamilia() == TFamiliaEquipamento::V5; }
    bool GetIsV6Family() { return GetFamilia() == TFamiliaEquipamento::V6; }
    int GetVersaoServicePack();
    QString GetIdioma();
    QString GetUUID();
    QString GetDataUltAtualizacao();
    QString GetDataHoraV4();
    quint32 GetNrSerie();
    bool GetCanFD_OK();
    bool GetCheckC4CommandApplicable();
    bool GetCheckC6CommandApplicable();
    QString GetVersaoFLX();
    int GetQtdDiagnosticos();
    void GetUCE();

    static constexpr qint64 kIdadeMaxDados72Ms = TClass_BriselInfo::kIdadeMaxDados72Ms;
    static constexpr qint64 kIdadeMaxDados69Ms = TClass_BriselInfo::kIdadeMaxDados69Ms;

    // System programs and files stored on the scanner.
    static constexpr quint32 kSistemaGenerico = TClass_BriselArquivos::kSistemaGenerico;
    // The program's file name; empty for system 700 on a scanner that takes it unnamed.
    static QString NomeArquivoFLX(quint32 _SistemaID, TType_Equipamento _tipo);
    bool CarregarFLX(quint32 _SistemaID);
    qint64 RequestFileSize(const QString &_FileName);
    bool RequestFileBytesC4(const QString &_FileName);
    // One part of a file, checked against the CRC-64 of its trailer; the bytes are then in
    // GetPartialFileBytesReceived().
    static constexpr qint64 kTimeoutFileBFMs = TClass_BriselArquivos::kTimeoutFileBFMs;
    static constexpr qsizetype kTamanhoTrailerBF = TClass_BriselArquivos::kTamanhoTrailerBF;
    bool RequestFileBytesBF(const QString &_FileName, quint32 _PosInicial, quint32 _QtdBytes);
    HexaString GetPartialFileBytesReceived() const { return FArquivos->PartialFileBytesReceived(); }
    quint32 GetSistemaID() const { return FArquivos->SistemaID(); }
    bool GetWaitingFileC4() const { return FArquivos->WaitingFileC4(); }
    bool GetErrorFileC4() const { return FArquivos->ErrorFileC4(); }
    bool GetErrorFileBF() const { return FArquivos->ErrorFileBF(); }

    // Properties.
    bool GetConectado() const;
    bool GetConnecting() const;
    TTypeConexao GetTipoConexao() const;
    QString GetPortaConectada() const;
    QString GetNomeConexao() const { return GetPortaConectada(); }
    bool GetBTEnabled() const;
    const std::vector<TClass_BTBrisel> &GetBTBriselList() const;
    bool GetTemFramePraTratar() const { return FNucleo->TemFramePraTratar(); }
    quint16 GetTempoUltComando() const;
    bool GetEmContinuo() const { return FEstado.FEmContinuo; }
    bool GetEmAtuador() const { return FEstado.FEmAtuador; }
    bool GetEmAjuste() const { return FEstado.FEmAjuste; }
    TTypeStatusProtocolo GetProtocoloAtivo() const { return FEstado.FProtocoloAtivo; }
    quint8 GetQtd5ARecebidos() const { return FEstado.FQtd5ARecebidos; }
    bool GetFalhaRespondida() const { return FEstado.FFalhaRespondida; }
    bool GetSagenAvailable() const { return FSagen->Available(); }
    bool GetReconectando() const { return FEstado.FReconectando; }
    // A start of continuous reading was sent and no stop since.
    bool GetContinuoSolicitado() const { return FEstado.FContinuoSolicitado; }
    // The scanner said its protocol went inactive since the program was loaded.
    bool GetRecebeu0x41() const { return FEstado.FRecebeu0x41; }
    bool GetAguardandoRespostaUsuario() const { return FEstado.FAguardandoRespostaUsuario; }
    bool GetRecebeuAckIniciaContinuo() const { return FEstado.FRecebeuAckIniciaContinuo; }
    bool GetAckComandoRecebido() const { return FEstado.FAckComandoRecebido; }
    HexaString GetAckComandoRecebidoComandoRespondido() const { return FEstado.FAckComandoRecebidoComandoRespondido; }
    quint8 GetQtdAck62Recebido() const { return FEstado.FQtdAck62Recebido; }
    HexaString GetUltimaMensagem() const { return FEstado.FUltimaMensagem; }
    HexaString GetDadosUCE() const { return FEstado.FDadosUCE; }
    HexaString GetModeloFLX() const { return FEstado.FModeloFLX; }
    const std::vector<V1_Dtc_SagenClass> &GetDtcSagenList() const { return FSagen->DtcList(); }
    const std::vector<V1_ReportSagenClass> &GetPidSagenList() const { return FSagen->PidList(); }
    TTypeFrameBrisel GetFrameConfirmado() const { return FNucleo->FrameConfirmado(); }
    HexaString GetHeader35() const { return FEstado.FHeader35; }
    HexaString GetBuffer() const { return FNucleo->Splitter().Text(); }
    const TTypeListaFrame &GetListaFrames() const { return FNucleo->ListaFrames(); }
    TClassSendAndWaitList &GetSendAndWaitList() { return FNucleo->SendAndWaitList(); }
    TClass_BriselConexao &GetConexao() { return *FConexao; }
    Clock &GetClock() const { return FClock; }

    // Session events, each with any number of listeners (see EventSlot); a listener keeps
    // its EventToken for as long as it wants to hear.
    EventSlot<> Event_Conectado;
    EventSlot<> Event_ConnectionError;
    EventSlot<const QString &> Event_ConnectionErrorWithMessage;
    EventSlot<> Event_Desconectado;
    EventSlot<const QString &> Event_BytesEnviados;
    EventSlot<const QString &> Event_DebugStatus;
    EventSlot<> Event_PerdaComunicacao;
    EventSlot<> Event_ListaLida;
    EventSlot<> Event_EmContinuo;
    EventSlot<> Event_StartLeitura;
    EventSlot<const HexaString &> Event_FileBytesReceived;
    EventSlot<int, const QString &> Event_InfoUCE; // _id, _value
    EventSlot<const QString &> Event_CodigoUCELido;
    EventSlot<> Event_ProtocoloAtivo;
    EventSlot<> Event_ProtocoloInativo;
    EventSlot<> Event_ProtocoloInativoGen;
    EventSlot<> Event_FalhaCarga;
    EventSlot<const QString &> Event_SgwChallengeRequested;
    EventSlot<quint8, const HexaString &> Event_DadosFalhasRecebidos; // _Comando, _Value
    EventSlot<> Event_FalhaRecebida;
    EventSlot<> Event_FalhasApagadas;
    EventSlot<const HexaString &> Event_ParamDisp;
    EventSlot<> Event_FimPids;
    EventSlot<const HexaString &> Event_DadosPidsRecebidos;
    EventSlot<> Event_AtuadorAjusteFinalizado;
    EventSlot<> Event_AtuadorAjusteInvalido;
    EventSlot<> Event_FuncaoIndisp;
    EventSlot<int, int, int, const QString &> Event_MostraMsgUsuario; // _TextoID, _Btn1ID, _Btn2ID, _TextoExtra
    EventSlot<int> Event_MostraStatusUsuario;
    EventSlot<int> Event_MostraStatusSinalizacao;
    EventSlot<int, int> Event_MostraMsgTemporizada; // _TextoID, _Tempo
    EventSlot<> Event_FechaMsg;
    EventSlot<int, int> Event_EntradaDados; // _TextoID, _Qtd
    // _Tipo, _SubTipo, _TextoID, _Qtd, _QtdDecimais, _PreValue
    EventSlot<int, int, int, int, int, const HexaString &> Event_EntradaDadosNew;
    EventSlot<> Event_StopKeepAlive;
    EventSlot<> Event_StartKeepAlive;
    EventSlot<> Event_EndLogV4;
    EventSlot<> Event_EndAutoSearch;
    EventSlot<int, int> Event_ProgressSagenRuning; // total, value

protected:
    // A frame that no pending entry accepts; removes it from the list. False stops the
    // dispatch (the frames behind it wait for the next one).
    virtual bool TrataFrameEspecial();

private:
    // Opens _Porta and asks for the scanner; the port stays open only when it answers.
    bool ProbeScanner(const QString &_Porta);
    void OnConectado();
    void OnDesconectado();
    void OnBytesEnviados(const HexaString &_frame);
    void RaisePerdaComunicacao();
    // M followed by an ID.
    HexaString DadosModeloID(int _ID) const;

    Clock &FClock;
    std::unique_ptr<TClass_BriselConexao> FConexao;
    TEstadoSessaoBrisel FEstado;
    std::unique_ptr<TClass_BriselNucleo> FNucleo;
    std::unique_ptr<TClass_BriselSagen> FSagen;
    std::unique_ptr<TClass_BriselSgw> FSgw;
    std::unique_ptr<TClass_BriselInfo> FInfo;
    std::unique_ptr<TClass_BriselArquivos> FArquivos;
    std::unique_ptr<TClass_BriselEspontaneos> FEspontaneos;
    // The connection's notifications; dropped first when the session goes.
    std::vector<EventToken> FTokensConexao;
};
