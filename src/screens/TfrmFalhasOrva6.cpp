/*
 * Lists the faults read by the shared fault manager, paged five at a time, and runs the actions on
 * them. Prepare asks the manager for the faults; its list-ready event calls ListaPronta, which
 * counts pages, notes the reading in the journal and shows the first page. Page turns and closing
 * are armed on FTmrControl and carried out in tmrControlTimer. The three action buttons are
 * highlighted by hover, arrows or Tab, and Choose runs the highlighted one: the report, the
 * parts-shop address or the workshop assistant on the current line.
 */
#include "TfrmFalhasOrva6.h"

#include "AppError.h"
#include "DiagnosisJournal.h"
#include "DiagnosisSteps.h"
#include "DialogService.h"
#include "OnlineEnderecos.h"
#include "ScreenHost.h"
#include "ScreenList.h"
#include "ShellOpen.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClassSystemDebug.h"
#include "TClass_Brisel.h"
#include "TClass_FalhasManager.h"
#include "TListaFalhasDTB.h"
#include "TType_Equipamento.h"
#include "TextChecks.h"
#include "TfrmRelatorioInfoOrva6.h"
#include "WorkshopAssistant.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// The fault list is taken by reference from the connection manager, so every page reads the list
// as it is at that moment.
TfrmFalhasOrva6::TfrmFalhasOrva6(TClassConnectionManager &_Conexao, TClassMenu &_Menu, TClass_FalhasManager &_Falhas,
                                 int _Sistema, Clock &_Clock, QWidget *_Parent)
    : ScreenBase(_Parent), FConexao(_Conexao), FMenu(_Menu), FFalhas(_Falhas),
      FListaFalhasDTB(_Conexao.GetListaFalhasDTB()), FSistema(_Sistema),
      FTmrControl([this](int _Passo) { tmrControlTimer(_Passo); }, _Clock),
      FRelatorio(std::make_shared<FaultReportSender>()), FAssistente(std::make_shared<WorkshopAssistant>())
{
    UpdateFooter();
    SetTitle(TraduzUpper(QStringLiteral("aplicationName")));
    FAbreUrl = [](const QString &_Url) { return ShellOpen::Open(_Url); };

    auto *layout = new QVBoxLayout(Content());
    layout->setContentsMargins(U(32), U(14), U(32), U(16));
    layout->setSpacing(U(10));

    auto *topo = new QHBoxLayout;
    FSubtitulo = new QLabel(Content());
    FSubtitulo->setObjectName(QStringLiteral("lblSubtitulo"));
    FPagina = new QLabel(Content());
    FPagina->setObjectName(QStringLiteral("lblPagina"));
    FPagina->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    topo->addWidget(FSubtitulo, 1);
    topo->addWidget(FPagina);
    layout->addLayout(topo);

    FPrev = CreatePageArrow(false, [this] { acnPrevPage(); });
    FNext = CreatePageArrow(true, [this] { acnNextPage(); });
    FLista = new ScreenList(Content());
    FLista->setObjectName(QStringLiteral("lstFalhas"));
    FLista->SetMetrics(U(88), U(22), U(17), U(32));
    FLista->setFocusPolicy(Qt::NoFocus);
    FLista->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AddPagedRow(layout, FLista, FPrev, FNext);

    auto *botoes = new QHBoxLayout;
    botoes->setSpacing(U(20));
    FBtnRelatorio = new QPushButton(TraduzUpper(QStringLiteral("gerarRelatorio")), Content());
    FBtnRelatorio->setObjectName(QStringLiteral("btnRelatorio"));
    FBtnRelatorio->setToolTip(Traduz(QStringLiteral("lblDescRelatorio")));
    FBtnTuvora = new QPushButton(TraduzUpper(QStringLiteral("assistenteOficina")), Content());
    FBtnTuvora->setObjectName(QStringLiteral("btnTuvora"));
    FBtnKestParts = new QPushButton(TraduzUpper(QStringLiteral("lblKestParts")), Content());
    FBtnKestParts->setObjectName(QStringLiteral("btnKestParts"));
    FBtnKestParts->setToolTip(Traduz(QStringLiteral("infoKestParts")));
    for (QPushButton *b : {FBtnRelatorio, FBtnTuvora, FBtnKestParts}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(U(64));
        b->installEventFilter(this);
        botoes->addWidget(b, 1);
    }
    connect(FBtnRelatorio, &QPushButton::clicked, this, [this] { acnRelatorio(); });
    connect(FBtnTuvora, &QPushButton::clicked, this, [this] { acnTuvora(); });
    connect(FBtnKestParts, &QPushButton::clicked, this, [this] { acnKestParts(); });
    layout->addLayout(botoes);

    FSubtitulo->clear();
    // Subscribes last, after every widget exists, because ListaPronta fills FLista, FSubtitulo and
    // FPagina.
    FTokenLista = FFalhas.FEventDtcListReady.Subscribe([this] { ListaPronta(); });
    LookChanged();
}

