/*
 * Lets the user choose which live parameters to watch, then opens a viewer for them: the
 * continuous values, the visual gauges or the chart. Instala registers one opener per test option
 * on the diagnosis menu. Abre builds the chooser, wires it to the menu's steps (keep-alive pause,
 * journal and restart hook) and hands it to the screen host. Prepare loads the menu's parameters
 * into a TClassParamManager and the list widget, and each toggle flips a parameter's FFixado flag.
 * IniciaTeste copies the marked parameters into a separate manager, which the viewer uses until
 * VisualizadorFechou releases it; while that manager exists, marking and starting are locked.
 */
#include "TfrmEscolhaParametroOrva6.h"

#include "DiagnosisJournal.h"
#include "DialogService.h"
#include "LiveRecordButton.h"
#include "ScreenHost.h"
#include "ScreenList.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClassParamManager.h"
#include "TClassSystemDebug.h"
#include "TdmImages.h"
#include "TfrmContinuoOrva6.h"
#include "TfrmGraficoOrva6.h"
#include "TfrmVisualGraphOrva6.h"
#include "TfrmMenuDiagnosticoOrva6.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace {

// Side length in pixels of both check icons loaded in the constructor.
constexpr int kCheckPx = 72;

// Gauges and chart until they are pointed at their screens.
TfrmEscolhaParametroOrva6::TAbreVisualizador Indisponivel()
{
    // This opener returns an empty restart, so no restart reaches the menu; _Fechou runs when the
    // dialog is dismissed and releases the viewer manager again.
    return [](TClassParamManager &, std::function<void()> _Fechou) -> std::function<bool()> {
        Dialogs().Information(QStringLiteral("Informacao"), QStringLiteral("opcaoIndisponivelNestaVersao"),
                              [_Fechou](int) { _Fechou(); });
        return {};
    };
}

} // namespace

TfrmEscolhaParametroOrva6::TfrmEscolhaParametroOrva6(TClassConnectionManager &_Conexao, TClassMenu &_Menu,
                                                     Clock &_Clock, QWidget *_Parent)
    : ScreenBase(_Parent), FConexao(_Conexao), FMenu(_Menu),
      FParamManager(std::make_unique<TClassParamManager>([&_Conexao] { return _Conexao.GetBrisel(); }))
{
    // The lambda reads FKeepAlivePausado when it is called, so it uses the pause check that Abre
    // sets after construction; while that check is empty the answer is false.
    FAbreContinuo = AbreContinuo(_Conexao, _Menu, _Clock, [this] { return FKeepAlivePausado && FKeepAlivePausado(); });
    // The gauges and the chart stay unavailable unless Abre replaces these openers.
    FAbreVG = Indisponivel();
    FAbreGrafico = Indisponivel();

    SetTitle(TraduzUpper(QStringLiteral("parametros")));
    UpdateFooter();
    auto *layout = new QVBoxLayout(Content());
    layout->setContentsMargins(U(40), U(12), U(40), U(16));
    layout->setSpacing(U(10));

    auto *topo = new QHBoxLayout;
    FSubtitulo = new QLabel(TraduzUpper(QStringLiteral("selecaoParametros")), Content());
    topo->addWidget(FSubtitulo, 1);
    FTodos = new QPushButton(TraduzUpper(QStringLiteral("todos")), Content());
    FTodos->setObjectName(QStringLiteral("imgSelectAll"));
    FTodos->setFocusPolicy(Qt::NoFocus);
    FTodos->setMinimumSize(U(200), U(56));
    FTodos->setIconSize(QSize(U(36), U(36)));
    topo->addWidget(FTodos);
    layout->addLayout(topo);
    connect(FTodos, &QPushButton::clicked, this, [this] { MarcaTodos(); });

    FLista = new ScreenList(Content());
    FLista->SetMetrics(U(58), U(21), U(16), U(36));
    FLista->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(FLista, 1);
    // A click moves the focus to the list before the clicked row is toggled.
    connect(FLista, &QListWidget::itemClicked, this, [this](QListWidgetItem *_Item) {
        FFoco = focoLista;
        MostraFoco();
        MarcaLinha(FLista->row(_Item));
    });

    auto *base = new QHBoxLayout;
    base->addStretch(1);
    FIniciar = new QPushButton(Traduz(QStringLiteral("iniciaTeste")), Content());
    FIniciar->setObjectName(QStringLiteral("btnIniciaTeste"));
    FIniciar->setFocusPolicy(Qt::NoFocus);
    FIniciar->setMinimumSize(U(300), U(60));
    base->addWidget(FIniciar);
    layout->addLayout(base);
    connect(FIniciar, &QPushButton::clicked, this, [this] { IniciaTeste(); });

    const QSize check(kCheckPx, kCheckPx);
    FBmpCheckOn = TdmImages::Instance().Image(QStringLiteral("icones"), QStringLiteral("check_green"), check);
    FBmpCheckOff = TdmImages::Instance().Image(QStringLiteral("icones"), QStringLiteral("check_black"), check);
    FTodos->setIcon(FBmpCheckOff);
    LookChanged();
}

