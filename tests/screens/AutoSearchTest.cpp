// The automatic search over the simulated scanner (in process, manual clock): which systems can
// be searched, the order of the scanner commands, a system that never ends, a cancel, the
// result read back from the scanner (also when pieces of it are lost, or it is empty or
// unreadable), a result line that opens its system's diagnosis, keys alone, and screenshots
// in Portuguese and German.

#include "AppObjects.h"
#include "DebugCapture.h"
#include "FaultPlan.h"
#include "QtPrinters.h"
#include "RecordingDialogs.h"
#include "SampleDb.h"
#include "ScannerFiles.h"
#include "ScannerProfile.h"
#include "ScreenHost.h"
#include "ScreenList.h"
#include "ScreensTestSupport.h"
#include "SimulatedAppTest.h"
#include "SimulatedVehicleConnection.h"
#include "TClassAdaptador.h"
#include "TClassAssocSistema.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClassMnuManager.h"
#include "TClassModelo.h"
#include "TClass_ChargeManager.h"
#include "TfrmBuscaAutomaticaOrva6.h"
#include "TfrmMenuDiagnosticoOrva6.h"
#include "TfrmResultadoBuscaAutomaticaOrva6.h"
#include "TfrmSistemasOrva6.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

namespace {

const QString kTarven = QStringLiteral(VEHICLES_DIR "/tarven-luma-16-flex.json");
constexpr qint32 kLuma16 = 1102;

// A record file as the scanner writes it around `json`.
QByteArray arquivo(const QByteArray &json)
{
    QByteArray out(8, '\0');
    out[0] = char((json.size() + 1) & 0xFF);
    out[1] = char((json.size() + 1) >> 8);
    return out + json + '\0';
}

// The Tarven whose ABS the scanner never finishes in a search.
QString tarvenComAbsMudo(const QTemporaryDir &_Dir)
{
    QFile in(kTarven);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray texto = in.readAll();
    auto v = nlohmann::ordered_json::parse(texto.begin(), texto.end(), nullptr, true, true);
    for (auto &s : v["systems"])
        if (s["system"] == 102)
            s["autoSearch"] = "silent";
    const QString caminho = _Dir.filePath(QStringLiteral("tarven-abs-mudo.json"));
    QFile out(caminho);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::fromStdString(v.dump(1)));
    return caminho;
}

class AutoSearch : public SimulatedAppTest
{
protected:
    void connect(const QString &_Vehicle = kTarven, const QStringList &_Faults = {},
                 TMnuIdioma _Idioma = TMnuIdioma::mnuPT, TTipoIdioma _App = TTipoIdioma::Portugues)
    {
        ConnectApp(_Vehicle, _Faults, _Idioma, _App);
        if (HasFatalFailure())
            return;
        TClassMenu &m = db->menu();
        m.SetCategoriaSelecionada(TMontadoraCategoria::montOtto);
        ASSERT_TRUE(m.SetInfoByModelID(kLuma16));
    }
    // The systems screen of the Luma with its "AUTO" tile's search line chosen.
    TfrmSistemasOrva6 *sistemasNaBusca()
    {
        auto tela = std::make_unique<TfrmSistemasOrva6>(*app, *charge);
        TfrmSistemasOrva6 *s = tela.get();
        s->PreparaSistemas();
        ScreenHost::Instance().Open(std::move(tela), [](int) {});
        Settle();
        s->SelecionaSigla(0);
        s->SelecionaPosicao(1);
        EXPECT_TRUE(MenuModel()->BuscaAutomatica());
        return s;
    }
    void Tick() override
    {
        ScreenBase *top = ScreenHost::Instance().Top();
        if (auto *b = qobject_cast<TfrmBuscaAutomaticaOrva6 *>(top))
            busca = b;
        if (auto *r = qobject_cast<TfrmResultadoBuscaAutomaticaOrva6 *>(top))
            resultado = r;
        if (busca)
            busca->TmrControl().RunDue();
        if (resultado)
            resultado->TmrControl().RunDue();
    }
    // The 65 commands the scanner received, as "sub-command: data".
    QStringList comandos65() const
    {
        QStringList out;
        for (const QByteArray &r : vehicle->InfoRecords()) {
            if (r.size() < 2 || quint8(r[0]) != 0x65)
                continue;
            QByteArray dados = r.mid(2);
            if (quint8(r[1]) == 0x06)
                out << QStringLiteral("06 ") + QString::fromLatin1(dados.toHex(' ').toUpper());
            else
                out << QStringLiteral("%1 ").arg(quint8(r[1]), 2, 16, QLatin1Char('0'))
                           + QString::fromLatin1(dados.left(dados.indexOf('\0')));
        }
        return out;
    }
    int quantos(const QString &_Sub) const
    {
        return int(comandos65().filter(QRegularExpression(QStringLiteral("^") + _Sub + QLatin1Char(' '))).size());
    }
    TfrmResultadoBuscaAutomaticaOrva6 *abreResultado()
    {
        auto tela = std::make_unique<TfrmResultadoBuscaAutomaticaOrva6>(*app, *charge);
        resultado = tela.get();
        resultado->Prepare();
        ScreenHost::Instance().Open(std::move(tela), [](int) {});
        return resultado;
    }
    bool resultadoAberto() const { return resultado && resultado->Carregada(); }
    void shot(QWidget *_W, const QString &_Name)
    {
        const QString pasta = QStringLiteral(ORVA6_SCREENSHOT_DIR "/../autosearch");
        QDir().mkpath(pasta);
        EXPECT_TRUE(_W->grab().save(pasta + QLatin1Char('/') + _Name + QStringLiteral(".png")));
    }

