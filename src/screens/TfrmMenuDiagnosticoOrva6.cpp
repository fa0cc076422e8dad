#include "TfrmMenuDiagnosticoOrva6.h"

#include "AiAnalysisSteps.h"
#include "AppObjects.h"
#include "DiagnosisJournal.h"
#include "DiagnosisReportScreen.h"
#include "DialogService.h"
#include "OrvaDialogService.h"
#include "ScreenHost.h"
#include "ScreenList.h"
#include "ShellOpen.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClassSgwManager.h"
#include "TClassMnuManager.h"
#include "TClassSystemDebug.h"
#include "TfrmDiagDtcOrva6.h"
#include "TfrmDiagSmartOrva6.h"
#include "TfrmFalhasOrva6.h"
#include "TfrmSagenPidsOrva6.h"
#include "TfrmInfoUCEOrva6.h"
#include "TfrmListaAtuAjuOrva6.h"
#include "TfrmEscolhaParametroOrva6.h"
#include "TClass_Brisel.h"
#include "TTipoValor.h"
#include "TextChecks.h"
#include "AppError.h"
#include "OnlineEnderecos.h"

#include "TdmImages.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The tab letters, in TMenuOptionTCUI order. The same index picks the button's accessible name and
// its image name in NomeImagemTab.
const char *const kTabKeys[] = {"T", "C", "U", "I"};
}

