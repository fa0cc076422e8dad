/*
 * Owns the scanner's connection facade (FDiag) and moves it through a chain of deferred actions.
 * CreateConnection chooses USB or Bluetooth from the local configuration, or asks the technician,
 * and CriaDiag builds the facade and subscribes to its events. RunAction stores one action and
 * starts a single-shot timer; ExecutaAcaoPendente runs that action, postponing it while a session
 * wait is active. A successful link ends in OnConectado, which checks reset, equipment type and
 * firmware, saves the connection, then goes to login or to the after-connect step. Any failure
 * shows a message and calls DestroyDiag, which detaches the facade, bumps FGeracaoDiag and frees
 * it on a later event-loop turn.
 */
#include "TClassConnectionManager.h"

#include "AppError.h"
#include "ConfLocal.h"
#include "DialogService.h"
#include "EsperaLink.h"
#include "FaultDescriber.h"
#include "TClassAjusteCompleto.h"
#include "TClassAtuadorCompleto.h"
#include "TClassMenu.h"
#include "TClassDictionaryManager.h"
#include "SystemInfo.h"
#include "TClassSystemDebug.h"
#include "TClass_RestLib.h"
#include "TClass_JsonIni.h"
#include "TransportFactory.h"

#include <QDir>
#include <QPointer>
#include <QUrl>
#include <QSysInfo>

namespace {

const QString kInformacao = QStringLiteral("Informacao");
const QString kAtencao = QStringLiteral("Atencao");

} // namespace

TClassConnectionManager::TClassConnectionManager(const QString &_pathFiles, Clock &_clock)
    : FPathFiles(_pathFiles), FClock(_clock)
{
    // Because the timer is single-shot and FAcao holds one value, only the action given to the
    // latest RunAction runs, kIntervaloAcoesMs after that call.
    FTimerAcoes.setSingleShot(true);
    FTimerAcoes.setInterval(kIntervaloAcoesMs);
    QObject::connect(&FTimerAcoes, &QTimer::timeout, this, [this] { ExecutaAcaoPendente(); });
    // CriaDiag builds every facade through FDiagFactory, so assigning another function changes how
    // facades are made; by default it hands the clock and the extra ports to TransportFactory.
    FDiagFactory = [this](TTypeConexao _tipo) { return TransportFactory::CreateDiag(_tipo, FClock, FPortasExtras); };
}

int TClassConnectionManager::EnviaRelatorioPortal(TClass_RestLib &_rest, const QString &_servidor, int _servicePack,
                                                  int _qtdDiagnosticos, quint32 _nrSerie, const QString &_firmware)
{
    // Each value is one path segment: the system's name holds blanks and slashes.
    auto segmento = [](const QString &_texto) { return QString::fromLatin1(QUrl::toPercentEncoding(_texto)); };
    // Each value is percent-encoded on its own, so slashes inside the firmware or OS name cannot
    // add path segments; an OS name with a blank, for instance, carries %20 in its place.
    const QString cauda = QStringLiteral("Orva6Pc/") + segmento(QString::number(_nrSerie)) + QLatin1Char('/')
                          + segmento(QString::number(_servicePack)) + QLatin1Char('/') + segmento(_firmware)
                          + QLatin1Char('/') + segmento(SystemInfo::FileVersion()) + QLatin1Char('/')
                          + segmento(QString::number(_qtdDiagnosticos)) + QLatin1Char('/')
                          + segmento(SystemInfo::OsName());
    QString retorno;
    // The HTTP status is logged and returned as it is; nothing here retries or inspects the
    // response body.
    const int status = _rest.POSTValues(_servidor, QStringLiteral("v1/GER_CF_HIST_SW/v2/"), retorno, cauda);
    AddDebug(QStringLiteral("Histórico de uso enviado ao portal: ") + QString::number(status));
    return status;
}

TClassConnectionManager::~TClassConnectionManager()
{
    // The timer stops first so no action fires during teardown. Subscriptions go before the facade
    // is reset, so its last events no longer reach this object, and discarded facades are freed
    // last.
    FTimerAcoes.stop();
    FTokensDiag.clear();
    FDiag.reset();
    FDiagDescartados.clear();
}

