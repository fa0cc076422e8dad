/*
 * Runs a two-column screen: the selected manufacturer's model groups on the left and the models of
 * the highlighted group on the right. Each highlight is copied into the menu model's selected
 * group and model. PreparaGrupos fills the groups, then either follows a pending search result or
 * selects the first group. SelecionaGrupo rebuilds the model list and highlights its first row,
 * and SelecionaModelo records the model. MoveRow wraps around within the list that has the keys,
 * and MoveHighlight moves between the columns and on to the systems screen. FFocoModelos records
 * which list has the keys, and FAbreSistemasAoMostrar postpones opening the systems until
 * showEvent.
 */
#include "TfrmGrupoModeloOrva6.h"

#include "ScreenHost.h"
#include "ScreenList.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TfrmPesquisaModeloSistemaOrva6.h"
#include "TfrmSistemasOrva6.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

TfrmGrupoModeloOrva6::TfrmGrupoModeloOrva6(AppObjects &_App, TClass_ChargeManager &_Charge, QWidget *_Parent)
    : SelecaoVeiculoBase(_App, _Charge, _Parent)
{
    // The cast takes Content()'s layout to be a QVBoxLayout without checking it. The grid is
    // appended to it with stretch 1 so the lists take the spare height.
    auto *lay = static_cast<QVBoxLayout *>(Content()->layout());
    auto *grade = new QGridLayout;
    grade->setHorizontalSpacing(U(24));
    grade->setVerticalSpacing(U(8));
    FLblGrupos = new QLabel(TraduzUpper(QStringLiteral("grupos")), Content());
    FLblModelos = new QLabel(TraduzUpper(QStringLiteral("modelos")), Content());
    FLstGrupo = new ScreenList(Content());
    FLstGrupo->setObjectName(QStringLiteral("lstGrupo"));
    FLstModelo = new ScreenList(Content());
    FLstModelo->setObjectName(QStringLiteral("lstModelo"));
    // Both lists get the same metrics and both are passed to RecebeTeclasDe, so the two columns
    // look and react alike.
    for (ScreenList *l : {FLstGrupo, FLstModelo}) {
        l->SetMetrics(U(60), U(22), U(16), U(32));
        RecebeTeclasDe(l);
    }
    grade->addWidget(FLblGrupos, 0, 0);
    grade->addWidget(FLblModelos, 0, 1);
    grade->addWidget(FLstGrupo, 1, 0);
    grade->addWidget(FLstModelo, 1, 1);
    // Equal stretch splits the width evenly between the groups and the models.
    grade->setColumnStretch(0, 1);
    grade->setColumnStretch(1, 1);
    lay->addLayout(grade, 1);
    // A click selects the group, which also rebuilds the models, and then gives the keys to the
    // group column.
    connect(FLstGrupo, &QListWidget::itemClicked, this, [this](QListWidgetItem *_Item) {
        SelecionaGrupo(FLstGrupo->row(_Item));
        FocoGrupos();
    });
    connect(FLstModelo, &QListWidget::itemClicked, this, [this](QListWidgetItem *_Item) {
        // On a touch screen a tap is the only gesture: a tap on the highlighted model opens it.
        const int linha = FLstModelo->row(_Item);
        // Example: with model 1 highlighted and the model list focused, a tap on row 3 only
        // highlights it. A second tap on row 3 opens its systems.
        if (linha == FIndexModelo && FocoNosModelos()) {
            AbreSistemas();
            return;
        }
        SelecionaModelo(linha);
        FocoModelos();
    });
    // A double click opens the systems of whichever model is highlighted at that moment.
    connect(FLstModelo, &QListWidget::itemDoubleClicked, this, [this] { AbreSistemas(); });
    SetTitle(TraduzUpper(QStringLiteral("modelos")));
    LookChanged();
}

void TfrmGrupoModeloOrva6::LookChanged()
{
    SelecaoVeiculoBase::LookChanged();
    // Returns while the lists do not exist yet, as when the call comes before the constructor body
    // has built them.
    if (!FLstGrupo)
        return;
    for (ScreenList *l : {FLstGrupo, FLstModelo})
        l->SetLook(Look());
    for (QLabel *l : {FLblGrupos, FLblModelos})
        l->setStyleSheet(
            QStringLiteral("color: %1; font-size: %2px; font-weight: bold;").arg(Look().detailText.name()).arg(U(18)));
}