// FSteps is created in the initializer list, so it exists before the body subscribes to its events
// and installs its callbacks.
TfrmMenuDiagnosticoOrva6::TfrmMenuDiagnosticoOrva6(TClassConnectionManager &_Conexao, TClassMenu &_Menu, Clock &_Clock,
                                                   std::function<void()> _CarregaSistema, bool _DiagnosticoSGW,
                                                   QWidget *_Parent)
    : ScreenBase(_Parent), FConexao(_Conexao), FMenu(_Menu),
      FSteps(std::make_unique<DiagnosisSteps>(_Conexao, _Menu, _Clock, std::move(_CarregaSistema), _DiagnosticoSGW))
{
    SetTitle(TraduzUpper(QStringLiteral("diagnostico")));
    UpdateFooter();
    auto *layout = new QVBoxLayout(Content());
    layout->setContentsMargins(U(40), U(16), U(40), U(16));
    layout->setSpacing(U(12));

    auto *tabs = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        // The tab is its picture; the letter stays as the button's name for screen readers.
        FTabs[i] = new QPushButton(Content());
        FTabs[i]->setAccessibleName(QString::fromLatin1(kTabKeys[i]));
        FTabs[i]->setFixedSize(U(120), U(80));
        FTabs[i]->setIconSize(QSize(U(120), U(80)));
        FTabs[i]->setFocusPolicy(Qt::NoFocus);
        FTabs[i]->setCheckable(true);
        tabs->addWidget(FTabs[i]);
        // Button i stands for TMenuOptionTCUI(i), so the four buttons must stay in the enum's
        // order.
        connect(FTabs[i], &QPushButton::clicked, this, [this, i] {
            MostraTab(TMenuOptionTCUI(i));
            // A click that changed nothing (options not ready yet) must not leave its own check.
            for (int j = 0; j < 4; ++j)
                FTabs[j]->setChecked(j == int(FTCUIOptionSelected));
            PintaTabs();
        });
    }
    tabs->addStretch(1);
    FRelatorio = new QPushButton(TraduzUpper(QStringLiteral("relBotaoMenu")) + QStringLiteral(" (F7)"), Content());
    FRelatorio->setObjectName(QStringLiteral("btnRelatorio"));
    FRelatorio->setFocusPolicy(Qt::NoFocus);
    FRelatorio->setMinimumSize(U(220), U(56));
    connect(FRelatorio, &QPushButton::clicked, this, [this] { EscolheOpcao(toReport); });
    tabs->addWidget(FRelatorio, 0, Qt::AlignVCenter);
    layout->addLayout(tabs);

    FTituloLista = new QLabel(Content());
    layout->addWidget(FTituloLista);
    FLista = new ScreenList(Content());
    FLista->SetMetrics(U(72), U(24), U(16), U(32));
    FLista->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(FLista, 1);
    // Each line's tag is the option value that AddItem stored, so a click goes straight to
    // EscolheOpcao with no lookup.
    connect(FLista, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *_Item) { EscolheOpcao(int(FLista->Tag(FLista->row(_Item)))); });

    FPainelInfo = new QWidget(Content());
    auto *info = new QVBoxLayout(FPainelInfo);
    FRotuloVersao = new QLabel(Traduz(QStringLiteral("versaoSwDiag")), FPainelInfo);
    FVersao = new QLabel(FPainelInfo);
    info->addWidget(FRotuloVersao);
    info->addWidget(FVersao);
    FRastreamento = new QPushButton(TraduzUpper(QStringLiteral("rastreamentoVeicular")), FPainelInfo);
    FRastreamento->setMinimumSize(U(320), U(56));
    FRastreamento->setFocusPolicy(Qt::NoFocus);
    info->addSpacing(U(24));
    info->addWidget(FRastreamento, 0, Qt::AlignLeft);
    info->addStretch(1);
    connect(FRastreamento, &QPushButton::clicked, this, [this] { AbreRastreamento(); });
    // The default opener hands the tracking URL to the system shell. AbreRastreamento calls it
    // only when it is set.
    FAbreUrl = [](const QString &_Url) { return ShellOpen::Open(_Url); };
    FPainelInfo->hide();
    layout->addWidget(FPainelInfo, 1);

    // The subscription tokens are kept for the screen's lifetime, and the destructor clears them
    // first, before the other members are destroyed.
    FTokens.push_back(FSteps->FEventHabilitaOpcoes.Subscribe([this](bool _H) { HabilitaOpcoes(_H); }));
    FTokens.push_back(FSteps->FEventPronto.Subscribe([this](const QString &_V) { FVersao->setText(_V); }));
    FTokens.push_back(FSteps->FEventFechado.Subscribe([this](int _R) {
        // The host frees the screen after this handler and the steps' own have returned.
        QTimer::singleShot(0, this, [this, _R] { Finish(_R); });
    }));
    // If the dialog service is not the Orva one, the steps get a "no" answer at once and never
    // wait. Otherwise a four-character year entry is shown, and only result 1 counts as an answer.
    FSteps->FPedeAno = [](std::function<void(bool, const QString &)> _Resposta) {
        auto *orva = dynamic_cast<OrvaDialogService *>(&Dialogs());
        if (!orva) {
            _Resposta(false, {});
            return;
        }
        orva->TextEntry(QStringLiteral("InfoAdicional"), Traduz(QStringLiteral("DigiteAno")), TTipoValor::tvAno, 4,
                        [_Resposta](int _R, const QString &_Ano) { _Resposta(_R == 1, _Ano); });
    };
    // Returns false when no option is open. Otherwise it closes the open option through
    // FFechaOpcao, if one is set, and reports true.
    FSteps->FFechaTelaAberta = [this] {
        if (!FOpcaoAberta)
            return false;
        if (FFechaOpcao)
            FFechaOpcao();
        return true;
    };
    // The Sagen callbacks hold a QPointer, so they do nothing once the menu is destroyed or
    // finished.
    QPointer<TfrmMenuDiagnosticoOrva6> eu(this);
    FSteps->Sagen().FAbreRelatorioPids = [eu] {
        if (eu && !eu->Finished())
            eu->AbreOpcao(toSagenPidsReport);
    };
    FSteps->Sagen().FAbreAssistente = [eu] {
        if (eu && !eu->Finished())
            eu->AbreOpcao(toSagenSmart);
    };
    // The options stay disabled until the steps raise FEventHabilitaOpcoes.
    HabilitaOpcoes(false);
    LookChanged();
}

TfrmMenuDiagnosticoOrva6::~TfrmMenuDiagnosticoOrva6()
{
    FTokens.clear();
}

