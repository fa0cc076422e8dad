/*
 * Shows the manufacturers of the menu model's selected category as a paged grid of tiles and opens
 * the model-group screen for the one chosen. LoadMontadoras must run first: it fills FLista from
 * the Diesel or Otto list, works out the page count and shows page 0. ShowPage throws away and
 * rebuilds the tiles, so FCursorPosition is an index into the page shown and is reset to 0 before
 * each SelectPosition that follows a page change. The arrow actions move the cursor inside the
 * grid and change page at the outer columns; after a search screen closes, SeguePesquisa follows
 * its result to the matching manufacturer.
 */
#include "TfrmMontadorasOrva6.h"

#include "ScreenHost.h"
#include "ScreenTile.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TfrmGrupoModeloOrva6.h"
#include "TfrmPesquisaModeloSistemaOrva6.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmMontadorasOrva6::TfrmMontadorasOrva6(AppObjects &_App, TClass_ChargeManager &_Charge, QWidget *_Parent)
    : SelecaoVeiculoBase(_App, _Charge, _Parent)
{
    auto *lay = static_cast<QVBoxLayout *>(Content()->layout());
    FPrev = CreatePageArrow(false, [this] { acnPrevPage(); });
    FNext = CreatePageArrow(true, [this] { acnNextPage(); });
    FGrid = new QWidget(Content());
    FGridLayout = new QGridLayout(FGrid);
    FGridLayout->setContentsMargins(0, 0, 0, 0);
    FGridLayout->setSpacing(U(10));
    // Every row and column gets the same stretch, so the grid's space is shared evenly among the 4
    // by 5 cells.
    for (int r = 0; r < FQtdLinhas; ++r)
        FGridLayout->setRowStretch(r, 1);
    for (int c = 0; c < FQtdColunas; ++c)
        FGridLayout->setColumnStretch(c, 1);
    AddPagedRow(lay, FGrid, FPrev, FNext);
    SetTitle(TraduzUpper(QStringLiteral("montadoras")));
    LookChanged();
}

void TfrmMontadorasOrva6::LookChanged()
{
    SelecaoVeiculoBase::LookChanged();
    // Skips the arrows and tiles while FPrev is still null, as when this runs before the
    // constructor has created them.
    if (!FPrev)
        return;
    StylePageArrow(FPrev);
    StylePageArrow(FNext);
    for (ScreenTile *t : FTiles)
        t->SetLook(Look(), U(18), U(10));
}

void TfrmMontadorasOrva6::LoadMontadoras()
{
    FLista.clear();
    if (TClassMenu *menu = MenuModel()) {
        const auto &fonte =
            menu->CategoriaSelecionada() == TMontadoraCategoria::montPesados ? menu->FListaDiesel : menu->FListaOtto;
        for (const auto &m : fonte)
            FLista.push_back(m.get());
    }
    ApplyLook();
    SetTitle(TraduzUpper(QStringLiteral("montadoras")));
    UpdateFooter();
    // Ceiling division: 41 manufacturers give (41 + 19) / 20 = 3 pages, and an empty list gives 0.
    FPageCount = (int(FLista.size()) + FQtdItensPorPagina - 1) / FQtdItensPorPagina;
    // The old tiles are gone after ShowPage, so the cursor is reset to 0 first; SelectPosition
    // then only clears the highlight on a tile of the new page.
    FCursorPosition = 0;
    ShowPage(0);
    SelectPosition(0);
}