TfrmEscolhaParametroOrva6::~TfrmEscolhaParametroOrva6()
{
    // A viewer still open is finishing with this screen: its manager goes with it.
    if (FManagerVisualizador)
        FManagerVisualizador->FreeEvents();
}

void TfrmEscolhaParametroOrva6::Prepare(TTypeParam _Kind)
{
    FTipoParam = _Kind;
    // Each call builds a fresh manager, so marks from an earlier Prepare do not carry over.
    FParamManager = std::make_unique<TClassParamManager>([c = &FConexao] { return c->GetBrisel(); });
    if (_Kind == tpContinuo) {
        // Continuous mode lists the menu's grouped parameters; both tpVG and tpGrafico list its
        // visual-graph entries.
        for (const TClassParametros_Por_Grupo &p : FMenu.FListaParamPorGrupo)
            FParamManager->AddParam(TClassParamContinuo::FromParamPorGrupo(p));
    } else {
        for (const TClassVisualGraph &vg : FMenu.FListaVisualgraph)
            FParamManager->AddParam(TClassParamContinuo::FromVisualGraph(vg));
    }
    FLista->clear();
    for (int i = 0; i < FParamManager->GetParamCount(); ++i) {
        const TClassParamContinuo *p = FParamManager->GetParamByIndex(i);
        // Row i matches the manager's parameter i, which MarcaLinha and MostraMarcas rely on; each
        // row carries the parameter's FID and starts with its current mark.
        FLista->AddLine(p->FTitulo, QString(), Marca(p->FFixado), p->FID);
    }
    // Every tick may change the answer; the chart draws at most four, so no "all" there.
    FTodos->setVisible(_Kind != tpGrafico);
    if (FLista->count() > 0)
        FLista->setCurrentRow(0);
    FFoco = focoLista;
    MostraMarcas();
    MostraFoco();
}

QPixmap TfrmEscolhaParametroOrva6::Marca(bool _Marcado) const
{
    return _Marcado ? FBmpCheckOn : FBmpCheckOff;
}

bool TfrmEscolhaParametroOrva6::TodosMarcados() const
{
    const int n = FParamManager->GetParamCount();
    // An empty list never counts as all marked; for example, five parameters with five marked give
    // true, while zero parameters give false.
    return n > 0 && FParamManager->GetFixedCount() == n;
}

int TfrmEscolhaParametroOrva6::Marcados() const
{
    return FParamManager->GetFixedCount();
}

void TfrmEscolhaParametroOrva6::MostraMarcas()
{
    for (int i = 0; i < FLista->count(); ++i) {
        const TClassParamContinuo *p = FParamManager->GetParamByIndex(i);
        if (p)
            FLista->item(i)->setData(Qt::DecorationRole, Marca(p->FFixado));
    }
    FTodos->setIcon(Marca(TodosMarcados()));
}

void TfrmEscolhaParametroOrva6::MarcaLinha(int _Row)
{
    TClassParamContinuo *p = FParamManager->GetParamByIndex(_Row);
    // Marks are locked while a viewer uses its manager, and a row outside the list is ignored.
    if (!p || FManagerVisualizador)
        return;
    p->FFixado = !p->FFixado;
    FLista->item(_Row)->setData(Qt::DecorationRole, Marca(p->FFixado));
    FTodos->setIcon(Marca(TodosMarcados()));
}