    QPointer<TfrmBuscaAutomaticaOrva6> busca;
    QPointer<TfrmResultadoBuscaAutomaticaOrva6> resultado;
};

} // namespace

// Only single adapters for the OBD socket are searched: the OBD cable (86, or 0 for it), an
// adapter named "OBD", the CAN FD adapter on an X-family scanner that has CAN FD programmed.
TEST(AutoSearchRules, WhichAdaptersAreSearched)
{
    TClassMenu menu;
    for (const auto &[id, nome] : std::vector<std::pair<int, QString>>{
             {86, "OBD CABLE"}, {85, "CAN FD ADAPTER"}, {75, "OBD"}, {76, "OBD J1962"}, {12, "14-PIN ADAPTER"}}) {
        TClassAdaptador a;
        a.FID = quint32(id);
        a.FNome = nome;
        menu.FListaAdaptador.push_back(a);
    }
    const struct
    {
        int adaptador;
        bool canFd;
        bool busca;
    } casos[] = {
        {86, false, true},  {0, false, true},   {85, false, false}, {85, true, true},   {75, false, true},
        {76, false, false}, {12, false, false}, {201, true, false}, {40, false, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.adaptador);
        TClassAssocSistema s;
        s.FAdaptadorID = quint8(c.adaptador);
        int perguntas = 0;
        EXPECT_EQ(TfrmBuscaAutomaticaOrva6::Pesquisavel(s, menu,
                                                        [&] {
                                                            ++perguntas;
                                                            return c.canFd;
                                                        }),
                  c.busca);
        // The scanner is asked about CAN FD only for the CAN FD adapter.
        EXPECT_EQ(perguntas > 0, c.adaptador == 85);
    }
}

// The connected scanner decides for the CAN FD adapter: a V4 (not of the X family) never, a V6
// with CAN FD programmed yes.
TEST_F(AutoSearch, TheCanFdAdapterNeedsAnXScannerWithCanFd)
{
    for (const char *perfil : {"brisel-v4.json", "brisel-v6.json"}) {
        SCOPED_TRACE(perfil);
        db.reset(); // the menu model is the process's: the old one goes first
        db = std::make_unique<SampleDb>(TMnuIdioma::mnuPT);
        ASSERT_TRUE(db->ok());
        std::unique_ptr<TClassConnectionManager> manager;
        ConnectSimulatedVehicle(kTarven, dir.path(), clock, conf, manager, sim, vehicle,
                                ScannerProfile::FromFile(QStringLiteral(SCANNER_PROFILES_DIR "/") + perfil));
        ASSERT_FALSE(HasFatalFailure());
        AppSettings settings;
        settings.documentsFolder = dir.path();
        app = std::make_unique<AppObjects>(settings, clock);
        app->connectionManager = std::move(manager);
        app->mnuManager.reset();
        TClassAssocSistema canFd;
        canFd.FSigla = QStringLiteral("IJ");
        canFd.FAdaptadorID = 85;
        TfrmBuscaAutomaticaOrva6 tela(*app);
        EXPECT_EQ(tela.AddSistema(canFd), QLatin1String(perfil) == QLatin1String("brisel-v6.json"));
        app.reset();
    }
}