void TfrmMontadorasOrva6::ShowPage(int _Page)
{
    for (ScreenTile *t : FTiles) {
        FGridLayout->removeWidget(t);
        t->hide();
        // deleteLater hands destruction to the event loop, so a tile whose clicked signal is still
        // being handled is not destroyed beneath it.
        t->deleteLater();
    }
    FTiles.clear();
    FPage = _Page;
    const int inicio = FPage * FQtdItensPorPagina;
    // For page 2 of 41 items, inicio is 40 and fim is min(41, 60) = 41, so a single tile is built.
    const int fim = qMin(int(FLista.size()), inicio + FQtdItensPorPagina);
    for (int i = inicio; i < fim; ++i) {
        const int pos = i - inicio;
        auto *tile = new ScreenTile(pos, FGrid);
        tile->setObjectName(QStringLiteral("tile%1").arg(pos));
        tile->SetCaption(FLista[size_t(i)]->FNome);
        tile->SetLook(Look(), U(18), U(10));
        // pos is the tile's place on the page, not its index in FLista; AbreMontadora turns it
        // back into a manufacturer through FPage.
        connect(tile, &QPushButton::clicked, this, [this, pos] { AbreMontadora(pos); });
        // Fills row by row: pos 7 goes to row 1, column 2.
        FGridLayout->addWidget(tile, pos / FQtdColunas, pos % FQtdColunas);
        FTiles.push_back(tile);
    }
    // Each arrow is hidden at its end of the list; with 0 or 1 pages, both arrows are hidden.
    FPrev->setVisible(FPage > 0);
    FNext->setVisible(FPageCount > 1 && FPage < FPageCount - 1);
}

void TfrmMontadorasOrva6::SelectPosition(int _Position)
{
    if (FTiles.empty())
        return;
    if (FCursorPosition >= 0 && FCursorPosition < TileCount())
        FTiles[size_t(FCursorPosition)]->SetSelected(false);
    // Clamps to the tiles shown: asking for 9 on a page of 6 tiles selects 5.
    FCursorPosition = qBound(0, _Position, TileCount() - 1);
    FTiles[size_t(FCursorPosition)]->SetSelected(true);
}

TClassMontadora *TfrmMontadorasOrva6::MontadoraNoCursor() const
{
    // Page 1 with the cursor at 3 gives list index 23.
    const int i = FPage * FQtdItensPorPagina + FCursorPosition;
    return (FTiles.empty() || i >= int(FLista.size())) ? nullptr : FLista[size_t(i)];
}

void TfrmMontadorasOrva6::acnRight()
{
    if (FTiles.empty())
        return;
    // Only column 4 crosses to the next page, keeping the row and clamping it to the rows there;
    // cursor 14 (row 2) onto a page of 6 tiles (2 rows) lands on position 5.
    const int coluna = FCursorPosition % FQtdColunas;
    if (coluna < FQtdColunas - 1) {
        // The last tile of a partial page has nothing on its right.
        if (FCursorPosition + 1 < TileCount())
            SelectPosition(FCursorPosition + 1);
        return;
    }
    if (FPage + 1 >= FPageCount)
        return;
    const int linha = FCursorPosition / FQtdColunas;
    ShowPage(FPage + 1);
    const int linhas = (TileCount() + FQtdColunas - 1) / FQtdColunas;
    FCursorPosition = 0;
    SelectPosition(qMin(linha, linhas - 1) * FQtdColunas);
}

void TfrmMontadorasOrva6::acnLeft()
{
    if (FTiles.empty())
        return;
    if (FCursorPosition % FQtdColunas > 0) {
        SelectPosition(FCursorPosition - 1);
        return;
    }
    // Only the last page can be partial, so the page before this one is always full, and row * 5 +
    // 4 always names a tile there.
    if (FPage == 0)
        return;
    const int linha = FCursorPosition / FQtdColunas;
    ShowPage(FPage - 1);
    FCursorPosition = 0;
    SelectPosition(linha * FQtdColunas + FQtdColunas - 1);
}

void TfrmMontadorasOrva6::acnUp()
{
    // Up and down stay on the page shown; a move that would leave the tiles does nothing.
    if (FCursorPosition - FQtdColunas >= 0)
        SelectPosition(FCursorPosition - FQtdColunas);
}

void TfrmMontadorasOrva6::acnDown()
{
    if (FCursorPosition + FQtdColunas < TileCount())
        SelectPosition(FCursorPosition + FQtdColunas);
}