void TClassConnectionManager::SetConfLocal(TClass_JsonIni *_jsonConfLocal, const QString &_confLocalFileName)
{
    FJsonConfLocal = _jsonConfLocal;
    FConfLocalFileName = _confLocalFileName;
}

void TClassConnectionManager::LoadInfoLocal()
{
    auto le = [this](const QString &chave) {
        return FJsonConfLocal ? FJsonConfLocal->ReadString(ConfLocalNomes::Equipamento, chave, QString()) : QString();
    };
    const QString tipo = le(ConfLocalNomes::TipoConexao);
    // Any other or missing value, or no configuration object at all, gives tcNone, which makes
    // CreateConnection ask the technician.
    if (tipo == QLatin1String("BLUETOOTH")) {
        FTipoConexaoArqConf = TTypeConexao::tcBluetooth;
        FTipoConexaoArqConfAsString = Traduz(QStringLiteral("bluetoothClassic"));
    } else if (tipo == QLatin1String("BLUETOOTH_LE")) {
        FTipoConexaoArqConf = TTypeConexao::tcBluetoothLE;
        FTipoConexaoArqConfAsString = Traduz(QStringLiteral("bluetoothLE"));
    } else if (tipo == QLatin1String("USB")) {
        FTipoConexaoArqConf = TTypeConexao::tcUSB;
        FTipoConexaoArqConfAsString = Traduz(QStringLiteral("usb"));
    } else {
        FTipoConexaoArqConf = TTypeConexao::tcNone;
        FTipoConexaoArqConfAsString = Traduz(QStringLiteral("semInfoUltimoConectado"));
    }
    FNrSerieArqConf = le(ConfLocalNomes::NrSerie);
    FUUIDArqConf = le(ConfLocalNomes::Uuid);
    FPortaUsbArqConf = le(ConfLocalNomes::PortaUsb);
}

void TClassConnectionManager::CreateConnection()
{
    switch (FTipoConexaoArqConf) {
    case TTypeConexao::tcUSB:
        CriaDiag(TTypeConexao::tcUSB);
        RunAction(TTypeAction::aacSearchUsb);
        break;
    case TTypeConexao::tcBluetooth:
    case TTypeConexao::tcBluetoothLE:
        CriaDiag(FTipoConexaoArqConf);
        RunAction(TTypeAction::aacSearchDevices);
        break;
    case TTypeConexao::tcNone:
        // Asks USB or Bluetooth; the answer "0" starts a USB search, "1" a Bluetooth LE search,
        // and any other value, such as a closed dialog, starts nothing.
        Dialogs().TwoChoice(QStringLiteral("atencao"), QStringLiteral("usbOrBT"), QStringLiteral("usb"),
                            QStringLiteral("bluetooth"), QStringLiteral("0"), QStringLiteral("1"),
                            [this](int, const QString &_valor) {
                                if (_valor == QLatin1String("0")) {
                                    CriaDiag(TTypeConexao::tcUSB);
                                    RunAction(TTypeAction::aacSearchUsb);
                                } else if (_valor == QLatin1String("1")) {
                                    // This platform's Bluetooth stack offers LE, as newer systems do.
                                    CriaDiag(TTypeConexao::tcBluetoothLE);
                                    RunAction(TTypeAction::aacSearchDevices);
                                }
                            });
        break;
    }
}

void TClassConnectionManager::Disconnect()
{
    if (FDiag)
        FDiag->Brisel().Desconectar();
}

TTypeConexao TClassConnectionManager::GetConnectionType() const
{
    return FDiag ? FDiag->Brisel().GetTipoConexao() : TTypeConexao::tcNone;
}

bool TClassConnectionManager::NrSerieDesenvolvimento() const
{
    if (!FDiag)
        return false;
    const quint32 nr = FDiag->Brisel().GetNrSerie();
    // Serial numbers 10 through 99 count as development units, for which AcaoAfterConnect sends no
    // report to the portal; with no facade the answer is false.
    return nr >= 10 && nr <= 99;
}

