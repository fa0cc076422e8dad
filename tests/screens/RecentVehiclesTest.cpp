// The recently accessed vehicles over the simulated scanner (in process, manual clock): the
// choice dialog, the list read from the scanner's file (also when pieces of it are lost), a
// diagnosis reopened from a recent vehicle through the loading manager up to a communicating
// diagnosis menu and the list read again afterwards, the failures, keys alone, and screenshots
// in Portuguese and German.

#include "AppObjects.h"
#include "DebugCapture.h"
#include "FaultPlan.h"
#include "QtPrinters.h"
#include "RecordingDialogs.h"
#include "SampleDb.h"
#include "ScannerProfile.h"
#include "ScannerFiles.h"
#include "ScreenHost.h"
#include "ScreenList.h"
#include "ScreenMetrics.h"
#include "ScreensTestSupport.h"
#include "SimulatedAppTest.h"
#include "SimulatedVehicleConnection.h"
#include "TClassConnectionManager.h"
#include "TClassMenu.h"
#include "TClassMnuManager.h"
#include "TClass_ChargeManager.h"
#include "TfrmEscolhaUltimosOrva6.h"
#include "TfrmMenuDiagnosticoOrva6.h"
#include "TfrmUltAcessadosOrva6.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

const QString kTarven = QStringLiteral(VEHICLES_DIR "/tarven-luma-16-flex.json");

// A record file as the scanner writes it around `json`.
QByteArray arquivo(const QByteArray &json)
{
    QByteArray out(8, '\0');
    out[0] = char(json.size() + 1);
    return out + json + '\0';
}

class RecentVehicles : public SimulatedAppTest
{
protected:
    void connect(const QStringList &_Faults = {}, TMnuIdioma _Idioma = TMnuIdioma::mnuPT,
                 TTipoIdioma _App = TTipoIdioma::Portugues)
    {
        ConnectApp(kTarven, _Faults, _Idioma, _App);
    }
    TfrmUltAcessadosOrva6 *open()
    {
        auto tela = std::make_unique<TfrmUltAcessadosOrva6>(*app, *charge);
        lista = tela.get();
        lista->TmrControl().SetAutoRun(false);
        lista->Prepare();
        ScreenHost::Instance().Open(std::move(tela), [this](int) { lista = nullptr; });
        return lista;
    }
    void Tick() override
    {
        if (lista)
            lista->TmrControl().RunDue();
    }
    void loaded()
    {
        pump(60000, [this] { return !lista || lista->Carregada(); });
        ASSERT_TRUE(lista) << dialogs.calls.join('\n').toStdString();
        ASSERT_TRUE(lista->Carregada()) << dialogs.calls.join('\n').toStdString();
    }
    void key(QWidget *_To, Qt::Key _Key) { QTest::keyClick(_To, _Key); }
    void shot(QWidget *_W, const QString &_Name)
    {
        const QString pasta = QStringLiteral(ORVA6_SCREENSHOT_DIR "/../recent");
        QDir().mkpath(pasta);
        EXPECT_TRUE(_W->grab().save(pasta + QLatin1Char('/') + _Name + QStringLiteral(".png")));
    }

    TfrmUltAcessadosOrva6 *lista = nullptr;
};

// Pieces of the file lost on the way are fetched again; every access shows, in file order,
// a heavy vehicle in its own colour.
TEST_F(RecentVehicles, TheListComesFromTheScannerEvenWithLostPieces)
{
    connect({"c4-lose=1,4"});
    ASSERT_FALSE(HasFatalFailure());
    open();
    loaded();
    EXPECT_TRUE(log.anyStartsWith("FileBytesReceivedManager.GetBuraco - Encontrou buraco"));
    EXPECT_TRUE(dialogs.called("ShowProgress carregandoInformacoes/ " + QString::number(
                                   sim->Files().Find("LSYSLOAD.INF")->size())))
        << dialogs.calls.join('\n').toStdString();
    EXPECT_TRUE(dialogs.called("CloseProgress"));
    ScreenList *l = lista->Lista();
    ASSERT_EQ(l->count(), 5);
    const QStringList titulos{"TARVEN LUMA LUMA 1.6 FLEX (15~22)", "TARVEN LUMA LUMA 1.6 FLEX (15~22)",
                              "TARVEN SERRA SERRA 2.0 TURBO (19~24)", "BRONTAR (HEAVY) BX SERIES BX 2430 (14~22)",
                              "MIRELDA ORBE ORBE 1.4 (16~23)"};
    for (int i = 0; i < l->count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(l->item(i)->text(), titulos[i]);
        EXPECT_EQ(l->Tag(i), i);
    }
    EXPECT_EQ(l->Detail(0), "MOTRONIX T4 FLEX");
    EXPECT_EQ(l->Side(0), "12/06/2025 10:21:05");
    EXPECT_EQ(l->Detail(3), "DX-12 EDC");
    EXPECT_TRUE(l->LineColor(3).isValid());
    EXPECT_FALSE(l->LineColor(0).isValid());
    EXPECT_EQ(lista->Registros()[0].FListaDtc.size(), 3u);
}

