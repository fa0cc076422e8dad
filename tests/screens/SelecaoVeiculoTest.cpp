// The vehicle-selection screens on the sample database: manufacturers grid, model groups and
// models, systems, and the search, driven by keys as a technician without a mouse would.

#include "AppObjects.h"
#include "CommonDialogs.h"
#include "DebugCapture.h"
#include "ManualClock.h"
#include "OrvaDialogService.h"
#include "SampleDb.h"
#include "ScreenHost.h"
#include "ScreenList.h"
#include "ScreenMetrics.h"
#include "ScreenTile.h"
#include "ScreensTestSupport.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClassUpdateManager.h"
#include "TClass_ChargeManager.h"
#include "TClass_JsonIni.h"
#include "LoopbackTransport.h"
#include "TClassDiagBrisel.h"
#include "TClass_Brisel.h"
#include "TClass_BriselConexao.h"
#include "OnlineEnderecos.h"
#include "TfrmGrupoModeloOrva6.h"
#include "TfrmMontadorasOrva6.h"
#include "TfrmPesquisaModeloSistemaOrva6.h"
#include "TfrmBuscaAutomaticaOrva6.h"
#include "TfrmSistemasOrva6.h"

#include <QLabel>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Our own plain pictures for the adapters and connector locations the database names.
void DesenhaFigura(const QString &_Arquivo, const QString &_Texto)
{
    // A fixed 320 by 200 picture: a light fill, a dark rounded frame inset 10 pixels, and the name
    // in bold 36-pixel text in the middle.
    QImage img(320, 200, QImage::Format_RGB32);
    img.fill(QColor(0xE3E8EF));
    QPainter p(&img);
    p.setPen(QPen(QColor(0x1B2430), 6));
    p.drawRoundedRect(img.rect().adjusted(10, 10, -10, -10), 20, 20);
    QFont f = p.font();
    f.setPixelSize(36);
    f.setBold(true);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, _Texto);
    // The painter is ended before the save, so all the drawing is in the image.
    p.end();
    // The format follows the ".png" extension; the result of the save is not checked.
    img.save(_Arquivo);
}

// Each test gets a fresh temporary documents folder, app objects on a manual clock, the sample
// database in Portuguese, a charge manager, and drawn adapter and location pictures. TearDown
// frees them in reverse order.
class Selecao : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The dialog service is set first, so any dialog raised during setup reaches it.
        SetDialogService(&dialogs);
        ScreenMetrics::SetGeometry({});
        AppSettings s;
        s.documentsFolder = docs.path();
        // The app objects get the settings pointing at the temporary folder and the manual clock,
        // so no time passes unless a test moves it.
        app = std::make_unique<AppObjects>(s, clock);
        db = std::make_unique<SampleDb>(TMnuIdioma::mnuPT);
        ASSERT_TRUE(db->ok());
        // Search values are loaded for both categories that the tests browse.
        menu().LoadSearcValues(TMontadoraCategoria::montOtto);
        menu().LoadSearcValues(TMontadoraCategoria::montPesados);
        UseLanguage(TTipoIdioma::Portugues);
        // The callback only counts how often the charge manager asks to open something; its
        // arguments are ignored.
        charge = std::make_unique<TClass_ChargeManager>(*app, [this](bool, std::function<void()>) { ++aberturas; });
        // The picture folders come from the update manager's path manager and are created before
        // the pictures are drawn into them.
        const QString adap = app->updateManager->PathManager().PathAdap();
        const QString local = app->updateManager->PathManager().PathLocal();
        ASSERT_TRUE(QDir().mkpath(adap));
        ASSERT_TRUE(QDir().mkpath(local));
        // GATEWAY2.png is left out on purpose: a known adapter without its picture.
        for (const char *f : {"OBD", "CANFD", "GATEWAY1", "GATEWAY3", "PIN3", "PIN9"})
            DesenhaFigura(adap + QLatin1String(f) + QStringLiteral(".png"), QString::fromLatin1(f));
        // Connector location pictures are named with the LOC_GEN_ prefix, for example
        // LOC_GEN_OBD.png.
        for (const char *f : {"OBD", "DASHBOARD", "CONSOLE"})
            DesenhaFigura(local + QStringLiteral("LOC_GEN_") + QLatin1String(f) + QStringLiteral(".png"),
                          QString::fromLatin1(f));
        // Dialogs left over from setup are closed, and Settle lets the closing finish.
        CommonDialogs::CloseAll();
        Settle();
    }

    void TearDown() override
    {
        // Finishing the lowest open screen closes the ones above it.
        CloseAllScreens();
        // Screens are closed before dialogs, and events are settled before anything they use is
        // freed.
        CommonDialogs::CloseAll();
        Settle();
        // The charge manager holds a reference to *app, so it must go before app does. The
        // database and the menu model pointer are also cleared before app is freed.
        charge.reset();
        db.reset();
        SetMenuModel(nullptr);
        app.reset();
        SetDialogService(nullptr);
    }

    // The menu model is dereferenced without a check, so it must be set when this is called.
    TClassMenu &menu() { return *MenuModel(); }

    template <typename T>
    T *Top()
    {
        // The result is null when no screen is open or when the top screen is of another type.
        return dynamic_cast<T *>(ScreenHost::Instance().Top());
    }

    TfrmMontadorasOrva6 *AbreMontadoras(TMontadoraCategoria _Cat)
    {
        // The category is set before construction, so LoadMontadoras reads that category's list.
        menu().SetCategoriaSelecionada(_Cat);
        auto tela = std::make_unique<TfrmMontadorasOrva6>(*app, *charge);
        tela->LoadMontadoras();
        // The raw pointer is taken before the move; afterwards tela is empty and the host owns the
        // screen.
        auto *t = tela.get();
        ScreenHost::Instance().Open(std::move(tela));
        Settle();
        return t;
    }

    // Selects model _Modelo of the passenger cars by hand and opens its systems.
    TfrmSistemasOrva6 *AbreSistemas(qint32 _Modelo)
    {
        menu().SetCategoriaSelecionada(TMontadoraCategoria::montOtto);
        // Nothing is opened when the model id is not in the category; callers check for null.
        if (!menu().SetInfoByModelID(_Modelo))
            return nullptr;
        auto tela = std::make_unique<TfrmSistemasOrva6>(*app, *charge);
        // The systems are prepared before Open, so the screen shows them from its first paint.
        tela->PreparaSistemas();
        auto *t = tela.get();
        ScreenHost::Instance().Open(std::move(tela));
        Settle();
        return t;
    }

    // A key as the keyboard gives it: to the widget with the focus in _Tela.
    static void Tecla(ScreenBase *_Tela, Qt::Key _Key, Qt::KeyboardModifiers _Mods = Qt::NoModifier)
    {
        // When nothing in the screen has focus, the screen itself gets the key.
        QWidget *alvo = _Tela->focusWidget() ? _Tela->focusWidget() : _Tela;
        QTest::keyClick(alvo, _Key, _Mods);
        // Settling after each key lets screens opened or closed by it be in place for the next
        // key.
        Settle();
    }

    // The row texts in list order, so a whole list is compared in one step.
    static QStringList Linhas(const ScreenList *_Lista)
    {
        QStringList r;
        for (int i = 0; i < _Lista->count(); ++i)
            r << _Lista->item(i)->text();
        return r;
    }

    OrvaDialogService dialogs;
    QTemporaryDir docs;
    ManualClock clock;
    std::unique_ptr<AppObjects> app;
    std::unique_ptr<SampleDb> db;
    std::unique_ptr<TClass_ChargeManager> charge;
    // The number of times the charge manager's callback ran.
    int aberturas = 0;
};