void TClassConnectionManager::CriaDiag(TTypeConexao _tipo)
{
    // An existing facade is kept as it is, so a second CreateConnection or reload only queues its
    // action for the current facade.
    if (FDiag)
        return;
    try {
        FDiag = FDiagFactory(_tipo);
        TClassDiagBrisel *diag = FDiag.get();
        TClass_Brisel &brisel = diag->Brisel();
        if (_tipo == TTypeConexao::tcBluetooth || _tipo == TTypeConexao::tcBluetoothLE)
            FTokensDiag.push_back(brisel.Event_ListaLida.Subscribe([this] { OnFimBuscaBT(); }));
        // DestroyDiag does not clear FTokensLog; tokens that are no longer active are dropped here
        // before new ones are added, so the list does not grow with every facade.
        std::erase_if(FTokensLog, [](const EventToken &t) { return !t.Ativo(); });
        FTokensLog.push_back(brisel.Event_PerdaComunicacao.Subscribe(
            [] { AddDebug(QStringLiteral("TClassConnectionManager.OnFatalError")); }));
        FTokensLog.push_back(diag->Event_DebugStatus.Subscribe([](const QString &_texto) { AddDebug(_texto); }));
        // The link dropped (the transport noticed it): whoever shows the scanner's state
        // learns it at once, without a probe.
        FTokensDiag.push_back(brisel.Event_Desconectado.Subscribe([this] {
            // The flag check makes repeated drop events raise Event_EstadoScanner only once.
            if (FScannerPresente) {
                AddDebug(QStringLiteral("TClassConnectionManager.OnDesconectado"));
                MudaScannerPresente(false);
            }
        }));
        FTokensDiag.push_back(brisel.Event_Conectado.Subscribe([this] { OnConectado(); }));
        FTokensDiag.push_back(brisel.Event_ConnectionError.Subscribe([this] { OnConnectionError(); }));
        FTokensDiag.push_back(brisel.Event_ConnectionErrorWithMessage.Subscribe(
            [this](const QString &_m) { OnConnectionErrorWithMessage(_m); }));
    } catch (const std::exception &e) {
        // On a throw the half-built facade and its tokens go, while log tokens added before the
        // throw stay until the next CriaDiag prunes them.
        FTokensDiag.clear();
        FDiag.reset();
        FLastError = AppError::Texto(e);
        AddDebug(QStringLiteral("Ex - Ao criar objeto de conexão: ") + FLastError);
        SaveDebugFile(QStringLiteral("TClassOrva6Conexao_CriaDiag"), false);
    }
}

void TClassConnectionManager::DestroyDiag()
{
    AddDebug(QStringLiteral("TClassConnectionManager.DestroyDiag"));
    // The action that was using the facade stops with it.
    FTimerAcoes.stop();
    // The pending action is dropped even when there is no facade, so nothing queued for it runs.
    FAcao = TTypeAction::aacNone;
    if (!FDiag)
        return;
    // The new generation makes a login callback captured with the old value return without acting.
    ++FGeracaoDiag;
    // A facade that has been let go but not yet freed is heard no more.
    FTokensDiag.clear();
    MudaScannerPresente(false);
    // DestroyDiag is reached from the facade's own event handlers, such as OnConnectionError, so
    // the facade is only moved aside here and freed on a later event-loop turn, once its handler
    // has returned.
    FDiagDescartados.push_back(std::move(FDiag));
    QTimer::singleShot(0, this, [this] { LiberaDescartados(); });
}

void TClassConnectionManager::LiberaDescartados()
{
    // A facade is never freed under a wait of its own session.
    if (SessionWait::Postpone(this, [this] { LiberaDescartados(); }))
        return;
    try {
        FDiagDescartados.clear();
    } catch (const std::exception &e) {
        FLastError = AppError::Texto(e);
        AddDebug(QStringLiteral("Ex - Ao destruir objeto de conexão: ") + FLastError);
        SaveDebugFile(QStringLiteral("connectionManager.DestroyDiag"), false);
    }
    // Event_DiagDestroyed fires after each release attempt, even when the list was already empty
    // or clearing it threw.
    if (Event_DiagDestroyed)
        Event_DiagDestroyed();
}