// MostraTab still draws the T tab here even though options are not yet enabled, because it also
// accepts the state where the steps report a load in progress.
void TfrmMenuDiagnosticoOrva6::DownloadDoSistema()
{
    FSteps->DownloadDoSistema();
    MostraTab(TMenuOptionTCUI::optionT);
}

// Every opener and Sagen hook is set before DownloadDoSistema starts the load. The journal pointer
// is taken before the screen's ownership moves to the host.
void TfrmMenuDiagnosticoOrva6::Abre(AppObjects &_App, bool _DiagnosticoSGW, std::function<void()> _AoFechar)
{
    TClassMenu *menu = MenuModel();
    if (!menu || !_App.connectionManager) {
        // Nothing to diagnose: the load still ends.
        if (_AoFechar)
            _AoFechar();
        return;
    }
    TClassMnuManager *mnu = _App.mnuManager.get();
    // The system-load callback holds the manager pointer, which may be null; it reads the language
    // from the dictionary when the load runs, not now.
    auto tela = std::make_unique<TfrmMenuDiagnosticoOrva6>(
        *_App.connectionManager, *menu, _App.clock,
        [mnu] {
            if (mnu)
                mnu->LoadSelectedSystem(TMnuIdioma(int(DictionaryManager()->IdiomaApp())));
        },
        _DiagnosticoSGW);
    tela->Steps().SetSgw(_App.sgwManager.get());
    tela->SetAbreOpcao(toDTC, TfrmFalhasOrva6::Abridor(*_App.connectionManager, *menu, tela->Steps(), _App.clock,
                                                       _App.relatorio, _App.assistente));
    TfrmEscolhaParametroOrva6::Instala(*tela, *_App.connectionManager, *menu, _App.clock);
    tela->SetAbreOpcao(toInfoCar, TfrmInfoUCEOrva6::Abridor(tela->Steps(), _App.clock));
    tela->SetAbreOpcao(toActuators, TfrmListaAtuAjuOrva6::Abridor(TTipoTeste::ttAtuador, *_App.connectionManager,
                                                                  *menu, tela->Steps(), _App.clock));
    tela->SetAbreOpcao(toAdjusts, TfrmListaAtuAjuOrva6::Abridor(TTipoTeste::ttAjuste, *_App.connectionManager,
                                                                *menu, tela->Steps(), _App.clock));
    const QString pasta = _App.connectionManager->GetPathFiles();
    tela->SetAbreOpcao(toReport, DiagnosisReportScreen::Abridor(tela->Steps(), pasta));
    tela->SetAbreOpcao(toSagenDTC, TfrmDiagDtcOrva6::Abridor(tela->Steps()));
    tela->SetAbreOpcao(toSagenPidsReport, TfrmSagenPidsOrva6::Abridor(tela->Steps(), *menu));
    tela->SetAbreOpcao(toSagenSmart, TfrmDiagSmartOrva6::Abridor(_App.ai, tela->Steps()));
    // Gives 0 under homologation or with no dictionary; otherwise it gives the app language. _App
    // is captured by reference and must outlive the screen.
    tela->Steps().Sagen().FIdioma = [&_App] {
        return _App.homologacao || !DictionaryManager() ? 0 : int(DictionaryManager()->IdiomaApp());
    };
    // A fresh check each time, off the UI thread (it may take its whole time-out).
    tela->Steps().Sagen().FVerificaInternet =
        [&_App, eu = QPointer<TfrmMenuDiagnosticoOrva6>(tela.get())](std::function<void(bool)> _Resposta) {
            // The check runs through _App.chamadas, and its answer is delivered only while the
            // menu screen still exists.
            _App.chamadas.Run<bool>([url = _App.internet.Url()] { return InternetCheck(url).Online(false); },
                                    [eu, _Resposta](bool _Online) {
                                        if (eu)
                                            _Resposta(_Online);
                                    });
        };
    tela->DownloadDoSistema();
    // A diagnosis closed by the technician after doing something offers its report.
    std::shared_ptr<const DiagnosisJournal> diario = tela->Steps().Journal();
    // The report is offered only when the screen closed with 1 and the journal recorded something.
    // In that case the offer takes over _AoFechar; otherwise _AoFechar runs at once. The shared
    // journal outlives the screen inside this lambda.
    ScreenHost::Instance().Open(std::move(tela), [_AoFechar, diario, pasta](int _R) {
        if (_R == 1 && !diario->NothingDone()) {
            DiagnosisReportScreen::Oferece(diario, pasta, _AoFechar);
            return;
        }
        if (_AoFechar)
            _AoFechar();
    });
}

