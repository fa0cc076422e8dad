// Complete actuator and adjustment entries of the selected system: from the sample database,
// and the joining rules on hand-made tables.

#include "QtPrinters.h"
#include "SampleDb.h"

#include <gtest/gtest.h>

namespace {

// Turns each parameter into its FID in decimal, keeping list order, so one QStringList comparison
// checks both which parameters an entry has and their order; an empty list gives an empty
// QStringList, which joins to an empty text.
QStringList paramIds(const std::vector<TClassParamBase> &l)
{
    QStringList r;
    for (const auto &p : l)
        r << QString::number(p.FID);
    return r;
}

TEST(ActuatorAdjustmentSampleTest, SystemEntriesAndAnEmptyGroupAfterThem)
{
    SampleDb db;
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(db.selectSystem(1101, 101));
    // A reference, so after the second selectSystem below the same menu object is read again, and
    // it shows whether the earlier system's entries were cleared.
    TClassMenu &m = db.menu();

    QStringList atuadores;
    for (const auto &a : m.FListaAssocGrupoAtuBySystem)
        atuadores << QString::number(a.FID_ATUADOR);
    EXPECT_EQ(atuadores, (QStringList{"1", "2", "3", "4", "5"}));

    const TClassAtuadorCompleto *bomba = m.GetAtuadorCompletoByID(1);
    ASSERT_NE(bomba, nullptr);
    EXPECT_EQ(bomba->FID_GRUPO_ATUADORES, 1u);
    EXPECT_EQ(bomba->FTITULO_ATUADOR, QStringLiteral("Fuel pump relay"));
    EXPECT_EQ(bomba->FCOMANDO_ON, QStringLiteral("ON"));
    EXPECT_EQ(bomba->FCOMANDO_OFF, QStringLiteral("OFF"));
    EXPECT_EQ(bomba->FCOMANDO_ADD, QString());
    EXPECT_EQ(bomba->FESPERA_CMD_SAIDA, 1);
    EXPECT_EQ(bomba->FINICIA_ATUANDO, 0);
    EXPECT_FALSE(bomba->FINICIADO);
    EXPECT_EQ(paramIds(bomba->FLISTA_PARAM), (QStringList{"266", "1005"}));

    const TClassAtuadorCompleto *injetor = m.GetAtuadorCompletoByID(3);
    ASSERT_NE(injetor, nullptr);
    EXPECT_EQ(injetor->FCOMANDO_ADD, QStringLiteral("STEP"));
    ASSERT_EQ(injetor->FLISTA_PARAM.size(), 2u);
    EXPECT_EQ(injetor->FLISTA_PARAM[1].FTitulo.trimmed(), QStringLiteral("Engine speed"));
    EXPECT_EQ(injetor->FLISTA_PARAM[1].FTituloUnidade.trimmed(), QStringLiteral("rpm"));
    EXPECT_EQ(m.GetAtuadorCompletoByID(5)->FINICIA_ATUANDO, 1);
    EXPECT_TRUE(m.GetAtuadorCompletoByID(5)->FLISTA_PARAM.empty());

    QStringList ajustes;
    for (const auto &a : m.FListaAssocGrupoAjuBySystem)
        ajustes << QString::number(a.FID_AJUSTE) + QLatin1Char(':') + paramIds(a.FLISTA_PARAM).join(QLatin1Char(','));
    // Each entry reads as the adjustment ID, a colon, then its parameter IDs joined by commas;
    // adjustment 3 has no parameters, so its entry ends at the colon.
    EXPECT_EQ(ajustes, (QStringList{"1:273,268", "2:1002", "3:"}));
    const TClassAjusteCompleto *codificacao = m.GetAjusteCompletoByID(3);
    ASSERT_NE(codificacao, nullptr);
    EXPECT_EQ(codificacao->FTITULO_AJUSTE, QStringLiteral("Injector coding"));
    EXPECT_EQ(codificacao->FCOMANDO_OFF, QString()); // an empty caption hides its button
    // A release above 114 fills the newer data-entry field.
    EXPECT_EQ(codificacao->FENTRADA_DADOS_NEW, 7);
    EXPECT_TRUE(codificacao->GetISNEW_ENTRADADOS());

    // The next system has neither actuators nor adjustments: nothing of the previous one stays.
    ASSERT_TRUE(db.selectSystem(1101, 103));
    EXPECT_TRUE(m.FListaAssocGrupoAtuBySystem.empty());
    EXPECT_TRUE(m.FListaAssocGrupoAjuBySystem.empty());
    // A lookup by ID searches the newly selected system's entries, so actuator 1 of the previous
    // system is no longer found.
    EXPECT_EQ(m.GetAtuadorCompletoByID(1), nullptr);
}

class ActuatorJoinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The group ID has bits above the low 16, so a row whose low 16 bits alone match (0x00007
        // below) can be told apart from this system's group.
        info.FID_GrupoAtuadores = 0x10007;
        info.FID_GrupoAjustes = 5;
        // The menu keeps the address of info: changing info.FID_GrupoAtuadores later in a test
        // changes what the next LoadAtuadores selects.
        m.SetInfoSistemaSelecionado(&info);
        m.FListaAtuadores = {{1, QStringLiteral("Fan")}};
        m.FListaComandoAtuador = {{1, QStringLiteral("ON"), QStringLiteral("OFF"), QString()}};
        m.FListaAjustes = {{2, QStringLiteral("Relearn")}};
    }