TfrmFalhasOrva6::~TfrmFalhasOrva6()
{
    // The subscription is dropped first so a late list-ready event cannot reach a screen being
    // destroyed.
    FTokenLista.Reset();
    // The data dialog has no parent, so the screen frees one still open; the QPointer is null if
    // it was already deleted.
    delete FRelatorioInfo.data();
}

void TfrmFalhasOrva6::hideEvent(QHideEvent *_Event)
{
    ScreenBase::hideEvent(_Event);
    // Closing: a reading still under way belongs to this visit only. The manager outlives
    // the screen's close but not necessarily the screen itself, so this is the last touch.
    if (Finished() && FPageCount < 0 && FTokenLista.Ativo()) {
        FTokenLista.Reset();
        FFalhas.Cancela();
    }
}

std::function<void(std::function<void()>)> TfrmFalhasOrva6::Abridor(TClassConnectionManager &_Conexao,
                                                                    TClassMenu &_Menu, DiagnosisSteps &_Steps,
                                                                    Clock &_Clock,
                                                                    std::shared_ptr<FaultReportSender> _Relatorio,
                                                                    std::shared_ptr<WorkshopAssistant> _Assistente)
{
    // The returned opener holds references to the connection, menu, steps and clock, so these must
    // outlive every call of it; the two shared pointers are kept alive by the opener itself.
    return [&_Conexao, &_Menu, &_Steps, &_Clock, _Relatorio, _Assistente](std::function<void()> _Fechou) {
        auto tela = std::make_unique<TfrmFalhasOrva6>(_Conexao, _Menu, _Steps.FalhasManager(), _Steps.SistemaID(),
                                                      _Clock);
        tela->SetDiario(_Steps.Journal());
        if (_Relatorio)
            tela->SetRelatorio(_Relatorio);
        if (_Assistente)
            tela->SetAssistente(_Assistente);
        // Prepare runs before the screen is shown, and the faults arrive later through the
        // list-ready event.
        tela->Prepare(_Steps.GetInfoUCEList());
        ScreenHost::Instance().Open(std::move(tela), [_Fechou](int) {
            if (_Fechou)
                _Fechou();
        });
    };
}

void TfrmFalhasOrva6::Prepare(const std::vector<TClassInfoUCE> &_InfoUCE)
{
    FInfoUCE = _InfoUCE;
    // Only the request is made here; nothing is shown until ListaPronta.
    FFalhas.SolicitaFalhas();
}

QString TfrmFalhasOrva6::TextoLinha(int _Indice, int _Total, const QString &_Codigo)
{
    // Each number is padded with zeros to three digits, and wider numbers are kept whole, so index
    // 1233 of 1500 gives "1234/1500".
    return QStringLiteral("%1/%2 - ").arg(_Indice + 1, 3, 10, QLatin1Char('0')).arg(_Total, 3, 10, QLatin1Char('0'))
           + Traduz(QStringLiteral("codAbrev")) + QStringLiteral(": ") + _Codigo;
}