// Trailing slashes are stripped so the path has exactly one separator. The language is written in
// plain text; every other field is Base64 encoded, the identifier after its hyphens are removed.
// The path always ends with the encoding of "0" and a slash. For example, identifier "ab-cd" is
// encoded as "abcd".
QString TfrmMenuDiagnosticoOrva6::UrlRastreamento(const QString &_Site, int _Idioma, quint32 _Serie,
                                                  const QString &_Identificador, int _Modelo, int _Sistema,
                                                  const QString &_VIN)
{
    const auto b = &TextChecks::Base64Encode;
    QString site = _Site;
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site + QStringLiteral("/K/T/") + QString::number(_Idioma) + QLatin1Char('/') + b(QString::number(_Serie))
           + QLatin1Char('/') + b(QString(_Identificador).remove(QLatin1Char('-'))) + QLatin1Char('/')
           + b(QString::number(_Modelo)) + QLatin1Char('/') + b(QString::number(_Sistema)) + QLatin1Char('/') + b(_VIN)
           + QLatin1Char('/') + b(QStringLiteral("0")) + QLatin1Char('/');
}

// Does nothing without a Brisel or while an option is open. If a scanner query throws, it is
// logged and the values already read are kept, so the serial may stay 0. The VIN is requested only
// when the C6 command applies, and an empty VIN is sent as "0".
void TfrmMenuDiagnosticoOrva6::AbreRastreamento()
{
    TClass_Brisel *b = FConexao.GetBrisel();
    if (!b || FOpcaoAberta)
        return;
    QString vin;
    quint32 serie = 0;
    QString identificador;
    try {
        if (b->GetCheckC6CommandApplicable())
            vin = b->RequestVIN().trimmed();
        serie = b->GetNrSerie();
        identificador = b->GetUUID();
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("Rastreamento: ") + AppError::Texto(e));
    }
    if (vin.isEmpty())
        vin = QStringLiteral("0");
    // With no selected model, model ID 0 goes into the URL.
    const TClassModelo *modelo = FMenu.ModeloSelecionado();
    const QString url =
        UrlRastreamento(QString::fromLatin1(OnlineEnderecos::Rastreador), int(DictionaryManager()->IdiomaApp()), serie,
                        identificador, modelo ? modelo->FID : 0, FSteps->SistemaID(), vin);
    AddDebug(QStringLiteral("Rastreamento: ") + url);
    if (FAbreUrl)
        FAbreUrl(url);
}

void TfrmMenuDiagnosticoOrva6::SetAbreOpcao(TTestOption _Opcao, TAbreOpcao _Abre)
{
    FAbridores[int(_Opcao)] = std::move(_Abre);
}

// No Brisel, or system ID 700, means no Sagen entry. If the equipment-type query throws, the type
// stays VersaoDesc, and only GetSagenAvailable can still allow the entry.
bool TfrmMenuDiagnosticoOrva6::TemSagen() const
{
    TClass_Brisel *b = FConexao.GetBrisel();
    if (!b || FSteps->SistemaID() == 700)
        return false;
    TType_Equipamento tipo = TType_Equipamento::VersaoDesc;
    try {
        tipo = b->GetTipoEquipamento();
    } catch (const std::exception &) {
    }
    return tipo == TType_Equipamento::BriselV6 || tipo == TType_Equipamento::BriselV6S || b->GetSagenAvailable();
}

