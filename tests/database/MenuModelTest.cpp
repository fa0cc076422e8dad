// The menu model: lookups, selection operations, the footer, the questions of a system,
// the generic OBD selection and the search index.

#include "QtPrinters.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"

#include <gtest/gtest.h>

namespace {

// Tests TClassMenu on a small hand-built tree: Otto manufacturers ACME and BETA, and Diesel
// manufacturer TRUCKCO. The tree deliberately shares ids: model 1000 sits under two groups,
// manufacturer id 10 appears in both categories, and system id 5 appears under two models. Tests
// select nodes through the setters, then check the lookups, the footer text, the system
// information found from a registered position, the questions decoded from a hex byte, and the
// generic OBD selection. MenuSearchTest also builds the search index for every category before
// each test and checks the matching rules and the GUID lookups.
template <typename T>
T *addNode(std::vector<std::unique_ptr<T>> &lista, const QString &prefixo, const QString &nome, quint16 id)
{
    auto n = std::make_unique<T>();
    n->SetNome(prefixo, nome);
    n->FID = id;
    lista.push_back(std::move(n));
    return lista.back().get();
}

// Adds a system under a model, prefixing its name with the model's full name; the flex model
// defaults to 1.
TClassAssocSistema *addSystem(TClassModelo *modelo, const QString &nome, quint32 id, const QString &sigla,
                              quint16 flx = 1)
{
    auto s = std::make_unique<TClassAssocSistema>();
    s->SetNome(modelo->FFullName, nome);
    s->FID = id;
    s->FSigla = sigla;
    s->FModeloFLX = flx;
    modelo->FLista.push_back(std::move(s));
    return modelo->FLista.back().get();
}

// Builds a system information row; perguntas is the byte whose hex digits name the system's
// questions.
TClassInfoSistema info(quint16 sistema, quint16 flx, quint8 perguntas = 0)
{
    TClassInfoSistema i;
    i.FId_Sistema = sistema;
    i.FID_ModeloFlx = flx;
    i.FInfo_Solicitada = perguntas;
    return i;
}

class MenuModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDictionaryManager(nullptr); // keys come back upper-cased
        // Otto: ACME / SEDANS (CARRO 1, CARRO 2) / WAGONS (CARRO 1 again, id 1000); BETA.
        // Diesel: TRUCKCO / HEAVY / T1.
        acme = addNode(m.FListaOtto, QString(), QStringLiteral("ACME"), 10);
        sedans = addNode(acme->FLista, acme->FNome, QStringLiteral("SEDANS"), 100);
        carro1 = addNode(sedans->FLista, sedans->FFullName, QStringLiteral("CARRO 1"), 1000);
        carro2 = addNode(sedans->FLista, sedans->FFullName, QStringLiteral("CARRO 2"), 1001);
        wagons = addNode(acme->FLista, acme->FNome, QStringLiteral("WAGONS"), 101);
        wagon1 = addNode(wagons->FLista, wagons->FFullName, QStringLiteral("CARRO W"), 1000);
        beta = addNode(m.FListaOtto, QString(), QStringLiteral("BETA"), 11);
        injecao = addSystem(carro1, QStringLiteral("Injeção MPFI"), 5, QStringLiteral("IJ"));
        abs = addSystem(carro1, QStringLiteral("ABS@INTERNO"), 6, QStringLiteral("AB"));
        airbag = addSystem(carro2, QStringLiteral("AIRBAG"), 7, QStringLiteral("AR"));
        addSystem(wagon1, QStringLiteral("INJEÇÃO W"), 5, QStringLiteral("IJ"));

        truckco = addNode(m.FListaDiesel, QString(), QStringLiteral("TRUCKCO"), 10);
        auto *heavy = addNode(truckco->FLista, truckco->FNome, QStringLiteral("HEAVY"), 200);
        auto *t1 = addNode(heavy->FLista, heavy->FFullName, QStringLiteral("T1"), 2000);
        addSystem(t1, QStringLiteral("MOTOR"), 8, QStringLiteral("IJ"));