void TClassConnectionManager::FalhaComMensagem(const QString &_titulo, const QString &_texto)
{
    Dialogs().Information(_titulo, _texto);
    DestroyDiag();
}

void TClassConnectionManager::RunAction(TTypeAction _acao)
{
    FAcao = _acao;
    // Replaces any action not yet run and restarts the interval.
    FTimerAcoes.start();
}

void TClassConnectionManager::ExecutaAcaoPendente()
{
    // Stopped here as well because this method can also be reached when a postponed call runs, not
    // only from the timer.
    FTimerAcoes.stop();
    // Actions drive the session: one that comes due inside a wait runs after it.
    if (FAcao != TTypeAction::aacNone && SessionWait::Postpone(this, [this] { ExecutaAcaoPendente(); }))
        return;
    // FAcao is read and cleared before dispatch, so an action that calls RunAction queues its
    // successor instead of having it wiped afterwards.
    const TTypeAction acao = FAcao;
    FAcao = TTypeAction::aacNone;
    switch (acao) {
    case TTypeAction::aacNone:
        break;
    case TTypeAction::aacSearchDevices:
        AcaoSearchDevices();
        break;
    case TTypeAction::aacConnectDevice:
        AcaoConnectDevice();
        break;
    case TTypeAction::aacSearchUsb:
        AcaoSearchUsb();
        break;
    case TTypeAction::aacAfterConnect:
        AcaoAfterConnect();
        break;
    case TTypeAction::aacLoginTuvora:
        AcaoLoginTuvora();
        break;
    case TTypeAction::aacCriaBTLE:
        CriaDiag(TTypeConexao::tcBluetoothLE);
        RunAction(TTypeAction::aacSearchDevices);
        break;
    case TTypeAction::aacCriaBTClassic:
        CriaDiag(TTypeConexao::tcBluetooth);
        RunAction(TTypeAction::aacSearchDevices);
        break;
    }
}

void TClassConnectionManager::AcaoSearchDevices()
{
    if (!FDiag)
        return;
    TClass_Brisel &brisel = FDiag->Brisel();
    // With Bluetooth off, the technician is told and the facade destroyed before any search
    // starts.
    if (!brisel.GetBTEnabled()) {
        FalhaComMensagem(kInformacao, QStringLiteral("bluetoothDisponivel"));
        return;
    }
    Dialogs().ShowStatus(QStringLiteral("localizandoBT"));
    // The list is emptied first so OnFimBuscaBT sees only devices found by this search.
    brisel.LimpaBTBriselList();
    try {
        brisel.LocalizarBTBrisel();
    } catch (const std::exception &e) {
        // The adapter went off between the check and the search.
        AddDebug(QStringLiteral("AcaoSearchDevices: ") + AppError::Texto(e));
        FalhaComMensagem(kInformacao, QStringLiteral("bluetoothDisponivel"));
    }
}

void TClassConnectionManager::AcaoConnectDevice()
{
    if (!FDiag)
        return;
    Dialogs().ShowStatus(QStringLiteral("conectando"));
    try {
        // The name comes from OnDeviceSelected and the connection type from the facade itself; a
        // throw ends in a message and DestroyDiag.
        FDiag->Brisel().Conectar(FDeviceBTName, FDiag->Brisel().GetTipoConexao());
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("AcaoConnectDevice: ") + AppError::Texto(e));
        FalhaComMensagem(kInformacao, QStringLiteral("naoPossivelConectar"));
    }
}