TEST_F(Selecao, ManufacturerGridPagesAndCursor)
{
    TfrmMontadorasOrva6 *m = AbreMontadoras(TMontadoraCategoria::montOtto);
    // 21 manufacturers with 20 tiles to a page give two pages; the second page holds one tile.
    ASSERT_EQ(menu().FListaOtto.size(), 21u);
    EXPECT_EQ(m->Title(), TraduzUpper(QStringLiteral("montadoras")));
    EXPECT_EQ(m->PageCount(), 2);
    EXPECT_EQ(m->TileCount(), 20);
    EXPECT_EQ(m->Tile(0)->Caption(), menu().FListaOtto[0]->FNome);

    struct Caso
    {
        const char *keys; // R L U D, N next page, P previous page
        int page;
        int position;
    };
    // By these expectations the grid has rows of five and four rows. Right at the end of any row
    // turns to page 1, tile 0: for "DRRRRRL", 5 plus four Rights is 9, one more Right turns the
    // page, and Left returns to tile 4. Down stops at row 3 (15). PageUp and PageDown land on tile
    // 0, and a second PageDown on the last page stays.
    const Caso casos[] = {
        {"", 0, 0},         {"R", 0, 1},      {"RRRR", 0, 4},    {"RRRRR", 1, 0},    {"RRRRRR", 1, 0}, {"RRRRRL", 0, 4},
        {"DDDRRRRR", 1, 0}, {"DDDD", 0, 15},  {"DU", 0, 0},      {"L", 0, 0},        {"U", 0, 0},      {"DDRRN", 1, 0},
        {"DDRRNP", 0, 0},   {"RRRRRD", 1, 0}, {"DRRRRRL", 0, 4}, {"DRRRRRLL", 0, 3}, {"P", 0, 0},      {"NN", 1, 0},
    };
    for (const Caso &c : casos) {
        // Back to page 0, first tile.
        m->LoadMontadoras();
        // Each letter is one key press; any letter other than R, L, U, D or N, which here is only
        // P, means PageUp.
        for (const char *k = c.keys; *k; ++k) {
            const Qt::Key key = *k == 'R'   ? Qt::Key_Right
                                : *k == 'L' ? Qt::Key_Left
                                : *k == 'U' ? Qt::Key_Up
                                : *k == 'D' ? Qt::Key_Down
                                : *k == 'N' ? Qt::Key_PageDown
                                            : Qt::Key_PageUp;
            Tecla(m, key);
        }
        EXPECT_EQ(m->Page(), c.page) << c.keys;
        EXPECT_EQ(m->CursorPosition(), c.position) << c.keys;
        // Exactly one tile may be highlighted, and it must be the one under the cursor.
        int selecionados = 0;
        for (int i = 0; i < m->TileCount(); ++i)
            selecionados += m->Tile(i)->Selected() ? 1 : 0;
        EXPECT_EQ(selecionados, 1) << c.keys;
        EXPECT_TRUE(m->Tile(m->CursorPosition())->Selected()) << c.keys;
        // Arrows: no way back on the first page, no way on from the last.
        EXPECT_EQ(m->PrevPageButton()->isHidden(), c.page == 0) << c.keys;
        EXPECT_EQ(m->NextPageButton()->isHidden(), c.page == 1) << c.keys;
    }
    m->LoadMontadoras();
    Tecla(m, Qt::Key_PageDown);
    // The second page shows only the 21st manufacturer, which is also the one under the cursor.
    EXPECT_EQ(m->TileCount(), 1);
    EXPECT_EQ(m->MontadoraNoCursor(), menu().FListaOtto[20].get());
}

TEST_F(Selecao, HeavyVehiclesHaveOnePageWithoutArrows)
{
    TfrmMontadorasOrva6 *m = AbreMontadoras(TMontadoraCategoria::montPesados);
    // The heavy-vehicle list fits on one page, so both page arrows stay hidden.
    EXPECT_EQ(m->PageCount(), 1);
    EXPECT_EQ(m->TileCount(), int(menu().FListaDiesel.size()));
    EXPECT_TRUE(m->PrevPageButton()->isHidden());
    EXPECT_TRUE(m->NextPageButton()->isHidden());
    // The look carries the category, so the screen's style follows heavy vehicles.
    EXPECT_EQ(m->Look().categoria, TMontadoraCategoria::montPesados);
    Tecla(m, Qt::Key_Right);
    Tecla(m, Qt::Key_Right);
    Tecla(m, Qt::Key_Right);
    Tecla(m, Qt::Key_Right); // past the last tile of a partial page: stays
    // With four Rights and this tile count, the cursor ends on the last tile.
    EXPECT_EQ(m->CursorPosition(), m->TileCount() - 1);
}