// Up, Down and Enter alone: the chosen access opens its system's diagnosis menu through the
// loading manager, as a system chosen by hand; once it closes, the list is read again.
TEST_F(RecentVehicles, KeysReopenADiagnosisAndTheListIsReadAgain)
{
    connect();
    ASSERT_FALSE(HasFatalFailure());
    open();
    loaded();
    key(lista, Qt::Key_Down);
    key(lista, Qt::Key_Down);
    EXPECT_EQ(lista->Lista()->currentRow(), 2);
    key(lista, Qt::Key_Up);
    EXPECT_EQ(lista->Lista()->currentRow(), 1);
    const int pedidosAntes = int(log.lines().filter(QStringLiteral("RequestFileSize: ")).size());
    key(lista, Qt::Key_Return);
    pump(60000, [this] {
        TfrmMenuDiagnosticoOrva6 *m = diagnosis();
        return m && m->Tab(TMenuOptionTCUI::optionT)->isEnabled();
    });
    TfrmMenuDiagnosticoOrva6 *m = diagnosis();
    ASSERT_TRUE(m) << dialogs.calls.join('\n').toStdString();
    ASSERT_TRUE(m->Tab(TMenuOptionTCUI::optionT)->isEnabled()) << dialogs.calls.join('\n').toStdString();
    EXPECT_EQ(aberturas, 1);
    ASSERT_TRUE(MenuModel()->SistemaSelecionado());
    EXPECT_EQ(MenuModel()->SistemaSelecionado()->FID, 102);
    EXPECT_EQ(MenuModel()->ModeloSelecionado()->FID, 1102);

    dialogs.resultAnswers = {1, 1, 1, 1};
    key(m, Qt::Key_Escape);
    const auto pedidos = [this] { return int(log.lines().filter(QStringLiteral("RequestFileSize: ")).size()); };
    pump(20000, [&] { return lista && !diagnosis() && pedidos() > pedidosAntes && lista->Carregada(); });
    ASSERT_TRUE(lista);
    EXPECT_FALSE(diagnosis());
    EXPECT_TRUE(lista->Carregada()) << dialogs.calls.join('\n').toStdString();
    EXPECT_GT(pedidos(), pedidosAntes);
    // The scanner noted the load: the access to that system now comes first.
    ASSERT_EQ(lista->Lista()->count(), 5);
    EXPECT_EQ(lista->Lista()->Detail(0), "ABS BR9");
    EXPECT_EQ(lista->Lista()->Detail(1), "MOTRONIX T4 FLEX");
}