QColor TfrmFalhasOrva6::CorStatus(quint32 _StatusID)
{
    // Any state number above 1 shares the default colour.
    switch (_StatusID) {
    case 0:
        return QColor(0x37474F); // no state known
    case 1:
        return QColor(0xC62828); // present
    default:
        return QColor(0xB45309); // stored, intermittent, pending
    }
}

QColor TfrmFalhasOrva6::CorSistemaOk()
{
    return QColor(0x2E7D32);
}

void TfrmFalhasOrva6::tmrControlTimer(int _Passo)
{
    // A step armed before the screen finished does nothing once it has finished.
    if (Finished())
        return;
    switch (_Passo) {
    case psProcessa:
        // The event loop keeps the window alive; nothing is polled here.
        break;
    case psProxima:
        // The bounds are checked again because the page count may change between arming and
        // firing.
        if (FPage < FPageCount - 1)
            ShowPage(FPage + 1);
        break;
    case psAnterior:
        if (FPage > 0)
            ShowPage(FPage - 1);
        break;
    case psFecha:
        // Hides the wait status that Back showed when it armed this step.
        Dialogs().HideStatus();
        Finish(1);
        break;
    default:
        break;
    }
}

void TfrmFalhasOrva6::ListaPronta()
{
    if (Finished())
        return;
    // The page count is rounded up: 12 faults at 5 per page give (12 + 4) / 5 = 3 pages, and 0
    // faults give 0 pages. FPageCount stops being -1 here, which is what hideEvent uses to tell
    // that the reading has finished.
    const int total = FListaFalhasDTB.Count();
    FPageCount = (total + FQtdItensPorPagina - 1) / FQtdItensPorPagina;
    AddDebug(QStringLiteral("TfrmFalhasOrva6: lista pronta, falhas: ") + QString::number(total));
    if (auto diario = FDiario.lock())
        diario->FaultsRead(FListaFalhasDTB);
    ShowPage(0);
}

void TfrmFalhasOrva6::ShowPage(int _Page)
{
    Dialogs().WaitStatus();
    FLista->clear();
    FPage = _Page;
    FSubtitulo->setText(TraduzUpper(QStringLiteral("frmFalhasPages")));
    const int total = FListaFalhasDTB.Count();
    // With no faults the screen shows a single no-fault line tagged -1, hides the arrows and the
    // page label, and tells the technician.
    if (total == 0) {
        FPrev->hide();
        FNext->hide();
        FPagina->clear();
        const int row = FLista->AddLine(Traduz(QStringLiteral("sistemaOk")), {}, {}, -1);
        FLista->SetLineColor(row, CorSistemaOk());
        Dialogs().HideStatus();
        Dialogs().Information(QStringLiteral("Informacao"), QStringLiteral("sistemaOk"));
        return;
    }
    // The rows run from primeiro to ultimo inclusive: page 2 of 12 faults gives 10 and min(15, 12)
    // - 1 = 11.
    const int primeiro = _Page * FQtdItensPorPagina;
    const int ultimo = std::min(primeiro + FQtdItensPorPagina, total) - 1;
    for (int i = primeiro; i <= ultimo; ++i) {
        const TClassFalhaDTB *f = FListaFalhasDTB.GetByIndex(i);
        if (!f)
            break;
        // The tag is the fault's index in the whole list, which acnTuvora reads back through
        // CurrentTag.
        const int row = FLista->AddLine(TextoLinha(i, total, f->FFalhaPC), f->GetDescMsgAdic(), {}, i);
        FLista->SetSide(row, f->FStatusDesc);
        FLista->SetLineColor(row, CorStatus(f->FStatusID));
    }
    FLista->setCurrentRow(0);
    FPagina->setText(QStringLiteral("%1/%2").arg(_Page + 1).arg(FPageCount));
    FPrev->setVisible(_Page > 0);
    FNext->setVisible(_Page < FPageCount - 1);
    Dialogs().HideStatus();
}

void TfrmFalhasOrva6::acnNextPage()
{
    // Before the list has arrived FPageCount is -1 and with no faults it is 0, so both arrows do
    // nothing then.
    if (FPageCount > 0 && FPage < FPageCount - 1)
        FTmrControl.Arm(psProxima);
}

