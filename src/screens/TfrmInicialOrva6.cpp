/*
 * Runs the start-up screen: a logo and a status line while a StepTimer drives the start sequence,
 * beginning once Init is called. Step1 prepares folders, debug, local configuration and the
 * connection manager. It then downloads the SP file, the CRC control lists and the dictionary,
 * falling back on local copies where it can. Step2 looks for a newer program and offers to install
 * it, and Step3 fetches and loads the menu database. Step4 reports success through
 * FEventResultInit and finishes with 1. Failures that cannot be recovered go to ErroFinaliza,
 * which saves the debug log, shows a message and calls FEventQuit when it is dismissed.
 */
#include "TfrmInicialOrva6.h"

#include "AppError.h"
#include "AppObjects.h"
#include "CommonDialogs.h"
#include "ConfLocal.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClassHttpLib.h"
#include "TClassMenu.h"
#include "TClassMnuManager.h"
#include "TClassSystemDebug.h"
#include "TClassSelfUpdate.h"
#include "TClassUpdateManager.h"
#include "TdmImages.h"
#include "TfrmListaBT.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

TfrmInicialOrva6::TfrmInicialOrva6(AppObjects &_App, QWidget *_Parent)
    : ScreenBase(_Parent), FApp(_App), FTmrControl([this](int _Step) { RunStep(_Step); }, _App.clock, this)
{
    setObjectName(QStringLiteral("screen"));
    SetTitle(QStringLiteral("ORVA 6"));
    SetBackShown(false); // start-up has no way back
    auto *lay = new QVBoxLayout(Content());
    lay->addStretch(2);
    auto *logo = new QLabel(Content());
    logo->setAlignment(Qt::AlignCenter);
    logo->setPixmap(
        TdmImages::Instance().Image(QStringLiteral("logo"), QStringLiteral("orva6"), QSize(U(360), U(140))));
    lay->addWidget(logo);
    FStatus = new QLabel(Content());
    FStatus->setObjectName(QStringLiteral("startupStatus"));
    FStatus->setAlignment(Qt::AlignCenter);
    // The status colour is taken from the look in force at construction and is not refreshed
    // later.
    FStatus->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(Look().text.name()).arg(U(24)));
    lay->addWidget(FStatus);
    lay->addStretch(3);
    // No dictionary has been loaded yet here, so Status leaves the line empty until Step1 has
    // loaded one.
    Status(QStringLiteral("iniciandoAplicacao"));
}

TfrmInicialOrva6::~TfrmInicialOrva6() = default;

void TfrmInicialOrva6::Init()
{
    // The constructor arms nothing, so the sequence starts only when Init is called.
    FTmrControl.Arm(kStepCriacao);
}

void TfrmInicialOrva6::Status(const QString &_Key)
{
    // Without any dictionary the key's own text would show: keep the line empty.
    FStatus->setText(DictionaryManager() && DictionaryManager()->TemTextos() ? Traduz(_Key) : QString());
}

void TfrmInicialOrva6::RunStep(int _Step)
{
    switch (_Step) {
    case kStepIdle:
        // The idle step arms itself again, so the timer keeps idling until another step is armed.
        FTmrControl.Arm(kStepIdle);
        break;
    case kStepCriacao:
        Step1();
        break;
    case kStepAtualizacaoPrograma:
        Step2();
        break;
    case kStepBancoDados:
        Step3();
        break;
    case kStepFim:
        Step4();
        break;
    default:
        break;
    }
}

int TfrmInicialOrva6::IdiomaBanco() const
{
    // Homologation, or a missing dictionary manager, always uses database language 0.
    if (!DictionaryManager() || FApp.homologacao)
        return 0;
    return int(DictionaryManager()->IdiomaApp());
}

bool TfrmInicialOrva6::DadosLocaisCompletos() const
{
    // Every file still to fetch must at least have an older copy here.
    for (const TClassFileUpdateControl &f : FApp.updateManager->UpdateList())
        if (!QFileInfo(f.FLocalPath + f.FFileName).isFile())
            return false;
    return true;
}

bool TfrmInicialOrva6::PrimeiraInicializacao() const
{
    const TClassUpdateManager &upd = *FApp.updateManager;
    const TClassPathManager &paths = upd.PathManager();
    // True when either the SP control file in the Orva6 documents folder or dictionary.json in the
    // dictionary folder is missing.
    return !QFileInfo(QDir(paths.PathDocOrva6()).filePath(upd.FileSPControl())).isFile()
           || !QFileInfo(QDir(paths.PathDictionary()).filePath(QStringLiteral("dictionary.json"))).isFile();
}