// The line's tag is _Opcao, which Choose and click handling pass to EscolheOpcao. The picture is
// fetched at physical size and tagged with the device pixel ratio.
void TfrmMenuDiagnosticoOrva6::AddItem(const QString &_Key, const QString &_Imagem, int _Opcao)
{
    const int lado = int(U(32) * devicePixelRatioF());
    QPixmap figura = TdmImages::Instance().Image(QStringLiteral("opcoes"), _Imagem, QSize(lado, lado));
    figura.setDevicePixelRatio(devicePixelRatioF());
    FLista->AddLine(TraduzUpper(_Key), QString(), figura, _Opcao, true);
}

// Examples: tab C on under the heavy category gives "btnConD", on under generic gives "btnConG",
// on under any other category gives "btnCon". Off gives "btnCoff" whatever the category.
QString TfrmMenuDiagnosticoOrva6::NomeImagemTab(TMenuOptionTCUI _Tab, bool _Ligada, TMontadoraCategoria _Categoria)
{
    QString nome = QStringLiteral("btn") + QLatin1String(kTabKeys[int(_Tab)]);
    if (!_Ligada)
        return nome + QStringLiteral("off");
    nome += QStringLiteral("on");
    if (_Categoria == TMontadoraCategoria::montPesados)
        nome += QLatin1Char('D');
    else if (_Categoria == TMontadoraCategoria::montGenerico)
        nome += QLatin1Char('G');
    return nome;
}

// The images follow each button's checked state, so callers must set the checks before calling
// this.
void TfrmMenuDiagnosticoOrva6::PintaTabs()
{
    const TMontadoraCategoria categoria = Look().categoria;
    for (int i = 0; i < 4; ++i)
        FTabs[i]->setIcon(TdmImages::Instance().Image(
            QStringLiteral("abas"), NomeImagemTab(TMenuOptionTCUI(i), FTabs[i]->isChecked(), categoria),
            QSize(U(120), U(80)) * devicePixelRatioF()));
}

// Ignored until the options are enabled, unless a load is in progress. Choosing a tab leaves any
// Sagen sub-menu and shows all four tabs again.
void TfrmMenuDiagnosticoOrva6::MostraTab(TMenuOptionTCUI _Tab)
{
    if (!FOpcoesHabilitadas && !FSteps->GetEmCarga())
        return;
    FTCUIOptionSelected = _Tab;
    FSubMenuSelected = TSubMenuOption::smSagen_LevelNone;
    for (int i = 0; i < 4; ++i) {
        FTabs[i]->show();
        FTabs[i]->setChecked(i == int(_Tab));
    }
    PintaTabs();
    FLista->clear();
    FPainelInfo->hide();
    FLista->show();
    switch (_Tab) {
    case TMenuOptionTCUI::optionT:
        FTituloLista->setText(TraduzUpper(QStringLiteral("testes")));
        if (TemSagen())
            AddItem(QStringLiteral("menuTCUI_Sagen"), QStringLiteral("sagen"), toSagenMain);
        AddItem(QStringLiteral("menuTCUI_Falhas"), QStringLiteral("falhas"), toDTC);
        // Actuators and adjustments are listed only when the system has entries in their lists, so
        // TfrmListaAtuAjuOrva6 never opens empty from here.
        if (!FMenu.FListaAssocGrupoAtuBySystem.empty())
            AddItem(QStringLiteral("menuTCUI_Atuadores"), QStringLiteral("atuadores"), toActuators);
        if (!FMenu.FListaAssocGrupoAjuBySystem.empty())
            AddItem(QStringLiteral("menuTCUI_Ajustes"), QStringLiteral("ajustes"), toAdjusts);
        break;
    case TMenuOptionTCUI::optionC:
        FTituloLista->setText(TraduzUpper(QStringLiteral("continuo")));
        AddItem(QStringLiteral("menuTCUI_Numerico"), QStringLiteral("numerico"), toContinuous);
        // Visualgraph and graph come as a pair, and only when the menu has visualgraph entries.
        if (!FMenu.FListaVisualgraph.empty()) {
            AddItem(QStringLiteral("menuTCUI_VG"), QStringLiteral("visualgraph"), toVisualgraph);
            AddItem(QStringLiteral("menuTCUI_Grafico"), QStringLiteral("grafico"), toGraph);
        }
        break;
    case TMenuOptionTCUI::optionU:
        FTituloLista->setText(TraduzUpper(QStringLiteral("unidadeComando")));
        AddItem(QStringLiteral("menuTCUI_Informacoes"), QStringLiteral("informacoes"), toInfoCar);
        AddItem(QStringLiteral("menuTCUI_ApagarFalhas"), QStringLiteral("apagar"), toEraseDtc);
        break;
    case TMenuOptionTCUI::optionI: {
        // The pause object lives only until the end of this case, so supervision is paused just
        // while the version is read.
        auto pausa = FSteps->PausaSupervisao();
        FLista->hide();
        FTituloLista->setText(TraduzUpper(QStringLiteral("menuTCUI_Informacoes")));
        if (TClass_Brisel *b = FConexao.GetBrisel()) {
            try {
                FVersao->setText(b->GetVersaoFLX());
            } catch (const std::exception &e) {
                AddDebug(QStringLiteral("GetVersaoFLX: ") + QString::fromStdString(e.what()));
            }
        }
        FPainelInfo->show();
        break;
    }
    }
    if (FLista->count() > 0)
        FLista->setCurrentRow(0);
}

