// The automatic search's work list and the use of a stored search result.

#include "QtPrinters.h"
#include "TClassBuscaCategoriaList.h"
#include "TClassMenu.h"
#include "TClassResultadoBuscaAutomatica.h"

#include <gtest/gtest.h>

namespace {

// Builds a node with an empty parent name, the given name and the given ID, hands ownership to
// lista and returns a raw pointer. The pointer stays valid while lista holds the node, since a
// growing vector moves the unique_ptr, not the node.
template <typename T>
T *addNode(std::vector<std::unique_ptr<T>> &lista, const QString &nome, quint16 id)
{
    auto n = std::make_unique<T>();
    n->SetNome(QString(), nome);
    n->FID = id;
    lista.push_back(std::move(n));
    return lista.back().get();
}

// Like addNode, but the system's full name is built on the model's FFullName, and the acronym is
// set, which is what the search list groups systems by.
TClassAssocSistema *addSystem(TClassModelo *modelo, const QString &nome, quint32 id, const QString &sigla)
{
    auto s = std::make_unique<TClassAssocSistema>();
    s->SetNome(modelo->FFullName, nome);
    s->FID = id;
    s->FSigla = sigla;
    modelo->FLista.push_back(std::move(s));
    return modelo->FLista.back().get();
}

class BuscaAutomaticaTest : public ::testing::Test
{
protected:
    // Two trees: an Otto maker with model 1000 and systems 5, 6 and 7 (IJ, AB, IJ), and a Diesel
    // maker with model 2000 and system 8 (IJ). Both makers share the ID 10.
    void SetUp() override
    {
        auto *acme = addNode(menu.FListaOtto, QStringLiteral("ACME"), 10);
        auto *sedans = addNode(acme->FLista, QStringLiteral("SEDANS"), 100);
        carro = addNode(sedans->FLista, QStringLiteral("CARRO"), 1000);
        injecao = addSystem(carro, QStringLiteral("INJEÇÃO"), 5, QStringLiteral("IJ"));
        freios = addSystem(carro, QStringLiteral("ABS"), 6, QStringLiteral("AB"));
        injecao2 = addSystem(carro, QStringLiteral("INJEÇÃO 2"), 7, QStringLiteral("IJ"));

        auto *truckco = addNode(menu.FListaDiesel, QStringLiteral("TRUCKCO"), 10);
        auto *heavy = addNode(truckco->FLista, QStringLiteral("HEAVY"), 200);
        caminhao = addNode(heavy->FLista, QStringLiteral("T1"), 2000);
        motor = addSystem(caminhao, QStringLiteral("MOTOR"), 8, QStringLiteral("IJ"));

        // The acronym table gives each category its name; ZZ, used by a later test, is not in it.
        menu.FListaSigla.push_back({QStringLiteral("IJ"), QStringLiteral("INJEÇÃO ELETRÔNICA")});
        menu.FListaSigla.push_back({QStringLiteral("AB"), QStringLiteral("FREIOS")});
    }

    TClassMenu menu;
    TClassModelo *carro, *caminhao;
    TClassAssocSistema *injecao, *freios, *injecao2, *motor;
};

} // namespace

TEST_F(BuscaAutomaticaTest, SystemsAreGroupedByAcronymInOrderOfFirstAppearance)
{
    TClassBuscaCategoriaList lista;
    EXPECT_EQ(lista.GetSIS_COUNT(), 0);
    EXPECT_EQ(lista.GetBySigla(QStringLiteral("IJ")), nullptr);

    // Categories appear in the order their acronym is first added. FINDICE counts within a
    // category, so injecao2 is IJ's second system (1) and freios is AB's first (0).
    lista.AddSistema(*injecao, menu);
    lista.AddSistema(*freios, menu);
    lista.AddSistema(*injecao2, menu);

    ASSERT_EQ(lista.FCATEGORIAS.size(), 2u);
    const auto &ij = lista.FCATEGORIAS[0];
    EXPECT_EQ(ij.FSIGLA, "IJ");
    EXPECT_EQ(ij.FCATEGORIA, "INJEÇÃO ELETRÔNICA");
    ASSERT_EQ(ij.FSISTEMAS.size(), 2u);
    EXPECT_EQ(ij.FSISTEMAS[0].FINDICE, 0u);
    EXPECT_EQ(ij.FSISTEMAS[0].FSISTEMA, injecao);
    EXPECT_EQ(ij.FSISTEMAS[1].FINDICE, 1u);
    EXPECT_EQ(ij.FSISTEMAS[1].FSISTEMA, injecao2);
    const auto &ab = lista.FCATEGORIAS[1];
    EXPECT_EQ(ab.FSIGLA, "AB");
    EXPECT_EQ(ab.FCATEGORIA, "FREIOS");
    ASSERT_EQ(ab.FSISTEMAS.size(), 1u);
    EXPECT_EQ(ab.FSISTEMAS[0].FINDICE, 0u);

    EXPECT_EQ(lista.GetBySigla(QStringLiteral("AB")), &lista.FCATEGORIAS[1]);
    EXPECT_EQ(lista.GetBySigla(QStringLiteral("ab")), nullptr); // exact match only
    EXPECT_EQ(lista.GetSIS_COUNT(), 3);
}

