/*
 * Shows the systems of the model chosen in the shared menu model: a paged row of acronym tiles, a
 * list of the systems for the selected tile, and beside it either an information panel (adapters,
 * connector location, execute) or a parts-shop panel. PreparaSistemas rebuilds everything from the
 * menu model's selected model. SelecionaSigla then fills the list, and SelecionaPosicao writes the
 * chosen acronym, system and automatic-search flag back into the menu model before the panels read
 * them. Execute either starts the loading manager or opens the automatic search. The loading
 * manager's close and error events act only while this screen is the host's top screen.
 */
#include "TfrmSistemasOrva6.h"

#include "AppObjects.h"
#include "CommonDialogs.h"
#include "OnlineEnderecos.h"
#include "ScreenHost.h"
#include "ScreenList.h"
#include "ScreenTile.h"
#include "ShellOpen.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClassSystemDebug.h"
#include "TClassUpdateManager.h"
#include "TextChecks.h"
#include "TClass_ChargeManager.h"
#include "TfrmBuscaAutomaticaOrva6.h"
#include "TfrmPesquisaModeloSistemaOrva6.h"
#include "TfrmResultadoBuscaAutomaticaOrva6.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Tags of the list's special rows: the parts-shop row carries -2 and the automatic-search row -1,
// while every system row carries its system's FID.
enum TLinhaEspecial : qint64 { kLinhaKestParts = -2, kLinhaBusca = -1 };

// Adapter number 0 is shown as this adapter, so the automatic search always shows it.
constexpr int kAdaptadorPadrao = 86;
// Only this adapter number triggers the CAN FD check in MostraAdaptador.
constexpr int kAdaptadorCanFD = 85;
// An adapter ID from this value up names a group of two adapters, looked up with
// GetGrupoAdaptadorByID and shown in both panels.
constexpr int kPrimeiroGrupoAdaptador = 200;

// Adapters 93 through 95, inclusive, get the "OBD (" + strAuthSGW + ")" caption instead of their
// own name.
bool AdaptadorGateway(int _Numero)
{
    return _Numero >= 93 && _Numero <= 95;
}

} // namespace

// Returns ComoObd only when a scanner is connected, it is of the X family, and _CanFdOk is set and
// returns true. Any other case returns Aviso, including a connected X-family scanner with an empty
// callback.
TfrmSistemasOrva6::TCanFD TfrmSistemasOrva6::AvaliaCanFD(bool _Conectado, TType_Equipamento _Tipo,
                                                         const std::function<bool()> &_CanFdOk)
{
    if (!_Conectado || !TClass_ChargeManager::FamiliaX(_Tipo))
        return TCanFD::Aviso;
    // An X-family scanner without CAN FD programmed still needs the warning.
    return (_CanFdOk && _CanFdOk()) ? TCanFD::ComoObd : TCanFD::Aviso;
}