void TfrmInicialOrva6::Step1()
{
    AddDebug(QStringLiteral("NewInit1"));
    try {
        // The online state is read once here. The download decisions in Step1 and Step3 use this
        // value, not a fresh check.
        FApp.onlineAtStart = FApp.internet.Online();

        TClassPathManager &paths = FApp.updateManager->PathManager();
        SetDebugPath(paths.PathLog());
        QString erroPastas;
        // A folder error is thrown and reaches the catch below, which ends the start-up.
        if (!paths.CreateDirectories(&erroPastas))
            throw AppError(erroPastas);

        IniciaDebug(paths.PathDocOrva6());

        LoadConfLocal(paths.PathFiles(), [](TClass_JsonIni &_Store, const QString &_FileName) {
            DictionaryManager()->SetConfLocal(&_Store, _FileName);
        });
        // A read of -1 means the key is absent, so a default of 0 is written.
        if (ConfLocalReadInteger(ConfLocalNomes::AppConfig, ConfLocalNomes::Oem, -1) == -1)
            ConfLocalAddInteger(ConfLocalNomes::AppConfig, ConfLocalNomes::Oem, 0);
        FApp.homologacao = ConfLocalHomologacao();
        // A scanner port in the settings forces a USB connection on that port.
        if (!FApp.settings.scannerPort.isEmpty()) {
            ConfLocalAddString(ConfLocalNomes::Equipamento, ConfLocalNomes::TipoConexao, QStringLiteral("USB"));
            ConfLocalAddString(ConfLocalNomes::Equipamento, ConfLocalNomes::PortaUsb, FApp.settings.scannerPort);
        }

        FApp.connectionManager->SetConfLocal(ConfLocal(), ConfLocalFileName());
        TClassConnectionManager *cm = FApp.connectionManager.get();
        // The handler captures the connection manager by raw pointer and shows the Bluetooth list
        // for it.
        FApp.mostraListaBT = FApp.connectionManager->Event_MostraListaBT.Subscribe([cm] { TfrmListaBT::Mostra(*cm); });

        TClassUpdateManager &upd = *FApp.updateManager;
        QString erro;
        upd.PrepareFileSP();
        // Offline, the download is skipped and the local SP file is loaded. Online, a failed
        // download is tolerated only when a local copy exists.
        if (FApp.onlineAtStart && !upd.DownloadFileSP(erro)) {
            // The previous copy is still in place: with it the program can run.
            if (!QFileInfo(upd.FileSP().FLocalPath + upd.FileSP().FFileName).isFile())
                return ErroFinaliza(erro, QStringLiteral("NewInit1"));
            AddDebug(QStringLiteral("Usando arquivo de SP local: ") + erro);
        }
        upd.LoadFileSP();

        // The server paths depend on the SP just loaded, so this must follow LoadFileSP.
        paths.SetServerPaths(upd.SP(), FApp.homologacao, IdiomaBanco());

        upd.PrepareCrcControlList();
        // After a failed download, the local lists are tried. If they also fail, the message shown
        // is the download error, not the local one.
        if (FApp.onlineAtStart && !upd.DownloadCrcControlList(erro)) {
            QString erroLocal;
            if (!upd.LoadCrcControlList(erroLocal))
                return ErroFinaliza(erro, QStringLiteral("DownCrcControl"));
            AddDebug(QStringLiteral("Usando listas de controle locais: ") + erro);
        }
        // The lists are loaded here on every path, so after a fallback they are loaded a second
        // time.
        if (!upd.LoadCrcControlList(erro))
            return ErroFinaliza(erro, QStringLiteral("LoadCrcControl"));

        FApp.mnuManager->PrepareMnuList();
        upd.SetMnuManager(FApp.mnuManager.get());

        upd.CheckUpdateDictionary();
        // Files still to fetch stop the start-up when offline. Online, a failed download goes on
        // only if every file has a local copy.
        if (upd.FilesToUpdate()) {
            if (!FApp.onlineAtStart)
                return ErroFinaliza(QString(), QStringLiteral("FilesToUpdate"));
            if (!upd.DownloadFilesToUpdate(erro)) {
                if (!DadosLocaisCompletos())
                    return ErroFinaliza(erro, QStringLiteral("DownloadFilesToUpdate"));
                AddDebug(QStringLiteral("Usando dicionário local: ") + erro);
            }
        }
        if (!DictionaryManager()->LoadDictionary(paths.PathDictionary()))
            return ErroFinaliza(QStringLiteral("Falha ao ler dicionário."), QStringLiteral("DictionaryError"));
        Status(QStringLiteral("iniciandoAplicacao"));

        // Program-update check when online, otherwise straight to the database.
        FTmrControl.Arm(FApp.internet.Online(false) ? kStepAtualizacaoPrograma : kStepBancoDados);
    } catch (const std::exception &e) {
        ErroFinaliza(AppError::Texto(e), QStringLiteral("NewInit1Exception"));
    }
}