        m.FListaSigla.push_back({QStringLiteral("IJ"), QStringLiteral("INJEÇÃO ELETRÔNICA")});
        m.FListaSigla.push_back({QStringLiteral("AB"), QStringLiteral("FREIOS")});
    }

    TClassMenu m;
    TClassMontadora *acme, *beta, *truckco;
    TClassGrupoModelo *sedans, *wagons;
    TClassModelo *carro1, *carro2, *wagon1;
    TClassAssocSistema *injecao, *abs, *airbag;
};

TEST_F(MenuModelTest, Footer)
{
    EXPECT_EQ(m.GetInfoRodapeSelecao(), QString());
    m.SetMontadoraSelecionada(acme);
    EXPECT_EQ(m.GetInfoRodapeSelecao(), QStringLiteral("ACME"));
    m.SetGrupoSelecionado(sedans);
    EXPECT_EQ(m.GetInfoRodapeSelecao(), QStringLiteral("ACME \\ SEDANS"));
    m.SetModeloSelecionado(carro1);
    EXPECT_EQ(m.GetInfoRodapeSelecao(), QStringLiteral("ACME \\ SEDANS \\ CARRO 1"));
    m.SetSistemaSelecionado(injecao); // without an acronym the system is not shown
    EXPECT_EQ(m.GetInfoRodapeSelecao(), QStringLiteral("ACME \\ SEDANS \\ CARRO 1"));
    // Once an acronym is selected, its description is inserted before the system name, and both
    // appear.
    m.SetSiglaSelecionada(m.GetSigla(QStringLiteral("IJ")));
    EXPECT_EQ(m.GetInfoRodapeSelecao(),
              QStringLiteral("ACME \\ SEDANS \\ CARRO 1 \\ INJEÇÃO ELETRÔNICA \\ Injeção MPFI"));
    m.SetSistemaSelecionado(nullptr);
    EXPECT_EQ(m.GetInfoRodapeSelecao(), QStringLiteral("ACME \\ SEDANS \\ CARRO 1 \\ INJEÇÃO ELETRÔNICA"));
    // Automatic search appends BUSCAAUTOMATICA where the system name would go.
    m.SetBuscaAutomatica(true);
    EXPECT_EQ(m.GetInfoRodapeSelecao(),
              QStringLiteral("ACME \\ SEDANS \\ CARRO 1 \\ INJEÇÃO ELETRÔNICA \\ BUSCAAUTOMATICA"));
}

TEST_F(MenuModelTest, ManufacturerByIdFollowsTheCategory)
{
    // By default the Otto list is searched. Under montPesados the same id 10 finds TRUCKCO in the
    // Diesel list, and under montGenerico neither list answers.
    EXPECT_EQ(m.GetMontadoraById(10), acme);
    m.SetCategoriaSelecionada(TMontadoraCategoria::montPesados);
    EXPECT_TRUE(m.SistemaDiesel());
    EXPECT_EQ(m.GetMontadoraById(10), truckco);
    EXPECT_EQ(m.GetMontadoraById(11), nullptr);
    m.SetCategoriaSelecionada(TMontadoraCategoria::montGenerico);
    EXPECT_EQ(m.GetMontadoraById(10), nullptr);
    EXPECT_FALSE(m.SetInfoByModelID(1000));
}

