#pragma once

#include "TClassDiagBrisel.h"
#include "TListaFalhasDTB.h"
#include "TTypeConexao.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class Clock;
class TClass_RestLib;
class TClassAjusteCompleto;
class TClassAtuadorCompleto;
class TClassMenu;
class TClass_JsonIni;

// The pending step of the action timer, in order.
enum class TTypeAction {
    aacNone,
    aacSearchDevices,
    aacConnectDevice,
    aacSearchUsb,
    aacAfterConnect,
    aacLoginTuvora,
    aacCriaBTLE,
    aacCriaBTClassic,
};

// The single way from the screens to the scanner: chooses the link kind, creates the
// diagnosis facade, searches for the scanner, checks and remembers the one that answered,
// and hands over with Event_AfterConnect. Every failure shows its message and destroys the
// facade, so the next attempt starts from CreateConnection again.
//
// The facade is never freed inside a call that may still be using it (a search step ends
// in the connected handler, which can fail and destroy): DestroyDiag detaches it at once
// and frees it after the current step has returned.
class TClassConnectionManager : public QObject
{
public:
    using TDiagFactory = std::function<std::unique_ptr<TClassDiagBrisel>(TTypeConexao)>;
    // Scanner report to the portal: service pack, number of diagnoses, serial, firmware.
    using TRelatorioPortal =
        std::function<void(int _servicePack, int _qtdDiagnosticos, quint32 _nrSerie, const QString &_firmware)>;

    TClassConnectionManager(const QString &_pathFiles, Clock &_clock);
    ~TClassConnectionManager() override;

    static constexpr int kIntervaloAcoesMs = 10;
    static constexpr int kPausaAposResetMs = 200;

    void SetConfLocal(TClass_JsonIni *_jsonConfLocal, const QString &_confLocalFileName);
    void LoadInfoLocal();
    void CreateConnection();
    void Disconnect();
    void DestroyDiag();

    // Tests and the in-process simulator make their own facades.
    void SetDiagFactory(TDiagFactory _factory) { FDiagFactory = std::move(_factory); }
    // What reports an accepted connection; none by default, so that tools and tests send
    // nothing (the application installs EnviaRelatorioPortal).
    void SetRelatorioPortal(TRelatorioPortal _relatorio) { FRelatorioPortal = std::move(_relatorio); }
    // The workshop-assistant login after a connection: given the serial number and what to
    // call when it has ended (on the UI thread). None by default (no such service): the
    // connection goes straight to aacAfterConnect.
    using TLoginTuvora = std::function<void(quint32 _nrSerie, std::function<void()> _fim)>;
    void SetLoginTuvora(TLoginTuvora _login) { FLoginTuvora = std::move(_login); }
    // The software-use history POST of the portal's general service at _servidor (its base
    // URL). Gives the status (999 when it failed).
    static int EnviaRelatorioPortal(TClass_RestLib &_rest, const QString &_servidor, int _servicePack,
                                    int _qtdDiagnosticos, quint32 _nrSerie, const QString &_firmware);

    // Ports tried after the ones the system lists as serial adapters (a simulator's
    // pseudo-terminal, any virtual serial port), by path; they apply to the next facade.
    void SetPortasExtras(const QStringList &_portas) { FPortasExtras = _portas; }
    const QStringList &GetPortasExtras() const { return FPortasExtras; }

    // A scanner was accepted and its link is still open. Known without asking the scanner:
    // the transport reports a link that drops.
    bool GetScannerPresente() const { return FScannerPresente; }
    // The port or device of the accepted scanner (empty when none).
    QString GetDispositivoPresente() const;

    bool GetConnectionCreated() const { return FDiag != nullptr; }
    bool GetConnected() const { return FDiag && FDiag->Brisel().ConexaoAtiva(); }
    TTypeConexao GetConnectionType() const;
    TClass_Brisel *GetBrisel() const { return FDiag ? &FDiag->Brisel() : nullptr; }
    TClassDiagBrisel *GetDiag() const { return FDiag.get(); }
    // The program's files folder.
    const QString &GetPathFiles() const { return FPathFiles; }
    TTypeConexao GetTipoConexaoArqConf() const { return FTipoConexaoArqConf; }
    QString GetTipoConexaoArqConfAsString() const { return FTipoConexaoArqConfAsString; }
    QString GetNrSerieArqConf() const { return FNrSerieArqConf; }
    QString GetUUIDArqConf() const { return FUUIDArqConf; }
    QString GetPortaUsbArqConf() const { return FPortaUsbArqConf; }
    QString GetLastError() const { return FLastError; }
    bool GetDiagnosticoSGW() const { return FDiagnosticoSGW; }
    void SetDiagnosticoSGW(bool _valor) { FDiagnosticoSGW = _valor; }
    TTypeAction GetAcaoPendente() const { return FAcao; }
    // A development unit (serial 10 to 99) does not report to the portal.
    bool NrSerieDesenvolvimento() const;

    // Forgets the remembered scanner and saves the configuration to _path.
    void ZeraConfLocalConexao(const QString &_path);