TfrmSistemasOrva6::TfrmSistemasOrva6(AppObjects &_App, TClass_ChargeManager &_Charge, QWidget *_Parent)
    : SelecaoVeiculoBase(_App, _Charge, _Parent)
{
    // FSiglaAuto is the entry owned by this screen that the first tile hands to the menu model,
    // which is why the destructor takes it back.
    FSiglaAuto.FSigla = kSiglaAuto;
    // The static_cast relies on the base giving Content() a QVBoxLayout.
    auto *lay = static_cast<QVBoxLayout *>(Content()->layout());

    auto *linhaTiles = new QHBoxLayout;
    linhaTiles->setSpacing(U(10));
    FPrev = new QPushButton(QStringLiteral("\u2039"), Content());
    FPrev->setObjectName(QStringLiteral("imgPrevPage"));
    FNext = new QPushButton(QStringLiteral("\u203A"), Content());
    FNext->setObjectName(QStringLiteral("imgNextPage"));
    // The page arrows take no focus, so the arrow keys keep working on the list.
    for (QPushButton *b : {FPrev, FNext}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
        b->setFixedSize(U(40), U(100));
    }
    connect(FPrev, &QPushButton::clicked, this, [this] { acnPrevPage(); });
    connect(FNext, &QPushButton::clicked, this, [this] { acnNextPage(); });
    FTilesRow = new QWidget(Content());
    auto *tiles = new QHBoxLayout(FTilesRow);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(U(10));
    for (int i = 0; i < FQtdSiglasPorPagina; ++i) {
        auto *t = new ScreenTile(i, FTilesRow);
        t->setObjectName(QStringLiteral("tileSigla%1").arg(i));
        // The index is computed at click time, so the same tile follows page changes. For example,
        // with four tiles per page, tile 1 on page 2 selects entry 9.
        connect(t, &QPushButton::clicked, this, [this, i] { SelecionaSigla(FPage * FQtdSiglasPorPagina + i); });
        tiles->addWidget(t);
        FTiles.push_back(t);
    }
    FTilesRow->setFixedHeight(U(110));
    linhaTiles->addWidget(FPrev);
    linhaTiles->addWidget(FTilesRow, 1);
    linhaTiles->addWidget(FNext);
    lay->addLayout(linhaTiles);

    auto *corpo = new QHBoxLayout;
    corpo->setSpacing(U(24));
    FLstSistemas = new ScreenList(Content());
    FLstSistemas->setObjectName(QStringLiteral("lstSistemas"));
    FLstSistemas->SetMetrics(U(56), U(20), U(16), U(32));
    RecebeTeclasDe(FLstSistemas);
    // The keys work on the list whenever the host focuses the screen.
    setFocusProxy(FLstSistemas);
    connect(FLstSistemas, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *_Item) { SelecionaPosicao(FLstSistemas->row(_Item)); });
    corpo->addWidget(FLstSistemas, 1);

    // The information panel: adapters, connector location, execute.
    FPnlInfo = new QWidget(Content());
    FPnlInfo->setObjectName(QStringLiteral("pnlInfo"));
    auto *info = new QVBoxLayout(FPnlInfo);
    info->setContentsMargins(0, 0, 0, 0);
    info->setSpacing(U(8));
    auto *adaps = new QHBoxLayout;
    adaps->setSpacing(U(16));
    // Builds one adapter panel and returns its picture and caption labels through the reference
    // parameters.
    auto painelAdaptador = [this](QLabel *&_Img, QLabel *&_Lbl, const QString &_Nome) {
        auto *p = new QWidget(FPnlInfo);
        p->setObjectName(_Nome);
        auto *v = new QVBoxLayout(p);
        v->setContentsMargins(0, 0, 0, 0);
        _Img = new QLabel(p);
        _Img->setFixedSize(U(200), U(120));
        _Img->setAlignment(Qt::AlignCenter);
        _Img->setScaledContents(false);
        _Lbl = new QLabel(p);
        _Lbl->setAlignment(Qt::AlignCenter);
        _Lbl->setWordWrap(true);
        v->addWidget(_Img, 0, Qt::AlignHCenter);
        v->addWidget(_Lbl);
        return p;
    };
    adaps->addWidget(painelAdaptador(FImgAdap1, FLblAdap1, QStringLiteral("pnlAdap1")));
    // Only the second panel is kept as a field, because MostraAdaptadores shows it for adapter
    // groups only.
    FPnlAdap2 = painelAdaptador(FImgAdap2, FLblAdap2, QStringLiteral("pnlAdap2"));
    adaps->addWidget(FPnlAdap2);
    info->addLayout(adaps);
    FLblCanFD = new QLabel(FPnlInfo);
    FLblCanFD->setObjectName(QStringLiteral("lblCanFD"));
    FLblCanFD->setWordWrap(true);
    // Hidden until MostraAdaptador meets adapter 85 without a CAN FD-ready scanner.
    FLblCanFD->hide();
    info->addWidget(FLblCanFD);
    FImgLocal = new QLabel(FPnlInfo);
    FImgLocal->setObjectName(QStringLiteral("imgLocal"));
    FImgLocal->setFixedSize(U(260), U(150));
    FImgLocal->setAlignment(Qt::AlignCenter);
    FLblLocal = new QLabel(FPnlInfo);
    FLblLocal->setObjectName(QStringLiteral("lblLocal"));
    FLblLocal->setWordWrap(true);
    info->addWidget(FImgLocal, 0, Qt::AlignHCenter);
    info->addWidget(FLblLocal);
    info->addStretch(1);
    // Execute runs acnCargaSistema, the same action as Choose when the parts-shop panel is hidden.
    FBtnExecutar = new QPushButton(TraduzUpper(QStringLiteral("executarDiagnostico")), FPnlInfo);
    FBtnExecutar->setObjectName(QStringLiteral("btnExecutar"));
    FBtnExecutar->setFocusPolicy(Qt::NoFocus);
    FBtnExecutar->setFixedHeight(U(64));
    connect(FBtnExecutar, &QPushButton::clicked, this, [this] { acnCargaSistema(); });
    info->addWidget(FBtnExecutar);
    corpo->addWidget(FPnlInfo, 1);

    // The parts-shop panel takes the place of the information panel.
    FPnlKest = new QWidget(Content());
    FPnlKest->setObjectName(QStringLiteral("pnlKestParts"));
    auto *kest = new QVBoxLayout(FPnlKest);
    kest->setContentsMargins(0, 0, 0, 0);
    kest->setSpacing(U(16));
    FLblAnuncio = new QLabel(Traduz(QStringLiteral("lblAnuncioKestParts")), FPnlKest);
    FLblConsulte = new QLabel(Traduz(QStringLiteral("lblConsulteKestParts")), FPnlKest);
    for (QLabel *l : {FLblAnuncio, FLblConsulte})
        l->setWordWrap(true);
    FBtnKest = new QPushButton(TraduzUpper(QStringLiteral("lblBtnKestParts")), FPnlKest);
    FBtnKest->setObjectName(QStringLiteral("btnKestParts"));
    FBtnKest->setFocusPolicy(Qt::NoFocus);
    FBtnKest->setFixedHeight(U(64));
    connect(FBtnKest, &QPushButton::clicked, this, [this] { acnKestParts(); });
    kest->addStretch(1);
    kest->addWidget(FLblAnuncio);
    kest->addWidget(FLblConsulte);
    kest->addWidget(FBtnKest);
    kest->addStretch(1);
    FPnlKest->hide();
    corpo->addWidget(FPnlKest, 1);
    lay->addLayout(corpo, 1);

    // The arrows and the information panel stay hidden until ShowPage and SelecionaPosicao decide
    // what to show.
    FPrev->hide();
    FNext->hide();
    FPnlInfo->hide();
    SetTitle(TraduzUpper(QStringLiteral("sistemas")));

    // Held by the screen: a closed screen hears nothing more from the loading manager.
    FTokenAfterClose = FCharge.FEventAfterDiagnosisClose.Subscribe([this] { AposFecharDiagnostico(); });
    FTokenError = FCharge.FEventError.Subscribe([this](const QString &_Chave) { ErroCarga(_Chave); });
    // Styles are applied last, once every widget they touch exists.
    LookChanged();
}