TEST_F(MenuModelTest, SystemInformationIsFoundFromTheRegisteredPosition)
{
    // The start position is FRegistro divided by 62, so 2 × 62 + 10 = 134 gives 134 / 62 = 2. From
    // there the search takes the first row whose system id and flex model match.
    m.FListaSistemaRegGrupo.push_back({5, 2 * 62 + 10}); // start at list position 2
    m.FListaInfoSistema = {info(5, 1), info(5, 1), info(6, 1), info(5, 2), info(5, 1), info(5, 3)};
    m.FListaInfoSistema[4].FLocal_Conector = QStringLiteral("this");
    m.SetModeloSelecionado(carro1);

    // Rows 2 and 3 are skipped (other system, flex 2), so row 4 is chosen, not the earlier
    // matching rows 0 and 1.
    ASSERT_TRUE(m.SetSistemaByID(5));
    EXPECT_EQ(m.SistemaSelecionado(), injecao);
    EXPECT_EQ(m.SiglaSelecionada(), &m.FListaSigla[0]);
    EXPECT_EQ(m.SistemaSelecionadoInfo(), &m.FListaInfoSistema[4]);

    // Flex 2 lies after the start; a flex only before the start is not found.
    injecao->FModeloFLX = 2;
    EXPECT_EQ(m.GetInfoSistemaByID(), &m.FListaInfoSistema[3]);
    // 248 / 62 = 4: rows 4 and 5 carry flex 1 and 3, so flex 2 at row 3 lies behind the start and
    // is not reached.
    m.FListaSistemaRegGrupo[0].FRegistro = 4 * 62;
    EXPECT_EQ(m.GetInfoSistemaByID(), nullptr);
    // A start past the list finds nothing.
    m.FListaSistemaRegGrupo[0].FRegistro = 0xFFFFFFFF;
    injecao->FModeloFLX = 1;
    EXPECT_EQ(m.GetInfoSistemaByID(), nullptr);
    // Without a register entry: nothing; system IDs compare as 32-bit numbers.
    ASSERT_TRUE(m.SetSistemaByID(6));
    EXPECT_EQ(m.SistemaSelecionadoInfo(), nullptr);
    m.FListaSistemaRegGrupo.push_back({0x10005, 0});
    injecao->FID = 0x10005;
    m.SetSistemaSelecionado(injecao);
    // The info rows hold system 5, and 0x10005 does not equal 5, so no row matches even from
    // position 0.
    EXPECT_EQ(m.GetInfoSistemaByID(), nullptr);
}

TEST_F(MenuModelTest, SetSistemaByIdOnlyLooksInTheSelectedModel)
{
    m.SetModeloSelecionado(carro1);
    // Selecting the system also selects the acronym named by its FSigla: AB is the second entry of
    // FListaSigla.
    ASSERT_TRUE(m.SetSistemaByID(6));
    EXPECT_EQ(m.SiglaSelecionada(), &m.FListaSigla[1]);
    EXPECT_FALSE(m.SetSistemaByID(7)); // a system of CARRO 2
    EXPECT_FALSE(m.SetSistemaByID(-1));
    // Failed calls leave the previous system selected.
    EXPECT_EQ(m.SistemaSelecionado(), abs);
    m.SetModeloSelecionado(nullptr);
    EXPECT_FALSE(m.SetSistemaByID(6));
}

TEST_F(MenuModelTest, SetInfoByModelIdKeepsTheLastGroupsMatch)
{
    // Model id 1000 exists under SEDANS and WAGONS, and the WAGONS match wins along with its group
    // and manufacturer.
    ASSERT_TRUE(m.SetInfoByModelID(1000));
    EXPECT_EQ(m.MontadoraSelecionada(), acme);
    EXPECT_EQ(m.GrupoSelecionado(), wagons);
    EXPECT_EQ(m.ModeloSelecionado(), wagon1);
    EXPECT_FALSE(m.SetInfoByModelID(4242));
    EXPECT_FALSE(m.SetInfoByModelID(-1));
    // Failed lookups leave the earlier selection in place.
    EXPECT_EQ(m.ModeloSelecionado(), wagon1);
}