void TfrmEscolhaParametroOrva6::MarcaTodos()
{
    if (FManagerVisualizador || FTipoParam == tpGrafico)
        return;
    // When every parameter is marked, a press clears them all; otherwise, even with some already
    // marked, it marks them all.
    const bool marcar = !TodosMarcados();
    for (int i = 0; i < FParamManager->GetParamCount(); ++i)
        FParamManager->GetParamByIndex(i)->FFixado = marcar;
    MostraMarcas();
}

void TfrmEscolhaParametroOrva6::IniciaTeste()
{
    if (FManagerVisualizador || Finished())
        return;
    // The viewer gets its own manager, so the chooser's list and marks stay unchanged while the
    // viewer runs.
    auto manager = std::make_unique<TClassParamManager>([c = &FConexao] { return c->GetBrisel(); });
    for (int i = 0; i < FParamManager->GetParamCount(); ++i) {
        const TClassParamContinuo *p = FParamManager->GetParamByIndex(i);
        if (!p->FFixado)
            continue;
        // A fresh parameter: nothing read yet, nothing pinned in the viewer.
        if (FTipoParam == tpContinuo)
            manager->AddParam(TClassParamContinuo(p->FID, p->FTitulo, p->FTituloUnidade));
        else
            manager->AddParam(
                TClassParamContinuo::CreateVG(p->FID, p->FTitulo, p->FTituloUnidade, p->FLimInferior, p->FLimSuperior));
    }
    if (manager->GetParamCount() == 0) {
        Dialogs().Information(QStringLiteral("Atencao"), QStringLiteral("nenhumParamSelec"));
        return;
    }
    // The chart accepts at most kMaxGraficos parameters; more are refused before anything opens.
    if (FTipoParam == tpGrafico && manager->GetParamCount() > kMaxGraficos) {
        Dialogs().Information(QStringLiteral("Atencao"), QStringLiteral("maximoGraficos"));
        return;
    }
    // tpVG picks the gauges opener, and every other kind that is not continuous picks the chart
    // opener.
    const TAbreVisualizador &abre =
        FTipoParam == tpContinuo ? FAbreContinuo : (FTipoParam == tpVG ? FAbreVG : FAbreGrafico);
    if (!abre)
        return;
    // Events are assigned before the viewer opens and freed again in VisualizadorFechou or in the
    // destructor.
    manager->AssignEvents();
    // The manager is stored before the opener runs, so a viewer that closes at once still finds it
    // in VisualizadorFechou.
    FManagerVisualizador = std::move(manager);
    // The close callback does nothing if the chooser was destroyed first.
    QPointer<TfrmEscolhaParametroOrva6> eu(this);
    std::function<bool()> reinicia = abre(*FManagerVisualizador, [eu] {
        if (eu)
            eu->VisualizadorFechou();
    });
    // The viewer may have closed already (refused at once).
    if (FManagerVisualizador && FRegistraReinicia)
        FRegistraReinicia(std::move(reinicia));
}

void TfrmEscolhaParametroOrva6::VisualizadorFechou()
{
    // A second call after the manager has been released does nothing.
    if (!FManagerVisualizador)
        return;
    // The menu's restart hook is cleared before the manager goes, so it never reaches a closed
    // viewer.
    if (FRegistraReinicia)
        FRegistraReinicia({});
    // The journal is held weakly; if it is gone, the live values are simply not recorded.
    if (auto diario = FDiario.lock())
        diario->LiveValues(*FManagerVisualizador);
    FManagerVisualizador->FreeEvents();
    FManagerVisualizador.reset();
    // Focus returns to the chooser only while it is still open.
    if (!Finished()) {
        activateWindow();
        setFocus();
    }
}

void TfrmEscolhaParametroOrva6::Choose()
{
    switch (FFoco) {
    case focoLista:
        if (FLista->currentRow() >= 0)
            MarcaLinha(FLista->currentRow());
        break;
    case focoTodos:
        MarcaTodos();
        break;
    case focoIniciar:
        IniciaTeste();
        break;
    }
}