TfrmSistemasOrva6::~TfrmSistemasOrva6()
{
    // The "AUTO" entry lives here: the menu model must not keep it.
    if (TClassMenu *menu = MenuModel())
        if (menu->SiglaSelecionada() == &FSiglaAuto)
            menu->SetSiglaSelecionada(nullptr);
}

void TfrmSistemasOrva6::LookChanged()
{
    // The guard lets a call made before the widgets exist do only the base's part.
    SelecaoVeiculoBase::LookChanged();
    if (!FLstSistemas)
        return;
    const CategoryLook &l = Look();
    for (QPushButton *b : {FPrev, FNext})
        b->setStyleSheet(l.ButtonStyle(false, U(8), U(36)) + QStringLiteral("QPushButton { padding: 0; }"));
    for (QPushButton *b : {FBtnExecutar, FBtnKest})
        b->setStyleSheet(l.ButtonStyle(true, U(10), U(22)));
    FLstSistemas->SetLook(l);
    const QString texto = QStringLiteral("color: %1; font-size: %2px;").arg(l.text.name()).arg(U(18));
    for (QLabel *lb : {FLblAdap1, FLblAdap2, FLblLocal, FLblConsulte})
        lb->setStyleSheet(texto);
    FLblAnuncio->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px; font-weight: bold;").arg(l.text.name()).arg(U(24)));
    // The warning colour is fixed and does not come from the category look.
    FLblCanFD->setStyleSheet(QStringLiteral("color: #B00020; font-size: %1px; font-weight: bold;").arg(U(18)));
    PintaTiles();
}

// Counts every system with the acronym, including those NomeComArroba hides from the list. With
// two systems of which one is hidden, this gives 2, so a search row is still added, and
// SelecionaPosicao's row mapping uses the same count.
int TfrmSistemasOrva6::ContaSigla(const QString &_Sigla) const
{
    int n = 0;
    for (const TClassAssocSistema *s : FListaAssocSis)
        n += s->FSigla == _Sigla ? 1 : 0;
    return n;
}

// Counts the distinct acronyms of the model's systems with a linear look-up in the ones already
// seen.
int TfrmSistemasOrva6::SiglasDistintas() const
{
    QStringList vistas;
    for (const TClassAssocSistema *s : FListaAssocSis)
        if (!vistas.contains(s->FSigla))
            vistas << s->FSigla;
    return int(vistas.size());
}

// Resets all selection state and rebuilds from the menu model's selected model. With no systems,
// the page count is 0, so ShowPage hides every tile and both arrows, and any pending search is
// dropped.
void TfrmSistemasOrva6::PreparaSistemas()
{
    ApplyLook();
    FListaAssocSis.clear();
    FListaSigla.clear();
    FLstSistemas->clear();
    FSiglaPosition = -1;
    FIndexSistema = -1;
    TClassMenu *menu = MenuModel();
    TClassModelo *modelo = menu ? menu->ModeloSelecionado() : nullptr;
    if (modelo)
        for (const auto &s : modelo->FLista)
            FListaAssocSis.push_back(s.get());
    UpdateFooter();
    if (FListaAssocSis.empty()) {
        FPageCount = 0;
        ShowPage(0);
        if (menu)
            menu->SetPesquisaPendente(nullptr);
        return;
    }
    // With fewer than two distinct acronyms, the first tile offers only the parts shop, which
    // matches SelecionaSigla adding the search row only when there are more than one.
    FSiglaAuto.FNome = SiglasDistintas() < 2 ? TraduzUpper(QStringLiteral("lblKestParts"))
                                             : TraduzUpper(QStringLiteral("lblKestEBusca"));
    // The entry owned by this screen is always tile 0.
    FListaSigla.push_back({kSiglaAuto, FSiglaAuto.FNome, &FSiglaAuto});
    // Keeps one tile per acronym in order of first appearance among the model's systems.
    for (const TClassAssocSistema *s : FListaAssocSis) {
        bool existe = false;
        for (const TSiglaTile &t : FListaSigla)
            existe = existe || t.sigla == s->FSigla;
        if (existe)
            continue;
        // menu is not null here, because a model was found through it. Without a menu entry, the
        // tile shows the raw acronym and hands a null entry to the menu model.
        TClassSiglaSistema *entrada = menu->GetSigla(s->FSigla);
        FListaSigla.push_back({s->FSigla, entrada ? entrada->FNome : s->FSigla, entrada});
    }
    // Ceiling division. For example, seven entries at three per page give (7 + 2) / 3 = 3 pages.
    FPageCount = (int(FListaSigla.size()) + FQtdSiglasPorPagina - 1) / FQtdSiglasPorPagina;
    ShowPage(0);
    // A pending search picks the selection itself. Otherwise the first tile is chosen, which opens
    // on the parts shop.
    if (!SeguePesquisa())
        SelecionaSigla(0);
}