    // Stops continuous reading, selects _paramIDs and starts again; false when the stop
    // was not acknowledged.
    bool IniciarContinuo(const std::vector<int> &_paramIDs);
    // Empties the facade's fault list and the described list, and asks the scanner.
    bool SolicitaFalhas();

    // The faults of the current request described against _menu's selected system (the
    // process-wide menu model when none is given), and every distinct fault seen since the
    // last LimpaFalhasEstatistica.
    void LoadFalhasDTB(TClassMenu *_menu = nullptr);
    TClassFalhaDTB *GetFalhaDTBByIndex(int _index) const { return FListaFalhasDTB.GetByIndex(_index); }
    void LimpaFalhasEstatistica() { FListaFalhasDTBEstatistica.Clear(); }
    TListaFalhasDTB &GetListaFalhasDTB() { return FListaFalhasDTB; }
    TListaFalhasDTB &GetListaFalhasDTBEstatistica() { return FListaFalhasDTBEstatistica; }

    // The actuator test or adjustment in progress (set by the screens; not owned), and their
    // end: continuous reading stops first when the test shows parameters.
    void SetAtuadorEmUso(const TClassAtuadorCompleto *_atuador) { FAtuadorEmUso = _atuador; }
    void SetAjusteEmUso(const TClassAjusteCompleto *_ajuste) { FAjusteEmUso = _ajuste; }
    const TClassAtuadorCompleto *GetAtuadorEmUso() const { return FAtuadorEmUso; }
    const TClassAjusteCompleto *GetAjusteEmUso() const { return FAjusteEmUso; }
    void FinalizaAtuador();
    void FinalizaAjuste();

    // The device picker (a screen) is opened through this hook; it answers with one of the
    // three operations below and then ListaBTFechada. Without a picker nothing is chosen.
    EventSlot<> Event_MostraListaBT;
    void OnDeviceSelected(const QString &_name);
    void OnListaBTVoltar();
    void OnReloadDevices();
    void ListaBTFechada();

    // Runs one action from the timer (after kIntervaloAcoesMs); inside a session wait, once
    // the wait has returned.
    void RunAction(TTypeAction _acao);
    // Runs the pending action now, as the timer would (tests step the manager with it).
    void ExecutaAcaoPendente();

    EventSlot<> Event_AfterConnect;
    EventSlot<> Event_DiagDestroyed;
    // GetScannerPresente changed: a scanner was accepted, its link dropped or it was freed.
    EventSlot<> Event_EstadoScanner;

private:
    void CriaDiag(TTypeConexao _tipo);
    void FalhaComMensagem(const QString &_titulo, const QString &_texto);
    void AcaoSearchDevices();
    void AcaoConnectDevice();
    void AcaoSearchUsb();
    // The technician cancelled the USB search: no message, the facade goes.
    void CancelaBusca();
    void LiberaDescartados();
    void AcaoAfterConnect();
    void AcaoLoginTuvora();
    void OnConectado();
    void OnConnectionError();
    void OnConnectionErrorWithMessage(const QString &_mensagem);
    void OnFimBuscaBT();
    void GravaConfLocalConexao();
    void AtualizaDebugInfoEquip();
    void SalvaConfLocal();
    void MudaScannerPresente(bool _presente);

    QString FPathFiles;
    Clock &FClock;
    TClass_JsonIni *FJsonConfLocal = nullptr;
    QString FConfLocalFileName;
    QString FLastError;
    QString FDeviceBTName;
    TTypeConexao FTipoConexaoArqConf = TTypeConexao::tcNone;
    QString FTipoConexaoArqConfAsString;
    QString FNrSerieArqConf;
    QString FUUIDArqConf;
    QString FPortaUsbArqConf;
    TTypeAction FActionAfterCloseListaBT = TTypeAction::aacNone;
    TTypeAction FAcao = TTypeAction::aacNone;
    bool FDiagnosticoSGW = false;
    const TClassAtuadorCompleto *FAtuadorEmUso = nullptr;
    const TClassAjusteCompleto *FAjusteEmUso = nullptr;
    TListaFalhasDTB FListaFalhasDTB;
    TListaFalhasDTB FListaFalhasDTBEstatistica;
    QTimer FTimerAcoes;
    TDiagFactory FDiagFactory;
    QStringList FPortasExtras;
    bool FScannerPresente = false;
    TRelatorioPortal FRelatorioPortal;
    TLoginTuvora FLoginTuvora;
    // Changes whenever the facade is created or let go: the end of a workshop-assistant login
    // started for another facade is ignored.
    quint64 FGeracaoDiag = 0;
    std::unique_ptr<TClassDiagBrisel> FDiag;
    // Detached facades waiting to be freed once the current step has returned.
    std::vector<std::unique_ptr<TClassDiagBrisel>> FDiagDescartados;
    // What the manager hears from the current facade; dropped when the facade is let go.
    std::vector<EventToken> FTokensDiag;
    // The log-only listeners stay with their facade until it is freed.
    std::vector<EventToken> FTokensLog;
};