void TfrmGrupoModeloOrva6::PreparaGrupos()
{
    ApplyLook();
    FListaGrupo.clear();
    FListaModelo.clear();
    FLstGrupo->clear();
    FLstModelo->clear();
    // Both indexes restart at -1. The test further down selects the first group only when a search
    // result has not already chosen one.
    FIndexGrupo = -1;
    FIndexModelo = -1;
    TClassMenu *menu = MenuModel();
    TClassMontadora *montadora = menu ? menu->MontadoraSelecionada() : nullptr;
    UpdateFooter();
    // With no manufacturer, or one without groups, both lists stay empty and both indexes stay -1.
    if (!montadora || montadora->FLista.empty())
        return;
    for (const auto &g : montadora->FLista) {
        FListaGrupo.push_back(g.get());
        // Each row is tagged with its group's ID so that SeguePesquisa can find it with RowOfTag.
        FLstGrupo->AddLine(g->FNome.toUpper(), {}, {}, g->FID, true);
    }
    FLstGrupo->scrollToTop();
    // When the search names a model, the systems screen is opened from showEvent rather than here.
    if (SeguePesquisa()) {
        FocoModelos();
        FAbreSistemasAoMostrar = true;
        return;
    }
    // A search result that names only a group leaves that group selected here, instead of row 0.
    if (FIndexGrupo < 0)
        SelecionaGrupo(0);
    FocoGrupos();
}

bool TfrmGrupoModeloOrva6::SeguePesquisa()
{
    TClassMenu *menu = MenuModel();
    TClassMontGrupoModSis *alvo = menu ? menu->PesquisaPendente() : nullptr;
    if (!alvo)
        return false;
    // Only a result inside this manufacturer leads here; anything else is stale.
    if (alvo->FMontadora != menu->MontadoraSelecionada() || !alvo->FGrupo || alvo->FKindMatch < TSearchEnum::seGrupo) {
        menu->SetPesquisaPendente(nullptr);
        return false;
    }
    // RowOfTag gives a negative row when no row carries that ID.
    const int g = FLstGrupo->RowOfTag(alvo->FGrupo->FID);
    if (g < 0) {
        menu->SetPesquisaPendente(nullptr);
        return false;
    }
    SelecionaGrupo(g);
    // A match that stops at the group keeps the group selected but does not lead into the models.
    if (alvo->FKindMatch < TSearchEnum::seMod || !alvo->FModelo) {
        menu->SetPesquisaPendente(nullptr);
        return false;
    }
    const int m = FLstModelo->RowOfTag(alvo->FModelo->FID);
    if (m < 0) {
        menu->SetPesquisaPendente(nullptr);
        return false;
    }
    SelecionaModelo(m);
    return true;
}

void TfrmGrupoModeloOrva6::showEvent(QShowEvent *_Event)
{
    SelecaoVeiculoBase::showEvent(_Event);
    // The systems screen a search leads to opens above this one, once this one is up.
    if (std::exchange(FAbreSistemasAoMostrar, false))
        QTimer::singleShot(0, this, [this] {
            if (!Finished())
                AbreSistemas();
        });
}

void TfrmGrupoModeloOrva6::SelecionaGrupo(int _Index)
{
    TClassMenu *menu = MenuModel();
    // An index out of range, or a missing menu model, leaves every selection unchanged.
    if (!menu || _Index < 0 || _Index >= int(FListaGrupo.size()))
        return;
    FIndexGrupo = _Index;
    FLstGrupo->setCurrentRow(_Index);
    TClassGrupoModelo *grupo = FListaGrupo[size_t(_Index)];
    menu->SetGrupoSelecionado(grupo);
    FListaModelo.clear();
    FLstModelo->clear();
    FIndexModelo = -1;
    // The menu model's model is cleared first, so it never keeps a model of the previous group. If
    // the new group is empty, SelecionaModelo(0) returns early and the model stays null with index
    // -1.
    menu->SetModeloSelecionado(nullptr);
    for (const auto &m : grupo->FLista) {
        FListaModelo.push_back(m.get());
        FLstModelo->AddLine(m->FNome.toUpper(), {}, {}, m->FID, true);
    }
    FLstModelo->scrollToTop();
    SelecionaModelo(0);
    UpdateFooter();
}