void TfrmSistemasOrva6::ShowPage(int _Page)
{
    // The caller must pass a page in range: the index check below only hides tiles past the end.
    FPage = _Page;
    for (int i = 0; i < FQtdSiglasPorPagina; ++i) {
        const int indice = FPage * FQtdSiglasPorPagina + i;
        ScreenTile *t = FTiles[size_t(i)];
        if (indice < int(FListaSigla.size())) {
            t->SetCaption(FListaSigla[size_t(indice)].caption);
            t->show();
        } else {
            // Hidden tiles keep their room: the row does not stretch on a short last page.
            t->SetCaption({});
            t->hide();
        }
    }
    // Keeping the size when hidden is set again on every call, which has no further effect after
    // the first.
    auto keepSize = [](QWidget *_W) {
        QSizePolicy p = _W->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        _W->setSizePolicy(p);
    };
    for (ScreenTile *t : FTiles)
        keepSize(t);
    // The previous arrow shows from page 1 on, and the next arrow only before the last page. With
    // a page count of 0 both are hidden.
    FPrev->setVisible(FPage > 0);
    FNext->setVisible(FPageCount > 1 && FPage < FPageCount - 1);
    PintaTiles();
}

// Highlights only the tile whose overall index equals FSiglaPosition, so none is lit when the
// position is -1 or lies on another page.
void TfrmSistemasOrva6::PintaTiles()
{
    for (int i = 0; i < int(FTiles.size()); ++i) {
        FTiles[size_t(i)]->SetLook(Look(), U(18), U(10));
        FTiles[size_t(i)]->SetSelected(FPage * FQtdSiglasPorPagina + i == FSiglaPosition);
    }
}

void TfrmSistemasOrva6::SelecionaSigla(int _Index)
{
    TClassMenu *menu = MenuModel();
    // Out-of-range indexes are ignored, and so are the calls of acnRight and the page actions at
    // the ends.
    if (!menu || _Index < 0 || _Index >= int(FListaSigla.size()))
        return;
    if (_Index / FQtdSiglasPorPagina != FPage)
        ShowPage(_Index / FQtdSiglasPorPagina);
    FSiglaPosition = _Index;
    PintaTiles();
    const TSiglaTile &tile = FListaSigla[size_t(_Index)];
    // The menu model gets the tile's entry, which is null for an acronym it does not know.
    menu->SetSiglaSelecionada(tile.entrada);

    FLstSistemas->clear();
    const int qtd = ContaSigla(tile.sigla);
    // The first tile lists the parts-shop row, plus the automatic search when the model has more
    // than one acronym. Any other acronym gets a search row first when it has more than one
    // system.
    if (tile.sigla == kSiglaAuto) {
        FLstSistemas->AddLine(TraduzUpper(QStringLiteral("lblKestParts")), {}, {}, kLinhaKestParts);
        if (SiglasDistintas() > 1)
            FLstSistemas->AddLine(TraduzUpper(QStringLiteral("buscaAutomatica")), {}, {}, kLinhaBusca);
    } else if (qtd > 1) {
        FLstSistemas->AddLine(TraduzUpper(QStringLiteral("buscaAutomatica")), {}, {}, kLinhaBusca);
    }
    if (tile.sigla != kSiglaAuto)
        for (const TClassAssocSistema *s : FListaAssocSis)
            if (s->FSigla == tile.sigla && !s->NomeComArroba())
                FLstSistemas->AddLine(s->FNome.toUpper() + QLatin1Char(' ') + s->FFaixaAno, {}, {}, s->FID);
    FLstSistemas->scrollToTop();
    // Row 0 is always selected first. If every system of the acronym is hidden, the list is empty
    // and SelecionaPosicao returns at its range check.
    SelecionaPosicao(0);
    FLstSistemas->setFocus();
}