// The tabs are hidden while a sub-menu shows, and MoveHighlight is blocked there. Back climbs from
// level 2 to level 1 and then to the T tab.
void TfrmMenuDiagnosticoOrva6::MostraSubMenu(TSubMenuOption _Nivel)
{
    FSubMenuSelected = _Nivel;
    for (QPushButton *t : FTabs)
        t->hide();
    FLista->clear();
    FPainelInfo->hide();
    FLista->show();
    FTituloLista->setText(TraduzUpper(QStringLiteral("menuTCUI_Sagen")));
    TClass_Brisel *b = FConexao.GetBrisel();
    const bool v6 = b
                    && (b->GetTipoEquipamento() == TType_Equipamento::BriselV6
                        || b->GetTipoEquipamento() == TType_Equipamento::BriselV6S);
    // On a V6 or V6S unit without Sagen available, level 1 lists only the repair assistant. Any
    // other unit gets all three entries.
    const bool disponivel = !v6 || (b && b->GetSagenAvailable());
    if (_Nivel == TSubMenuOption::smSagen_Level1) {
        if (disponivel)
            AddItem(QStringLiteral("subMenuSagen_AnParam"), QStringLiteral("sagen"), toSagenPidsMain);
        AddItem(QStringLiteral("subMenuSagen_AssistenteRep"), QStringLiteral("sagen"), toSagenSmart);
        if (disponivel)
            AddItem(QStringLiteral("subMenuSagen_FalhasSistema"), QStringLiteral("sagen"), toSagenDTC);
    } else {
        AddItem(QStringLiteral("subMenuSagen_ExecParam"), QStringLiteral("sagen"), toSagenPidsRun);
        AddItem(QStringLiteral("subMenuSagen_ExecUltAnalise"), QStringLiteral("sagen"), toSagenPidsReport);
    }
    // Both levels always add at least one line, so row 0 exists.
    FLista->setCurrentRow(0);
}

// This is the only place FOpcoesHabilitadas changes. The constructor calls it with false, and
// afterwards only the steps' event calls it.
void TfrmMenuDiagnosticoOrva6::HabilitaOpcoes(bool _Habilita)
{
    FOpcoesHabilitadas = _Habilita;
    for (QPushButton *t : FTabs)
        t->setEnabled(_Habilita);
    FLista->setEnabled(_Habilita);
    FRelatorio->setEnabled(_Habilita);
}