    // Declared before m, so info is built before the menu takes its address and destroyed after
    // it.
    TClassInfoSistema info;
    TClassMenu m;
};

TEST_F(ActuatorJoinTest, GroupAndActuatorBothSelectTheParameters)
{
    // As the expectations show, rows hold the group, the actuator, the command and, in fourth
    // place, the start-active flag. Only rows whose whole group ID equals 0x10007 are loaded, so
    // the first and third rows give the two entries.
    m.FListaAssocGrupoAtuadores = {
        {0x10007, 1, 1, 0, 0, 0},
        {0x00007, 1, 1, 0, 0, 0}, // same low 16 bits, another group: not this system's
        {0x10007, 9, 4, 1, 0, 0}, // actuator and command not in the language tables
    };
    // Parameters are matched on group and actuator together: actuator 1 gets 268 and 271 in table
    // order, while 269 belongs to group 0x00007 and is left out.
    m.FListaParamPorAtuador = {
        {0x10007, 1, 268},
        {0x00007, 1, 269}, // the same actuator in another group
        {0x10007, 9, 270},
        {0x10007, 1, 271},
    };
    m.LoadAtuadores();
    ASSERT_EQ(m.FListaAssocGrupoAtuBySystem.size(), 2u);
    const TClassAtuadorCompleto &a = m.FListaAssocGrupoAtuBySystem[0];
    EXPECT_EQ(a.FTITULO_ATUADOR, QStringLiteral("Fan"));
    EXPECT_EQ(a.FCOMANDO_ON, QStringLiteral("ON"));
    EXPECT_EQ(paramIds(a.FLISTA_PARAM), (QStringList{"268", "271"}));
    // No parameter titles loaded: the parameter is there with empty titles.
    EXPECT_EQ(a.FLISTA_PARAM[0].FTitulo, QString());
    const TClassAtuadorCompleto &b = m.FListaAssocGrupoAtuBySystem[1];
    // Actuator 9 and command 4 are missing from the language tables, yet the entry is kept, with
    // an empty title and empty captions.
    EXPECT_EQ(b.FTITULO_ATUADOR, QString());
    EXPECT_EQ(b.FCOMANDO_ON + b.FCOMANDO_OFF + b.FCOMANDO_ADD, QString());
    EXPECT_EQ(b.FINICIA_ATUANDO, 1);
    EXPECT_EQ(paramIds(b.FLISTA_PARAM), (QStringList{"270"}));

    // No row carries group 0, so reloading must empty the list rather than keep the entries of the
    // previous load.
    info.FID_GrupoAtuadores = 0;
    m.LoadAtuadores();
    EXPECT_TRUE(m.FListaAssocGrupoAtuBySystem.empty());
}

TEST_F(ActuatorJoinTest, AdjustmentDataEntryFields)
{
    TClassAssociacao_Grupo_Ajustes velho{5, 2, 1, 1, 0, 3, 0, 0};
    // novo has the newer data-entry field set to 0x0203; the expectations read its low byte 0x03
    // as the type and its high byte 0x02 as the subtype.
    TClassAssociacao_Grupo_Ajustes novo{5, 2, 1, 0, 1, 0, 0x0203, 0};
    m.FListaAssocGrupoAjustes = {velho, novo};
    // Only parameter rows of group 5 count, so 301, filed under group 6 for the same adjustment,
    // is never attached.
    m.FListaParamPorAjuste = {{5, 2, 300}, {6, 2, 301}};
    m.LoadAjustes();
    ASSERT_EQ(m.FListaAssocGrupoAjuBySystem.size(), 2u);
    const TClassAjusteCompleto &a = m.FListaAssocGrupoAjuBySystem[0];
    EXPECT_EQ(a.FTITULO_AJUSTE, QStringLiteral("Relearn"));
    EXPECT_EQ(a.FENTRADA_DADOS, 3);
    EXPECT_FALSE(a.GetISNEW_ENTRADADOS());
    EXPECT_EQ(a.FINICIA_AJUSTANDO, 1);
    EXPECT_EQ(paramIds(a.FLISTA_PARAM), (QStringList{"300"}));
    const TClassAjusteCompleto &b = m.FListaAssocGrupoAjuBySystem[1];
    EXPECT_TRUE(b.GetISNEW_ENTRADADOS());
    EXPECT_EQ(b.GetTIPO(), 3);
    EXPECT_EQ(b.GetSUBTIPO(), 2);
    EXPECT_EQ(b.FESPERA_CMD_SAIDA, 1);
    // Every entry has the captions of command 1: none are loaded, so none are shown.
    EXPECT_EQ(b.FCOMANDO_ON, QString());
}

} // namespace