void TfrmFalhasOrva6::acnPrevPage()
{
    if (FPageCount > 0 && FPage > 0)
        FTmrControl.Arm(psAnterior);
}

void TfrmFalhasOrva6::Destaca(TTypeOpcaoFalhas _Opcao)
{
    FOpcaoEscolhida = _Opcao;
    const CategoryLook &l = Look();
    // All three buttons are restyled each time, and only the one equal to _Opcao is drawn
    // highlighted; ouNone leaves none highlighted.
    FBtnRelatorio->setStyleSheet(l.ButtonStyle(_Opcao == TTypeOpcaoFalhas::ouRelatorio, U(10), U(20)));
    FBtnTuvora->setStyleSheet(l.ButtonStyle(_Opcao == TTypeOpcaoFalhas::ouTuvora, U(10), U(20)));
    FBtnKestParts->setStyleSheet(l.ButtonStyle(_Opcao == TTypeOpcaoFalhas::ouKestParts, U(10), U(20)));
}

void TfrmFalhasOrva6::MoveHighlight(int _Delta)
{
    // Only the report and the parts shop are reached this way; the assistant is reached by Tab or
    // by hovering.
    Destaca(_Delta > 0 ? TTypeOpcaoFalhas::ouKestParts : TTypeOpcaoFalhas::ouRelatorio);
}

void TfrmFalhasOrva6::MoveRow(int _Delta)
{
    if (FLista->count() == 0)
        return;
    // Clamps to the list's ends instead of wrapping around.
    FLista->setCurrentRow(qBound(0, FLista->currentRow() + _Delta, FLista->count() - 1));
}

void TfrmFalhasOrva6::Choose()
{
    switch (FOpcaoEscolhida) {
    case TTypeOpcaoFalhas::ouKestParts:
        acnKestParts();
        break;
    case TTypeOpcaoFalhas::ouRelatorio:
        acnRelatorio();
        break;
    case TTypeOpcaoFalhas::ouTuvora:
        acnTuvora();
        break;
    default:
        Dialogs().Information(QStringLiteral("Informacao"), QStringLiteral("escolhaOpcao"));
        break;
    }
}

bool TfrmFalhasOrva6::focusNextPrevChild(bool _Next)
{
    static constexpr TTypeOpcaoFalhas kOrdem[] = {TTypeOpcaoFalhas::ouRelatorio, TTypeOpcaoFalhas::ouTuvora,
                                                 TTypeOpcaoFalhas::ouKestParts};
    // The highlighted button's position in kOrdem, or -1 when none is highlighted.
    int i = -1;
    for (int j = 0; j < 3; ++j)
        if (kOrdem[j] == FOpcaoEscolhida)
            i = j;
    // With nothing highlighted, forward starts at the first button and backward at the last.
    // Otherwise adding 2 modulo 3 steps back one: from the assistant (1), backward gives (1 + 2) %
    // 3 = 0, the report.
    if (i < 0)
        i = _Next ? 0 : 2;
    else
        i = (i + (_Next ? 1 : 2)) % 3;
    Destaca(kOrdem[i]);
    return true;
}

void TfrmFalhasOrva6::Back()
{
    // Repeated back presses while the close step is already armed are ignored, so the wait status
    // is shown only once.
    if (Finished() || (FTmrControl.Enabled() && FTmrControl.Tag() == psFecha))
        return;
    Dialogs().WaitStatus();
    FTmrControl.Arm(psFecha);
}