// Nothing opens while options are disabled, another option is open, the screen is finished or
// Sagen is busy. Repeated clicks or keys are dropped.
void TfrmMenuDiagnosticoOrva6::EscolheOpcao(int _Opcao)
{
    if (!FOpcoesHabilitadas || FOpcaoAberta || Finished() || FSteps->Sagen().Ocupado())
        return;
    switch (_Opcao) {
    // The three navigation values redraw this screen. The three Sagen actions run inside the steps
    // and open no option screen from here.
    case toSagenMain:
        MostraSubMenu(TSubMenuOption::smSagen_Level1);
        break;
    case toSagenPidsMain:
        MostraSubMenu(TSubMenuOption::smSagen_Level2);
        break;
    case toSagenPidsRun:
        FSteps->Sagen().ExecutaAnalise();
        break;
    case toSagenPidsReport:
        FSteps->Sagen().UltimaAnalise();
        break;
    case toSagenSmart:
        FSteps->Sagen().Assistente();
        break;
    case toEraseDtc: {
        // Options that change the vehicle pass the security gateway first.
        DiagnosisSteps *steps = FSteps.get();
        // The raw steps pointer is enough, because the screen owns FSteps and outlives this
        // callback only as far as DiagnosisSteps keeps it.
        steps->AbreOpcaoSgw(DiagnosisSteps::TSgwTestRequested::sgwDtcErase, [steps] { steps->ApagaFalhas(); });
        break;
    }
    case toActuators:
    case toAdjusts: {
        // The actuator or adjustment list opens only after the gateway step calls back, and only
        // if the menu still exists and is not finished.
        QPointer<TfrmMenuDiagnosticoOrva6> eu(this);
        const auto opcao = TTestOption(_Opcao);
        FSteps->AbreOpcaoSgw(_Opcao == toActuators ? DiagnosisSteps::TSgwTestRequested::sgwActuator
                                                   : DiagnosisSteps::TSgwTestRequested::sgwAdjust,
                             [eu, opcao] {
                                 if (eu && !eu->Finished())
                                     eu->AbreOpcao(opcao);
                             });
        break;
    }
    default:
        AbreOpcao(TTestOption(_Opcao));
        break;
    }
}

void TfrmMenuDiagnosticoOrva6::AbreOpcao(TTestOption _Opcao)
{
    // The supervision stays paused for as long as the option's screen is open, however it ends.
    auto pausa = std::shared_ptr<DiagnosisSteps::Pausa>(FSteps->PausaSupervisao());
    FOpcaoAberta = true;
    // aoFechar may be reached more than once, from the opener's close callback and from the
    // message path. The shared flag makes only the first call clear FOpcaoAberta and FFechaOpcao
    // and release the pause.
    auto fechou = std::make_shared<bool>(false);
    QPointer<TfrmMenuDiagnosticoOrva6> eu(this);
    auto aoFechar = [eu, pausa, fechou]() mutable {
        if (*fechou)
            return;
        *fechou = true;
        if (eu) {
            eu->FOpcaoAberta = false;
            eu->FFechaOpcao = nullptr;
        }
        pausa.reset();
    };
    // A registered but empty opener counts as missing and falls through to the "not available"
    // message.
    const auto it = FAbridores.find(int(_Opcao));
    if (it != FAbridores.end() && it->second) {
        // The option's own screen, and with it whatever it has opened above it.
        FFechaOpcao = [eu] {
            ScreenBase *opcao = eu ? ScreenHost::Instance().Above(eu.data()) : nullptr;
            if (opcao)
                opcao->Finish(0);
        };
        // The opener receives aoFechar as its close callback, so the option screen's close ends
        // the pause and reopens the menu for input.
        it->second(aoFechar);
        return;
    }
    // Not in this version yet: say so, and the option ends when the message goes.
    FFechaOpcao = [aoFechar]() mutable {
        Dialogs().HideMessages();
        // aoFechar runs on a later event-loop turn, after HideMessages returns.
        QTimer::singleShot(0, [aoFechar]() mutable { aoFechar(); });
    };
    Dialogs().Information(QStringLiteral("Informacao"), QStringLiteral("opcaoIndisponivelNestaVersao"),
                          [aoFechar](int) mutable { aoFechar(); });
}