TEST_F(Selecao, GroupAndModelListsWrapAndMoveTheFocus)
{
    TfrmMontadorasOrva6 *m = AbreMontadoras(TMontadoraCategoria::montOtto);
    // VELORA: the fourth manufacturer.
    Tecla(m, Qt::Key_Right);
    Tecla(m, Qt::Key_Right);
    Tecla(m, Qt::Key_Right);
    ASSERT_EQ(m->MontadoraNoCursor()->FNome, QStringLiteral("VELORA"));
    Tecla(m, Qt::Key_Return);
    auto *g = Top<TfrmGrupoModeloOrva6>();
    ASSERT_NE(g, nullptr);
    // VELORA has two groups, and the model list shows the models of the first group.
    EXPECT_EQ(Linhas(g->ListaGrupo()), (QStringList{"QUENTA", "LIVOR"}));
    EXPECT_EQ(Linhas(g->ListaModelo()), (QStringList{"QUENTA 1.3 TURBO", "QUENTA 1.0"}));
    EXPECT_FALSE(g->FocoNosModelos());
    // The first model is selected as soon as the screen opens, before any key.
    EXPECT_EQ(menu().ModeloSelecionado()->FID, 6101u);

    Tecla(g, Qt::Key_Up); // wraps to the last group
    EXPECT_EQ(g->IndexGrupo(), 1);
    // Moving the group also replaces the model list and the selected group.
    EXPECT_EQ(menu().GrupoSelecionado()->FID, 62u);
    EXPECT_EQ(Linhas(g->ListaModelo()), (QStringList{"LIVOR 1.6", "LIVOR 2.0"}));
    Tecla(g, Qt::Key_Down); // and back to the first
    EXPECT_EQ(g->IndexGrupo(), 0);
    Tecla(g, Qt::Key_Left); // never moves within a list
    EXPECT_EQ(g->IndexGrupo(), 0);
    EXPECT_FALSE(g->FocoNosModelos());
    // Right moves the focus to the models without changing the group.
    Tecla(g, Qt::Key_Right);
    EXPECT_TRUE(g->FocoNosModelos());
    EXPECT_EQ(g->IndexGrupo(), 0);
    Tecla(g, Qt::Key_Up); // wraps to the last model
    EXPECT_EQ(g->IndexModelo(), 1);
    EXPECT_EQ(menu().ModeloSelecionado()->FID, 6102u);
    // The footer names the selected model.
    EXPECT_TRUE(g->Footer().contains(QStringLiteral("QUENTA 1.0")));
    Tecla(g, Qt::Key_Down);
    EXPECT_EQ(g->IndexModelo(), 0);
    Tecla(g, Qt::Key_Left);
    EXPECT_FALSE(g->FocoNosModelos());
    Tecla(g, Qt::Key_Return); // Enter in the groups goes to the models
    EXPECT_TRUE(g->FocoNosModelos());
    // The systems are opened for model 6101, the model selected again when Down wrapped back.
    Tecla(g, Qt::Key_Return); // and in the models opens the systems
    auto *s = Top<TfrmSistemasOrva6>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(menu().ModeloSelecionado()->FID, 6101u);

    // Back goes one screen down; Escape on the manufacturers ends at the caller.
    Tecla(s, Qt::Key_Escape);
    // Escape on the systems finishes only that screen, leaving the groups on top.
    EXPECT_EQ(ScreenHost::Instance().Top(), g);

    // By touch: a tap picks a model, a tap on the picked model opens it.
    const auto tap = [g](int _Linha) {
        QListWidget *l = g->ListaModelo();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(_Linha)).center());
    };
    // The first tap only selects the row; no screen opens.
    tap(1);
    EXPECT_EQ(g->IndexModelo(), 1);
    EXPECT_EQ(ScreenHost::Instance().Top(), g);
    tap(1);
    auto *s2 = Top<TfrmSistemasOrva6>();
    ASSERT_NE(s2, nullptr);
    EXPECT_EQ(menu().ModeloSelecionado()->FID, 6102u);
    Tecla(s2, Qt::Key_Escape);
    EXPECT_EQ(ScreenHost::Instance().Top(), g);

    // Backspace goes back as Escape does, back to the manufacturers.
    Tecla(g, Qt::Key_Backspace);
    EXPECT_EQ(ScreenHost::Instance().Top(), m);
}

TEST_F(Selecao, HomeFromTheSystemsClosesEveryScreenOfTheChain)
{
    TfrmMontadorasOrva6 *m = AbreMontadoras(TMontadoraCategoria::montOtto);
    // The host may free a finished screen; a QPointer then becomes null instead of dangling.
    QPointer<TfrmMontadorasOrva6> pm = m;
    Tecla(m, Qt::Key_Return);
    auto *g = Top<TfrmGrupoModeloOrva6>();
    ASSERT_NE(g, nullptr);
    QPointer<TfrmGrupoModeloOrva6> pg = g;
    // The first Right moves the focus to the models; the second opens the systems.
    Tecla(g, Qt::Key_Right);
    Tecla(g, Qt::Key_Right);
    auto *s = Top<TfrmSistemasOrva6>();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->HomeButton()->isHidden());
    EXPECT_TRUE(s->BackShown());
    Tecla(s, Qt::Key_Home);
    Settle();
    // Home empties the whole chain, not just the systems screen.
    EXPECT_EQ(ScreenHost::Instance().Depth(), 0);
    // Each screen of the chain must be either freed or finished.
    EXPECT_TRUE(pm.isNull() || pm->Finished());
    EXPECT_TRUE(pg.isNull() || pg->Finished());
    if (!pm.isNull()) {
        // A manufacturers screen still alive must record that it closed through Home and not
        // through Back.
        EXPECT_TRUE(pm->BackHome());
    }
}

TEST_F(Selecao, SystemTilesAndListsOfAModel)
{
    TfrmSistemasOrva6 *s = AbreSistemas(6101);
    ASSERT_NE(s, nullptr);
    QStringList siglas;
    for (const auto &t : s->Siglas())
        siglas << t.sigla;
    // AUTO comes first and the model's acronyms follow. With five tiles to a page, nine tiles make
    // two pages.
    EXPECT_EQ(siglas, (QStringList{"AUTO", "IJ", "AB", "AR", "PA", "CA", "AC", "TA", "TC"}));
    EXPECT_EQ(s->Siglas()[0].caption, TraduzUpper(QStringLiteral("lblKestEBusca")));
    EXPECT_EQ(s->Siglas()[1].caption, menu().GetSigla(QStringLiteral("IJ"))->FNome);
    EXPECT_EQ(s->PageCount(), 2);
    EXPECT_EQ(s->SiglaPosition(), 0);

    // AUTO: parts shop, then the search of every system.
    EXPECT_EQ(Linhas(s->ListaSistemas()), (QStringList{TraduzUpper(QStringLiteral("lblKestParts")),
                                                       TraduzUpper(QStringLiteral("buscaAutomatica"))}));
    // The parts shop row is selected when the screen opens, so its panel shows and no system is
    // set.
    EXPECT_TRUE(s->PartsShopShown());
    EXPECT_FALSE(s->InfoShown());
    EXPECT_EQ(menu().SistemaSelecionado(), nullptr);
    EXPECT_FALSE(menu().BuscaAutomatica());
    Tecla(s, Qt::Key_Down);
    // The search row sets BuscaAutomatica and leaves no system selected.
    EXPECT_TRUE(menu().BuscaAutomatica());
    EXPECT_EQ(menu().SistemaSelecionado(), nullptr);
    EXPECT_FALSE(s->PartsShopShown());
    // The search row shows adapter 86 in one panel only.
    EXPECT_EQ(s->Adap1(), 86);
    EXPECT_FALSE(s->Adap2Shown());
    EXPECT_TRUE(s->LocalHasPicture()); // LOC_GEN_OBD
    Tecla(s, Qt::Key_Down); // wraps
    EXPECT_EQ(s->IndexSistema(), 0);
    Tecla(s, Qt::Key_Up);
    EXPECT_EQ(s->IndexSistema(), 1);

    // IJ: three systems, one of them hidden by its "@".
    Tecla(s, Qt::Key_Right);
    EXPECT_EQ(menu().SiglaSelecionada()->FSigla, QStringLiteral("IJ"));
    // The search row comes first, then only the visible systems; the system whose name has "@" is
    // left out.
    EXPECT_EQ(Linhas(s->ListaSistemas()),
              (QStringList{TraduzUpper(QStringLiteral("buscaAutomatica")), "VX ECU 3 (20~25)", "VX ECU 4 FD (20~25)"}));
    EXPECT_TRUE(menu().BuscaAutomatica());
    struct Caso
    {
        int row;
        quint32 sistema;
    };
    // Row 1 is expected to select system 301 and row 2 system 303; each system row clears the
    // search flag.
    for (const Caso &c : {Caso{1, 301}, Caso{2, 303}}) {
        s->SelecionaPosicao(c.row);
        ASSERT_NE(menu().SistemaSelecionado(), nullptr) << c.row;
        EXPECT_EQ(menu().SistemaSelecionado()->FID, c.sistema) << c.row;
        EXPECT_FALSE(menu().BuscaAutomatica());
        // The footer ends with the name of the selected system.
        EXPECT_TRUE(s->Footer().endsWith(menu().SistemaSelecionado()->FNome));
    }

    // AB: one system, at position 0, no search entry.
    Tecla(s, Qt::Key_Right);
    // With one system there is no search row, and that system is selected at once.
    EXPECT_EQ(Linhas(s->ListaSistemas()), (QStringList{"ABS QX (20~25)"}));
    ASSERT_NE(menu().SistemaSelecionado(), nullptr);
    EXPECT_EQ(menu().SistemaSelecionado()->FID, 304u);
    EXPECT_FALSE(menu().BuscaAutomatica());

    // Right on the last tile of page 0 turns the page; Left comes back to tile 4.
    Tecla(s, Qt::Key_Right);
    Tecla(s, Qt::Key_Right);
    // Positions count across pages: page 0 holds 0 to 4, page 1 starts at 5.
    EXPECT_EQ(s->SiglaPosition(), 4);
    Tecla(s, Qt::Key_Right);
    EXPECT_EQ(s->Page(), 1);
    EXPECT_EQ(s->SiglaPosition(), 5);
    // Tile 0 of page 1 is position 5.
    EXPECT_TRUE(s->Tile(0)->Selected());
    Tecla(s, Qt::Key_Left);
    EXPECT_EQ(s->Page(), 0);
    EXPECT_EQ(s->SiglaPosition(), 4);
    // Here PageDown lands on 5 and PageUp on 4, the same tiles as Right and Left across the page
    // edge.
    Tecla(s, Qt::Key_PageDown);
    EXPECT_EQ(s->SiglaPosition(), 5);
    Tecla(s, Qt::Key_PageUp);
    EXPECT_EQ(s->SiglaPosition(), 4);
    Tecla(s, Qt::Key_PageDown);
    Tecla(s, Qt::Key_Right);
    Tecla(s, Qt::Key_Right);
    Tecla(s, Qt::Key_Right);
    Tecla(s, Qt::Key_Right); // the last tile: stays
    // Page 1 holds positions 5 to 8; the fourth Right finds no tile and stays on 8.
    EXPECT_EQ(s->SiglaPosition(), 8);

    // Back forgets the acronym, the system and the search flag.
    Tecla(s, Qt::Key_Escape);
    EXPECT_EQ(menu().SiglaSelecionada(), nullptr);
    EXPECT_EQ(menu().SistemaSelecionado(), nullptr);
    EXPECT_FALSE(menu().BuscaAutomatica());
}