bool TfrmFalhasOrva6::eventFilter(QObject *_Watched, QEvent *_Event)
{
    // Entering a button highlights it and leaving one clears the highlight; events from other
    // widgets leave the highlight as it is.
    if (_Event->type() == QEvent::Enter || _Event->type() == QEvent::Leave) {
        TTypeOpcaoFalhas opcao = TTypeOpcaoFalhas::ouNone;
        if (_Event->type() == QEvent::Enter) {
            if (_Watched == FBtnRelatorio)
                opcao = TTypeOpcaoFalhas::ouRelatorio;
            else if (_Watched == FBtnKestParts)
                opcao = TTypeOpcaoFalhas::ouKestParts;
            else if (_Watched == FBtnTuvora)
                opcao = TTypeOpcaoFalhas::ouTuvora;
        }
        if (_Watched == FBtnRelatorio || _Watched == FBtnKestParts || _Watched == FBtnTuvora)
            Destaca(opcao);
    }
    return ScreenBase::eventFilter(_Watched, _Event);
}

QString TfrmFalhasOrva6::UrlKestParts(const QString &_Site, int _Idioma, const QString &_Serie,
                                      const QString &_Identificador, int _Sistema, int _Modelo,
                                      const TListaFalhasDTB &_Falhas)
{
    const auto b = &TextChecks::Base64Encode;
    QString site = _Site;
    // Trailing slashes are stripped so the path does not begin with a doubled slash.
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    QString url = site + QStringLiteral("/K/D/") + QString::number(_Idioma) + QLatin1Char('/') + b(_Serie)
                  + QLatin1Char('/') + b(QString(_Identificador).remove(QLatin1Char('-'))) + QLatin1Char('/')
                  + b(QString::number(_Sistema)) + QLatin1Char('/') + b(QString::number(_Modelo)) + QLatin1Char('/');
    if (_Falhas.Count() == 0)
        return url + b(QStringLiteral("-1")) + QLatin1Char('/') + b(QStringLiteral("-1"));
    QStringList titulos;
    QStringList codigos;
    // Titles and codes are joined in the same list order, so the n-th title matches the n-th code.
    for (const auto &f : _Falhas.Lista()) {
        titulos << QString::number(f->FTituloID);
        codigos << f->FFalhaPC;
    }
    return url + b(titulos.join(QLatin1Char('&'))) + QLatin1Char('/') + b(codigos.join(QLatin1Char('&')));
}

QString TfrmFalhasOrva6::EnderecoKestParts() const
{
    QString serie;
    QString identificador;
    if (TClass_Brisel *b = FConexao.GetConnected() ? FConexao.GetBrisel() : nullptr) {
        try {
            // An exception here clears the serial so the configuration file's values are used
            // instead.
            serie = QString::number(b->GetNrSerie());
            identificador = b->GetUUID();
        } catch (const std::exception &e) {
            AddDebug(QStringLiteral("KestParts: ") + AppError::Texto(e));
            serie.clear();
        }
    }
    // A serial of "0" from the device is treated like none, and then the file's serial and
    // identifier replace both device values.
    if (serie.isEmpty() || serie == QLatin1String("0")) {
        serie = FConexao.GetNrSerieArqConf();
        identificador = FConexao.GetUUIDArqConf();
    }
    // Without any serial there is no address, and acnKestParts tells the technician.
    if (serie.isEmpty())
        return {};
    const TClassModelo *modelo = FMenu.ModeloSelecionado();
    // The language falls back to 0 without a dictionary manager, and the model to 0 without a
    // selected model.
    const int idioma = DictionaryManager() ? int(DictionaryManager()->IdiomaApp()) : 0;
    return UrlKestParts(QString::fromLatin1(OnlineEnderecos::LojaPecas), idioma, serie, identificador, FSistema,
                        modelo ? int(modelo->FID) : 0, FListaFalhasDTB);
}

void TfrmFalhasOrva6::acnKestParts()
{
    const QString url = EnderecoKestParts();
    if (url.isEmpty()) {
        Dialogs().Information(QStringLiteral("Atencao"), QStringLiteral("noSerialInfo"));
        return;
    }
    AddDebug(QStringLiteral("KestParts: ") + url);
    // Without a browser the technician can still type the address elsewhere.
    if (FAbreUrl && !FAbreUrl(url))
        Dialogs().Information(QStringLiteral("Atencao"), Traduz(QStringLiteral("navegadorNaoAbriu")) + QLatin1Char(' ') + url);
}

