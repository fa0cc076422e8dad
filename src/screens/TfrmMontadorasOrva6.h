#pragma once

#include "SelecaoVeiculoBase.h"

#include <vector>

class QGridLayout;
class QPushButton;
class ScreenTile;
class TClassMontadora;

// The manufacturers of the selected category, 20 to a page in 4 rows of 5 tiles. The arrow
// keys move the highlight and cross into the neighbouring page at the outer columns; Enter
// or a click opens the manufacturer's model groups.
class TfrmMontadorasOrva6 : public SelecaoVeiculoBase
{
    Q_OBJECT
public:
    static constexpr int FQtdItensPorPagina = 20;
    static constexpr int FQtdLinhas = 4;
    static constexpr int FQtdColunas = 5;

    TfrmMontadorasOrva6(AppObjects &_App, TClass_ChargeManager &_Charge, QWidget *_Parent = nullptr);

    // Fills the grid with the manufacturers of the menu model's selected category.
    void LoadMontadoras();

    int Page() const { return FPage; }
    int PageCount() const { return FPageCount; }
    int CursorPosition() const { return FCursorPosition; }
    // Tiles on the page shown.
    int TileCount() const { return int(FTiles.size()); }
    ScreenTile *Tile(int _Index) const { return FTiles.at(size_t(_Index)); }
    QPushButton *PrevPageButton() const { return FPrev; }
    QPushButton *NextPageButton() const { return FNext; }
    // The manufacturer under the cursor, or null.
    TClassMontadora *MontadoraNoCursor() const;

    void acnRight();
    void acnLeft();
    void acnUp();
    void acnDown();
    void acnNextPage();
    void acnPrevPage();
    // Opens the manufacturer at _Position of the page shown.
    void AbreMontadora(int _Position);
    void acnSearch() override;

protected:
    void Choose() override { AbreMontadora(FCursorPosition); }
    void MoveHighlight(int _Delta) override { _Delta > 0 ? acnRight() : acnLeft(); }
    void MoveRow(int _Delta) override { _Delta > 0 ? acnDown() : acnUp(); }
    void TurnPage(int _Delta) override { _Delta > 0 ? acnNextPage() : acnPrevPage(); }
    void LookChanged() override;

private:
    void ShowPage(int _Page);
    void SelectPosition(int _Position);
    void Reativa();
    // Follows the pending search result to its manufacturer: finds its tile page by page and
    // opens it. False when it names none found here.
    bool SeguePesquisa();

    std::vector<TClassMontadora *> FLista;
    int FPage = 0;
    int FPageCount = 0;
    int FCursorPosition = 0;
    std::vector<ScreenTile *> FTiles;
    QWidget *FGrid = nullptr;
    QGridLayout *FGridLayout = nullptr;
    QPushButton *FPrev = nullptr;
    QPushButton *FNext = nullptr;
};