TEST_F(Selecao, ModelWithOneAcronymOffersOnlyThePartsShop)
{
    TfrmSistemasOrva6 *s = AbreSistemas(6102);
    ASSERT_NE(s, nullptr);
    // With a single acronym the first tile is the parts shop and not AUTO, so there are two tiles.
    ASSERT_EQ(s->Siglas().size(), 2u);
    EXPECT_EQ(s->Siglas()[0].caption, TraduzUpper(QStringLiteral("lblKestParts")));
    EXPECT_EQ(Linhas(s->ListaSistemas()), (QStringList{TraduzUpper(QStringLiteral("lblKestParts"))}));
    // Right reaches the only acronym, which lists the search row and its two systems.
    Tecla(s, Qt::Key_Right);
    EXPECT_EQ(Linhas(s->ListaSistemas()), (QStringList{TraduzUpper(QStringLiteral("buscaAutomatica")),
                                                       "VX ECU 2 (18~22)", "VX ECU 2 PLUS (19~23)"}));
}

TEST_F(Selecao, AdaptersAndConnectorLocation)
{
    TfrmSistemasOrva6 *s = AbreSistemas(6101);
    ASSERT_NE(s, nullptr);
    // The caption for an adapter the database lacks; its number follows, as in "... 40".
    const QString ausente = QStringLiteral("ADAPTADOR NÃO ENCONTRADO ");
    // A value of -1 means no adapter; caption2 and adap2 are checked only when the second panel
    // shows.
    struct Caso
    {
        const char *sigla;
        int row;
        int adap1;
        QString caption1;
        bool picture1;
        bool segundo;
        int adap2;
        QString caption2;
        bool canFd;
        bool localPicture;
        QString localText;
    };
    // The gateway caption wraps the translated SGW text in "OBD (" and ")".
    const QString gateway = QStringLiteral("OBD (") + Traduz(QStringLiteral("strAuthSGW")) + QStringLiteral(")");
    const QString carroceria = Traduz(QStringLiteral("locDependeCarroceria"));
    const Caso casos[] = {
        {"IJ", 1, 86, "OBD CABLE", true, false, -1, {}, false, true, {}},
        // CAN FD without a scanner connected: the warning.
        {"IJ", 2, 85, "CAN FD ADAPTER", true, false, -1, {}, true, true, {}},
        {"AB", 0, 93, gateway, true, false, -1, {}, false, false, carroceria},
        // An adapter group: both panels.
        {"AR", 0, 10, "3-PIN ADAPTER", true, true, 86, "OBD CABLE", false, false, {}},
        // A group the database does not have: both cleared.
        {"PA", 0, -1, {}, false, true, -1, {}, false, true, {}},
        // An adapter the database does not have.
        {"CA", 0, 40, ausente + "40", false, false, -1, {}, false, true, {}},
        // The CAN FD adapter second in its group keeps its warning.
        {"AC", 0, 86, "OBD CABLE", true, true, 85, "CAN FD ADAPTER", true, false, {}},
        // A known adapter without a picture file of its own shows the OBD picture.
        {"TA", 0, 12, "14-PIN ADAPTER", true, false, -1, {}, false, true, {}},
    };
    // The tile index is found by acronym; on duplicates the last match wins.
    for (const Caso &c : casos) {
        int indice = -1;
        for (int i = 0; i < int(s->Siglas().size()); ++i)
            if (s->Siglas()[size_t(i)].sigla == QLatin1String(c.sigla))
                indice = i;
        ASSERT_GE(indice, 0) << c.sigla;
        // The acronym is chosen before the row, because choosing it replaces the list of systems.
        s->SelecionaSigla(indice);
        s->SelecionaPosicao(c.row);
        SCOPED_TRACE(c.sigla);
        EXPECT_EQ(s->Adap1(), c.adap1);
        EXPECT_EQ(s->Adap1Caption(), c.caption1);
        EXPECT_EQ(s->Adap1HasPicture(), c.picture1);
        EXPECT_EQ(s->Adap2Shown(), c.segundo);
        if (c.segundo) {
            EXPECT_EQ(s->Adap2(), c.adap2);
            EXPECT_EQ(s->Adap2Caption(), c.caption2);
        }
        EXPECT_EQ(s->CanFDWarningShown(), c.canFd);
        EXPECT_EQ(s->LocalHasPicture(), c.localPicture);
        EXPECT_EQ(s->LocalText(), c.localText);
    }
    // The CONSOLE picture for the CAN FD system; none for "--".
    s->SelecionaSigla(1);
    s->SelecionaPosicao(2);
    EXPECT_EQ(menu().SistemaSelecionadoInfo()->FLocal_Conector.trimmed(), QStringLiteral("CONSOLE"));
    // Index 3 is AR; its first system's location is "--", which shows no picture.
    s->SelecionaSigla(3);
    s->SelecionaPosicao(0);
    EXPECT_EQ(menu().SistemaSelecionadoInfo()->FLocal_Conector.trimmed(), QStringLiteral("--"));
}