void TfrmEscolhaParametroOrva6::MoveHighlight(int _Delta)
{
    // Focus moves in this order: the list, the "all" button when shown, then the start button.
    // With the chart, "all" is hidden, so +1 from the list reaches the start button, and further
    // steps stay there.
    std::vector<TFoco> ordem{focoLista};
    if (!FTodos->isHidden())
        ordem.push_back(focoTodos);
    ordem.push_back(focoIniciar);
    int at = 0;
    for (int i = 0; i < int(ordem.size()); ++i)
        if (ordem[size_t(i)] == FFoco)
            at = i;
    FFoco = ordem[size_t(qBound(0, at + _Delta, int(ordem.size()) - 1))];
    MostraFoco();
}

void TfrmEscolhaParametroOrva6::MoveRow(int _Delta)
{
    FFoco = focoLista;
    MostraFoco();
    if (FLista->count() == 0)
        return;
    FLista->setCurrentRow(qBound(0, FLista->currentRow() + _Delta, FLista->count() - 1));
}

void TfrmEscolhaParametroOrva6::TurnPage(int _Delta)
{
    // Computes the rows per page: a 580-pixel viewport with 58-pixel rows gives 10. Both the
    // divisor and the result are kept at least 1, so an empty list or a tiny viewport still moves
    // one row.
    const int linhas = qMax(1, FLista->viewport()->height() / qMax(1, FLista->sizeHintForRow(0)));
    MoveRow(_Delta * linhas);
}

void TfrmEscolhaParametroOrva6::keyPressEvent(QKeyEvent *_Event)
{
    // Space toggles the current row whatever has the focus, F5 starts the test, and every other
    // key goes to the base screen.
    if (_Event->key() == Qt::Key_Space) {
        FFoco = focoLista;
        MostraFoco();
        if (FLista->currentRow() >= 0)
            MarcaLinha(FLista->currentRow());
        _Event->accept();
        return;
    }
    if (_Event->key() == Qt::Key_F5) {
        IniciaTeste();
        _Event->accept();
        return;
    }
    ScreenBase::keyPressEvent(_Event);
}

void TfrmEscolhaParametroOrva6::MostraFoco()
{
    const CategoryLook &look = Look();
    // Only the focused button is drawn highlighted; the list shows focus through its own current
    // row.
    FTodos->setStyleSheet(look.ButtonStyle(FFoco == focoTodos, U(8), U(20)));
    FIniciar->setStyleSheet(look.ButtonStyle(FFoco == focoIniciar, U(8), U(22)));
}

void TfrmEscolhaParametroOrva6::LookChanged()
{
    // Does nothing until the list has been built.
    if (!FLista)
        return;
    FLista->SetLook(Look());
    QFont fonte = FSubtitulo->font();
    fonte.setPixelSize(U(24));
    fonte.setBold(true);
    FSubtitulo->setFont(fonte);
    FSubtitulo->setStyleSheet(QStringLiteral("color: %1;").arg(Look().text.name()));
    MostraFoco();
}

TfrmEscolhaParametroOrva6::TAbreVisualizador TfrmEscolhaParametroOrva6::AbreContinuo(
    TClassConnectionManager &_Conexao, TClassMenu &_Menu, Clock &_Clock, std::function<bool()> _KeepAlivePausado)
{
    return [&_Conexao, &_Menu, &_Clock, _KeepAlivePausado](TClassParamManager &_Manager,
                                                           std::function<void()> _Fechou) -> std::function<bool()> {
        auto tela = std::make_unique<TfrmContinuoOrva6>(_Conexao, _Menu, _Clock);
        // The continuous screen follows the same keep-alive pause check as the chooser.
        tela->FKeepAlivePausado = _KeepAlivePausado;
        tela->Prepare(_Manager);
        LiveRecordButton::Instala(*tela, _Manager, _Clock, LiveRecordButton::OrigemDoDiagnostico(_Menu, _Conexao));
        QPointer<TfrmContinuoOrva6> viewer(tela.get());
        ScreenHost::Instance().Open(std::move(tela), [_Fechou](int) { _Fechou(); });
        // The restart handed back answers false once the viewer is gone or finished; otherwise it
        // restarts the continuous reading and answers true.
        return [viewer] {
            if (!viewer || viewer->Finished())
                return false;
            viewer->ReiniciaContinuo();
            return true;
        };
    };
}