void TfrmSistemasOrva6::SelecionaPosicao(int _Row)
{
    TClassMenu *menu = MenuModel();
    if (!menu || FSiglaPosition < 0 || _Row < 0 || _Row >= FLstSistemas->count())
        return;
    FIndexSistema = _Row;
    FLstSistemas->setCurrentRow(_Row);
    const QString sigla = FListaSigla[size_t(FSiglaPosition)].sigla;
    // Row 0 of the first tile is the parts shop: the menu model is left with no system, no search
    // and no system information.
    if (sigla == kSiglaAuto && _Row == 0) {
        FPnlInfo->hide();
        FPnlKest->show();
        menu->SetSistemaSelecionado(nullptr);
        menu->SetBuscaAutomatica(false);
        menu->SetInfoSistemaSelecionado(nullptr);
        UpdateFooter();
        return;
    }
    FPnlKest->hide();
    FPnlInfo->show();
    const int qtd = ContaSigla(sigla);
    // The search applies to the first tile's only other row, or to row 0 of an acronym with more
    // than one system.
    const bool busca = sigla == kSiglaAuto || (_Row == 0 && qtd > 1);
    TClassAssocSistema *sistema = nullptr;
    if (!busca) {
        // Position n is the k-th visible system of the acronym; the search entry, when
        // there is one, comes first.
        int k = qtd < 2 ? _Row : _Row - 1;
        for (TClassAssocSistema *s : FListaAssocSis) {
            if (s->FSigla != sigla || s->NomeComArroba())
                continue;
            // Counts down the visible systems. For example, with three systems and row 2, k starts
            // at 1, skips the first visible system and takes the second.
            if (k-- == 0) {
                sistema = s;
                break;
            }
        }
    }
    // The flags go to the menu model before MostraAdaptadores and MostraLocal, which read them
    // back from it.
    menu->SetBuscaAutomatica(busca);
    menu->SetSistemaSelecionado(sistema);
    MostraAdaptadores();
    MostraLocal();
    UpdateFooter();
}

// Wraps around both ends. With four rows, row 3 + 1 gives 0, and row 0 - 1 gives (0 - 1 + 4) % 4 =
// 3. A _Delta of -n or less would give a negative row, which SelecionaPosicao ignores.
void TfrmSistemasOrva6::MoveRow(int _Delta)
{
    const int n = FLstSistemas->count();
    if (n > 0 && FIndexSistema >= 0)
        SelecionaPosicao((FIndexSistema + _Delta + n) % n);
}

// The tile moves stop at the ends without wrapping, and SelecionaSigla turns the page when the new
// index lies on another one.
void TfrmSistemasOrva6::acnRight()
{
    if (FSiglaPosition + 1 < int(FListaSigla.size()))
        SelecionaSigla(FSiglaPosition + 1);
}

void TfrmSistemasOrva6::acnLeft()
{
    if (FSiglaPosition > 0)
        SelecionaSigla(FSiglaPosition - 1);
}

// The next page opens on its first tile.
void TfrmSistemasOrva6::acnNextPage()
{
    if (FPage + 1 < FPageCount)
        SelecionaSigla((FPage + 1) * FQtdSiglasPorPagina);
}

// The previous page opens on its last tile. For example, with four per page on page 2, index 2*4-1
// = 7 is page 1's last tile.
void TfrmSistemasOrva6::acnPrevPage()
{
    if (FPage > 0)
        SelecionaSigla(FPage * FQtdSiglasPorPagina - 1);
}

// Any panel number other than 1 means panel 2.
void TfrmSistemasOrva6::LimpaAdaptador(int _Painel)
{
    (_Painel == 1 ? FImgAdap1 : FImgAdap2)->clear();
    (_Painel == 1 ? FLblAdap1 : FLblAdap2)->clear();
}

// Resets both adapter numbers and FAdaptadoresOk, which acnCargaSistema requires to be true. A
// search shows adapter 0 alone, no system clears panel 1, an ID under 200 shows one adapter, and a
// group shows both, needing both to be known.
void TfrmSistemasOrva6::MostraAdaptadores()
{
    TClassMenu *menu = MenuModel();
    FAdap1 = -1;
    FAdap2 = -1;
    FAdaptadoresOk = false;
    FLblCanFD->hide();
    TClassAssocSistema *sistema = menu ? menu->SistemaSelecionado() : nullptr;
    if (menu && menu->BuscaAutomatica()) {
        FPnlAdap2->hide();
        FAdaptadoresOk = MostraAdaptador(0, 1);
        return;
    }
    if (!sistema) {
        FPnlAdap2->hide();
        LimpaAdaptador(1);
        return;
    }
    if (sistema->FAdaptadorID < kPrimeiroGrupoAdaptador) {
        FPnlAdap2->hide();
        FAdaptadoresOk = MostraAdaptador(sistema->FAdaptadorID, 1);
        return;
    }
    FPnlAdap2->show();
    const TClassGrupoAdaptador *grupo = menu->GetGrupoAdaptadorByID(sistema->FAdaptadorID);
    // An unknown group clears both panels and leaves FAdaptadoresOk false, so execute refuses the
    // load.
    if (!grupo) {
        LimpaAdaptador(1);
        LimpaAdaptador(2);
        return;
    }
    const bool ok1 = MostraAdaptador(grupo->FAdaptador_1, 1);
    const bool ok2 = MostraAdaptador(grupo->FAdaptador_2, 2);
    FAdaptadoresOk = ok1 && ok2;
}