TEST_F(Selecao, KnownAdapterWithoutItsPictureSaysSo)
{
    // LIVOR 1.6: adapter 94, whose picture file is missing.
    TfrmSistemasOrva6 *s = AbreSistemas(6201);
    ASSERT_NE(s, nullptr);
    // Right moves from AUTO to the first acronym, where the system has adapter 94.
    Tecla(s, Qt::Key_Right);
    EXPECT_EQ(s->Adap1(), 94);
    // The same wording as an adapter the database lacks, with the number added.
    EXPECT_EQ(s->Adap1Caption(), QStringLiteral("ADAPTADOR NÃO ENCONTRADO 94"));
    EXPECT_FALSE(s->Adap1HasPicture());
}

// AvaliaCanFD is static, so it is tested without screens. The callback stands in for asking the
// scanner.
TEST(SelecaoCanFD, WarningUnlessAnXScannerHasCanFdProgrammed)
{
    using T = TType_Equipamento;
    using R = TfrmSistemasOrva6::TCanFD;
    struct Caso
    {
        bool conectado;
        T tipo;
        bool canFdOk;
        R esperado;
        int perguntas; // how often the scanner is asked
    };
    // Without a connection, or with a BriselV3, the warning shows and the scanner is never asked.
    // The X models, V6 and V6S are asked once: programmed CAN FD treats the system as OBD, and
    // otherwise the warning shows.
    const Caso casos[] = {
        {false, T::BriselV6, true, R::Aviso, 0},   {true, T::BriselV3, true, R::Aviso, 0},
        {true, T::BriselV5X, true, R::ComoObd, 1}, {true, T::BriselPad3X, true, R::ComoObd, 1},
        {true, T::BriselV6, true, R::ComoObd, 1},  {true, T::BriselV6S, true, R::ComoObd, 1},
        {true, T::BriselV6, false, R::Aviso, 1},   {true, T::BriselV5X, false, R::Aviso, 1},
    };
    for (const Caso &c : casos) {
        int perguntas = 0;
        // Counting the calls proves the scanner is asked only when the type allows CAN FD, and
        // then only once.
        const R r = TfrmSistemasOrva6::AvaliaCanFD(c.conectado, c.tipo, [&] {
            ++perguntas;
            return c.canFdOk;
        });
        EXPECT_EQ(r, c.esperado) << int(c.tipo) << " " << c.conectado << " " << c.canFdOk;
        EXPECT_EQ(perguntas, c.perguntas) << int(c.tipo);
    }
}

TEST_F(Selecao, ExecuteStartsTheLoadOrRefuses)
{
    TfrmSistemasOrva6 *s = AbreSistemas(6101);
    ASSERT_NE(s, nullptr);
    // The automatic search opens its own screen and loads nothing.
    s->SelecionaPosicao(1);
    Tecla(s, Qt::Key_Return);
    auto *busca = qobject_cast<TfrmBuscaAutomaticaOrva6 *>(ScreenHost::Instance().Top());
    ASSERT_NE(busca, nullptr);
    // Opening the search screen leaves the charge manager's timer off.
    EXPECT_FALSE(charge->TmrControl().Enabled());
    // The search screen's own timer is stopped before it finishes, so it cannot fire after the
    // screen is gone.
    busca->TmrControl().Stop();
    busca->Finish(0);
    CommonDialogs::CloseAll();
    Settle();

    // Missing adapter data: refused before anything starts.
    for (const char *sigla : {"PA", "CA"}) {
        for (int i = 0; i < int(s->Siglas().size()); ++i)
            if (s->Siglas()[size_t(i)].sigla == QLatin1String(sigla))
                s->SelecionaSigla(i);
        // acnCargaSistema is the execute action that Enter triggers.
        s->acnCargaSistema();
        Settle();
        EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("adaptadorNaoEncontrado")) << sigla;
        EXPECT_FALSE(charge->TmrControl().Enabled()) << sigla;
        CommonDialogs::CloseAll();
        Settle();
    }

    // No scanner link yet: the load starts by creating one.
    s->SelecionaSigla(1);
    s->SelecionaPosicao(1);
    {
        // The capture only collects debug output while it lives, so the check is made inside this
        // block.
        DebugCapture log;
        Tecla(s, Qt::Key_Return);
        EXPECT_TRUE(log.contains(QStringLiteral("Conexão não criada")));
    }
    EXPECT_FALSE(CommonDialogs::MessageShowing());
    // With no link, the load is accepted, and the charge manager's timer runs in its
    // create-connection state.
    EXPECT_TRUE(charge->TmrControl().Enabled());
    EXPECT_EQ(charge->Estado(), TControlStatusSistemas::taCreateConnection);
}

TEST_F(Selecao, ExecuteDropsALinkThatNeverConnected)
{
    // The local config says USB, so CreateConnection has a connection type to build with.
    TClass_JsonIni conf;
    TClassConnectionManager &cm = *app->connectionManager;
    cm.SetConfLocal(&conf, QDir(docs.path()).filePath(QStringLiteral("conf_locais.jsn")));
    conf.AddString(QStringLiteral("EQUIPAMENTO"), QStringLiteral("TIPO_CONEXAO"), QStringLiteral("USB"));
    cm.LoadInfoLocal();
    // The factory puts the diagnosis over a loopback transport on the manual clock, so no hardware
    // or real time is involved.
    cm.SetDiagFactory([this](TTypeConexao _Tipo) {
        return std::make_unique<TClassDiagBrisel>(std::make_unique<TClass_Brisel>(
            std::make_unique<TClass_BriselConexao>(_Tipo, std::make_unique<LoopbackTransport>(clock)), clock));
    });
    TfrmSistemasOrva6 *s = AbreSistemas(6101);
    ASSERT_NE(s, nullptr);
    s->SelecionaSigla(1);
    s->SelecionaPosicao(1);
    // A link made and not connected (its port search has not run yet).
    cm.CreateConnection();
    ASSERT_TRUE(cm.GetConnectionCreated());
    ASSERT_FALSE(cm.GetConnected());
    DebugCapture log;
    s->acnCargaSistema();
    EXPECT_TRUE(log.contains(QStringLiteral("Conexão criada - não conectado")));
    EXPECT_FALSE(log.contains(QStringLiteral("Conexão não criada")));
    // The link that never connected is dropped, and the load starts by creating a fresh one.
    EXPECT_FALSE(cm.GetConnectionCreated()); // a fresh link is looked for
    EXPECT_TRUE(charge->TmrControl().Enabled());
    EXPECT_EQ(charge->Estado(), TControlStatusSistemas::taCreateConnection);
    // The connection manager holds &conf, so it is detached before conf goes out of scope.
    cm.SetConfLocal(nullptr, QString());
}