void TfrmInicialOrva6::Step2()
{
    try {
        // The update descriptor is built once and kept for the confirmation callback. Its quit
        // handler calls FEventQuit.
        if (!FProgramUpdate)
            FProgramUpdate = TfrmAtualizacoesOrva6::ProgramUpdateFor(FApp, [this] {
                if (FEventQuit)
                    FEventQuit();
            });
        const TfrmAtualizacoesOrva6::ProgramUpdate &u = *FProgramUpdate;
        TClassSelfUpdate self(*FApp.http, FApp.updateManager->PathManager());
        QString erro;
        bool falhaDownload = false;
        FJsonAutoUpdateWin =
            self.CheckProgramUpdate(TClassSelfUpdate::ServerExeFolder(u.serverRoot), u.versaoAtual, erro, &falhaDownload);
        // A download failure during the check ends the program after the message is dismissed.
        if (falhaDownload) {
            SaveDebugFile(QStringLiteral("InicializacaoErroTratado"), false);
            FFinalizando = true;
            CommonDialogs::Information(
                QStringLiteral("Falha"),
                erro + QLatin1Char('\r')
                    + QStringLiteral("Este arquivo é essencial para o funcionamento do aplicativo!"),
                [this](int) {
                    if (FEventQuit)
                        FEventQuit();
                });
            return;
        }
        // An unreadable descriptor or the same version: nothing to offer, the program goes on.
        if (!FJsonAutoUpdateWin)
            return FTmrControl.Arm(kStepBancoDados);
        CommonDialogs::Confirmation(QStringLiteral("Informacao"), QStringLiteral("AtualizarExecutavel"), [this](int _R) {
            // Any answer other than 1 declines the update and continues with the database.
            if (_R != 1)
                return FTmrControl.Arm(kStepBancoDados);
            QString falha;
            // On success nothing more is armed, so the start sequence stops there.
            if (TfrmAtualizacoesOrva6::IniciaAtualizacaoPrograma(*FProgramUpdate, *FJsonAutoUpdateWin, falha))
                return; // the updater runs; the program is ending
            // The program still works as it is: say why and go on.
            CommonDialogs::Information(QStringLiteral("Falha"),
                                       Traduz(QStringLiteral("atualizacaoProgramaFalhou")) + QLatin1Char(' ') + falha,
                                       [this](int) { FTmrControl.Arm(kStepBancoDados); });
        });
    } catch (const std::exception &e) {
        // Any exception in the update check is logged and start-up continues with the database.
        AddDebug(QStringLiteral("****************** FALHA AO VERIFICAR ATUALIZAÇÃO WIN ") + AppError::Texto(e));
        FTmrControl.Arm(kStepBancoDados);
    }
}

void TfrmInicialOrva6::Step3()
{
    try {
        Status(QStringLiteral("carregandoBancoDados"));
        TClassUpdateManager &upd = *FApp.updateManager;
        // The same language choice drives both the files to fetch and the menu objects loaded
        // below.
        const int idioma = IdiomaBanco();
        upd.CheckUpdateFiles(idioma);
        if (upd.FilesToUpdate()) {
            if (!FApp.onlineAtStart)
                return ErroFinaliza(QString(), QStringLiteral("FilesToUpdate"));
            QString erro;
            if (!upd.DownloadFilesToUpdate(erro)) {
                if (!DadosLocaisCompletos())
                    return ErroFinaliza(erro, QStringLiteral("DownloadFilesToUpdate"));
                AddDebug(QStringLiteral("Usando banco de dados local: ") + erro);
            }
        }
        FApp.mnuManager->LoadFileM000();
        // Failing to build the menu objects ends the start-up with no error text of its own.
        if (!FApp.mnuManager->LoadMnuObjects(TMnuIdioma(idioma)))
            return ErroFinaliza(QString(), QStringLiteral("ErrorCreateObjects"));
        // Search values are loaded for both manufacturer categories before start-up reports
        // success.
        MenuModel()->LoadSearcValues(TMontadoraCategoria::montOtto);
        MenuModel()->LoadSearcValues(TMontadoraCategoria::montPesados);
        FTmrControl.Arm(kStepFim);
    } catch (const std::exception &e) {
        ErroFinaliza(AppError::Texto(e), QStringLiteral("NewInit1Exception"));
    }
}

void TfrmInicialOrva6::Step4()
{
    // The result callback is optional. The screen finishes with 1 either way.
    if (FEventResultInit)
        FEventResultInit(true);
    Finish(1);
}

void TfrmInicialOrva6::ErroFinaliza(const QString &_Erro, const QString &_Tag)
{
    AddDebug(_Erro);
    SaveDebugFile(_Tag, true);
    FFinalizando = true;
    // Without the data of an earlier start the technician must learn what the program needs.
    QString texto = _Erro;
    // Example: on a first start, "timeout" becomes "timeout", a blank line, then the server text,
    // and an empty error shows the server text alone. Otherwise an empty FilesToUpdate error shows
    // the pending-data text, and any other error shows as given.
    if (PrimeiraInicializacao())
        texto += (texto.isEmpty() ? QString() : QStringLiteral("\r\n\r\n"))
                 + Traduz(QStringLiteral("primeiraInicializacaoServidor"));
    else if (texto.isEmpty() && _Tag == QLatin1String("FilesToUpdate"))
        texto = Traduz(QStringLiteral("dadosPendentesServidor")); // offline with files to fetch
    CommonDialogs::Information(QStringLiteral("Atencao"), texto, [this](int) {
        if (FEventQuit)
            FEventQuit();
    });
}