TEST_F(MenuModelTest, Lookups)
{
    TClassAdaptador a;
    a.FID = 0xFFFFFFFF;
    m.FListaAdaptador.push_back(a);
    a.FID = 0;
    a.FNome = QStringLiteral("primeiro");
    m.FListaAdaptador.push_back(a);
    a.FNome = QStringLiteral("segundo");
    m.FListaAdaptador.push_back(a);
    // An adapter with id 0xFFFFFFFF exists, yet -1 finds nothing. With two adapters of id 0, the
    // first one is returned.
    EXPECT_EQ(m.GetAdaptadorByID(-1), nullptr);
    ASSERT_NE(m.GetAdaptadorByID(0), nullptr);
    EXPECT_EQ(m.GetAdaptadorByID(0)->FNome, QStringLiteral("primeiro"));
    EXPECT_EQ(m.GetAdaptadorByID(1), nullptr);

    TClassFalhas f;
    f.FID_SCANNER = 1;
    f.FCOD_HEX = QStringLiteral("C001");
    m.FListaFalhas.push_back(f);
    EXPECT_NE(m.GetFalhaByScannerID(1), nullptr);
    // 0x10001 does not find scanner id 1, so the id is not cut to 16 bits. The hex lookup that
    // follows is case-sensitive.
    EXPECT_EQ(m.GetFalhaByScannerID(0x10001), nullptr);
    EXPECT_NE(m.GetFalhaByFalhaHexa(QStringLiteral("C001")), nullptr);
    EXPECT_EQ(m.GetFalhaByFalhaHexa(QStringLiteral("c001")), nullptr);

    m.FListaPidsVariaveis = {0x0C, 0xFFFF};
    EXPECT_TRUE(m.IsPidVariavel(0xFFFF));
    EXPECT_FALSE(m.IsPidVariavel(0x0D));

    TClassSagenValores v;
    v.FID_GRUPO_SAGEN = 4;
    v.FID_PARAMETRO = 12;
    m.FListaSagenValores.push_back(v);
    EXPECT_NE(m.GetSagenValor(4, 12), nullptr);
    EXPECT_EQ(m.GetSagenValor(12, 4), nullptr);
    // GetIsParamIA reads the Sagen group of the selected system information, so it is false until
    // one is set, and then true only for parameters with a value row in group 4.
    EXPECT_FALSE(m.GetIsParamIA(12)); // no system selected
    TClassInfoSistema i = info(5, 1);
    i.FID_GrupoSagen = 4;
    m.SetInfoSistemaSelecionado(&i);
    EXPECT_TRUE(m.GetIsParamIA(12));
    EXPECT_FALSE(m.GetIsParamIA(13));
    EXPECT_EQ(m.GetSigla(QStringLiteral("ij")), nullptr);
}

TEST_F(MenuModelTest, QuestionsFollowTheHexDigits)
{
    for (quint8 id = 1; id <= 3; ++id) {
        TClassInfo_Solicitada q;
        q.FID_INFO = id;
        q.FTitulo = QString::number(id);
        m.FListaInfoSolicitadaCompleta.push_back(q);
    }
    // Each hex digit of the byte names a question id, high digit first. A zero digit, or a digit
    // with no matching question (9, A, F), is skipped, and a repeated digit yields the question
    // twice: 0x22 gives 2,2.
    const struct
    {
        quint8 byte;
        const char *esperado;
    } casos[] = {
        {0x21, "2,1"}, {0x30, "3"}, {0x03, "3"}, {0x22, "2,2"}, {0x19, "1"}, // no question 9
        {0xA1, "1"},   {0x1F, "1"}, {0x00, ""},
    };
    for (const auto &c : casos) {
        TClassInfoSistema i = info(5, 1, c.byte);
        m.SetInfoSistemaSelecionado(&i);
        // Leaves a stale entry before each load, so the expected lists also prove that
        // LoadSystemQuestions empties the list first.
        m.FListaInfoSolicitada.push_back(m.FListaInfoSolicitadaCompleta[0]); // left from before
        m.LoadSystemQuestions();
        QStringList ids;
        for (const auto &q : m.FListaInfoSolicitada)
            ids << q.FTitulo;
        EXPECT_EQ(ids.join(QLatin1Char(',')), QString::fromLatin1(c.esperado)) << int(c.byte);
    }
    // The selected information points at the loop's local i, so the pointer is cleared here.
    m.SetInfoSistemaSelecionado(nullptr);
}

TEST_F(MenuModelTest, GenericObdSelection)
{
    // Register position 62 makes the search start at row 1, which is why the second info row is
    // selected.
    m.FListaSistemaRegGrupo.push_back({700, 62});
    m.FListaInfoSistema = {info(700, 1), info(700, 1)};
    m.SetCategoriaSelecionada(TMontadoraCategoria::montGenerico);
    // SetObdGenerico builds its own manufacturer, group, model and a single system with fixed ids,
    // acronym, year range and adapter, and selects them all.
    ASSERT_TRUE(m.SetObdGenerico());
    EXPECT_EQ(m.MontadoraSelecionada()->FID, 48);
    EXPECT_EQ(m.GrupoSelecionado()->FID, 407);
    EXPECT_EQ(m.ModeloSelecionado()->FID, 1107);
    const TClassAssocSistema *s = m.SistemaSelecionado();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->FID, 700u);
    EXPECT_EQ(s->FSigla, QStringLiteral("IJ"));
    EXPECT_EQ(s->FFaixaAno, QStringLiteral("(--~--)"));
    EXPECT_EQ(s->FAdaptadorID, 75);
    EXPECT_EQ(s->FModeloFLX, 1);
    EXPECT_EQ(m.ModeloSelecionado()->FLista.size(), 1u);
    EXPECT_EQ(m.SistemaSelecionadoInfo(), &m.FListaInfoSistema[1]);
    EXPECT_EQ(m.GetInfoRodapeSelecao(), QStringLiteral("GENERICO \\ AUTO \\ OBD \\ INJECAOELETRONICA \\ J1962"));
    // Not part of the manufacturer lists.
    EXPECT_EQ(m.FListaOtto.size(), 2u);
}