TEST_F(Selecao, ExecuteWithoutASystemIsRefused)
{
    // A model whose only system hides behind "@" leaves nothing to select.
    TClassModelo *modelo = menu().FListaOtto[3]->FLista[0]->FLista[1].get();
    ASSERT_EQ(modelo->FID, 6102u);
    menu().SetCategoriaSelecionada(TMontadoraCategoria::montOtto);
    ASSERT_TRUE(menu().SetInfoByModelID(6102));
    // Adding " @" to every system name hides them all from the list.
    for (auto &sis : modelo->FLista)
        sis->SetNome(QString(), sis->FNome + QStringLiteral(" @"));
    auto tela = std::make_unique<TfrmSistemasOrva6>(*app, *charge);
    tela->PreparaSistemas();
    TfrmSistemasOrva6 *s = tela.get();
    ScreenHost::Instance().Open(std::move(tela));
    Settle();
    s->SelecionaSigla(1);
    EXPECT_EQ(Linhas(s->ListaSistemas()), (QStringList{TraduzUpper(QStringLiteral("buscaAutomatica"))}));
    // Position 0 is the search of the hidden systems; nothing else can be chosen.
    EXPECT_TRUE(menu().BuscaAutomatica());
    // Cleared by hand, so Execute finds neither a system nor the search.
    menu().SetBuscaAutomatica(false);
    menu().SetSistemaSelecionado(nullptr);
    s->acnCargaSistema();
    Settle();
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("selecioneSistema"));
    EXPECT_FALSE(charge->TmrControl().Enabled());
}

TEST_F(Selecao, LoadingErrorsReachOnlyAnOpenSystemsScreen)
{
    TfrmSistemasOrva6 *s = AbreSistemas(6101);
    ASSERT_NE(s, nullptr);
    // The error is raised directly on the charge manager, as a scanner fault would raise it.
    charge->FEventError(QStringLiteral("semRespostaScanner"));
    Settle();
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("semRespostaScanner"));
    // The error shows as a message, and no status dialog is left up.
    EXPECT_FALSE(CommonDialogs::StatusShowing());
    CommonDialogs::CloseAll();
    Settle();
    // Once the screen is finished and freed, the same events show nothing, so no listener of the
    // freed screen remains.
    s->Finish(0);
    Settle();
    ASSERT_EQ(ScreenHost::Instance().Depth(), 0);
    // Freed: nobody listens any more.
    charge->FEventError(QStringLiteral("semRespostaScanner"));
    charge->FEventAfterDiagnosisClose();
    Settle();
    EXPECT_FALSE(CommonDialogs::MessageShowing());
}

TEST_F(Selecao, PartsShopNeedsAKnownScanner)
{
    // An empty config has no serial and no identifier for the scanner.
    TClass_JsonIni conf;
    app->connectionManager->SetConfLocal(&conf, QDir(docs.path()).filePath(QStringLiteral("conf_locais.jsn")));
    TfrmSistemasOrva6 *s = AbreSistemas(6101);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->PartsShopShown());
    // Never connected and nothing connected: nothing to identify the scanner by.
    Tecla(s, Qt::Key_Return);
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("noSerialInfo"));
    EXPECT_FALSE(charge->TmrControl().Enabled());
    CommonDialogs::CloseAll();
    Settle();

    conf.AddString(QStringLiteral("EQUIPAMENTO"), QStringLiteral("NR_SERIE"), QStringLiteral("123456"));
    conf.AddString(QStringLiteral("EQUIPAMENTO"), QStringLiteral("UUID"), QStringLiteral("ab-cd-ef"));
    // Trailing slashes are removed, so exactly one slash comes before "/K".
    QString site = QString::fromLatin1(OnlineEnderecos::LojaPecas);
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    // Language 0, serial, identifier without "-", -1, model 6101, -1, -1; each in Base64.
    EXPECT_EQ(s->EnderecoKestParts(), site + QStringLiteral("/K/D/0/MTIzNDU2/YWJjZGVm/LTE=/NjEwMQ==/LTE=/LTE="));
    // Detached before conf is destroyed, since the connection manager keeps its address.
    app->connectionManager->SetConfLocal(nullptr, QString());
}

TEST_F(Selecao, ModelWithoutSystemsOffersOnlyTheWayBack)
{
    // A model with no systems, so there are no tiles and no rows.
    TfrmSistemasOrva6 *s = AbreSistemas(3102); // KOSSEL VITTA VAN
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->Siglas().empty());
    EXPECT_EQ(s->ListaSistemas()->count(), 0);
    // With nothing to select, none of these keys may open a screen, raise a message or start a
    // load.
    for (Qt::Key k : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Return})
        Tecla(s, k);
    EXPECT_FALSE(CommonDialogs::MessageShowing());
    EXPECT_FALSE(charge->TmrControl().Enabled());
    // This is the only open screen, so going back leaves the host empty.
    Tecla(s, Qt::Key_Backspace);
    EXPECT_EQ(ScreenHost::Instance().Depth(), 0);
}