namespace {

// The gauges or the chart on the chooser's manager; with the menu's steps they follow its
// keep-alive pause, and the restart handed back reaches them only while they are open.
template<class TVisor>
TfrmEscolhaParametroOrva6::TAbreVisualizador AbreGrafico(QPointer<TfrmMenuDiagnosticoOrva6> _Menu,
                                                         TClassConnectionManager &_Conexao, TClassMenu &_Modelo,
                                                         Clock &_Clock)
{
    return [_Menu, &_Conexao, &_Modelo, &_Clock](TClassParamManager &_Manager,
                                                std::function<void()> _Fechou) -> std::function<bool()> {
        // Without the menu the viewer gets no steps; _Fechou is passed on for the viewer to call
        // when it closes.
        QPointer<TVisor> viewer(TVisor::Abre(_Manager, _Clock, _Menu ? &_Menu->Steps() : nullptr, std::move(_Fechou)));
        // The record button is installed only on a viewer that opened and is still running.
        if (viewer && !viewer->Finished())
            LiveRecordButton::Instala(*viewer, _Manager, _Clock,
                                      LiveRecordButton::OrigemDoDiagnostico(_Modelo, _Conexao));
        return [viewer] {
            if (!viewer || viewer->Finished())
                return false;
            viewer->ReiniciaContinuo();
            return true;
        };
    };
}

} // namespace

void TfrmEscolhaParametroOrva6::Abre(TfrmMenuDiagnosticoOrva6 &_Tela, TClassConnectionManager &_Conexao,
                                     TClassMenu &_Menu, Clock &_Clock, TTypeParam _Kind, std::function<void()> _Fechou)
{
    auto tela = std::make_unique<TfrmEscolhaParametroOrva6>(_Conexao, _Menu, _Clock);
    // The hooks below use this guarded pointer, so they do nothing once the menu screen is
    // destroyed.
    QPointer<TfrmMenuDiagnosticoOrva6> menu(&_Tela);
    tela->FKeepAlivePausado = [menu] { return menu && menu->Steps().GetKeepAlivePausado(); };
    tela->FDiario = _Tela.Steps().Journal();
    // The restart is kept in the steps' FReiniciaContinuo, where the menu can reach it; an empty
    // function clears it.
    tela->FRegistraReinicia = [menu](std::function<bool()> _Reinicia) {
        if (menu)
            menu->Steps().FReiniciaContinuo = std::move(_Reinicia);
    };
    tela->FAbreVG = AbreGrafico<TfrmVisualGraphOrva6>(menu, _Conexao, _Menu, _Clock);
    tela->FAbreGrafico = AbreGrafico<TfrmGraficoOrva6>(menu, _Conexao, _Menu, _Clock);
    // Prepare runs once every hook is set, and the screen is handed to the host last.
    tela->Prepare(_Kind);
    ScreenHost::Instance().Open(std::move(tela), [_Fechou](int) {
        if (_Fechou)
            _Fechou();
    });
}

void TfrmEscolhaParametroOrva6::Instala(TfrmMenuDiagnosticoOrva6 &_Tela, TClassConnectionManager &_Conexao,
                                        TClassMenu &_Menu, Clock &_Clock)
{
    const std::pair<TTestOption, TTypeParam> opcoes[] = {
        {toContinuous, tpContinuo}, {toVisualgraph, tpVG}, {toGraph, tpGrafico}};
    for (const auto &[opcao, tipo] : opcoes) {
        // tipo is copied into the capture so that each opener keeps its own kind; the referenced
        // objects must outlive the menu's openers.
        _Tela.SetAbreOpcao(opcao, [&_Tela, &_Conexao, &_Menu, &_Clock, tipo = tipo](std::function<void()> _Fechou) {
            Abre(_Tela, _Conexao, _Menu, _Clock, tipo, std::move(_Fechou));
        });
    }
}