void TfrmFalhasOrva6::acnTuvora()
{
    // The default equipment type fails the check below, so without a device, or when reading its
    // type throws, the assistant is refused.
    TType_Equipamento tipo = TType_Equipamento::VersaoDesc;
    if (TClass_Brisel *b = FConexao.GetBrisel()) {
        try {
            tipo = b->GetTipoEquipamento();
        } catch (const std::exception &e) {
            AddDebug(QStringLiteral("Tuvora: ") + AppError::Texto(e));
        }
    }
    if (tipo != TType_Equipamento::BriselV6 && tipo != TType_Equipamento::BriselV6S) {
        Dialogs().Information(QStringLiteral("Informacao"), QStringLiteral("lblBriselV6FunctionOnly"));
        return;
    }
    const qint64 indice = FLista->CurrentTag();
    // The no-fault line's tag of -1, or a tag beyond the current list, does nothing.
    if (indice < 0 || indice >= FListaFalhasDTB.Count())
        return;
    if (FAssistente)
        FAssistente->ExplicaFalha(int(indice));
}

void TfrmFalhasOrva6::acnRelatorio()
{
    // The QPointer lets the answer tell whether the screen was destroyed while the question was
    // open.
    QPointer<TfrmFalhasOrva6> eu(this);
    Dialogs().Confirmation(QStringLiteral("Confirmacao"), QStringLiteral("dadosAdicionaisRelatorio"), [eu](int _R) {
        if (!eu || eu->Finished())
            return;
        // Answer 1 asks for the vehicle data first; any other answer sends the report with empty
        // data.
        if (_R == 1)
            eu->AbreRelatorioInfo();
        else
            eu->GeraRelatorio({});
    });
}

void TfrmFalhasOrva6::AbreRelatorioInfo()
{
    // A data dialog left from an earlier request is freed before the new one is made.
    delete FRelatorioInfo.data();
    auto *dialogo = new TfrmRelatorioInfoOrva6;
    FRelatorioInfo = dialogo;
    if (FAnoAtual > 0)
        dialogo->SetAnoAtual(FAnoAtual);
    QPointer<TfrmFalhasOrva6> eu(this);
    dialogo->SetEvent([eu, dialogo](int _R) {
        FaultReportSender::Dados dados;
        if (_R == 1)
            dados = {dialogo->FPlaca, dialogo->FAno, dialogo->FOdometer, dialogo->FVin};
        // The dialog is freed later even when the screen has gone, so it is never left behind.
        dialogo->deleteLater();
        if (!eu || eu->Finished())
            return;
        // Unconfirmed data, or data that Vazio reports empty, cancels the report with a message
        // instead of sending it.
        if (dados.Vazio()) {
            Dialogs().Information(QStringLiteral("Informacao"), QStringLiteral("operacaoCancelada"));
            return;
        }
        eu->GeraRelatorio(dados);
    });
    dialogo->Mostra();
}

void TfrmFalhasOrva6::GeraRelatorio(const FaultReportSender::Dados &_Dados)
{
    AddDebug(QStringLiteral("GeraRelatorio, falhas: ") + QString::number(FListaFalhasDTB.Count()));
    // The journal notes the vehicle data before the report is sent.
    if (auto diario = FDiario.lock())
        diario->SetReportData(_Dados.FPlaca, _Dados.FAno, _Dados.FOdometer, _Dados.FVin);
    if (FRelatorio)
        FRelatorio->GeraRelatorio(_Dados, FListaFalhasDTB, FInfoUCE, this);
}

void TfrmFalhasOrva6::LookChanged()
{
    const CategoryLook &l = Look();
    FLista->SetLook(l);
    FSubtitulo->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px; font-weight: bold;").arg(l.text.name()).arg(U(26)));
    FPagina->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(l.detailText.name()).arg(U(20)));
    StylePageArrow(FPrev);
    StylePageArrow(FNext);
    // Reapplies the current highlight so the buttons take the new look's style.
    Destaca(FOpcaoEscolhida);
}