void TfrmGrupoModeloOrva6::SelecionaModelo(int _Index)
{
    TClassMenu *menu = MenuModel();
    if (!menu || _Index < 0 || _Index >= int(FListaModelo.size()))
        return;
    FIndexModelo = _Index;
    FLstModelo->setCurrentRow(_Index);
    menu->SetModeloSelecionado(FListaModelo[size_t(_Index)]);
    UpdateFooter();
}

void TfrmGrupoModeloOrva6::FocoGrupos()
{
    FFocoModelos = false;
    // The host focuses the screen when it shows it or a screen above closes: the list keeps it.
    setFocusProxy(FLstGrupo);
    FLstGrupo->setFocus();
}

void TfrmGrupoModeloOrva6::FocoModelos()
{
    if (FListaModelo.empty())
        return;
    FFocoModelos = true;
    setFocusProxy(FLstModelo);
    FLstModelo->setFocus();
}

void TfrmGrupoModeloOrva6::MoveRow(int _Delta)
{
    if (FFocoModelos) {
        const int n = int(FListaModelo.size());
        if (n > 0)
            SelecionaModelo((FIndexModelo + _Delta + n) % n);
        return;
    }
    const int n = int(FListaGrupo.size());
    if (n > 0)
        SelecionaGrupo((FIndexGrupo + _Delta + n) % n);
}

void TfrmGrupoModeloOrva6::MoveHighlight(int _Delta)
{
    // Left works only from the models. Right goes from groups to models and from models to the
    // systems screen.
    if (_Delta < 0) {
        if (FFocoModelos)
            FocoGrupos();
        return;
    }
    if (FFocoModelos)
        AbreSistemas();
    else
        FocoModelos();
}

void TfrmGrupoModeloOrva6::Choose()
{
    MoveHighlight(1);
}

void TfrmGrupoModeloOrva6::AbreSistemas()
{
    TClassMenu *menu = MenuModel();
    // Opening the systems needs a highlighted model.
    if (!menu || FIndexModelo < 0)
        return;
    auto tela = std::make_unique<TfrmSistemasOrva6>(FApp, FCharge);
    tela->PreparaSistemas();
    // Reativa runs when the systems screen closes.
    AbreTela(std::move(tela), [this] { Reativa(); });
}

void TfrmGrupoModeloOrva6::Reativa()
{
    // Back from the systems: the model chosen here is the selection again.
    if (TClassMenu *menu = MenuModel()) {
        // The group and model are set again from this screen's own indexes.
        if (FIndexGrupo >= 0)
            menu->SetGrupoSelecionado(FListaGrupo[size_t(FIndexGrupo)]);
        if (FIndexModelo >= 0)
            menu->SetModeloSelecionado(FListaModelo[size_t(FIndexModelo)]);
    }
    UpdateFooter();
    activateWindow();
    // The keys go back to whichever list had them before.
    FFocoModelos ? FLstModelo->setFocus() : FLstGrupo->setFocus();
}

void TfrmGrupoModeloOrva6::acnSearch()
{
    TClassMenu *menu = MenuModel();
    if (!menu || !menu->MontadoraSelecionada())
        return;
    auto tela = std::make_unique<TfrmPesquisaModeloSistemaOrva6>();
    // The raw pointer lets the close callback read FObjSelecionado after ownership of the screen
    // has moved to the host.
    TfrmPesquisaModeloSistemaOrva6 *pesquisa = tela.get();
    pesquisa->Prepare(TOriginSearchEnum::osModelo);
    ScreenHost::Instance().Open(std::move(tela), [this, pesquisa](int) {
        // The callback can arrive after this screen has finished.
        if (Finished())
            return;
        TClassMenu *m = MenuModel();
        if (!m)
            return;
        // The pick goes through the same pending-result path as PreparaGrupos. This screen is
        // already visible, so the systems open directly instead of through the showEvent flag.
        m->SetPesquisaPendente(pesquisa->FObjSelecionado);
        if (SeguePesquisa()) {
            FocoModelos();
            AbreSistemas();
            return;
        }
        // When the result does not lead to a model, the selection, footer and focus are restored.
        Reativa();
    });
}