void TClassConnectionManager::AcaoSearchUsb()
{
    if (!FDiag)
        return;
    // The search can take five seconds per port: the technician may cancel it.
    auto cancelamento = std::make_shared<CancelamentoEspera>();
    Dialogs().ShowProgress(
        QStringLiteral("localizandoUsb"), QString(), true, [cancelamento] { cancelamento->Cancelar(); }, 0);
    const QString porta =
        FJsonConfLocal ? FJsonConfLocal->ReadString(ConfLocalNomes::Equipamento, ConfLocalNomes::PortaUsb, QString())
                       : QString();
    TClassDiagBrisel *diag = FDiag.get();
    diag->Brisel().SetCancelamento(cancelamento);
    // Whatever ends the search, the progress goes and the session forgets the token.
    auto fim = [this, diag] {
        Dialogs().CloseProgress();
        // The token is cleared only on the same facade; if this one was destroyed and another
        // created meanwhile, the newer facade is left alone.
        if (FDiag.get() == diag)
            diag->Brisel().SetCancelamento(nullptr);
    };
    // The saved port is tried first; finding the scanner there skips the scan of every port.
    if (!porta.isEmpty()) {
        if (diag->Brisel().LocalizarBriselNaUSB(porta)) {
            AddDebug(QStringLiteral("tmrAcoesTimer: Localizado equip. na porta ") + porta);
            fim();
            return;
        }
        AddDebug(QStringLiteral("Não localizado na USB: ") + porta);
    }
    // Checked again after the first search, which may have taken seconds: a destroyed facade or a
    // cancel ends the search without scanning the other ports.
    if (FDiag.get() != diag || cancelamento->Cancelado()) {
        fim();
        if (cancelamento->Cancelado())
            CancelaBusca();
        return; // destroyed meanwhile, or cancelled
    }
    diag->Brisel().LocalizarBriselEmTodasPortasUSB();
    fim();
    // A cancel during the full scan is seen only after it returns, and then the facade is
    // destroyed.
    if (cancelamento->Cancelado())
        CancelaBusca();
}

void TClassConnectionManager::CancelaBusca()
{
    AddDebug(QStringLiteral("Busca USB cancelada"));
    DestroyDiag();
}

void TClassConnectionManager::AcaoAfterConnect()
{
    if (!FDiag)
        return;
    TClass_Brisel &brisel = FDiag->Brisel();
    // FRelatorioPortal may be empty, and development serials never report.
    if (!NrSerieDesenvolvimento() && FRelatorioPortal)
        FRelatorioPortal(brisel.GetVersaoServicePack(), brisel.GetQtdDiagnosticos(), brisel.GetNrSerie(),
                         brisel.GetVersaoFirmware());
    if (Event_AfterConnect)
        Event_AfterConnect();
}

void TClassConnectionManager::AcaoLoginTuvora()
{
    if (!FDiag)
        return;
    if (!FLoginTuvora) {
        AcaoAfterConnect();
        return;
    }
    // The generation and a QPointer are captured because the login ends later. If this object is
    // gone, or the facade was destroyed or replaced meanwhile, the callback does nothing.
    const quint64 geracao = FGeracaoDiag;
    QPointer<TClassConnectionManager> eu(this);
    // The login does not hold the connection: it goes on when the login ends, whatever its outcome.
    FLoginTuvora(FDiag->Brisel().GetNrSerie(), [eu, geracao] {
        if (!eu || eu->FGeracaoDiag != geracao || !eu->FDiag)
            return;
        AddDebug(QStringLiteral("OnEndLoginTuvora"));
        eu->RunAction(TTypeAction::aacAfterConnect);
    });
}