// Two acronyms with two and one systems: the vehicle's names go once, each system's name, year
// range and data once per system, in the order of the work list; the progress title follows
// the acronym; the scanner's result then lists what answered.
TEST_F(AutoSearch, TwoAcronymsThreeSystems)
{
    connect();
    ASSERT_FALSE(HasFatalFailure());
    TClassModelo *modelo = MenuModel()->ModeloSelecionado();
    ASSERT_TRUE(modelo);
    // Copies of the Luma's systems: the gearbox under the injection's acronym.
    std::vector<TClassAssocSistema> sistemas;
    for (qint32 id : {101, 102, 105})
        for (const auto &s : modelo->FLista)
            if (s->FID == quint32(id))
                sistemas.push_back(*s);
    ASSERT_EQ(sistemas.size(), 3u);
    sistemas[2].FSigla = QStringLiteral("IJ");
    sistemas[1].FFaixaAno = QStringLiteral("1990 > 2005");

    auto tela = std::make_unique<TfrmBuscaAutomaticaOrva6>(*app);
    busca = tela.get();
    for (TClassAssocSistema &s : sistemas)
        EXPECT_TRUE(busca->AddSistema(s));
    int fins = 0;
    busca->FEventEndBA = [&] {
        ++fins;
        busca->Finish(1);
    };
    const QString antes = QDate::currentDate().toString(QStringLiteral("dd/MM/yy"));
    busca->Prepare();
    ScreenHost::Instance().Open(std::move(tela), [](int) {});
    pump(60000, [&] { return fins > 0; });
    ASSERT_EQ(fins, 1) << dialogs.calls.join('\n').toStdString();

    const QStringList c = comandos65();
    ASSERT_EQ(c.size(), 13) << c.join('\n').toStdString();
    EXPECT_TRUE(c[0].startsWith("00 ")) << c[0].toStdString();
    // Today's date as the scanner will store it, whatever the program's own clock says.
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yy"));
    EXPECT_TRUE(c[0].startsWith(QStringLiteral("00 ") + hoje) || c[0].startsWith(QStringLiteral("00 ") + antes))
        << c[0].toStdString();
    EXPECT_EQ(c.mid(1, 3), (QStringList{"01 TARVEN", "02 LUMA", "03 LUMA 1.6 FLEX"}));
    // Total 3, index from 1, program model, model, system, petrol, adapter 86 (0x56).
    EXPECT_EQ(c.mid(4), (QStringList{"04 MOTRONIX T4 FLEX", "05 (15~22)", "06 03 01 00 02 04 4E 00 65 00 56",
                                     "04 AUTOSHIFT 6", "05 (15~22)", "06 03 02 00 01 04 4E 00 69 00 56", "04 ABS BR9",
                                     "05 1990~2005", "06 03 03 00 01 04 4E 00 66 00 56"}));
    EXPECT_TRUE(dialogs.called("ShowProgress Busca automática: Injeção eletrônica/ 3"))
        << dialogs.calls.join('\n').toStdString();
    EXPECT_TRUE(dialogs.called("ProgressTitle Busca automática: Freios ABS"));
    EXPECT_EQ(dialogs.calls.filter("ProgressTitle").size(), 1);
    EXPECT_TRUE(log.anyStartsWith("Busca automatica OK do sistema: 105 - AUTOSHIFT 6"));
    EXPECT_FALSE(log.anyStartsWith("Timeout Busca automática"));
}