TEST_F(Selecao, SearchFollowsTheTypingAndCollapsesDuplicates)
{
    menu().SetCategoriaSelecionada(TMontadoraCategoria::montOtto);
    auto tela = std::make_unique<TfrmPesquisaModeloSistemaOrva6>();
    TfrmPesquisaModeloSistemaOrva6 *p = tela.get();
    // Starting from the manufacturers leaves every field empty and editable.
    p->Prepare(TOriginSearchEnum::osMontadora);
    bool fechou = false;
    // Starts non-null, so the test can see the close callback write null.
    TClassMontGrupoModSis *escolhido = &menu().FListaMontGrModSisOtto.front();
    // p is captured by value; the callback reads the choice when the screen closes, because the
    // screen is freed after that.
    ScreenHost::Instance().Open(std::move(tela), [&, p](int) {
        fechou = true;
        escolhido = p->FObjSelecionado;
    });
    Settle();
    EXPECT_EQ(p->Title(), TraduzUpper(QStringLiteral("frmPesquisaModeloSistemaOrva6")));
    EXPECT_EQ(p->Campo(TfrmPesquisaModeloSistemaOrva6::cpMontadora)->placeholderText(),
              TraduzUpper(QStringLiteral("digiteMontadora")));
    // The focus starts in the manufacturer field, ready for typing.
    EXPECT_EQ(p->focusWidget(), p->Campo(TfrmPesquisaModeloSistemaOrva6::cpMontadora));

    // Nothing typed: the search button says so and lists nothing.
    p->acnSearch();
    Settle();
    EXPECT_EQ(CommonDialogs::ShownMessageKey(), QStringLiteral("buscaVazia"));
    EXPECT_EQ(p->Resultados()->count(), 0);
    CommonDialogs::CloseAll();
    Settle();

    // The results follow the typing, with no search button needed.
    QTest::keyClicks(p->Campo(TfrmPesquisaModeloSistemaOrva6::cpMontadora), QStringLiteral("vel"));
    Settle();
    const int comVel = p->Resultados()->count();
    // VELORA's four models, each once although QUENTA 1.3 TURBO has ten systems.
    EXPECT_EQ(comVel, 4);
    QSet<QString> vistos;
    for (int i = 0; i < comVel; ++i) {
        EXPECT_EQ(p->Resultados()->item(i)->text(), QStringLiteral("VELORA"));
        const QString linha = p->Resultados()->Detail(i);
        // Each result row's detail must differ, so a model appears once however many systems
        // matched.
        EXPECT_FALSE(vistos.contains(linha)) << linha.toStdString();
        vistos.insert(linha);
    }
    // No row is current until the keyboard enters the results.
    EXPECT_EQ(p->Resultados()->currentRow(), -1);

    p->Campo(TfrmPesquisaModeloSistemaOrva6::cpModelo)->setFocus();
    // The model text narrows the "vel" results: "livor 1" matches only LIVOR 1.6, whatever the
    // case of the letters.
    QTest::keyClicks(p->Campo(TfrmPesquisaModeloSistemaOrva6::cpModelo), QStringLiteral("livor 1"));
    Settle();
    ASSERT_EQ(p->Resultados()->count(), 1);
    // The role kDet1Role + 1 holds the model name, and + 2 holds the system name.
    EXPECT_EQ(p->Resultados()->item(0)->data(TfrmPesquisaModeloSistemaOrva6::kDet1Role + 1).toString(),
              QStringLiteral("LIVOR 1.6"));

    EXPECT_FALSE(p->SemResultado()->isVisible());

    // Typing that matches nothing empties the list and says so; deleting it back refills it.
    QTest::keyClicks(p->Campo(TfrmPesquisaModeloSistemaOrva6::cpModelo), QStringLiteral("XYZ"));
    Settle();
    EXPECT_EQ(p->Resultados()->count(), 0);
    EXPECT_TRUE(p->SemResultado()->isVisible());
    EXPECT_EQ(p->SemResultado()->text(), Traduz(QStringLiteral("buscaSemResultado")));
    // Three Backspaces remove exactly "XYZ", leaving "livor 1".
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(p->Campo(TfrmPesquisaModeloSistemaOrva6::cpModelo), Qt::Key_Backspace);
    Settle();
    EXPECT_EQ(p->Resultados()->count(), 1);
    EXPECT_FALSE(p->SemResultado()->isVisible());
    EXPECT_TRUE(p->isVisible()); // Backspace edits the field, it does not go back

    // Tab cycles the fields; Down enters the results; Escape there goes back to the typing.
    Tecla(p, Qt::Key_Tab);
    EXPECT_EQ(p->focusWidget(), p->Campo(TfrmPesquisaModeloSistemaOrva6::cpSistema));
    Tecla(p, Qt::Key_Tab);
    EXPECT_EQ(p->focusWidget(), p->Campo(TfrmPesquisaModeloSistemaOrva6::cpMontadora));
    Tecla(p, Qt::Key_Down);
    EXPECT_EQ(p->focusWidget(), p->Resultados());
    EXPECT_EQ(p->Resultados()->currentRow(), 0);
    // The first Escape only leaves the results and clears the current row; the second closes the
    // screen.
    Tecla(p, Qt::Key_Escape);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->focusWidget(), p->Campo(TfrmPesquisaModeloSistemaOrva6::cpMontadora));
    EXPECT_EQ(p->Resultados()->currentRow(), -1);
    Tecla(p, Qt::Key_Escape);
    EXPECT_TRUE(fechou);
    // Closing without a choice leaves the selection null.
    EXPECT_EQ(escolhido, nullptr);
}

TEST_F(Selecao, SearchFromTheModelsKeepsTheManufacturer)
{
    menu().SetCategoriaSelecionada(TMontadoraCategoria::montOtto);
    ASSERT_TRUE(menu().SetInfoByModelID(6201));
    auto tela = std::make_unique<TfrmPesquisaModeloSistemaOrva6>();
    TfrmPesquisaModeloSistemaOrva6 *p = tela.get();
    // Starting from a model fills the fields from the selected model and locks the manufacturer.
    p->Prepare(TOriginSearchEnum::osModelo);
    // The screen is freed once closed: its choice is read where the opener reads it.
    bool fechou = false;
    TClassMontGrupoModSis *escolhido = nullptr;
    ScreenHost::Instance().Open(std::move(tela), [&, p](int) {
        fechou = true;
        escolhido = p->FObjSelecionado;
    });
    Settle();
    using P = TfrmPesquisaModeloSistemaOrva6;
    EXPECT_EQ(p->Campo(P::cpMontadora)->text(), QStringLiteral("VELORA"));
    EXPECT_FALSE(p->Campo(P::cpMontadora)->isEnabled());
    EXPECT_EQ(p->Campo(P::cpGrupo)->text(), QStringLiteral("LIVOR"));
    EXPECT_EQ(p->Campo(P::cpModelo)->text(), QStringLiteral("LIVOR 1.6"));
    EXPECT_TRUE(p->Campo(P::cpSistema)->text().isEmpty());
    EXPECT_EQ(p->focusWidget(), p->Campo(P::cpModelo));
    // The cursor is at the end of the text, so typing adds to the model name.
    EXPECT_EQ(p->Campo(P::cpModelo)->cursorPosition(), p->Campo(P::cpModelo)->text().size());
    // Tab skips the manufacturer that cannot change.
    Tecla(p, Qt::Key_Tab);
    EXPECT_EQ(p->focusWidget(), p->Campo(P::cpSistema));
    Tecla(p, Qt::Key_Tab);
    EXPECT_EQ(p->focusWidget(), p->Campo(P::cpGrupo));
    // Enter searches at once with what the fields hold.
    Tecla(p, Qt::Key_Return);
    ASSERT_EQ(p->Resultados()->count(), 1);
    EXPECT_EQ(p->Resultados()->item(0)->data(P::kDet1Role + 1).toString(), QStringLiteral("LIVOR 1.6"));
    Tecla(p, Qt::Key_Down);
    // Down enters the results and Enter takes the row, closing the screen.
    Tecla(p, Qt::Key_Return);
    EXPECT_TRUE(fechou);
    ASSERT_NE(escolhido, nullptr);
    EXPECT_EQ(escolhido->FModelo->FID, 6201u);
}