void TClassConnectionManager::OnConectado()
{
    Dialogs().ShowStatus(QStringLiteral("conectadoLendoInfo"));
    TClass_Brisel &brisel = FDiag->Brisel();
    // A reset is tried only when the facade reports a link; a failed reset ends the connection.
    if (brisel.GetConectado() && !brisel.Reset()) {
        FalhaComMensagem(kAtencao, QStringLiteral("falhaReset"));
        return;
    }
    // The pause is taken even when no reset was sent.
    brisel.Delay(kPausaAposResetMs);
    const int tipo = brisel.GetTipoEquipamentoOrdinal();
    if (!TipoEquipamentoAceito(tipo)) {
        AddDebug(QStringLiteral("Tipo Equip Inválido: ") + QString::number(tipo));
        FalhaComMensagem(kInformacao, QStringLiteral("tipoEquipInvalido"));
        return;
    }
    // The firmware text is turned into a number by toInt, so a non-numeric version reaches the
    // check as 0.
    if (!FirmwareEquipamentoAceito(tipo, brisel.GetVersaoFirmware().toInt())) {
        FalhaComMensagem(kAtencao, QStringLiteral("firmwareInvalid"));
        return;
    }
    // The connection is saved only after every check passed, so a rejected scanner is not
    // remembered for the next start.
    GravaConfLocalConexao();
    AtualizaDebugInfoEquip();
    MudaScannerPresente(true);
    RunAction(FLoginTuvora ? TTypeAction::aacLoginTuvora : TTypeAction::aacAfterConnect);
}

void TClassConnectionManager::MudaScannerPresente(bool _presente)
{
    // Event_EstadoScanner fires only on an actual change of state.
    if (FScannerPresente == _presente)
        return;
    FScannerPresente = _presente;
    if (Event_EstadoScanner)
        Event_EstadoScanner();
}

QString TClassConnectionManager::GetDispositivoPresente() const
{
    return FScannerPresente && FDiag ? FDiag->Brisel().GetPortaConectada() : QString();
}

void TClassConnectionManager::GravaConfLocalConexao()
{
    if (!FJsonConfLocal)
        return;
    TClass_Brisel &brisel = FDiag->Brisel();
    auto grava = [this](const QString &chave, const QString &valor) {
        FJsonConfLocal->AddString(ConfLocalNomes::Equipamento, chave, valor);
    };
    // Bluetooth links save the device name and USB links the port, each with its type.
    switch (brisel.GetTipoConexao()) {
    case TTypeConexao::tcBluetooth:
        grava(ConfLocalNomes::DeviceName, brisel.GetNomeConexao());
        grava(ConfLocalNomes::TipoConexao, QStringLiteral("BLUETOOTH"));
        break;
    case TTypeConexao::tcBluetoothLE:
        grava(ConfLocalNomes::DeviceName, brisel.GetNomeConexao());
        grava(ConfLocalNomes::TipoConexao, QStringLiteral("BLUETOOTH_LE"));
        break;
    case TTypeConexao::tcUSB:
        grava(ConfLocalNomes::PortaUsb, brisel.GetPortaConectada());
        grava(ConfLocalNomes::TipoConexao, QStringLiteral("USB"));
        break;
    case TTypeConexao::tcNone:
        break;
    }
    // Serial and UUID are written only when known, so earlier stored values stay otherwise.
    const quint32 nrSerie = brisel.GetNrSerie();
    if (nrSerie > 0)
        grava(ConfLocalNomes::NrSerie, QString::number(nrSerie));
    const QString uuid = brisel.GetUUID();
    if (!uuid.isEmpty())
        grava(ConfLocalNomes::Uuid, uuid);
    SalvaConfLocal();
}

void TClassConnectionManager::SalvaConfLocal()
{
    if (!FJsonConfLocal)
        return;
    try {
        FJsonConfLocal->SaveToFile(QDir(FPathFiles).filePath(ConfLocalNomes::Arquivo));
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("Falha ao salvar configurações locais: ") + AppError::Texto(e));
    }
}