// An access whose model the database lacks says so and leaves the list; a file that is no
// array of records, or one that cannot be read, says so and closes the screen.
TEST_F(RecentVehicles, Failures)
{
    const struct
    {
        const char *name;
        QByteArray file; // empty: the scanner holds none
        const char *message;
        bool closes;
    } cases[] = {
        {"unknown model",
         arquivo(R"j([{"str_data":"01/01/2025","str_montadora":"X","str_grupo_modelo":"Y","str_modelo":"Z",)j"
                 R"j("str_sistema":"S","str_ano":"(10~12)","sistema_id":101,"modelo_id":9999,"categoria":0}])j"),
         "Information Atencao/modeloOuSistemaNLocal", false},
        {"number in the array", arquivo(R"j([{"str_data":"x","sistema_id":101,"modelo_id":1102}, 5])j"),
         "Information Informacao/ultAcessadosError", true},
        {"no file", QByteArray(), "Information Informacao/ultAcessadosError", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        connect();
        ASSERT_FALSE(HasFatalFailure());
        if (c.file.isEmpty()) {
            sim->Files() = ScannerFiles();
        } else {
            sim->Files().Add("LSYSLOAD.INF", c.file);
        }
        dialogs.calls.clear();
        dialogs.resultAnswers = {1};
        open();
        pump(30000, [this] { return !lista || lista->Carregada(); });
        if (!c.closes) {
            ASSERT_TRUE(lista);
            key(lista, Qt::Key_Return);
        }
        Settle();
        EXPECT_TRUE(dialogs.called(c.message)) << dialogs.calls.join('\n').toStdString();
        EXPECT_EQ(lista == nullptr, c.closes);
        EXPECT_EQ(aberturas, 0);
        TearDown();
    }
}

// The choice dialog: Left and Right point, Enter takes, Escape leaves without a choice, Enter
// with nothing pointed at asks for a choice.
TEST(RecentChoice, KeysPointTakeAndLeave)
{
    RecordingDialogs dialogs;
    UseLanguage(TTipoIdioma::Portugues);
    const struct
    {
        std::vector<Qt::Key> keys;
        TTypeOpcaoUltimos choice;
        bool open; // still open after the keys
    } cases[] = {
        {{Qt::Key_Right, Qt::Key_Return}, TTypeOpcaoUltimos::ouUltBuscaAutom, false},
        {{Qt::Key_Right, Qt::Key_Left, Qt::Key_Return}, TTypeOpcaoUltimos::ouUltAcessados, false},
        {{Qt::Key_Right, Qt::Key_Escape}, TTypeOpcaoUltimos::ouNone, false},
        {{Qt::Key_Return}, TTypeOpcaoUltimos::ouNone, true},
    };
    for (const auto &c : cases) {
        auto tela = std::make_unique<TfrmEscolhaUltimosOrva6>();
        TfrmEscolhaUltimosOrva6 *d = tela.get();
        TTypeOpcaoUltimos escolha = TTypeOpcaoUltimos::ouNone;
        bool fechado = false;
        ScreenHost::Instance().Open(std::move(tela), [&](int) {
            escolha = d->OpcaoEscolhida();
            fechado = true;
        });
        Settle();
        dialogs.calls.clear();
        for (Qt::Key k : c.keys)
            QTest::keyClick(d, k);
        Settle();
        EXPECT_EQ(escolha, c.choice);
        EXPECT_EQ(fechado, !c.open);
        if (c.open) {
            EXPECT_TRUE(dialogs.called("Information Informacao/escolhaOpcao"));
            d->Finish(0);
            Settle();
        }
    }
}

struct ShotCase
{
    const char *lang;
    TMnuIdioma mnu;
    TTipoIdioma app;
};

class RecentShots : public RecentVehicles, public ::testing::WithParamInterface<ShotCase>
{
};

TEST_P(RecentShots, BothScreens)
{
    const ShotCase c = GetParam();
    connect({}, c.mnu, c.app);
    ASSERT_FALSE(HasFatalFailure());
    auto escolha = std::make_unique<TfrmEscolhaUltimosOrva6>();
    TfrmEscolhaUltimosOrva6 *d = escolha.get();
    ScreenHost::Instance().Open(std::move(escolha), [](int) {});
    Settle();
    QTest::keyClick(d, Qt::Key_Left);
    EXPECT_EQ(d->Apontada(), TTypeOpcaoUltimos::ouUltAcessados);
    const QString esperado = c.app == TTipoIdioma::Alemao ? "ZULETZT DIAGNOSTIZIERTE FAHRZEUGE"
                                                          : "VEÍCULOS ACESSADOS RECENTEMENTE";
    EXPECT_EQ(d->Botao(0)->text(), esperado);
    shot(d, QStringLiteral("choice-%1").arg(QLatin1String(c.lang)));
    d->Finish(0);
    Settle();

    open();
    loaded();
    EXPECT_EQ(lista->Title(), esperado);
    shot(lista, QStringLiteral("recent-%1").arg(QLatin1String(c.lang)));

    // The big buttons of the choice fit every common screen.
    const QString pasta = QStringLiteral(ORVA6_SCREENSHOT_DIR "/../recent");
    for (const QSize &size : kScreenSizes) {
        SCOPED_TRACE(size.width());
        ScreenMetrics::SetGeometry(QRect(QPoint(0, 0), size));
        TfrmEscolhaUltimosOrva6 tela;
        tela.show();
        ExpectFits(&tela, size,
                   pasta + QStringLiteral("/choice-%1x%2-%3.png").arg(size.width()).arg(size.height()).arg(c.lang));
    }
    ScreenMetrics::SetGeometry({});
}

INSTANTIATE_TEST_SUITE_P(Languages, RecentShots,
                         ::testing::Values(ShotCase{"pt", TMnuIdioma::mnuPT, TTipoIdioma::Portugues},
                                           ShotCase{"de", TMnuIdioma::mnuGR, TTipoIdioma::Alemao}),
                         [](const auto &_Info) { return std::string(_Info.param.lang); });

} // namespace
