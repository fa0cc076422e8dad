#pragma once

#include "DiagnosisJournal.h"
#include "EventSlot.h"
#include "ScreenBase.h"
#include "StepTimer.h"
#include "TTipoValor.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class QLabel;
class QPushButton;
class ScreenList;
class TClassAjusteCompleto;
class TClassAtuadorCompleto;
class TClassConnectionManager;
class TClassMenu;
class TClassParamBase;
class TClass_Brisel;

enum class TTipoTeste { ttAtuador = 0, ttAjuste = 1 };

// The highlighted command button.
enum class TTypeOpcaoBtnAtuAju { obNone = 0, obBtn1 = 1, obBtn2 = 2, obBtn3 = 3 };

// One actuator test or adjustment running on the vehicle: the scanner configures it, the
// technician starts, increments, decrements or steps it with up to three buttons captioned by
// the database, the test's own live parameters are shown while it runs, and the scanner may
// show status texts, blink a signalling text or ask for a value.
//
// Everything runs on a 25 ms step machine that also reads the scanner (the diagnosis menu's
// supervision rests while this screen is open). Leaving always stops the continuous reading
// and finishes the test in the scanner; whatever way the screen goes (back, the scanner's own
// finish, a failed stop, the host closing it when the diagnosis ends, destruction) a test
// that was configured and not reported finished gets its finish command, so no actuator is
// left driven on the vehicle.
//
// Keys: Left and Right highlight a visible button, Enter presses it, Escape or Backspace go
// back.
class TfrmAtuAjuOrva6 : public ScreenBase
{
    Q_OBJECT
public:
    // The steps of the test screen's step machine (the timer's tag).
    enum TControlStatusAtuAju {
        csNone = 0,
        csFinalizaContinuo = 1,
        csIniciaContinuo = 2,
        csAguardaContinuo = 3,
        csNextPage = 4,
        csBackPage = 5,
        csAtualizaValores = 6,
        csIniciarTeste = 7,
        csLimpaPids = 8,
        csConfiguraTeste = 9,
        csConfiguraPids = 10,
        csCloseForm = 11,
        csIncrementaTeste = 12,
        csDecrementaTeste = 13,
        csPassoTeste = 14,
        csFinalizaTeste = 15,
        csFecharMsg = 16,
        csAguardaAjusteFinalizado = 17,
    };

    // How long the scanner gets to start streaming values by itself.
    static constexpr int kTempoAguardaContinuoMs = 2000;
    // Longest wait for the technician's answer to a scanner message before a command is sent
    // anyway (the scanner's own time-outs apply then).
    static constexpr int kEsperaRespostaMaxMs = 30000;
    // No values for this long shows the wait status.
    static constexpr int kSilencioMaxS = 60;
    // Without a finish report, the screen closes this long after the scanner's last word.
    static constexpr int kContagemFinalS = 10;
    static constexpr int kTempoStatusUsuarioMs = 1000;
    static constexpr int kIntervaloBlinkMs = 200;
    static constexpr int kTrocasBlink = 10;

    using ValueCallback = std::function<void(int _Result, const QString &_Value)>;
    // The text-entry dialog: title key, message, kind, length, answer.
    using TAbreEntrada = std::function<void(const QString &_TitleKey, const QString &_Msg, TTipoValor _Tipo, int _Qtd,
                                            ValueCallback _Resposta)>;
    // The scanner data-entry dialog: title key, message, kind and subkind positions, decimals,
    // length, preset; false when the request does not fit the dialog (it answers Cancel).
    using TAbreEntradaBrisel =
        std::function<bool(const QString &_TitleKey, const QString &_Msg, int _Tipo, int _SubTipo, int _QtdDecimais,
                           int _Qtd, const QString &_PreValor, ValueCallback _Resposta)>;

    // _KeepAlivePausado: whether the scanner has paused its keep-alive (the diagnosis menu
    // knows); unset counts as not paused.
    TfrmAtuAjuOrva6(TClassConnectionManager &_Conexao, TClassMenu &_Menu, Clock &_Clock,
                    std::function<bool()> _KeepAlivePausado = {}, QWidget *_Parent = nullptr);
    ~TfrmAtuAjuOrva6() override;

    // Take the entry (not owned; it must outlive the screen) and start the step machine.
    void PrepareAtuador(TClassAtuadorCompleto &_Obj);
    void PrepareAjuste(TClassAjusteCompleto &_Obj);

    // Where the scanner's data requests are answered (the common entry dialogs by default).
    void SetEntradas(TAbreEntrada _Texto, TAbreEntradaBrisel _Brisel);

    // Where the test and its outcome are noted when the screen goes (the diagnosis's journal).
    void SetDiario(std::weak_ptr<DiagnosisJournal> _Diario) { FDiario = std::move(_Diario); }
    // How the test ended so far (nothing while it runs).
    std::optional<DiagnosisJournal::Outcome> Desfecho() const { return FDesfecho; }

    // A click on button 1, 2 or 3 (honoured only on a visible, enabled button).
    void ClicaBotao(int _Botao);
    // Runs the due steps of the three timers (tests on the manual clock).
    void RunDue();

    // The message text of a data request: the scanner message's text and the length.
    static QString TextoEntrada(const QString &_Titulo, int _Qtd);
    // A preset value in hex bytes as text: one character per byte up to the first zero.
    static QString TextoPreValor(const QString &_Hexa);
    // Live-value records of a frame's data (two bytes before the 7-byte records): the
    // parameter, the format byte and the four value bytes.
    struct RegistroValor
    {
        quint16 id = 0;
        quint8 formato = 0;
        QString valor; // four bytes as hex text, as received
    };
    static std::vector<RegistroValor> Registros(const QString &_Dados);