// The "AUTO" line of the systems screen searches every system of the model; a system the
// scanner never finishes is left after 61 s and the next one follows; the result opens over
// the search and a line of it opens that system's diagnosis by keys alone.
TEST_F(AutoSearch, ASilentSystemIsLeftAndAResultLineOpensItsDiagnosis)
{
    connect(tarvenComAbsMudo(dir));
    ASSERT_FALSE(HasFatalFailure());
    TfrmSistemasOrva6 *s = sistemasNaBusca();
    QTest::keyClick(s, Qt::Key_Return);
    Settle();
    ASSERT_TRUE(qobject_cast<TfrmBuscaAutomaticaOrva6 *>(ScreenHost::Instance().Top()));
    pump(30000, [&] { return quantos("06") == 2; });
    ASSERT_EQ(quantos("06"), 2) << comandos65().join('\n').toStdString();
    const qint64 entregue = clock.nowMs();
    pump(70000, [&] { return quantos("04") == 3; });
    ASSERT_EQ(quantos("04"), 3);
    EXPECT_GE(clock.nowMs() - entregue, TfrmBuscaAutomaticaOrva6::kTimeoutSistemaMs);
    EXPECT_LT(clock.nowMs() - entregue, TfrmBuscaAutomaticaOrva6::kTimeoutSistemaMs + 500);
    EXPECT_TRUE(log.anyStartsWith("Timeout Busca automática"));

    pump(30000, [&] { return resultadoAberto(); });
    ASSERT_TRUE(resultadoAberto()) << dialogs.calls.join('\n').toStdString();
    ScreenList *l = resultado->Lista();
    ASSERT_EQ(l->count(), 2);
    EXPECT_EQ(l->item(0)->text(), "MOTRONIX T4 FLEX");
    EXPECT_EQ(l->Detail(0), "TARVEN LUMA LUMA 1.6 FLEX (15~22)");
    EXPECT_EQ(l->Side(0), "DTC: 5");
    EXPECT_EQ(l->item(1)->text(), "AUTOSHIFT 6");
    EXPECT_EQ(l->Side(1), "DTC: 2");
    EXPECT_TRUE(busca) << "the search stays under its result";

    QTest::keyClick(resultado, Qt::Key_Down);
    QTest::keyClick(resultado, Qt::Key_Return);
    pump(60000, [this] {
        TfrmMenuDiagnosticoOrva6 *m = diagnosis();
        return m && m->Tab(TMenuOptionTCUI::optionT)->isEnabled();
    });
    TfrmMenuDiagnosticoOrva6 *m = diagnosis();
    ASSERT_TRUE(m) << dialogs.calls.join('\n').toStdString();
    EXPECT_EQ(aberturas, 1);
    EXPECT_EQ(m->Steps().SistemaID(), 105);
    EXPECT_EQ(MenuModel()->ModeloSelecionado()->FID, quint32(kLuma16));
    EXPECT_FALSE(MenuModel()->BuscaAutomatica());

    // Closing the diagnosis leaves the result; closing the result closes the search too.
    dialogs.resultAnswers = {1, 1, 1, 1};
    QTest::keyClick(m, Qt::Key_Escape);
    pump(20000, [&] { return !diagnosis(); });
    ASSERT_EQ(ScreenHost::Instance().Top(), resultado.data());
    QTest::keyClick(resultado, Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(busca);
    EXPECT_EQ(ScreenHost::Instance().Top(), s);
}

// Cancel stops at the next polling step and still opens the result of what was searched.
TEST_F(AutoSearch, CancelStillOpensTheResult)
{
    connect();
    ASSERT_FALSE(HasFatalFailure());
    TfrmSistemasOrva6 *s = sistemasNaBusca();
    QTest::keyClick(s, Qt::Key_Return);
    pump(30000, [&] { return quantos("06") == 1; });
    ASSERT_EQ(quantos("06"), 1);
    ASSERT_TRUE(dialogs.onCancel);
    dialogs.resultAnswers = {1};
    dialogs.onCancel();
    pump(30000, [&] { return resultadoAberto(); });
    EXPECT_TRUE(dialogs.called("Information Informacao/operacaoCancelada")) << dialogs.calls.join('\n').toStdString();
    EXPECT_TRUE(log.anyStartsWith("AguardaFimSistema - Cancelar"));
    EXPECT_TRUE(log.anyStartsWith("RespostaCancel"));
    ASSERT_TRUE(resultadoAberto());
    EXPECT_EQ(quantos("06"), 1) << "no system after the cancel";
    ASSERT_EQ(resultado->Lista()->count(), 1);
    EXPECT_EQ(resultado->Lista()->item(0)->text(), "MOTRONIX T4 FLEX");
}

// A model without a system on the OBD socket is not searched.
TEST_F(AutoSearch, NothingToSearchSaysSo)
{
    connect();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(MenuModel()->SetInfoByModelID(1101)); // every system on another cable or a group
    TfrmSistemasOrva6 *s = sistemasNaBusca();
    QTest::keyClick(s, Qt::Key_Return);
    Settle();
    EXPECT_TRUE(dialogs.called("Information Informacao/lblNoObd2SystemsEncountered"))
        << dialogs.calls.join('\n').toStdString();
    EXPECT_EQ(ScreenHost::Instance().Top(), s);
    EXPECT_TRUE(comandos65().isEmpty());
}

// The result read from the scanner: pieces lost on the way (the first one too) are fetched
// again; member names in any case; a heavy vehicle in its colour; an empty or unreadable
// result, or none, says so and closes.
TEST_F(AutoSearch, TheResultFileWhateverTheScannerSends)
{
    const QByteArray minusculas =
        arquivo(R"j({"str_grupo_modelo":"LUMA","str_montadora":"TARVEN","str_modelo":"LUMA 1.6 FLEX","categoria":0,)j"
                R"j("modelo_id":1102,"str_data":"01/02/26 08:30","sistemas_comuni":[{"qtd_dtc":7,)j"
                R"j("str_sistema":"ABS BR9","sistema_id":102,"str_ano":"(15~22)"}]})j");
    const QByteArray pesado =
        arquivo(R"j({"STR_GRUPO_MODELO":"BX SERIES","STR_MONTADORA":"BRONTAR","STR_MODELO":"BX 2430","CATEGORIA":1,)j"
                R"j("MODELO_ID":4101,"STR_DATA":"x","SISTEMAS_COMUNI":[{"QTD_DTC":0,"STR_SISTEMA":"EBS 5",)j"
                R"j("SISTEMA_ID":202,"STR_ANO":"(14~22)"}]})j");
    const struct
    {
        const char *name;
        QStringList faults;
        QByteArray file; // null: the vehicle's own; empty: none on the scanner
        int lines; // -1: a message
        const char *message;
        bool heavy;
    } cases[] = {
        {"pieces lost", {"c4-lose=1,2"}, QByteArray(), 3, "", false},
        {"first piece lost", {"c4-lose-first"}, QByteArray(), 3, "", false},
        {"stream stops", {"c4-stop=1"}, QByteArray(), 3, "", false},
        {"lower-case names", {}, minusculas, 1, "", false},
        {"heavy vehicle", {}, pesado, 1, "", true},
        {"no systems", {}, arquivo(R"({"STR_MODELO":"X","SISTEMAS_COMUNI":[]})"), -1, "nenhumSistemaComunicou", false},
        {"not an object", {}, arquivo("[1, 2]"), -1, "nenhumSistemaComunicou", false},
        {"not JSON", {}, arquivo("{\"STR_MODELO\": "), -1, "ultBuscaAutomError", false},
        {"wrong type", {}, arquivo(R"({"SISTEMAS_COMUNI":[{"QTD_DTC":"3"}]})"), -1, "ultBuscaAutomError", false},
        {"shorter than a header", {}, QByteArray("\x01\x00\x00\x00", 4), -1, "ultBuscaAutomError", false},
        {"no file", {}, QByteArray(""), -1, "ultBuscaAutomError", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        connect(kTarven, c.faults);
        ASSERT_FALSE(HasFatalFailure());
        if (!c.file.isNull()) {
            if (c.file.isEmpty())
                sim->Files() = ScannerFiles();
            else
                sim->Files().Add("LSYSBA.INF", c.file);
        }
        dialogs.calls.clear();
        dialogs.resultAnswers = {1};
        abreResultado();
        pump(60000, [this] { return !resultado || resultado->Carregada(); });
        if (c.lines < 0) {
            EXPECT_TRUE(dialogs.called(QStringLiteral("Information Informacao/") + c.message))
                << dialogs.calls.join('\n').toStdString();
            EXPECT_FALSE(resultado) << "the screen closes with the message";
        } else {
            ASSERT_TRUE(resultado);
            ASSERT_TRUE(resultado->Carregada()) << dialogs.calls.join('\n').toStdString();
            ASSERT_EQ(resultado->Lista()->count(), c.lines);
            EXPECT_EQ(resultado->Lista()->LineColor(0).isValid(), c.heavy);
            EXPECT_TRUE(dialogs.called("CloseProgress"));
        }
        TearDown();
    }
}

// A line whose model the database lacks says so and the list stays; a line of a scanner that
// went away finds the scanner again before it loads, as a system chosen by hand.
TEST_F(AutoSearch, ChoosingALineChecksTheModelAndTheConnection)
{
    connect();
    ASSERT_FALSE(HasFatalFailure());
    sim->Files().Add(
        "LSYSBA.INF",
        arquivo(R"j({"STR_MONTADORA":"X","CATEGORIA":0,"MODELO_ID":9999,"STR_DATA":"x",)j"
                R"j("SISTEMAS_COMUNI":[{"QTD_DTC":1,"STR_SISTEMA":"S","SISTEMA_ID":101,"STR_ANO":"y"}]})j"));
    abreResultado();
    pump(30000, [this] { return resultadoAberto(); });
    ASSERT_TRUE(resultadoAberto());
    QTest::keyClick(resultado, Qt::Key_Return);
    Settle();
    EXPECT_TRUE(dialogs.called("Information Atencao/modeloOuSistemaNLocal"));
    EXPECT_TRUE(resultado);
    EXPECT_EQ(aberturas, 0);
    TearDown();

    connect();
    ASSERT_FALSE(HasFatalFailure());
    abreResultado();
    pump(30000, [this] { return resultadoAberto(); });
    ASSERT_TRUE(resultadoAberto());
    // The scanner goes: the facade is dropped.
    app->connectionManager->DestroyDiag();
    ASSERT_FALSE(app->connectionManager->GetConnectionCreated());
    QTest::keyClick(resultado, Qt::Key_Return);
    pump(60000, [this] {
        TfrmMenuDiagnosticoOrva6 *m = diagnosis();
        return m && m->Tab(TMenuOptionTCUI::optionT)->isEnabled();
    });
    ASSERT_TRUE(diagnosis()) << dialogs.calls.join('\n').toStdString();
    EXPECT_EQ(diagnosis()->Steps().SistemaID(), 101);
    EXPECT_TRUE(app->connectionManager->GetConnected());
    EXPECT_EQ(aberturas, 1);
}

struct ShotCase
{
    const char *lang;
    TMnuIdioma mnu;
    TTipoIdioma app;
};

class AutoSearchShots : public AutoSearch, public ::testing::WithParamInterface<ShotCase>
{};

TEST_P(AutoSearchShots, SearchAndResult)
{
    const ShotCase c = GetParam();
    connect(kTarven, {}, c.mnu, c.app);
    ASSERT_FALSE(HasFatalFailure());
    TfrmSistemasOrva6 *s = sistemasNaBusca();
    QTest::keyClick(s, Qt::Key_Return);
    pump(30000, [&] { return quantos("06") == 2; });
    ASSERT_TRUE(busca);
    EXPECT_EQ(busca->Title(), TraduzUpper(QStringLiteral("buscaAutomatica")));
    EXPECT_EQ(busca->Lista()->currentRow(), 1);
    shot(busca, QStringLiteral("search-%1").arg(QLatin1String(c.lang)));
    pump(30000, [&] { return resultadoAberto(); });
    ASSERT_TRUE(resultadoAberto());
    const QString titulo = c.app == TTipoIdioma::Alemao ? "LETZTE AUTOMATISCHE SUCHE" : "ÚLTIMA BUSCA AUTOMÁTICA";
    EXPECT_EQ(resultado->Title(), titulo);
    shot(resultado, QStringLiteral("result-%1").arg(QLatin1String(c.lang)));
    // The texts of these screens are in every language of the dictionary.
    for (const char *chave : {"buscaAutomaticaProgress", "buscaAutomaticaError", "ultBuscaAutomError",
                              "lblAutoSearchInfo", "lblAutoSearchInfo2", "lblNoObd2SystemsEncountered",
                              "nenhumSistemaComunicou", "operacaoCancelada", "ultimaBusca"})
        for (int idioma = 0; idioma < 7; ++idioma)
            EXPECT_NE(TraduzByLanguage(QLatin1String(chave), TTipoIdioma(idioma)), QLatin1String(chave))
                << chave << " " << idioma;
}

INSTANTIATE_TEST_SUITE_P(Languages, AutoSearchShots,
                         ::testing::Values(ShotCase{"pt", TMnuIdioma::mnuPT, TTipoIdioma::Portugues},
                                           ShotCase{"de", TMnuIdioma::mnuGR, TTipoIdioma::Alemao}),
                         [](const auto &_Info) { return std::string(_Info.param.lang); });