// While a status shows, Back is ignored unless a load is running; in that case it cancels the
// load. Otherwise it climbs out of Sagen sub-menus, and at the top it asks the steps to confirm
// closing, which ends through FEventFechado.
void TfrmMenuDiagnosticoOrva6::Back()
{
    if (Finished() || (Dialogs().StatusShowing() && !FSteps->GetEmCarga()))
        return;
    if (FSteps->GetEmCarga()) {
        FSteps->CancelaCarga();
        return;
    }
    switch (FSubMenuSelected) {
    case TSubMenuOption::smSagen_Level1:
        MostraTab(TMenuOptionTCUI::optionT);
        break;
    case TSubMenuOption::smSagen_Level2:
        MostraSubMenu(TSubMenuOption::smSagen_Level1);
        break;
    default:
        FSteps->ConfirmaFechar();
        break;
    }
}

void TfrmMenuDiagnosticoOrva6::Choose()
{
    if (Dialogs().StatusShowing())
        return;
    if (FPainelInfo->isVisibleTo(this)) {
        AbreRastreamento();
        return;
    }
    if (!FLista->isVisibleTo(this) || FLista->currentRow() < 0)
        return;
    EscolheOpcao(int(FLista->CurrentTag()));
}

// Moves between tabs, clamped at 0 and 3 with no wrap-around: +1 on tab 3 stays on 3, so nothing
// is redrawn.
void TfrmMenuDiagnosticoOrva6::MoveHighlight(int _Delta)
{
    if (Dialogs().StatusShowing() || !FOpcoesHabilitadas || FSubMenuSelected != TSubMenuOption::smSagen_LevelNone)
        return;
    const int tab = qBound(0, int(FTCUIOptionSelected) + _Delta, 3);
    if (tab != int(FTCUIOptionSelected))
        MostraTab(TMenuOptionTCUI(tab));
}

// Only the visible list moves, and the highlight stops at its first and last lines.
void TfrmMenuDiagnosticoOrva6::MoveRow(int _Delta)
{
    if (Dialogs().StatusShowing() || FLista->count() == 0 || !FLista->isVisibleTo(this))
        return;
    FLista->setCurrentRow(qBound(0, FLista->currentRow() + _Delta, FLista->count() - 1));
}

void TfrmMenuDiagnosticoOrva6::LookChanged()
{
    const CategoryLook &look = Look();
    FLista->SetLook(look);
    QFont fonte = FTituloLista->font();
    fonte.setPixelSize(U(26));
    fonte.setBold(true);
    FTituloLista->setFont(fonte);
    fonte.setPixelSize(U(22));
    FVersao->setFont(fonte);
    fonte.setBold(false);
    fonte.setPixelSize(U(18));
    FRotuloVersao->setFont(fonte);
    // The two-argument arg fills %1 and %2, and the :checked rule swaps them to invert the
    // colours. Each later arg fills the radius, the font size and the padding in turn.
    const QString estilo = QStringLiteral("QPushButton { background: %1; color: %2; border-radius: %3px;"
                                          " font-weight: bold; font-size: %4px; padding: 0 %5px; }"
                                          " QPushButton:checked { background: %2; color: %1; }"
                                          " QPushButton:disabled { color: gray; }");
    for (QPushButton *b : FTabs)
        b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; padding: 0; }"));
    PintaTabs();
    FRastreamento->setStyleSheet(
        estilo.arg(look.accent.name(), look.accentText.name()).arg(U(8)).arg(U(20)).arg(U(16)));
    FRelatorio->setStyleSheet(estilo.arg(look.accent.name(), look.accentText.name()).arg(U(8)).arg(U(18)).arg(U(16)));
}

// F7 is always accepted, so it never reaches the base handler. The report opens only when no
// status is showing, and EscolheOpcao still applies its own guards.
void TfrmMenuDiagnosticoOrva6::keyPressEvent(QKeyEvent *_Event)
{
    if (_Event->key() != Qt::Key_F7) {
        ScreenBase::keyPressEvent(_Event);
        return;
    }
    _Event->accept();
    if (!Dialogs().StatusShowing())
        EscolheOpcao(toReport);
}