void TfrmMontadorasOrva6::acnNextPage()
{
    if (FPage + 1 >= FPageCount)
        return;
    const int pos = FCursorPosition;
    ShowPage(FPage + 1);
    FCursorPosition = 0;
    // The next page may have fewer tiles, so the position is clamped; going back needs no clamp
    // because earlier pages are full.
    SelectPosition(qMin(pos, TileCount() - 1));
}

void TfrmMontadorasOrva6::acnPrevPage()
{
    if (FPage == 0)
        return;
    const int pos = FCursorPosition;
    ShowPage(FPage - 1);
    FCursorPosition = 0;
    SelectPosition(pos);
}

void TfrmMontadorasOrva6::AbreMontadora(int _Position)
{
    TClassMenu *menu = MenuModel();
    // Rejects positions outside the page shown, which covers every position when the page has no
    // tiles.
    if (!menu || _Position < 0 || _Position >= TileCount())
        return;
    SelectPosition(_Position);
    // Chosen by hand: an earlier search no longer leads the way.
    menu->SetPesquisaPendente(nullptr);
    menu->SetMontadoraSelecionada(MontadoraNoCursor());
    menu->SetGrupoSelecionado(nullptr);
    menu->SetModeloSelecionado(nullptr);
    auto tela = std::make_unique<TfrmGrupoModeloOrva6>(FApp, FCharge);
    tela->PreparaGrupos();
    // Reativa runs once the group screen has closed, to take back the footer and focus.
    AbreTela(std::move(tela), [this] { Reativa(); });
}

void TfrmMontadorasOrva6::Reativa()
{
    UpdateFooter();
    activateWindow();
    setFocus();
}

void TfrmMontadorasOrva6::acnSearch()
{
    TClassMenu *menu = MenuModel();
    if (!menu)
        return;
    // Cleared first; the callback then stores the search's choice, which is null when the search
    // was left with Back.
    menu->SetPesquisaPendente(nullptr);
    auto tela = std::make_unique<TfrmPesquisaModeloSistemaOrva6>();
    TfrmPesquisaModeloSistemaOrva6 *pesquisa = tela.get();
    pesquisa->Prepare(TOriginSearchEnum::osMontadora);
    ScreenHost::Instance().Open(std::move(tela), [this, pesquisa](int) {
        // Once this screen has itself finished, nothing more happens.
        if (Finished())
            return;
        if (TClassMenu *m = MenuModel())
            m->SetPesquisaPendente(pesquisa->FObjSelecionado);
        // With no manufacturer to follow, this screen takes focus back.
        if (!SeguePesquisa())
            Reativa();
    });
}

bool TfrmMontadorasOrva6::SeguePesquisa()
{
    TClassMenu *menu = MenuModel();
    const TClassMontGrupoModSis *alvo = menu ? menu->PesquisaPendente() : nullptr;
    if (!alvo || !alvo->FMontadora)
        return false;
    // Pages are walked in order, each shown in turn, because TileCount and the positions come from
    // the page on screen.
    for (int pagina = 0; pagina < FPageCount; ++pagina) {
        ShowPage(pagina);
        FCursorPosition = 0;
        for (int pos = 0; pos < TileCount(); ++pos) {
            const TClassMontadora *m = FLista[size_t(pagina * FQtdItensPorPagina + pos)];
            if (m->FID != alvo->FMontadora->FID)
                continue;
            SelectPosition(pos);
            // Opened as by hand, but the pending result stays to lead the next screens.
            menu->SetMontadoraSelecionada(MontadoraNoCursor());
            menu->SetGrupoSelecionado(nullptr);
            menu->SetModeloSelecionado(nullptr);
            auto tela = std::make_unique<TfrmGrupoModeloOrva6>(FApp, FCharge);
            tela->PreparaGrupos();
            AbreTela(std::move(tela), [this] { Reativa(); });
            return true;
        }
    }
    // No tile matched: the first page comes back with its first tile selected.
    ShowPage(0);
    FCursorPosition = 0;
    SelectPosition(0);
    return false;
}
