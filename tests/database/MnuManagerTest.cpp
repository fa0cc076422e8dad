// The loader: file names, the release file, the bulk load of the trees and tables, and the
// on-demand load of a system's runs.

#include "AppError.h"
#include "DebugCapture.h"
#include "MnuFixture.h"
#include "MnuRecordLayouts.h"
#include "TClassMenu.h"
#include "TClassMnuManager.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Runs f and returns the message of an AppError it throws, or the marker text when it returns
// normally, so a missing error shows up as a readable mismatch; other exceptions pass through.
QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const AppError &e) {
        return e.message();
    }
    return QStringLiteral("<sem erro>");
}

TEST(MnuFileNamesTest, DescriptorsAndNames)
{
    TClassMnuManager m(QStringLiteral("/db"));
    // The descriptor lists read below are filled by this call; the path gains a trailing slash, as
    // the next check shows.
    m.PrepareMnuList();
    EXPECT_EQ(m.Path(), QStringLiteral("/db/"));
    EXPECT_EQ(m.ListOtto().size(), 28u);
    EXPECT_EQ(m.ListDiesel().size(), 28u);
    EXPECT_EQ(m.List().size(), 7u);
    EXPECT_EQ(m.ListGenericWithLanguage().size(), 84u);
    EXPECT_EQ(m.ListGeneric().size(), 14u);
    EXPECT_EQ(m.ListOtto().front().FFileName, QStringLiteral("M0100.MNU"));

    // Each case maps a language and a table type to its file name; an empty name means no
    // descriptor exists for that type.
    const struct
    {
        TMnuIdioma idioma;
        TMnuTipo tipo;
        const char *nome;
    } casos[] = {
        {TMnuIdioma::mnuPT, TMnuTipo::mnuSiglaSis, "M0500.MNU"},
        {TMnuIdioma::mnuFR, TMnuTipo::mnuSiglaSis, "M0506.MNU"},
        {TMnuIdioma::mnuPT, TMnuTipo::mnuParametros, "M9030.MNU"},
        {TMnuIdioma::mnuFR, TMnuTipo::mnuTitulosFalhas, "M9186.MNU"},
        {TMnuIdioma::mnuEN, TMnuTipo::mnuTipoInfoECU, "M9202.MNU"},
        {TMnuIdioma::mnuGR, TMnuTipo::mnuAdaptador, "M790.MNU"},
        {TMnuIdioma::mnuPT, TMnuTipo::mnuGrupoAdaptador, "M690.MNU"},
        {TMnuIdioma::mnuES, TMnuTipo::mnuFalhas, "M9150.MNU"},
        {TMnuIdioma::mnuPT, TMnuTipo::mnuPidsVariaveis, "M9220.MNU"},
        // Not in any list: the category tables and the generic faults (same file as 23).
        {TMnuIdioma::mnuPT, TMnuTipo::mnuMontadora, ""},
        {TMnuIdioma::mnuPT, TMnuTipo::mnuFalhasGen, ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(m.GetMnuFileName(c.idioma, c.tipo), QString::fromLatin1(c.nome)) << c.nome;

    bool achou = false;
    // achou is overwritten by every matching descriptor, so the last English descriptor of that
    // type decides the result.
    for (const auto &d : m.ListDiesel())
        if (d.FTipo == TMnuTipo::mnuAssocModSis && d.FIdioma == TMnuIdioma::mnuEN)
            achou = d.FFileName == QStringLiteral("M0412.MNU");
    EXPECT_TRUE(achou);

    // The check ignores case, and an empty name is not generic.
    EXPECT_TRUE(m.FileIsGeneric(QStringLiteral("m9150.mnu")));
    EXPECT_TRUE(m.FileIsGeneric(QStringLiteral("M9220.MNU")));
    EXPECT_FALSE(m.FileIsGeneric(QStringLiteral("M9030.MNU")));
    EXPECT_FALSE(m.FileIsGeneric(QStringLiteral("M0100.MNU")));
    EXPECT_FALSE(m.FileIsGeneric(QString()));
}

TEST(MnuReleaseTest, ControlFile)
{
    MnuFolder db;
    TClassMnuManager m(db.path());
    // The release is written after the manager is built; it is read only by LoadFileM000, so the
    // new value is seen.
    db.setRelease(255);
    m.LoadFileM000();
    // 255 comes back whole, so the byte is read unsigned.
    EXPECT_EQ(m.SP_M000(), 255);

    // Missing, and (unlike a silent release 0) empty: both refuse to go on.
    db.write(QStringLiteral("M000.MNU"), {});
    EXPECT_EQ(errorOf([&] { m.LoadFileM000(); }), QStringLiteral("Arquivo de controle de SP vazio ou ilegível."));
    db.remove(QStringLiteral("M000.MNU"));
    EXPECT_EQ(errorOf([&] { m.LoadFileM000(); }), QStringLiteral("Arquivo de controle de SP não existe."));
}

TEST(MnuNameCleaningTest, ManufacturerMarkers)
{
    const struct
    {
        const char *in;
        const char *out;
    } casos[] = {
        {"ACME (PESADOS)", "ACME"},
        {"  ACME (PESADOS)  ", "ACME"},
        {"ACME (pesados)", "ACME (pesados)"},
        {"ACME (HEAVY)", "ACME"},
        {"HEAVY TRUCKS", " TRUCKS"}, // not trimmed again
        {"ACME ()", "ACME"},
        {"XPESADOSY", "XY"},
        {"PESADOSPESADOS", ""},
    };
    // The cases show that matching is case-sensitive, that a marker is removed even inside a word,
    // that empty parentheses go as well, and that a blank left in front by a removal stays.
    for (const auto &c : casos)
        EXPECT_EQ(CleanManufacturerName(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

class MnuLoadTest : public ::testing::Test
{
protected:
    // The loaded model is reached through MenuModel() after the load, so it is reset after each
    // test to keep tests apart.
    void TearDown() override { SetMenuModel(nullptr); }

    // Runs the steps in the order the loader needs: descriptors, then the release file, then the
    // bulk load for mnuPT, whose result is returned.
    bool load()
    {
        m_mgr = std::make_unique<TClassMnuManager>(m_db.path());
        m_mgr->PrepareMnuList();
        m_mgr->LoadFileM000();
        return m_mgr->LoadMnuObjects(TMnuIdioma::mnuPT);
    }

    // Manufacturers, model groups, models and systems as "A[B[C[D,E]]]".
    static QString dump(const std::vector<std::unique_ptr<TClassMontadora>> &lista)
    {
        QStringList ms;
        // Empty child lists still print "[]", so a node without children can be told from an
        // absent one.
        for (const auto &m : lista) {
            QStringList gs;
            for (const auto &g : m->FLista) {
                QStringList mos;
                for (const auto &mo : g->FLista) {
                    QStringList ss;
                    for (const auto &s : mo->FLista)
                        ss << s->FNome;
                    mos << mo->FNome + QLatin1Char('[') + ss.join(QLatin1Char(',')) + QLatin1Char(']');
                }
                gs << g->FNome + QLatin1Char('[') + mos.join(QLatin1Char(',')) + QLatin1Char(']');
            }
            ms << m->FNome + QLatin1Char('[') + gs.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        return ms.join(QLatin1Char(','));
    }

    void writeTree()
    {
        // A parent at record i whose second number is p owns the children from record p onward,
        // for as long as their first number equals i. ACME (record 0, p 0) takes G1 and G2, both
        // with first number 0, and stops at G3 (2). GAMA (record 2, p 2) takes G3, and BETA points
        // past the three groups and gets none. The same rule gives M1 the systems S1 and S2, M3
        // only S3, and M4 nothing. S4 lies after the end marker and is never reached.
        m_db.write(QStringLiteral("M0100.MNU"),
                   concat({
                       treeRecord(0, 0, "  ACME (PESADOS)", 10),
                       treeRecord(0, 5, "BETA (pesados)", 11), // first group beyond the table: none
                       treeRecord(0, 2, "GAMA", 12),
                   }));
        m_db.write(QStringLiteral("M0200.MNU"), concat({
                                                    treeRecord(0, 0, "G1", 100),
                                                    treeRecord(0, 2, "G2", 101),
                                                    treeRecord(2, 3, "G3", 102),
                                                }));
        m_db.write(QStringLiteral("M0300.MNU"),
                   concat({
                       treeRecord(0, 0, "M1", 1000),
                       treeRecord(0, 1, "M2", 1001), // points at the second system of M1: not its own
                       treeRecord(1, 2, "M3", 1002),
                       treeRecord(2, 99, "M4", 1003),
                   }));
        m_db.write(QStringLiteral("M0400.MNU"), concat({
                                                    systemRecord(0, 7, "S1", "IJ"),
                                                    systemRecord(0, 8, "S2", "AB"),
                                                    systemRecord(2, 9, "S3", "IJ"),
                                                    endMarker(64),
                                                    systemRecord(2, 10, "S4", "IJ"),
                                                }));
    }

    MnuFolder m_db;
    std::unique_ptr<TClassMnuManager> m_mgr;
};

TEST_F(MnuLoadTest, TreeWalkFollowsRunsOfTheParentNumber)
{
    writeTree();
    // The only Diesel tree record; its name is cleaned to " TRUCKS" as in the name-cleaning cases.
    m_db.write(QStringLiteral("M0110.MNU"), treeRecord(0, 0, "HEAVY TRUCKS", 20));
    ASSERT_TRUE(load());
    TClassMenu *menu = MenuModel();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(dump(menu->FListaOtto),
              QStringLiteral("ACME[G1[M1[S1,S2],M2[]],G2[M3[S3]]],BETA (pesados)[],GAMA[G3[M4[]]]"));
    EXPECT_EQ(dump(menu->FListaDiesel), QStringLiteral(" TRUCKS[]"));

    const TClassMontadora &acme = *menu->FListaOtto[0];
    EXPECT_EQ(acme.FID, 10);
    // The manufacturer's full name keeps a leading blank, while the deeper full names are joined
    // with single blanks.
    EXPECT_EQ(acme.FFullName, QStringLiteral(" ACME"));
    const TClassGrupoModelo &g1 = *acme.FLista[0];
    EXPECT_EQ(g1.FFullName, QStringLiteral("ACME G1"));
    EXPECT_EQ(g1.FLista[0]->FFullName, QStringLiteral("ACME G1 M1"));
    const TClassAssocSistema &s2 = *g1.FLista[0]->FLista[1];
    EXPECT_EQ(s2.FFullName, QStringLiteral("ACME G1 M1 S2"));
    // S2 is the second system record, with id 8 and sigla AB.
    EXPECT_EQ(s2.FID, 8u);
    EXPECT_EQ(s2.FSigla, QStringLiteral("AB"));
}

TEST_F(MnuLoadTest, SystemAssociationFields)
{
    m_db.write(QStringLiteral("M0100.MNU"), treeRecord(0, 0, "ACME", 1));
    m_db.write(QStringLiteral("M0200.MNU"), treeRecord(0, 0, "G", 2));
    m_db.write(QStringLiteral("M0300.MNU"), treeRecord(0, 0, "M", 3));
    // Fills every field of a 64-byte system record at its own offset with a distinct value, so a
    // field read from a wrong offset or width fails its check; bytes 40–49 are nonzero, but no
    // expectation reads them.
    m_db.write(QStringLiteral("M0400.MNU"), FixtureRecord(64)
                                                .u32(0, 0)
                                                .u32(4, 0x01020304)
                                                .text(8, 22, "INJECAO \xE7")
                                                .text(30, 2, "IJ")
                                                .text(32, 8, "(05~10)")
                                                .raw(40, QByteArray(10, '\x7F'))
                                                .u8(50, 9)
                                                .u8(51, 75)
                                                .u16(52, 0x1234)
                                                .u8(54, 0x21)
                                                .u8(55, 3)
                                                .u64(56, 0x1122334455667788ULL));
    ASSERT_TRUE(load());
    const TClassAssocSistema &s = *MenuModel()->FListaOtto[0]->FLista[0]->FLista[0]->FLista[0];
    EXPECT_EQ(s.FID, 0x01020304u);
    // The name bytes are decoded as Latin-1, so byte 0xE7 becomes ç.
    EXPECT_EQ(s.FNome, QStringLiteral("INJECAO ç"));
    EXPECT_EQ(s.FSigla, QStringLiteral("IJ"));
    EXPECT_EQ(s.FFaixaAno, QStringLiteral("(05~10)"));
    EXPECT_EQ(s.FModeloCF, 9);
    EXPECT_EQ(s.FAdaptadorID, 75);
    EXPECT_EQ(s.FModeloFLX, 0x1234);
    EXPECT_EQ(s.FInfoSolicitada, 0x21);
    EXPECT_EQ(s.FQtdDtcBuscaAutom, 3);
    // The eight bytes at 56 come back as one little-endian 64-bit number.
    EXPECT_EQ(s.FCRC, 0x1122334455667788ULL);
}

TEST_F(MnuLoadTest, BulkTables)
{
    m_db.write(QStringLiteral("M0500.MNU"),
               concat({siglaRecord("IJ", " Injecao eletronica "), siglaRecord("AB", "ABS")}));
    m_db.write(QStringLiteral("M790.MNU"),
               FixtureRecord(36).u32(0, 86).text(4, 24, "OBD").u64(28, 0x0807060504030201ULL));
    m_db.write(QStringLiteral("M690.MNU"), FixtureRecord(8).u32(0, 75).u16(4, 0).u16(6, 93));
    m_db.write(QStringLiteral("M791.MNU"), FixtureRecord(24).u32(0, 93).text(4, 20, "GATEWAY.png"));
    m_db.write(QStringLiteral("M9000.MNU"), regGruposRecord(700, 62));
    InfoSistemaFields f;
    f.sistema = 700;
    f.modeloFlx = 1;
    f.grupoFalhas = 3;
    f.regFalhas = 280;
    f.grupoAtuadores = 0x10009;
    f.regAjustes = 0xA0B0C0D0;
    f.infoSolicitada = 0x21;
    f.localConector = "PAINEL";
    f.grupoSagen = 4;
    f.regSagen = 12;
    // The first record is all zero yet still counted, so a zero record does not end this table.
    m_db.write(QStringLiteral("M9010.MNU"), concat({infoSistemaRecord({}), infoSistemaRecord(f)}));
    m_db.write(QStringLiteral("M9210.MNU"), FixtureRecord(12).u16(0, 4).u16(2, 12).f32(4, -1.5f).f32(8, 800.0f));
    // Six raw bytes read as three little-endian 16-bit numbers (FFFF, FFFF, 000C); 0xFFFF does not
    // stop this table.
    m_db.write(QStringLiteral("M9220.MNU"), QByteArray::fromHex("FFFFFFFF0C00"));
    m_db.write(QStringLiteral("M9020.MNU"), FixtureRecord(252).u16(0, 5).text(2, 250, "Desligue a igni\xE7\xE3o"));
    m_db.write(QStringLiteral("M9040.MNU"), FixtureRecord(32).u16(0, 2).text(2, 30, "LIGADO"));
    m_db.write(QStringLiteral("M9070.MNU"), FixtureRecord(62).u16(0, 6).text(2, 60, "Borboleta"));
    m_db.write(QStringLiteral("M9090.MNU"), FixtureRecord(62).u16(0, 7).text(2, 60, "Ventoinha"));
    // 49-byte records: an id byte, then three 16-byte texts at 1, 17 and 33. The checks show that
    // 33 is FCOMANDO_ADD and that 17 is FCOMANDO_OFF, which stays empty when not written.
    m_db.write(QStringLiteral("M9110.MNU"), FixtureRecord(49).u8(0, 1).text(1, 16, "INICIAR").text(33, 16, "MAIS"));
    m_db.write(QStringLiteral("M9120.MNU"), FixtureRecord(49).u8(0, 2).text(17, 16, "PARAR"));
    m_db.write(QStringLiteral("M9160.MNU"), FixtureRecord(52).u16(0, 8).text(2, 50, "Circuito aberto"));
    m_db.write(QStringLiteral("M9170.MNU"), FixtureRecord(32).u16(0, 9).text(2, 30, "Intermitente"));
    m_db.write(
        QStringLiteral("M9190.MNU"),
        FixtureRecord(63).u8(0, 2).text(1, 20, "Tem ar?").u8(21, 1).text(22, 20, "SIM").u8(42, 2).text(43, 20, "NAO"));
    m_db.write(QStringLiteral("M9200.MNU"), FixtureRecord(28).u16(0, 3).text(2, 26, "VIN"));
    ASSERT_TRUE(load());
    TClassMenu &m = *MenuModel();

    ASSERT_EQ(m.FListaSigla.size(), 2u);
    EXPECT_EQ(m.FListaSigla[0].FNome, QStringLiteral("Injecao eletronica"));
    ASSERT_EQ(m.FListaAdaptador.size(), 1u);
    EXPECT_EQ(m.FListaAdaptador[0].FNome, QStringLiteral("OBD"));
    // The 8 bytes at 28 were written little-endian, so the file holds 01 02 … 08, and the hex text
    // lists them in file order.
    EXPECT_EQ(m.FListaAdaptador[0].GetProgramacaoAsHex(), QStringLiteral("0X0102030405060708"));
    ASSERT_EQ(m.FListaGrupoAdaptador.size(), 1u);
    EXPECT_EQ(m.FListaGrupoAdaptador[0].FAdaptador_2, 93);
    EXPECT_EQ(m.FListaArquivoAdaptador.at(0).FFileName, QStringLiteral("GATEWAY.png"));
    EXPECT_EQ(m.FListaSistemaRegGrupo.at(0).FRegistro, 62u);
    ASSERT_EQ(m.FListaInfoSistema.size(), 2u);
    const TClassInfoSistema &i = m.FListaInfoSistema[1];
    EXPECT_EQ(i.FId_Sistema, 700);
    EXPECT_EQ(i.FREG_GrupoFalhas, 280u);
    EXPECT_EQ(i.FID_GrupoAtuadores, 0x10009u);
    EXPECT_EQ(i.FREG_GrupoAjustes, 0xA0B0C0D0u);
    EXPECT_EQ(i.FInfo_Solicitada, 0x21);
    EXPECT_EQ(i.FLocal_Conector, QStringLiteral("PAINEL"));
    EXPECT_EQ(i.FID_GrupoSagen, 4);
    EXPECT_EQ(i.FREG_ValoresSagen, 12u);
    ASSERT_EQ(m.FListaSagenValores.size(), 1u);
    // -1.5 and 800 are exact in float, so the widened values compare equal.
    EXPECT_EQ(m.FListaSagenValores[0].FVALOR_MIN, -1.5);
    EXPECT_EQ(m.FListaSagenValores[0].FVALOR_MAX, 800.0);
    EXPECT_EQ(m.FListaPidsVariaveis, (std::vector<quint16>{0xFFFF, 0xFFFF, 0x000C}));
    EXPECT_EQ(m.FListaMsgUsuario.at(0).FTitulo, QStringLiteral("Desligue a ignição"));
    EXPECT_EQ(m.FListaStatusParametros.at(0).FTITULO_STATUS, QStringLiteral("LIGADO"));
    EXPECT_EQ(m.FListaAjustes.at(0).FTITULO_AJUSTE, QStringLiteral("Borboleta"));
    EXPECT_EQ(m.FListaAtuadores.at(0).FID_ATUADOR, 7);
    EXPECT_EQ(m.FListaComandoAjuste.at(0).FCOMANDO_ADD, QStringLiteral("MAIS"));
    EXPECT_EQ(m.FListaComandoAjuste.at(0).FCOMANDO_OFF, QString());
    EXPECT_EQ(m.FListaComandoAtuador.at(0).FCOMANDO_OFF, QStringLiteral("PARAR"));
    EXPECT_EQ(m.FListaMsgAdicFalhas.at(0).FID_MSG, 8);
    EXPECT_EQ(m.FListaStatusFalha.at(0).FTitulo, QStringLiteral("Intermitente"));
    const TClassInfo_Solicitada &q = m.FListaInfoSolicitadaCompleta.at(0);
    EXPECT_EQ(q.FTitulo, QStringLiteral("Tem ar?"));
    EXPECT_EQ(q.FTITULO_OPCAO_2, QStringLiteral("NAO"));
    // GetIdToHex gives two upper-case hex digits, padded with zero: 2 gives "02".
    EXPECT_EQ(TClassInfo_Solicitada::GetIdToHex(q.FID_OPCAO_2), QStringLiteral("02"));
    EXPECT_EQ(TClassInfo_Solicitada::GetIdToHex(0xAB), QStringLiteral("AB"));
    EXPECT_EQ(m.FListaInfoEcu.at(0).FTitulo, QStringLiteral("VIN"));
}

TEST_F(MnuLoadTest, MissingTableFailsTheLoadAndSkipsTheLaterSteps)
{
    writeTree();
    m_db.write(QStringLiteral("M0500.MNU"), siglaRecord("IJ", "Injecao"));
    // M0210 is among the files the bulk load reads, so its absence makes the load fail.
    m_db.remove(QStringLiteral("M0210.MNU"));
    // The failure is logged rather than thrown; the capture lets the test find the message with
    // the full path.
    DebugCapture log;
    EXPECT_FALSE(load());
    EXPECT_TRUE(log.contains(QStringLiteral("Arquivo não encontrado: ") + m_db.path() + QStringLiteral("M0210.MNU")))
        << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(MenuModel()->FListaOtto.size(), 3u); // loaded before the failure: kept
    EXPECT_TRUE(MenuModel()->FListaSigla.empty()); // later step skipped
}

} // namespace