void TClassConnectionManager::AtualizaDebugInfoEquip()
{
    try {
        TClass_Brisel &brisel = FDiag->Brisel();
        LimpaDebugInfo();
        AddDebugInfo(QStringLiteral("NrSerie: ") + QString::number(brisel.GetNrSerie()));
        AddDebugInfo(QStringLiteral("SP: ") + QString::number(brisel.GetVersaoServicePack()));
        AddDebugInfo(QStringLiteral("Firmware: ") + brisel.GetVersaoFirmware());
        AddDebugInfo(QStringLiteral("Orva6: ") + QStringLiteral(ORVA6_VERSION));
        AddDebugInfo(QStringLiteral("Tipo Equip: ") + TipoEquipamentoNome(brisel.GetTipoEquipamentoOrdinal()));
        AddDebugInfo(QStringLiteral("Tipo Conexão: ") + TTypeConexaoNome(brisel.GetTipoConexao()));
        AddDebugInfo(QStringLiteral("SO: ") + QSysInfo::kernelType().toUpper());
        AddDebugInfo(QStringLiteral("SO Version: ") + SystemInfo::OsName());
#ifdef NDEBUG
        AddDebugInfo(QStringLiteral("Compilação: Release"));
#else
        AddDebugInfo(QStringLiteral("Compilação: Debug"));
#endif
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("Ex - Ao adicionar info debug: ") + AppError::Texto(e));
        SaveDebugFile(QStringLiteral("TClassOrva6Conexao_AtualizaDebugInfoEquip"), false);
    }
}

void TClassConnectionManager::ZeraConfLocalConexao(const QString &_path)
{
    ::ZeraConfLocalConexao(FJsonConfLocal, _path);
    // The in-memory type is cleared too, so the next CreateConnection asks instead of reusing the
    // old choice.
    FTipoConexaoArqConf = TTypeConexao::tcNone;
}

void TClassConnectionManager::OnConnectionError()
{
    AddDebug(QStringLiteral("OnConnectionError"));
    // The saved connection is cleared, so the next attempt does not go back to the same device on
    // its own.
    ZeraConfLocalConexao(FPathFiles);
    FalhaComMensagem(kInformacao, QStringLiteral("nenhumDispositivo"));
}

void TClassConnectionManager::OnConnectionErrorWithMessage(const QString &_mensagem)
{
    AddDebug(QStringLiteral("OnConnectionError: ") + _mensagem);
    ZeraConfLocalConexao(FPathFiles);
    FalhaComMensagem(kInformacao, _mensagem);
}

void TClassConnectionManager::OnFimBuscaBT()
{
    // Reset so that closing the picker without a choice destroys the facade in ListaBTFechada.
    FActionAfterCloseListaBT = TTypeAction::aacNone;
    const QString nome =
        FJsonConfLocal ? FJsonConfLocal->ReadString(ConfLocalNomes::Equipamento, ConfLocalNomes::DeviceName, QString())
                       : QString();
    if (!nome.isEmpty()) {
        // A device matching the saved name is connected at once without showing the picker.
        for (const TClass_BTBrisel &bt : FDiag->Brisel().GetBTBriselList()) {
            if (bt.FName == nome) {
                OnDeviceSelected(nome);
                RunAction(TTypeAction::aacConnectDevice);
                return;
            }
        }
    }
    // The search status would sit over the picker and take its keys.
    Dialogs().HideStatus();
    // With no one to show the list, it counts as closed at once; since nothing was selected, the
    // facade is destroyed.
    if (Event_MostraListaBT)
        Event_MostraListaBT();
    else
        ListaBTFechada();
}

void TClassConnectionManager::OnDeviceSelected(const QString &_name)
{
    AddDebug(QStringLiteral("OnDeviceSelected: ") + _name);
    FDeviceBTName = _name;
    FActionAfterCloseListaBT = TTypeAction::aacConnectDevice;
}

void TClassConnectionManager::OnListaBTVoltar()
{
    if (!FJsonConfLocal)
        return;
    // Clears port, type and device name, leaving serial and UUID.
    for (const QString &chave : {ConfLocalNomes::PortaUsb, ConfLocalNomes::TipoConexao, ConfLocalNomes::DeviceName})
        FJsonConfLocal->AddString(ConfLocalNomes::Equipamento, chave, QString());
    SalvaConfLocal();
}