// A system whose acronym has no record still gets its own category, keyed by that acronym with an
// empty name, and it is counted.
TEST_F(BuscaAutomaticaTest, AcronymWithoutRecordGivesAnUnnamedCategory)
{
    TClassAssocSistema semSigla;
    semSigla.FSigla = QStringLiteral("ZZ");
    TClassBuscaCategoriaList lista;
    lista.AddSistema(semSigla, menu);
    ASSERT_EQ(lista.FCATEGORIAS.size(), 1u);
    EXPECT_EQ(lista.FCATEGORIAS[0].FSIGLA, "ZZ");
    EXPECT_TRUE(lista.FCATEGORIAS[0].FCATEGORIA.isEmpty());
    EXPECT_EQ(lista.GetSIS_COUNT(), 1);
}

TEST_F(BuscaAutomaticaTest, CountSkipsEntriesWithoutSystem)
{
    TClassBuscaCategoriaList lista;
    lista.AddSistema(*injecao, menu);
    // Adds an entry with no system to the first category: that category now has two entries, but
    // GetSIS_COUNT counts only the one with a system.
    lista.FCATEGORIAS[0].AddSistema(nullptr);
    EXPECT_EQ(lista.GetSIS_COUNT(), 1);
}

TEST_F(BuscaAutomaticaTest, UsingAResultSelectsVehicleAndSystem)
{
    struct Case
    {
        const char *name;
        qint32 categoria;
        qint32 modeloId;
        qint32 sistemaId;
        const char *mensagem;
    };
    // Any category other than 0 is a heavy vehicle; only the model ID's low 16 bits count.
    const Case cases[] = {
        {"passenger", 0, 1000, 7, ""},
        {"heavy-by-2", 2, 2000, 8, ""},
        {"high-bits-ignored", 1, 0x30000 + 2000, 8, ""},
        {"model-in-other-category", 1, 1000, 7, "modeloOuSistemaNLocal"},
        {"unknown-system", 0, 1000, 99, "modeloOuSistemaNLocal"},
    };
    // Category 0 selects the Otto tree and any other value the heavy tree; the model is looked up
    // by the low 16 bits of its ID, so 0x30000 + 2000 finds T1 (2000). Model 1000 under category
    // 1, or system 99, gives modeloOuSistemaNLocal, and the category is set either way.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Selection is reset before each case, so a model or system left by an earlier case cannot
        // satisfy this case's checks.
        menu.SetCategoriaSelecionada(TMontadoraCategoria::montGenerico);
        menu.SetModeloSelecionado(nullptr);
        menu.SetSistemaSelecionado(nullptr);
        TClassResultadoBuscaAutomatica resultado;
        resultado.SetCATEGORIA(c.categoria);
        resultado.SetMODELO_ID(c.modeloId);
        TClassResultadoBA_Item item;
        item.SetSISTEMA_ID(c.sistemaId);
        resultado.FSISTEMAS_COMUNI.push_back(item);

        EXPECT_EQ(resultado.SelecionaSistema(item, menu), QString::fromLatin1(c.mensagem));
        EXPECT_EQ(menu.CategoriaSelecionada(),
                  c.categoria == 0 ? TMontadoraCategoria::montOtto : TMontadoraCategoria::montPesados);
        // Model and system are checked only when no message came back.
        if (*c.mensagem == 0) {
            EXPECT_EQ(menu.ModeloSelecionado(), c.categoria == 0 ? carro : caminhao);
            ASSERT_NE(menu.SistemaSelecionado(), nullptr);
            EXPECT_EQ(menu.SistemaSelecionado()->FID, quint32(c.sistemaId));
        }
    }
}

TEST_F(BuscaAutomaticaTest, ResultWithoutSystemsSaysNoSystemCommunicated)
{
    TClassResultadoBuscaAutomatica resultado;
    resultado.SetMODELO_ID(1000);
    // With no communicating systems in the result, the message comes back and no model is
    // selected, even though model 1000 exists in the tree.
    EXPECT_EQ(resultado.SelecionaSistema(TClassResultadoBA_Item{}, menu), "nenhumSistemaComunicou");
    EXPECT_EQ(menu.ModeloSelecionado(), nullptr);
}