// Returns false only when the menu model does not know the adapter; a known adapter whose picture
// file is missing still counts as found. The number used is stored in FAdap1 or FAdap2.
bool TfrmSistemasOrva6::MostraAdaptador(int _Numero, int _Painel)
{
    const int numero = _Numero == 0 ? kAdaptadorPadrao : _Numero;
    (_Painel == 1 ? FAdap1 : FAdap2) = numero;
    QLabel *img = _Painel == 1 ? FImgAdap1 : FImgAdap2;
    QLabel *lbl = _Painel == 1 ? FLblAdap1 : FLblAdap2;
    TClassMenu *menu = MenuModel();
    const TClassAdaptador *adaptador = menu ? menu->GetAdaptadorByID(numero) : nullptr;
    auto ausente = [&] {
        img->clear();
        lbl->setText(kPrefixoAdaptadorAusente + QString::number(numero));
    };
    if (!adaptador) {
        ausente();
        return false;
    }
    const TClassArquivoAdaptador *arquivo = menu->GetArquivoAdaptadorByID(numero);
    // Uses the adapter's file record, falling back to OBD.png when there is no record or its name
    // is empty.
    QString nomeArquivo = arquivo && !arquivo->FFileName.isEmpty() ? arquivo->FFileName : QStringLiteral("OBD.png");
    QString legenda = AdaptadorGateway(numero)
                          ? QStringLiteral("OBD (") + Traduz(QStringLiteral("strAuthSGW")) + QLatin1Char(')')
                          : adaptador->FNome;
    if (numero == kAdaptadorCanFD) {
        TClassConnectionManager *cm = FApp.connectionManager.get();
        TClass_Brisel *brisel = cm && cm->GetConnected() ? cm->GetBrisel() : nullptr;
        const TCanFD canFd =
            AvaliaCanFD(brisel != nullptr, brisel ? brisel->GetTipoEquipamento() : TType_Equipamento::BriselV3,
                        [brisel] { return brisel && brisel->GetCanFD_OK(); });
        // A CAN FD-ready X-family scanner shows adapter 85 as plain OBD; otherwise the warning
        // appears under the panels.
        if (canFd == TCanFD::ComoObd) {
            nomeArquivo = QStringLiteral("OBD.png");
            legenda = QStringLiteral("OBD");
        } else {
            FLblCanFD->setText(Traduz(QStringLiteral("warningCanFD")));
            FLblCanFD->show();
        }
    }
    const QString pasta = FApp.updateManager ? FApp.updateManager->PathManager().PathAdap() : QString();
    // The folder and file name are joined as they are, with no separator inserted. Without an
    // update manager, only the bare file name is tried.
    QPixmap figura(pasta + nomeArquivo);
    if (figura.isNull()) {
        // The adapter is known; only its picture is missing.
        ausente();
        return true;
    }
    // Scales the picture to the label's fixed size, keeping its proportions.
    img->setPixmap(figura.scaled(img->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    lbl->setText(legenda);
    return true;
}

// Stores the menu model's system information as the selected one, then picks the connector picture
// from its location code.
void TfrmSistemasOrva6::MostraLocal()
{
    TClassMenu *menu = MenuModel();
    FImgLocal->clear();
    FLblLocal->clear();
    FImgLocal->show();
    if (!menu)
        return;
    TClassInfoSistema *info = menu->GetInfoSistemaByID();
    menu->SetInfoSistemaSelecionado(info);
    const bool busca = menu->BuscaAutomatica();
    // In homologation mode, a real system with no information raises a dialog on every selection.
    if (FApp.homologacao && !info && !busca)
        CommonDialogs::Information(QStringLiteral("Atencao"),
                                   QStringLiteral("Sistema sem informação de Associação Modelo x Sistema"));
    const QString pasta = FApp.updateManager ? FApp.updateManager->PathManager().PathLocal() : QString();
    QString arquivo;
    const QString codigo = info ? info->FLocal_Conector.trimmed() : QString();
    // A search or an empty code shows the generic OBD location, "--" shows nothing, "+" hides the
    // picture and shows a text instead, and any other code names the file LOC_GEN_<code>.png.
    if (busca || codigo.isEmpty()) {
        arquivo = QStringLiteral("LOC_GEN_OBD.png");
    } else if (codigo == QStringLiteral("--")) {
        return;
    } else if (codigo == QStringLiteral("+")) {
        FImgLocal->hide();
        FLblLocal->setText(Traduz(QStringLiteral("locDependeCarroceria")));
        return;
    } else {
        arquivo = QStringLiteral("LOC_GEN_") + codigo + QStringLiteral(".png");
    }
    const QPixmap figura(pasta + arquivo);
    // A missing file leaves the picture label empty.
    if (!figura.isNull())
        FImgLocal->setPixmap(figura.scaled(FImgLocal->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

bool TfrmSistemasOrva6::SeguePesquisa()
{
    TClassMenu *menu = MenuModel();
    TClassMontGrupoModSis *alvo = menu ? menu->PesquisaPendente() : nullptr;
    if (!alvo)
        return false;
    // Followed once, and only into the model it names: a model chosen by hand afterwards
    // is not led to the system of an older search.
    menu->SetPesquisaPendente(nullptr);
    // The search is followed only when it matched down to a system and its manufacturer, group and
    // model are the ones selected now.
    if (alvo->FKindMatch < TSearchEnum::seSis || !alvo->FSistema || alvo->FModelo != menu->ModeloSelecionado()
        || alvo->FGrupo != menu->GrupoSelecionado() || alvo->FMontadora != menu->MontadoraSelecionada())
        return false;
    int indice = -1;
    for (int i = 0; i < int(FListaSigla.size()) && indice < 0; ++i)
        if (FListaSigla[size_t(i)].sigla == alvo->FSistema->FSigla)
            indice = i;
    if (indice < 0)
        return false;
    // If the found system has no row, the acronym's row 0 stays selected. true is still returned,
    // so PreparaSistemas does not select tile 0 over it.
    SelecionaSigla(indice);
    const int linha = FLstSistemas->RowOfTag(alvo->FSistema->FID);
    if (linha >= 0)
        SelecionaPosicao(linha);
    return true;
}

// Clears the acronym, system and search flag in the menu model, but not the selected system
// information.
void TfrmSistemasOrva6::LimpaSelecao()
{
    if (TClassMenu *menu = MenuModel()) {
        menu->SetSiglaSelecionada(nullptr);
        menu->SetSistemaSelecionado(nullptr);
        menu->SetBuscaAutomatica(false);
    }
}

void TfrmSistemasOrva6::Back()
{
    LimpaSelecao();
    SelecaoVeiculoBase::Back();
}

void TfrmSistemasOrva6::Choose()
{
    // Enter follows the panel on show: the parts shop when its panel is visible, otherwise
    // execute.
    if (!FPnlKest->isHidden())
        acnKestParts();
    else
        acnCargaSistema();
}

void TfrmSistemasOrva6::acnCargaSistema()
{
    TClassMenu *menu = MenuModel();
    if (!menu || FSiglaPosition < 0)
        return;
    // The checks run in order: search, then a chosen system, then known adapters, and only then
    // does the loading manager load the system selected in the menu model.
    if (menu->BuscaAutomatica()) {
        IniciaBuscaAutomatica();
        return;
    }
    if (!menu->SistemaSelecionado()) {
        CommonDialogs::Information(QStringLiteral("Atencao"), QStringLiteral("selecioneSistema"));
        return;
    }
    if (!FAdaptadoresOk) {
        CommonDialogs::Information(QStringLiteral("Atencao"), QStringLiteral("adaptadorNaoEncontrado"));
        return;
    }
    FCharge.CarregaSistemaSelecionado();
}

// Relies on FSiglaPosition being valid, which acnCargaSistema checks. The first tile searches
// every system of the model, and any other tile only its acronym's systems.
void TfrmSistemasOrva6::IniciaBuscaAutomatica()
{
    TClassMenu *menu = MenuModel();
    const QString sigla = FListaSigla[size_t(FSiglaPosition)].sigla;
    auto busca = std::make_unique<TfrmBuscaAutomaticaOrva6>(FApp);
    for (TClassAssocSistema *s : FListaAssocSis)
        if (sigla == kSiglaAuto || s->FSigla == sigla)
            busca->AddSistema(*s);
    // With no categories, the search screen is discarded before it opens and a message is shown.
    if (busca->Categorias().FCATEGORIAS.empty()) {
        busca.reset();
        activateWindow();
        CommonDialogs::Information(QStringLiteral("Informacao"), QStringLiteral("lblNoObd2SystemsEncountered"));
        return;
    }
    // The QPointer lets the result's close callback tell whether the search screen still exists.
    QPointer<TfrmBuscaAutomaticaOrva6> tela(busca.get());
    // The result opens over the search screen, which closes once the result does.
    busca->FEventEndBA = [this, tela] {
        auto resultado = std::make_unique<TfrmResultadoBuscaAutomaticaOrva6>(FApp, FCharge);
        resultado->Prepare();
        ScreenHost::Instance().Open(std::move(resultado), [tela](int) {
            if (tela && !tela->Finished())
                tela->Finish(1);
        });
        UpdateClock(ClockText());
    };
    busca->Prepare();
    // Re-selecting the stored row when the search screen closes redraws the adapters and location
    // from the menu model.
    ScreenHost::Instance().Open(std::move(busca), [this, menu](int) {
        // Back from the search and its result: the selection of this screen again.
        if (menu && FSiglaPosition >= 0 && FIndexSistema >= 0)
            SelecionaPosicao(FIndexSistema);
        ApplyLook();
        activateWindow();
        setFocus();
    });
    // Refreshes the clock text after the screen opens.
    UpdateClock(ClockText());
}

void TfrmSistemasOrva6::AposFecharDiagnostico()
{
    // Acts only while this screen is on top of the host. The diagnosis is destroyed when a
    // connection exists but the scanner is absent or not connected.
    if (!CargaDestaTela())
        return;
    TClassConnectionManager *cm = FApp.connectionManager.get();
    if (cm && cm->GetConnectionCreated() && (!cm->GetScannerPresente() || !cm->GetConnected()))
        cm->DestroyDiag();
}

bool TfrmSistemasOrva6::CargaDestaTela() const
{
    // A screen opened over this one (the result of an automatic search) answers for the
    // loads it starts.
    return ScreenHost::Instance().Top() == this;
}

// The diagnosis is destroyed under a wait status, and the error key is shown once the status is
// hidden.
void TfrmSistemasOrva6::ErroCarga(const QString &_Chave)
{
    if (!CargaDestaTela())
        return;
    CommonDialogs::WaitStatus();
    if (TClassConnectionManager *cm = FApp.connectionManager.get())
        cm->DestroyDiag();
    CommonDialogs::HideStatus();
    CommonDialogs::Information(QStringLiteral("Atencao"), _Chave);
}

// Builds the parts-shop address, or an empty one when there is no connection manager, no model, or
// no serial number either from the local configuration or from a connected scanner. The local
// configuration takes priority over the scanner.
QString TfrmSistemasOrva6::EnderecoKestParts() const
{
    TClassConnectionManager *cm = FApp.connectionManager.get();
    const TClassMenu *menu = MenuModel();
    if (!cm || !menu || !menu->ModeloSelecionado())
        return {};
    QString serie;
    QString identificador;
    cm->LoadInfoLocal();
    if (!cm->GetNrSerieArqConf().isEmpty()) {
        serie = cm->GetNrSerieArqConf();
        identificador = cm->GetUUIDArqConf();
    } else if (TClass_Brisel *brisel = cm->GetConnected() ? cm->GetBrisel() : nullptr) {
        serie = QString::number(brisel->GetNrSerie());
        identificador = brisel->GetUUID();
    } else {
        return {};
    }
    // The identifier is encoded without its hyphens.
    identificador.remove(QLatin1Char('-'));
    // The language segment is 0 in homologation mode or without a dictionary manager.
    const int idioma = FApp.homologacao || !DictionaryManager() ? 0 : int(DictionaryManager()->IdiomaApp());
    const QString menos1 = TextChecks::Base64Encode(QStringLiteral("-1"));
    QString site = QString::fromLatin1(OnlineEnderecos::LojaPecas);
    // Trailing slashes are trimmed so the joined path has single separators.
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    // The path segments are /K/D/, the language, then the Base64 serial, identifier, "-1", model
    // FID, "-1", "-1".
    return site + QStringLiteral("/K/D/") + QString::number(idioma) + QLatin1Char('/') + TextChecks::Base64Encode(serie)
           + QLatin1Char('/') + TextChecks::Base64Encode(identificador) + QLatin1Char('/') + menos1 + QLatin1Char('/')
           + TextChecks::Base64Encode(QString::number(menu->ModeloSelecionado()->FID)) + QLatin1Char('/') + menos1
           + QLatin1Char('/') + menos1;
}

void TfrmSistemasOrva6::acnKestParts()
{
    // An empty address means the scanner's serial could not be found.
    const QString endereco = EnderecoKestParts();
    if (endereco.isEmpty()) {
        CommonDialogs::Information(QStringLiteral("Atencao"), QStringLiteral("noSerialInfo"));
        return;
    }
    // Without a browser the technician can still type the address elsewhere.
    if (!ShellOpen::Open(endereco))
        CommonDialogs::Information(QStringLiteral("Atencao"),
                                   Traduz(QStringLiteral("navegadorNaoAbriu")) + QLatin1Char(' ') + endereco);
}

// Opens the model and system search. When it closes, and unless this screen has finished, its
// chosen object becomes the pending search, which SeguePesquisa follows at once.
void TfrmSistemasOrva6::acnSearch()
{
    TClassMenu *menu = MenuModel();
    if (!menu || !menu->ModeloSelecionado())
        return;
    auto tela = std::make_unique<TfrmPesquisaModeloSistemaOrva6>();
    TfrmPesquisaModeloSistemaOrva6 *pesquisa = tela.get();
    pesquisa->Prepare(TOriginSearchEnum::osSistema);
    ScreenHost::Instance().Open(std::move(tela), [this, pesquisa](int) {
        if (Finished())
            return;
        if (TClassMenu *m = MenuModel())
            m->SetPesquisaPendente(pesquisa->FObjSelecionado);
        SeguePesquisa();
        activateWindow();
        FLstSistemas->setFocus();
    });
}

// These read back what the panels currently show.
QString TfrmSistemasOrva6::Adap1Caption() const
{
    return FLblAdap1->text();
}

QString TfrmSistemasOrva6::Adap2Caption() const
{
    return FLblAdap2->text();
}

bool TfrmSistemasOrva6::Adap1HasPicture() const
{
    return !FImgAdap1->pixmap().isNull();
}

bool TfrmSistemasOrva6::Adap2Shown() const
{
    return !FPnlAdap2->isHidden();
}

bool TfrmSistemasOrva6::CanFDWarningShown() const
{
    return !FLblCanFD->isHidden();
}

bool TfrmSistemasOrva6::PartsShopShown() const
{
    return !FPnlKest->isHidden();
}

bool TfrmSistemasOrva6::InfoShown() const
{
    return !FPnlInfo->isHidden();
}

QString TfrmSistemasOrva6::LocalText() const
{
    return FLblLocal->text();
}

// False when the "+" code has hidden the picture, even if a pixmap remains on it.
bool TfrmSistemasOrva6::LocalHasPicture() const
{
    return !FImgLocal->isHidden() && !FImgLocal->pixmap().isNull();
}