void TClassConnectionManager::OnReloadDevices()
{
    AddDebug(QStringLiteral("OnReloadDevices - WinVersion: ") + SystemInfo::OsName());
    Dialogs().TwoChoice(
        QStringLiteral("atencao"), QStringLiteral("tipoEquipamento"), QStringLiteral("familiaV3"),
        QStringLiteral("familiaV6"), QStringLiteral("0"), QStringLiteral("1"), [this](int, const QString &_valor) {
            if (_valor != QLatin1String("0") && _valor != QLatin1String("1"))
                return;
            // With a facade present the family answer is not used; the search repeats on the
            // current facade.
            if (FDiag) {
                // Answered while the picker is still open: its closing must
                // search again, not destroy the facade.
                FActionAfterCloseListaBT = TTypeAction::aacSearchDevices;
                RunAction(TTypeAction::aacSearchDevices);
                return;
            }
            CriaDiag(_valor == QLatin1String("0") ? TTypeConexao::tcBluetooth : TTypeConexao::tcBluetoothLE);
            RunAction(TTypeAction::aacSearchDevices);
        });
}

void TClassConnectionManager::ListaBTFechada()
{
    // A selected device leads to connecting and a reload to a new search; a close with neither
    // destroys the facade.
    if (FActionAfterCloseListaBT != TTypeAction::aacNone)
        RunAction(FActionAfterCloseListaBT);
    else
        DestroyDiag();
}

bool TClassConnectionManager::IniciarContinuo(const std::vector<int> &_paramIDs)
{
    if (!FDiag)
        return false;
    TClass_Brisel &brisel = FDiag->Brisel();
    // Continuous reading stops first; if that fails, false is returned with the PID list
    // untouched. The start command's own result is not checked.
    if (!brisel.ComandoFinalizaContinuo())
        return false;
    brisel.LimpaPIDS();
    for (int id : _paramIDs)
        brisel.ConfiguraPID(id);
    brisel.ComandoIniciaContinuo();
    return true;
}

bool TClassConnectionManager::SolicitaFalhas()
{
    // The list is emptied even when there is no facade, so stale faults never remain.
    FListaFalhasDTB.Clear();
    if (!FDiag)
        return false;
    return FDiag->SolicitaFalhas();
}

void TClassConnectionManager::LoadFalhasDTB(TClassMenu *_menu)
{
    // Without a menu given, MenuModel() is used; with neither a menu nor a facade nothing loads.
    TClassMenu *menu = _menu ? _menu : MenuModel();
    if (!FDiag || !menu)
        return;
    FaultDescriber(*menu).LoadFalhasDTB(FDiag->ListaFalhas(), FListaFalhasDTB, FListaFalhasDTBEstatistica);
}

namespace {

// Ends a test with or without parameters on screen: a test that shows parameters runs with
// continuous reading, which stops first and is emptied after.
template <typename Teste, typename Finaliza>
void FinalizaTeste(TClass_Brisel &_brisel, const Teste &_teste, quint16 _id, Finaliza _finaliza)
{
    // The finishing method is passed as a member pointer, so the same steps serve actuators and
    // adjustments.
    const bool comParametros = !_teste.FLISTA_PARAM.empty();
    if (comParametros)
        _brisel.ComandoFinalizaContinuo();
    // An exception from the finishing command is only logged, so the PID list is still emptied
    // after it.
    try {
        (_brisel.*_finaliza)(_id);
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("Finaliza teste: ") + AppError::Texto(e));
    }
    if (comParametros)
        _brisel.LimpaPIDS();
}

} // namespace

void TClassConnectionManager::FinalizaAtuador()
{
    // Runs only when an actuator is in use, with its own id.
    if (FDiag && FAtuadorEmUso)
        FinalizaTeste(FDiag->Brisel(), *FAtuadorEmUso, FAtuadorEmUso->FID_ATUADOR, &TClass_Brisel::FinalizaAtuador);
}

void TClassConnectionManager::FinalizaAjuste()
{
    // Runs only when an adjustment is in use, with its own id.
    if (FDiag && FAjusteEmUso)
        FinalizaTeste(FDiag->Brisel(), *FAjusteEmUso, FAjusteEmUso->FID_AJUSTE, &TClass_Brisel::FinalizaAjuste);
}