    TTipoTeste TipoTeste() const { return FTipoTeste; }
    bool Iniciado() const;
    bool FinalizaRecebido() const { return FFinalizaRecebido; }
    // The finish command went to the scanner.
    bool FinalizaEnviado() const { return FFinalizaEnviado; }
    TTypeOpcaoBtnAtuAju OpcaoEscolhida() const { return FOpcaoEscolhida; }
    bool FimSinalizacao() const { return FFimSinalizacao; }
    StepTimer &TmrControl() { return FTmrControl; }
    StepTimer &TmrStatus() { return FTmrStatus; }
    StepTimer &TmrBlink() { return FTmrBlink; }
    ScreenList *Lista() const { return FLista; }
    QLabel *Subtitulo() const { return FSubtitulo; }
    QLabel *Alerta() const { return FAlerta; }
    QWidget *LinhaBotoes() const { return FLinhaBotoes; }
    QPushButton *Botao(int _Botao) const;

    // Escape and Backspace still leave while only the wait status covers the screen (a
    // silent scanner must not hold the technician here).
    bool LeavesUnderStatus() const override { return true; }

protected:
    void Back() override;
    void Choose() override;
    void MoveHighlight(int _Delta) override;
    void LookChanged() override;
    void hideEvent(QHideEvent *_Event) override;

private:
    void Prepara(const QString &_Titulo, const QString &_On, const QString &_Off, const QString &_Add,
                 std::vector<TClassParamBase> &_Params, bool _IniciaExecutando);
    void Assina();
    void Vai(int _Passo);
    void Rearma();
    void Espera(int _Ms);
    void tmrControlTimer(int _Passo);
    void tmrStatusTimer();
    void tmrBlinkTimer(int _Trocas);
    bool Le(TClass_Brisel &_B);
    bool EsperaResposta(TClass_Brisel &_B, const char *_Passo);
    void AtualizaValores();

    void HabilitaBotoes();
    void DesabilitaBotoes();
    void Destaca(TTypeOpcaoBtnAtuAju _Opcao);
    bool BotaoVisivel(int _Botao) const;

    void OnFinalizado();
    void OnInvalido();
    void OnStatusTemporizado(int _Msg, int _TempoMs);
    void OnSinalizacao(int _Msg);
    void OnDadosPids(const QString &_Dados);
    void OnEntradaDados(int _Msg, int _Qtd);
    void OnEntradaDadosNew(int _Tipo, int _SubTipo, int _Msg, int _Qtd, int _QtdDecimais, const QString &_PreValor);
    void RespostaEntradaDados(int _Resultado, const QString &_Valor);

    // The data-entry type of the older form: the adjustment's, or the default for a test
    // that has none.
    int TipoEntradaDados() const;
    QString TextoMsg(int _Msg) const;
    quint16 ID() const;
    QString Titulo() const;
    std::vector<TClassParamBase> *Params() const;
    void SetIniciado(bool _Iniciado);
    // Sends the finish command for a configured test the scanner has not reported finished,
    // once; now or, inside a session wait, when it returns.
    void GaranteFinalizacao(const QString &_Origem, bool _Agora);
    TClass_Brisel *Brisel() const;

    TClassConnectionManager &FConexao;
    TClassMenu &FMenu;
    Clock &FClock;
    std::function<bool()> FKeepAlivePausado;
    std::weak_ptr<DiagnosisJournal> FDiario;
    // The first way the test ended wins (a finish the scanner reports after the technician
    // left is still a cancelled test), except that a finish never reported is a time-out.
    std::optional<DiagnosisJournal::Outcome> FDesfecho;
    TAbreEntrada FAbreEntrada;
    TAbreEntradaBrisel FAbreEntradaBrisel;

    TTipoTeste FTipoTeste = TTipoTeste::ttAtuador;
    TClassAtuadorCompleto *FAtuador = nullptr;
    TClassAjusteCompleto *FAjuste = nullptr;
    int FParamCount = 0;
    bool FIniciaExecutando = false;
    int FNextStep = csNone;
    qint64 FDTInicioTeste = 0;
    bool FValorAlterado = false;
    bool FFimSinalizacao = true;
    bool FFinalizaRecebido = false;
    bool FEntradaDadosNew = false;
    TTypeOpcaoBtnAtuAju FOpcaoEscolhida = TTypeOpcaoBtnAtuAju::obNone;
    qint64 FTempoEspera = 0;
    qint64 FInicioTimer = 0;

    // The scanner's finish came while a step ran: the next tick closes, whatever the step set.
    bool FFinalizacaoPendente = false;
    bool FFechando = false;
    bool FConfigurado = false;
    bool FFinalizaEnviado = false;
    bool FBotoesHabilitados = false;
    // A step that pauses runs again only from this time on.
    qint64 FEsperaAteMs = 0;
    // Since when a step waits for the technician's answer (0: not waiting).
    qint64 FInicioEsperaResposta = 0;
    bool FLogouEsperaResposta = false;
    // When the finish command went out (bounds the wait for the scanner's last word).
    qint64 FInicioFinalizacao = 0;
    // The raw value each parameter line shows, by line.
    QStringList FValorLinha;
    // The timed status on screen, and whether the silence status is this screen's.
    QString FTextoStatus;
    bool FSilencioMostrado = false;

    StepTimer FTmrControl;
    StepTimer FTmrStatus;
    StepTimer FTmrBlink;
    std::vector<EventToken> FTokens;

    QLabel *FSubtitulo = nullptr;
    QLabel *FAlerta = nullptr;
    ScreenList *FLista = nullptr;
    QWidget *FLinhaBotoes = nullptr;
    QPushButton *FBotoes[3] = {};
};