class MenuSearchTest : public MenuModelTest
{
protected:
    // Builds the index for all three categories, so each test sees the Otto and Diesel rows
    // already in place.
    void SetUp() override
    {
        MenuModelTest::SetUp();
        m.LoadSearcValues(TMontadoraCategoria::montOtto);
        m.LoadSearcValues(TMontadoraCategoria::montPesados);
        m.LoadSearcValues(TMontadoraCategoria::montGenerico);
    }

    // The rows that pass, as "system:kind".
    QStringList match(const char *mont, const char *grupo, const char *modelo, const char *sistema)
    {
        QStringList r;
        // FKindMatch is reset before each row, so the kind reported comes from this call alone;
        // kinds are printed as numbers.
        for (auto &row : m.FListaMontGrModSisOtto) {
            row.FKindMatch = TSearchEnum::seNone;
            if (row.MatchSelection(QString::fromUtf8(mont), QString::fromUtf8(grupo), QString::fromUtf8(modelo),
                                   QString::fromUtf8(sistema)))
                r << row.FSistema->FNome + QLatin1Char(':') + QString::number(int(row.FKindMatch));
        }
        return r;
    }
};

TEST_F(MenuSearchTest, IndexHoldsEverySystemInTreeOrder)
{
    // Three ACME systems plus the WAGONS one make four Otto rows, since BETA has no models, and
    // TRUCKCO's one system makes the only Diesel row. Rows follow manufacturer, group, model and
    // system order, so row 2 is CARRO 2's AIRBAG.
    ASSERT_EQ(m.FListaMontGrModSisOtto.size(), 4u);
    ASSERT_EQ(m.FListaMontGrModSisDiesel.size(), 1u);
    const auto &row = m.FListaMontGrModSisOtto[2];
    EXPECT_EQ(row.FMontadora, acme);
    EXPECT_EQ(row.FGrupo, sedans);
    EXPECT_EQ(row.FModelo, carro2);
    EXPECT_EQ(row.FSistema, airbag);
    EXPECT_EQ(row.GetDescricaoFull(), QStringLiteral("ACME SEDANS CARRO 2 AIRBAG"));
    // Rebuilding does not duplicate.
    m.LoadSearcValues(TMontadoraCategoria::montOtto);
    EXPECT_EQ(m.FListaMontGrModSisOtto.size(), 4u);
}

TEST_F(MenuSearchTest, MatchSelectionRules)
{
    const struct
    {
        const char *mont, *grupo, *modelo, *sistema;
        QStringList esperado;
    } casos[] = {
        {"", "", "", "", {"Injeção MPFI:3", "ABS@INTERNO:3", "AIRBAG:3", "INJEÇÃO W:3"}},
        {"ACM", "", "", "", {"Injeção MPFI:3", "ABS@INTERNO:3", "AIRBAG:3", "INJEÇÃO W:3"}},
        {"BETA", "", "", "", {}},
        {"", "SEDAN", "", "", {"Injeção MPFI:3", "ABS@INTERNO:3", "AIRBAG:3"}},
        {"", "SEDAN", "2", "", {"AIRBAG:3"}},
        {"", "", "W", "", {"INJEÇÃO W:3"}},
        {"", "", "", "INJEÇÃO", {"Injeção MPFI:4", "INJEÇÃO W:4"}}, // names upper-cased
        {"", "", "", "A", {"AIRBAG:4"}}, // "@" hides ABS
        {"", "", "", "ABS", {}},
        {"", "", "", "injeção", {}}, // filters arrive upper-cased
    };
    for (const auto &c : casos)
        EXPECT_EQ(match(c.mont, c.grupo, c.modelo, c.sistema), c.esperado)
            << c.mont << "|" << c.grupo << "|" << c.modelo << "|" << c.sistema;
}