TEST_F(Selecao, ChosenSearchResultIsFollowedDownToTheSystemOnce)
{
    TfrmMontadorasOrva6 *m = AbreMontadoras(TMontadoraCategoria::montOtto);
    // Ctrl+F opens the search from the manufacturers.
    Tecla(m, Qt::Key_F, Qt::ControlModifier);
    auto *p = Top<TfrmPesquisaModeloSistemaOrva6>();
    ASSERT_NE(p, nullptr);
    QTest::keyClicks(p->Campo(TfrmPesquisaModeloSistemaOrva6::cpMontadora), QStringLiteral("VELORA"));
    p->Campo(TfrmPesquisaModeloSistemaOrva6::cpSistema)->setFocus();
    QTest::keyClicks(p->Campo(TfrmPesquisaModeloSistemaOrva6::cpSistema), QStringLiteral("ABS LV"));
    Settle();
    ASSERT_EQ(p->Resultados()->count(), 2); // LIVOR 1.6 and LIVOR 2.0
    EXPECT_EQ(p->Resultados()->item(0)->data(TfrmPesquisaModeloSistemaOrva6::kDet1Role + 2).toString(),
              QStringLiteral("ABS LV (17~24)"));
    Tecla(p, Qt::Key_Down);
    Tecla(p, Qt::Key_Return);
    // Following the choice opens the groups and the systems; events are settled twice before the
    // top screen is read.
    Settle();
    Settle();
    auto *s = Top<TfrmSistemasOrva6>();
    ASSERT_NE(s, nullptr);
    // Three screens are open: manufacturers, groups and systems.
    EXPECT_EQ(ScreenHost::Instance().Depth(), 3);
    EXPECT_EQ(menu().ModeloSelecionado()->FID, 6201u);
    ASSERT_NE(menu().SistemaSelecionado(), nullptr);
    EXPECT_EQ(menu().SistemaSelecionado()->FID, 312u);
    EXPECT_EQ(menu().SiglaSelecionada()->FSigla, QStringLiteral("AB"));
    // The pending search is cleared once followed, so it is followed only once.
    EXPECT_EQ(menu().PesquisaPendente(), nullptr);

    // Back, then LIVOR 2.0 by hand: its own first tile, not the system searched before.
    Tecla(s, Qt::Key_Escape);
    auto *g = Top<TfrmGrupoModeloOrva6>();
    ASSERT_NE(g, nullptr);
    // The groups screen comes back with the focus on the models, ready for Down.
    EXPECT_TRUE(g->FocoNosModelos());
    Tecla(g, Qt::Key_Down);
    EXPECT_EQ(menu().ModeloSelecionado()->FID, 6202u);
    Tecla(g, Qt::Key_Right);
    s = Top<TfrmSistemasOrva6>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->SiglaPosition(), 0);
    // No system is carried over from the earlier search.
    EXPECT_EQ(menu().SistemaSelecionado(), nullptr);
}

TEST_F(Selecao, StalePendingResultIsNotFollowedIntoAnotherModel)
{
    // A pending row of LIVOR 1.6's ABS, then LIVOR 2.0 chosen: the row is dropped.
    TClassMontGrupoModSis *linha = nullptr;
    // The row is matched by both model id and system id.
    for (auto &r : menu().FListaMontGrModSisOtto)
        if (r.FModelo->FID == 6201 && r.FSistema->FID == 312)
            linha = &r;
    ASSERT_NE(linha, nullptr);
    // The match kind marks this as a system match, so following it selects the system.
    linha->FKindMatch = TSearchEnum::seSis;
    menu().SetPesquisaPendente(linha);
    TfrmSistemasOrva6 *s = AbreSistemas(6202);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->SiglaPosition(), 0);
    EXPECT_EQ(menu().SistemaSelecionado(), nullptr);
    // The stale row is dropped even though it was not followed.
    EXPECT_EQ(menu().PesquisaPendente(), nullptr);

    // The same row for its own model is followed.
    s->Finish(0);
    Settle();
    menu().SetPesquisaPendente(linha);
    s = AbreSistemas(6201);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(menu().SistemaSelecionado(), nullptr);
    EXPECT_EQ(menu().SistemaSelecionado()->FID, 312u);
}

TEST_F(Selecao, Screenshots)
{
    const QString dir = QStringLiteral(ORVA6_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    // The database is rebuilt in each screen language, German loading its mnuGR data.
    for (const auto &[idioma, sufixo] :
         {std::pair{TTipoIdioma::Portugues, "pt"}, std::pair{TTipoIdioma::Alemao, "de"}}) {
        // The database in the language of the screen, as the program loads it.
        db.reset();
        db = std::make_unique<SampleDb>(idioma == TTipoIdioma::Alemao ? TMnuIdioma::mnuGR : TMnuIdioma::mnuPT);
        ASSERT_TRUE(db->ok());
        menu().LoadSearcValues(TMontadoraCategoria::montOtto);
        UseLanguage(idioma);
        const QString suf = QString::fromLatin1(sufixo);
        TfrmMontadorasOrva6 *m = AbreMontadoras(TMontadoraCategoria::montOtto);
        Tecla(m, Qt::Key_Right);
        Tecla(m, Qt::Key_Right);
        Tecla(m, Qt::Key_Right);
        // grab renders the screen as it is now, with the cursor on VELORA.
        EXPECT_TRUE(m->grab().save(dir + QStringLiteral("/selection-manufacturers-") + suf + QStringLiteral(".png")));
        Tecla(m, Qt::Key_Return);
        auto *g = Top<TfrmGrupoModeloOrva6>();
        ASSERT_NE(g, nullptr);
        Tecla(g, Qt::Key_Right);
        EXPECT_TRUE(g->grab().save(dir + QStringLiteral("/selection-models-") + suf + QStringLiteral(".png")));
        Tecla(g, Qt::Key_Right);
        auto *s = Top<TfrmSistemasOrva6>();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->HomeButton()->text(), TraduzUpper(QStringLiteral("inicio")));
        // Right goes to IJ and two Downs reach its CAN FD system, whose warning shows because no
        // scanner is connected.
        Tecla(s, Qt::Key_Right);
        Tecla(s, Qt::Key_Down);
        Tecla(s, Qt::Key_Down);
        EXPECT_TRUE(s->CanFDWarningShown());
        EXPECT_TRUE(s->grab().save(dir + QStringLiteral("/selection-systems-") + suf + QStringLiteral(".png")));
        // Ctrl+L opens the search from the systems with the model field locked.
        Tecla(s, Qt::Key_L, Qt::ControlModifier);
        auto *p = Top<TfrmPesquisaModeloSistemaOrva6>();
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(p->Campo(TfrmPesquisaModeloSistemaOrva6::cpModelo)->isEnabled());
        // The system field is cleared before typing, so only "VX" filters.
        p->Campo(TfrmPesquisaModeloSistemaOrva6::cpSistema)->clear();
        QTest::keyClicks(p->Campo(TfrmPesquisaModeloSistemaOrva6::cpSistema), QStringLiteral("VX"));
        Settle();
        EXPECT_EQ(p->Resultados()->count(), 2);
        EXPECT_TRUE(p->grab().save(dir + QStringLiteral("/selection-search-") + suf + QStringLiteral(".png")));
        Tecla(p, Qt::Key_Escape);
        // Escape closes the search, and Home then closes the whole chain before the next language.
        Tecla(s, Qt::Key_Home);
        Settle();
        EXPECT_EQ(ScreenHost::Instance().Depth(), 0);
    }
}

} // namespace
