#pragma once

#include "SelecaoVeiculoBase.h"

#include <vector>

class QLabel;
class ScreenList;
class TClassGrupoModelo;
class TClassModelo;

// The model groups of the selected manufacturer beside the models of the selected group.
// Up and Down move within a list and wrap around; Right or Enter go from the groups to the
// models and from the models to their systems, Left goes back to the groups.
class TfrmGrupoModeloOrva6 : public SelecaoVeiculoBase
{
    Q_OBJECT
public:
    TfrmGrupoModeloOrva6(AppObjects &_App, TClass_ChargeManager &_Charge, QWidget *_Parent = nullptr);

    // Fills the group list for the menu model's selected manufacturer and follows the pending
    // search result when it leads into this manufacturer.
    void PreparaGrupos();

    int IndexGrupo() const { return FIndexGrupo; }
    int IndexModelo() const { return FIndexModelo; }
    ScreenList *ListaGrupo() const { return FLstGrupo; }
    ScreenList *ListaModelo() const { return FLstModelo; }
    // True while the model list has the keys.
    bool FocoNosModelos() const { return FFocoModelos; }

    void SelecionaGrupo(int _Index);
    void SelecionaModelo(int _Index);
    // Opens the systems of the selected model.
    void AbreSistemas();
    void acnSearch() override;

protected:
    void Choose() override;
    void MoveHighlight(int _Delta) override;
    void MoveRow(int _Delta) override;
    void showEvent(QShowEvent *_Event) override;
    void LookChanged() override;

private:
    void FocoGrupos();
    void FocoModelos();
    void Reativa();
    // Selects what the pending search result names below the manufacturer; true when it
    // names a model (whose systems are then to be opened).
    bool SeguePesquisa();

    std::vector<TClassGrupoModelo *> FListaGrupo;
    std::vector<TClassModelo *> FListaModelo;
    int FIndexGrupo = -1;
    int FIndexModelo = -1;
    bool FFocoModelos = false;
    bool FAbreSistemasAoMostrar = false;
    ScreenList *FLstGrupo = nullptr;
    ScreenList *FLstModelo = nullptr;
    QLabel *FLblGrupos = nullptr;
    QLabel *FLblModelos = nullptr;
};