TEST_F(MenuSearchTest, MatchBySystemAndPartialDescriptions)
{
    auto &row = m.FListaMontGrModSisOtto[0]; // ACME SEDANS CARRO 1 Injeção MPFI
    row.FKindMatch = TSearchEnum::seMont;
    // Matching ids with an empty system text pass without touching FKindMatch. A matching text
    // sets seSis, and a group id of 101 fails.
    EXPECT_TRUE(row.MatchSelectionBySystem(10, 100, 1000, QString()));
    EXPECT_EQ(row.FKindMatch, TSearchEnum::seMont); // left as it was
    EXPECT_FALSE(row.MatchSelectionBySystem(10, 101, 1000, QString()));
    EXPECT_FALSE(row.MatchSelectionBySystem(10, 100, 1000, QStringLiteral("AIR")));
    EXPECT_TRUE(row.MatchSelectionBySystem(10, 100, 1000, QStringLiteral("MPFI")));
    EXPECT_EQ(row.FKindMatch, TSearchEnum::seSis);
    // ABS@INTERNO fails the text "ABS" here too, but passes with an empty text.
    EXPECT_FALSE(m.FListaMontGrModSisOtto[1].MatchSelectionBySystem(10, 100, 1000, QStringLiteral("ABS")));
    EXPECT_TRUE(m.FListaMontGrModSisOtto[1].MatchSelectionBySystem(10, 100, 1000, QString()));

    const struct
    {
        TSearchEnum kind;
        const char *texto;
    } casos[] = {
        {TSearchEnum::seNone, ""},
        {TSearchEnum::seMont, "ACME"},
        {TSearchEnum::seGrupo, "ACME SEDANS"},
        {TSearchEnum::seMod, "ACME SEDANS CARRO 1"},
        {TSearchEnum::seSis, "ACME SEDANS CARRO 1 Injeção MPFI"},
    };
    // The partial description stops at the level named by FKindMatch and is empty for seNone. The
    // system name keeps its original case.
    for (const auto &c : casos) {
        row.FKindMatch = c.kind;
        EXPECT_EQ(row.GetDescricaoParcial(), QString::fromUtf8(c.texto)) << int(c.kind);
    }
}

TEST_F(MenuSearchTest, RowsByGuid)
{
    const auto &row = m.FListaMontGrModSisOtto[3];
    const QString guid = row.Guid();
    // Each row's GUID is upper-case and braced, and differs from row to row.
    EXPECT_TRUE(guid.startsWith(QLatin1Char('{')) && guid.endsWith(QLatin1Char('}')));
    EXPECT_EQ(guid, guid.toUpper());
    EXPECT_NE(guid, m.FListaMontGrModSisOtto[2].Guid());
    // Lookup is by exact text within one category's index: a lower-cased GUID, or the right GUID
    // asked of another category, finds nothing.
    EXPECT_EQ(m.GetMontGrModSisByGUID(TMontadoraCategoria::montOtto, guid), &row);
    EXPECT_EQ(m.GetMontGrModSisByGUID(TMontadoraCategoria::montPesados, guid), nullptr);
    EXPECT_EQ(m.GetMontGrModSisByGUID(TMontadoraCategoria::montGenerico, guid), nullptr);
    EXPECT_EQ(m.GetMontGrModSisByGUID(TMontadoraCategoria::montOtto, guid.toLower()), nullptr);
    EXPECT_EQ(m.GetMontGrModSisByGUID(TMontadoraCategoria::montOtto, QStringLiteral("nada")), nullptr);
    const QString diesel = m.FListaMontGrModSisDiesel[0].Guid();
    EXPECT_EQ(m.GetMontGrModSisByGUID(TMontadoraCategoria::montPesados, diesel), &m.FListaMontGrModSisDiesel[0]);
}

TEST(MenuModelGlobalTest, ReplaceableForTests)
{
    // The global model can be replaced; setting nullptr leaves MenuModel answering nullptr.
    SetMenuModel(std::make_unique<TClassMenu>());
    TClassMenu *primeiro = MenuModel();
    ASSERT_NE(primeiro, nullptr);
    SetMenuModel(nullptr);
    EXPECT_EQ(MenuModel(), nullptr);
}

} // namespace
