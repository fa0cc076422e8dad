#pragma once

#include "EventSlot.h"
#include "SelecaoVeiculoBase.h"
#include "TClassSiglaSistema.h"
#include "TType_Equipamento.h"

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class ScreenList;
class ScreenTile;
class TClassAssocSistema;

// The systems of the selected model: a row of acronym tiles (the first one, "AUTO", for the
// parts shop and the search of every system), the list of the systems of the chosen acronym,
// and for the chosen system its adapters, the connector location and the button that starts
// the diagnosis.
class TfrmSistemasOrva6 : public SelecaoVeiculoBase
{
    Q_OBJECT
public:
    static constexpr int FQtdSiglasPorPagina = 5;
    static inline const QString kSiglaAuto = QStringLiteral("AUTO");
    static inline const QString kPrefixoAdaptadorAusente = QStringLiteral("ADAPTADOR NÃO ENCONTRADO ");

    // One acronym tile: the acronym, its caption and the menu model's entry (the screen's own
    // for "AUTO", null for an acronym the database does not describe).
    struct TSiglaTile
    {
        QString sigla;
        QString caption;
        TClassSiglaSistema *entrada = nullptr;
    };

    // How the CAN FD adapter shows for the scanner connected now.
    enum class TCanFD { Aviso, ComoObd };
    // _Conectado: a scanner is connected; _CanFdOk asks it whether CAN FD is programmed (asked
    // only for a scanner of the X family).
    static TCanFD AvaliaCanFD(bool _Conectado, TType_Equipamento _Tipo, const std::function<bool()> &_CanFdOk);

    TfrmSistemasOrva6(AppObjects &_App, TClass_ChargeManager &_Charge, QWidget *_Parent = nullptr);
    ~TfrmSistemasOrva6() override;

    // Builds the acronym tiles for the menu model's selected model and selects the system the
    // pending search result names when it leads to this model, else the first tile.
    void PreparaSistemas();

    const std::vector<TSiglaTile> &Siglas() const { return FListaSigla; }
    int SiglaPosition() const { return FSiglaPosition; }
    int Page() const { return FPage; }
    int PageCount() const { return FPageCount; }
    int IndexSistema() const { return FIndexSistema; }
    int TileCount() const { return int(FTiles.size()); }
    ScreenTile *Tile(int _Index) const { return FTiles.at(size_t(_Index)); }
    ScreenList *ListaSistemas() const { return FLstSistemas; }
    int Adap1() const { return FAdap1; }
    int Adap2() const { return FAdap2; }
    QString Adap1Caption() const;
    QString Adap2Caption() const;
    bool Adap1HasPicture() const;
    bool Adap2Shown() const;
    bool CanFDWarningShown() const;
    bool PartsShopShown() const;
    bool InfoShown() const;
    QString LocalText() const;
    bool LocalHasPicture() const;

    // Selects acronym tile _Index (counted over all pages).
    void SelecionaSigla(int _Index);
    // Selects list position _Row of the acronym shown.
    void SelecionaPosicao(int _Row);
    void acnRight();
    void acnLeft();
    void acnNextPage();
    void acnPrevPage();
    void acnCargaSistema();
    void acnKestParts();
    void acnSearch() override;
    // The address the parts shop opens, or empty when no scanner is known.
    QString EnderecoKestParts() const;

protected:
    void Back() override;
    void Choose() override;
    void MoveHighlight(int _Delta) override { _Delta > 0 ? acnRight() : acnLeft(); }
    void MoveRow(int _Delta) override;
    void TurnPage(int _Delta) override { _Delta > 0 ? acnNextPage() : acnPrevPage(); }
    void LookChanged() override;

private:
    void ShowPage(int _Page);
    void PintaTiles();
    int ContaSigla(const QString &_Sigla) const;
    int SiglasDistintas() const;
    void MostraAdaptadores();
    // Shows adapter _Numero in panel 1 or 2; false when the adapter is not in the database.
    bool MostraAdaptador(int _Numero, int _Painel);
    void LimpaAdaptador(int _Painel);
    void MostraLocal();
    // Selects what the pending search result names in this model, then clears it.
    bool SeguePesquisa();
    void LimpaSelecao();
    void AposFecharDiagnostico();
    void ErroCarga(const QString &_Chave);
    // Searches the systems of the selected acronym ("AUTO": every system of the model).
    void IniciaBuscaAutomatica();
    // The loading manager's events are this screen's: no screen lies over it.
    bool CargaDestaTela() const;

    std::vector<TClassAssocSistema *> FListaAssocSis;
    std::vector<TSiglaTile> FListaSigla;
    TClassSiglaSistema FSiglaAuto;
    int FSiglaPosition = -1;
    int FIndexSistema = -1;
    int FPage = 0;
    int FPageCount = 0;
    int FAdap1 = -1;
    int FAdap2 = -1;
    bool FAdaptadoresOk = false;
    EventToken FTokenAfterClose;
    EventToken FTokenError;

    std::vector<ScreenTile *> FTiles;
    QWidget *FTilesRow = nullptr;
    QPushButton *FPrev = nullptr;
    QPushButton *FNext = nullptr;
    ScreenList *FLstSistemas = nullptr;
    QWidget *FPnlInfo = nullptr;
    QWidget *FPnlKest = nullptr;
    QLabel *FImgAdap1 = nullptr;
    QLabel *FLblAdap1 = nullptr;
    QWidget *FPnlAdap2 = nullptr;
    QLabel *FImgAdap2 = nullptr;
    QLabel *FLblAdap2 = nullptr;
    QLabel *FLblCanFD = nullptr;
    QLabel *FImgLocal = nullptr;
    QLabel *FLblLocal = nullptr;
    QPushButton *FBtnExecutar = nullptr;
    QLabel *FLblAnuncio = nullptr;
    QLabel *FLblConsulte = nullptr;
    QPushButton *FBtnKest = nullptr;
};
