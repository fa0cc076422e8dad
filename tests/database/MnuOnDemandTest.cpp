// The on-demand load of a system's runs: offsets, keys, the release rule of the adjustment
// table, titles by record number and the per-system load order.

#include "AppError.h"
#include "MnuFixture.h"
#include "QtPrinters.h"
#include "TClassMenu.h"
#include "TClassMnuManager.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

QByteArray faultRecord(quint16 grupo, quint16 scanner, const QByteArray &pc, const QByteArray &hex, quint32 titulo)
{
    // 28 bytes: group at 0, scanner id at 2, 10-byte codes at 4 and 14, and the title record
    // number at 24.
    return FixtureRecord(28).u16(0, grupo).u16(2, scanner).text(4, 10, pc).text(14, 10, hex).u32(24, titulo);
}

QByteArray titleRecord(int size, int textOffset, const QByteArray &text)
{
    // Sets the first four bytes to 0xFF and copies the text uncut, so a text as long as the rest
    // of the record leaves no zero byte.
    return FixtureRecord(size).u32(0, 0xFFFFFFFF).raw(textOffset, text);
}

QByteArray paramTitle(const QByteArray &titulo, const QByteArray &unidade)
{
    // 64 bytes with the first four left zero: a 49-byte title at 4 and an 11-byte unit at 53.
    return FixtureRecord(64).text(4, 49, titulo).text(53, 11, unidade);
}

class MnuOnDemandTest : public ::testing::Test
{
protected:
    void TearDown() override { SetMenuModel(nullptr); }

    void load(quint8 release = 115)
    {
        // The release must be in place before LoadFileM000 reads it; the default 115 gives 15-byte
        // adjustment records to tests that are not about that layout.
        m_db.setRelease(release);
        m_mgr = std::make_unique<TClassMnuManager>(m_db.path());
        m_mgr->PrepareMnuList();
        m_mgr->LoadFileM000();
        ASSERT_TRUE(m_mgr->LoadMnuObjects(TMnuIdioma::mnuPT));
        m_menu = MenuModel();
    }

    // Calls the four-argument overload with the table type, the byte offset where the run starts
    // in its file, and the key; records land in the matching list of m_menu.
    void onDemand(TMnuTipo tipo, quint32 reg, quint16 id) { m_mgr->LoadMnuObjects(TMnuIdioma::mnuPT, tipo, reg, id); }

    QStringList faults() const
    {
        // Each fault as "code=title", so a whole run compares in one check.
        QStringList r;
        for (const auto &f : m_menu->FListaFalhas)
            r << f.FFALHA_PC + QLatin1Char('=') + f.FTitulo;
        return r;
    }

    MnuFolder m_db;
    std::unique_ptr<TClassMnuManager> m_mgr;
    TClassMenu *m_menu = nullptr;
};

TEST_F(MnuOnDemandTest, FaultRunsByOffsetAndKey)
{
    m_db.write(QStringLiteral("M9150.MNU"),
               concat({
                   faultRecord(1, 10, "P0100", "100", 0),
                   faultRecord(2, 20, "P0200", "200", 1), // record 1: group 2 starts at byte 28
                   faultRecord(2, 21, "P0201", "201", 99), // title beyond the file
                   faultRecord(2, 22, "P0202", "202", 0x80000001u), // x 154 wraps to record 1 in 32 bits
                   faultRecord(3, 30, "P0300", "300", 2),
                   endMarker(28),
                   faultRecord(3, 31, "P0301", "301", 0),
               }));
    m_db.write(QStringLiteral("M9180.MNU"), concat({
                                                titleRecord(154, 4, " Sensor MAP "), titleRecord(154, 4, "Circuito"),
                                                titleRecord(154, 4, QByteArray(150, 'x')), // full width, no zero
                                            }));
    load();

    // A run starts at the record holding byte reg, rounded down (30 lands on record 1 at 28), and
    // continues while the group equals the key. No search forward happens, so offset 0 with key 2
    // finds group 1 and yields nothing. Offset 112 is record 4, and the end marker after it stops
    // the run before P0301. 196 is record 7 of a seven-record file, past the end. Titles are
    // 154-byte records picked by number; P0201 and P0202 get empty titles, so neither 99 nor
    // 0x80000001 selects a stored one.
    const struct
    {
        quint32 reg;
        quint16 id;
        QStringList esperado;
    } casos[] = {
        {28, 2, {"P0200=Circuito", "P0201=", "P0202="}},
        {30, 2, {"P0200=Circuito", "P0201=", "P0202="}}, // inside the record: its start
        {0, 2, {}}, // first record of another group
        {28 * 4, 3, {"P0300=" + QString(150, 'x')}}, // stops at the end marker
        {28 * 7, 3, {}}, // past the end
        {0xFFFFFFFFu, 3, {}},
    };
    for (const auto &c : casos) {
        // The load adds to FListaFalhas rather than replacing it, so the list is cleared before
        // each case.
        m_menu->FListaFalhas.clear();
        onDemand(TMnuTipo::mnuFalhas, c.reg, c.id);
        EXPECT_EQ(faults(), c.esperado) << c.reg << " " << c.id;
    }
    // Generic faults come from the same table; the caller keeps both in one list.
    m_menu->FListaFalhas.clear();
    // Key 1 at offset 0 gives P0100 with the title of record 0, blanks kept; the generic load then
    // appends P0300 after it.
    onDemand(TMnuTipo::mnuFalhas, 0, 1);
    onDemand(TMnuTipo::mnuFalhasGen, 28 * 4, 3);
    EXPECT_EQ(faults(), (QStringList{"P0100= Sensor MAP ", "P0300=" + QString(150, 'x')}));
    const TClassFalhas &f = m_menu->FListaFalhas[0];
    EXPECT_EQ(f.FID_SCANNER, 10);
    EXPECT_EQ(f.FCOD_HEX, QStringLiteral("100"));
    EXPECT_EQ(f.FID_TITULO, 0u);
}

// 13-byte group records: the 32-bit group at 0, the actuator at 4, three single bytes at 6–8, and
// at 9 the 32-bit offset into the parameter table. 0x00010005 and 0x00020005 both match key 5, and
// 0x00000006 ends the run.
TEST_F(MnuOnDemandTest, KeyIsComparedAsSixteenBits)
{
    // Actuator groups are 32-bit: only the low 16 bits are the key.
    m_db.write(QStringLiteral("M9100.MNU"),
               concat({
                   FixtureRecord(13).u32(0, 0x00010005).u16(4, 71).u8(6, 2).u8(7, 1).u8(8, 3).u32(9, 16),
                   FixtureRecord(13).u32(0, 0x00020005).u16(4, 72),
                   FixtureRecord(13).u32(0, 0x00000006).u16(4, 73),
               }));
    // 8-byte records with the key at 4 and the parameter id at 6.
    m_db.write(QStringLiteral("M9140.MNU"),
               concat({
                   FixtureRecord(8).u32(0, 5).u16(4, 70).u16(6, 1),
                   FixtureRecord(8).u32(0, 5).u16(4, 70).u16(6, 2), // the run of actuator 71 starts at 16
                   FixtureRecord(8).u32(0, 9).u16(4, 71).u16(6, 3), // key in bytes 4-5, not the group
                   FixtureRecord(8).u32(0, 5).u16(4, 71).u16(6, 4),
                   FixtureRecord(8).u32(0, 5).u16(4, 72).u16(6, 5),
               }));
    load();
    // Offset 0 starts at the first group record.
    onDemand(TMnuTipo::mnuAssocGrupoAtuadores, 0, 5);
    ASSERT_EQ(m_menu->FListaAssocGrupoAtuadores.size(), 2u);
    const TClassAssociacao_Grupo_Atuadores &a = m_menu->FListaAssocGrupoAtuadores[0];
    EXPECT_EQ(a.FID_GRUPO_ATUADORES, 0x00010005u);
    EXPECT_EQ(a.FID_ATUADOR, 71);
    EXPECT_EQ(a.FID_COMANDO, 2);
    EXPECT_EQ(a.FINICIA_ATUANDO, 1);
    EXPECT_EQ(a.FESPERA_CMD_SAIDA, 3);
    EXPECT_EQ(a.FREG_PARAM_POR_ATUADOR, 16u);

    // The association list is emptied by each load of its type.
    onDemand(TMnuTipo::mnuAssocGrupoAtuadores, 26, 6);
    ASSERT_EQ(m_menu->FListaAssocGrupoAtuadores.size(), 1u);
    EXPECT_EQ(m_menu->FListaAssocGrupoAtuadores[0].FID_ATUADOR, 73);

    // 16 is the offset stored in the first group record, which is record 2 of 8-byte records;
    // records 2 and 3 carry key 71, and record 4 (key 72) ends the run.
    onDemand(TMnuTipo::mnuParamPorAtuador, 16, 71);
    ASSERT_EQ(m_menu->FListaParamPorAtuador.size(), 2u);
    EXPECT_EQ(m_menu->FListaParamPorAtuador[0].FID_PARAMETRO, 3);
    EXPECT_EQ(m_menu->FListaParamPorAtuador[1].FID_PARAMETRO, 4);
}

// Release 114 has 14-byte adjustment records with an 8-bit data-entry field; 115 has
// 15-byte records with a 16-bit one.
TEST_F(MnuOnDemandTest, AdjustmentLayoutFollowsTheRelease)
{
    // Each case holds three records: two of group 5, then one of group 6 that ends the run. The
    // data-entry value sits at byte 9 in both layouts, and the offset after it moves from 10 to
    // 11. The field that is not in the release's layout is expected as zero.
    const struct
    {
        quint8 release;
        QByteArray file;
        quint8 entrada;
        quint16 entradaNew;
        quint32 reg;
    } casos[] = {
        {114,
         concat({FixtureRecord(14).u32(0, 5).u16(4, 61).u8(6, 1).u8(7, 1).u8(8, 0).u8(9, 3).u32(10, 40),
                 FixtureRecord(14).u32(0, 5).u16(4, 62).u8(9, 4).u32(10, 48), FixtureRecord(14).u32(0, 6).u16(4, 63)}),
         3, 0, 40},
        {115,
         concat({FixtureRecord(15).u32(0, 5).u16(4, 61).u8(6, 1).u8(7, 1).u8(8, 0).u16(9, 0x0302).u32(11, 40),
                 FixtureRecord(15).u32(0, 5).u16(4, 62).u16(9, 4).u32(11, 48), FixtureRecord(15).u32(0, 6).u16(4, 63)}),
         0, 0x0302, 40},
    };
    for (const auto &c : casos) {
        // The file is rewritten and a new manager reads the case's release, so each layout is
        // parsed under its own release.
        m_db.write(QStringLiteral("M9080.MNU"), c.file);
        load(c.release);
        onDemand(TMnuTipo::mnuAssocGrupoAjustes, 0, 5);
        ASSERT_EQ(m_menu->FListaAssocGrupoAjustes.size(), 2u) << int(c.release);
        const TClassAssociacao_Grupo_Ajustes &a = m_menu->FListaAssocGrupoAjustes[0];
        EXPECT_EQ(a.FID_AJUSTE, 61);
        EXPECT_EQ(a.FID_COMANDO, 1);
        EXPECT_EQ(a.FINICIA_AJUSTANDO, 1);
        EXPECT_EQ(a.FENTRADA_DADOS, c.entrada);
        EXPECT_EQ(a.FENTRADA_DADOS_NEW, c.entradaNew);
        EXPECT_EQ(a.FREG_PARAM_POR_AJUSTE, c.reg);
        EXPECT_EQ(m_menu->FListaAssocGrupoAjustes[1].FID_AJUSTE, 62);
        // The model is reset before the next case loads its own.
        SetMenuModel(nullptr);
    }
}

TEST_F(MnuOnDemandTest, AdjustmentsNeedTheRelease)
{
    load();
    // This manager never calls LoadFileM000, so the adjustment load, whose layout depends on the
    // release, must refuse with the message below.
    TClassMnuManager semRelease(m_db.path());
    semRelease.PrepareMnuList();
    try {
        semRelease.LoadMnuObjects(TMnuIdioma::mnuPT, TMnuTipo::mnuAssocGrupoAjustes, 0, 5);
        FAIL() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Arquivo de controle de SP não lido."));
    }
}

TEST_F(MnuOnDemandTest, GaugesComeFirstThenTheGroupsParameters)
{
    // Title records are picked by parameter id: id 1 is "  Rotacao  ", id 2 is "Temperatura", and
    // record 0 is never asked for. "\xB0" and "C" are split into two literals because a hex escape
    // would otherwise take in the C.
    m_db.write(QStringLiteral("M9030.MNU"), concat({
                                                paramTitle("zero", ""),
                                                paramTitle("  Rotacao  ", " rpm"),
                                                paramTitle("Temperatura", "\xB0"
                                                                          "C"),
                                            }));
    // 12-byte gauge record: group 4 at 0, parameter 1 at 2, and floats at 4 and 8.
    m_db.write(QStringLiteral("M9060.MNU"), FixtureRecord(12).u16(0, 4).u16(2, 1).f32(4, 0.0f).f32(8, 8000.0f));
    // 5-byte records: group at 0, parameter at 2 and FNumerico at 4; the third record (group 8)
    // ends the run of group 3.
    m_db.write(QStringLiteral("M9050.MNU"),
               concat({
                   FixtureRecord(5).u16(0, 3).u16(2, 2).u8(4, 0),
                   FixtureRecord(5).u16(0, 3).u16(2, 9).u8(4, 0xFF), // title beyond the file
                   FixtureRecord(5).u16(0, 8).u16(2, 1),
               }));
    load();
    onDemand(TMnuTipo::mnuVisualGraph, 0, 4);
    onDemand(TMnuTipo::mnuParamPorGrupo, 0, 3);

    ASSERT_EQ(m_menu->FListaVisualgraph.size(), 1u);
    const TClassVisualGraph &vg = m_menu->FListaVisualgraph[0];
    EXPECT_EQ(vg.FLIMITE_SUPERIOR, 8000.0);
    EXPECT_EQ(vg.FTitulo, QStringLiteral("  Rotacao  ")); // titles keep their blanks
    EXPECT_EQ(vg.FTITULO_UNIDADE, QStringLiteral(" rpm"));

    QStringList lista;
    for (const auto &p : m_menu->FListaParamPorGrupo)
        lista << QStringLiteral("%1/%2/%3/%4|%5")
                     .arg(p.FID_GRUPO_PARAMETRO)
                     .arg(p.FID_PARAMETRO)
                     .arg(int(p.FNumerico))
                     .arg(p.FTitulo, p.FTITULO_UNIDADE);
    // The gauge row comes first in the parameter list with FNumerico 1. 0xFF reads back as -1, so
    // that byte is signed. Parameter 9 has no title record, so both its texts are empty.
    EXPECT_EQ(lista, (QStringList{"4/1/1/  Rotacao  | rpm", "3/2/0/Temperatura|°C", "3/9/-1/|"}));
}

// A screen may ask for a title before any system was loaded.
TEST_F(MnuOnDemandTest, ParamInfoLoadsTheTitlesOnFirstUse)
{
    m_db.write(QStringLiteral("M9030.MNU"), concat({paramTitle("zero", ""), paramTitle("Rotacao", "rpm")}));
    load();
    // No title table has been parsed yet after the bulk load.
    ASSERT_FALSE(m_menu->FJsonContentParametros.has_value());
    QString titulo = QStringLiteral("old"), unidade = QStringLiteral("old");
    // The first call parses the title table, then reads record 1.
    EXPECT_TRUE(m_menu->GetParamInfo(1, titulo, unidade));
    EXPECT_EQ(titulo, QStringLiteral("Rotacao"));
    EXPECT_EQ(unidade, QStringLiteral("rpm"));
    // Ids past the last record, negative ids and huge ids all fail, and both outputs are cleared
    // rather than left as they were.
    for (qint64 fora : {qint64(2), qint64(-1), qint64(0x4000000000000000)}) {
        titulo = unidade = QStringLiteral("old");
        EXPECT_FALSE(m_menu->GetParamInfo(fora, titulo, unidade)) << fora;
        EXPECT_TRUE(titulo.isEmpty());
        EXPECT_TRUE(unidade.isEmpty());
    }
}

TEST_F(MnuOnDemandTest, MissingTableReachesTheCaller)
{
    load();
    // Removed after the bulk load, so only the on-demand fault load meets the missing file; unlike
    // the bulk load, it throws to the caller with the full path.
    m_db.remove(QStringLiteral("M9180.MNU"));
    try {
        onDemand(TMnuTipo::mnuFalhas, 0, 1);
        FAIL() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Arquivo não encontrado: ") + m_db.path() + QStringLiteral("M9180.MNU"));
    }
    // Other types do nothing.
    EXPECT_NO_THROW(onDemand(TMnuTipo::mnuMontadora, 0, 1));
}

TEST_F(MnuOnDemandTest, SelectedSystemLoadEmptiesWhatTheSystemLacks)
{
    m_db.write(QStringLiteral("M9150.MNU"),
               concat({faultRecord(1, 10, "P0100", "100", 0), faultRecord(2, 11, "U0001", "C001", 0)}));
    m_db.write(QStringLiteral("M9050.MNU"), FixtureRecord(5).u16(0, 3).u16(2, 0));
    m_db.write(QStringLiteral("M9100.MNU"), FixtureRecord(13).u32(0, 5).u16(4, 71).u32(9, 0));
    m_db.write(QStringLiteral("M9140.MNU"), FixtureRecord(8).u32(0, 5).u16(4, 71).u16(6, 9));
    m_db.write(QStringLiteral("M9080.MNU"), FixtureRecord(15).u32(0, 6).u16(4, 61).u32(11, 0));
    m_db.write(QStringLiteral("M9130.MNU"), FixtureRecord(8).u32(0, 6).u16(4, 61).u16(6, 8));
    m_db.write(QStringLiteral("M9190.MNU"), FixtureRecord(63).u8(0, 1).text(1, 20, "Pergunta"));
    load();

    // Every group field is nonzero, so each on-demand step of the selected system runs. Faults at
    // offset 0 with key 1 and generic faults at 28 with key 2 give two faults. The actuator and
    // adjustment groups lead, through their stored offsets of 0, to one parameter each.
    TClassInfoSistema completo;
    completo.FID_GrupoFalhas = 1;
    completo.FID_GrupoFalhasGen = 2;
    completo.FREG_GrupoFalhasGen = 28;
    completo.FID_GrupoParametros = 3;
    completo.FID_GrupoAtuadores = 5;
    completo.FID_GrupoAjustes = 6;
    completo.FInfo_Solicitada = 0x10;
    // The menu is given a pointer to this local, and it is set back to null before the local goes
    // out of scope.
    m_menu->SetInfoSistemaSelecionado(&completo);
    m_mgr->LoadSelectedSystem(TMnuIdioma::mnuPT);
    EXPECT_EQ(m_menu->FListaFalhas.size(), 2u);
    EXPECT_EQ(m_menu->FListaParamPorGrupo.size(), 1u);
    EXPECT_EQ(m_menu->FListaAssocGrupoAtuadores.size(), 1u);
    EXPECT_EQ(m_menu->FListaParamPorAtuador.size(), 1u);
    EXPECT_EQ(m_menu->FListaAssocGrupoAjustes.size(), 1u);
    EXPECT_EQ(m_menu->FListaParamPorAjuste.size(), 1u);
    EXPECT_EQ(m_menu->FListaInfoSolicitada.size(), 1u);

    // All fields zero: every list the system lacks is expected empty, including the gauges,
    // instead of keeping the previous system's rows.
    TClassInfoSistema vazio;
    m_menu->SetInfoSistemaSelecionado(&vazio);
    m_mgr->LoadSelectedSystem(TMnuIdioma::mnuPT);
    EXPECT_TRUE(m_menu->FListaFalhas.empty());
    EXPECT_TRUE(m_menu->FListaParamPorGrupo.empty());
    EXPECT_TRUE(m_menu->FListaVisualgraph.empty());
    EXPECT_TRUE(m_menu->FListaAssocGrupoAtuadores.empty());
    EXPECT_TRUE(m_menu->FListaParamPorAtuador.empty());
    EXPECT_TRUE(m_menu->FListaAssocGrupoAjustes.empty());
    EXPECT_TRUE(m_menu->FListaParamPorAjuste.empty());
    EXPECT_TRUE(m_menu->FListaInfoSolicitada.empty());
    m_menu->SetInfoSistemaSelecionado(nullptr);
}

} // namespace

namespace {

// Whatever the files hold, loading reads nothing outside them and ends (run under the
// sanitizers this is the check that matters).
TEST(MnuArbitraryBytesTest, LoadsNeverLeaveTheFiles)
{
    // The tables the bulk and on-demand loads read; the other files the folder creates stay empty.
    const char *tabelas[] = {
        "M0100.MNU", "M0200.MNU", "M0300.MNU", "M0400.MNU", "M0500.MNU", "M790.MNU",  "M690.MNU",  "M791.MNU",
        "M9000.MNU", "M9010.MNU", "M9210.MNU", "M9220.MNU", "M9020.MNU", "M9190.MNU", "M9030.MNU", "M9050.MNU",
        "M9060.MNU", "M9080.MNU", "M9100.MNU", "M9130.MNU", "M9140.MNU", "M9150.MNU", "M9180.MNU",
    };
    // A fixed seed makes every round repeatable.
    QRandomGenerator rng(5);
    for (int rodada = 0; rodada < 40; ++rodada) {
        MnuFolder db;
        for (const char *nome : tabelas) {
            // Up to 699 bytes, so lengths that are not a whole number of records occur.
            QByteArray b(int(rng.bounded(700u)), '\0');
            for (auto &ch : b)
                ch = char(rng.bounded(4u) == 0 ? 0xFF : rng.bounded(4u)); // small numbers link up
            db.write(QString::fromLatin1(nome), b);
        }
        // Any release byte from 0 to 255.
        db.setRelease(quint8(rng.bounded(256u)));
        TClassMnuManager m(db.path());
        m.PrepareMnuList();
        m.LoadFileM000();
        // The bulk load must succeed whatever the content.
        ASSERT_TRUE(m.LoadMnuObjects(TMnuIdioma::mnuPT));
        TClassMenu &menu = *MenuModel();
        menu.LoadSearcValues(TMontadoraCategoria::montOtto);
        // Selects each model and system from the search rows; the id is cut to 31 bits so it fits
        // a non-negative qint32.
        for (auto &row : menu.FListaMontGrModSisOtto) {
            menu.SetModeloSelecionado(row.FModelo);
            menu.SetSistemaByID(qint32(row.FSistema->FID & 0x7FFFFFFF));
        }
        for (int k = 0; k < 20; ++k) {
            TClassInfoSistema info;
            info.FID_GrupoFalhas = quint16(rng.bounded(4u));
            // The first ten rounds keep the fault offset under 800; the later rounds, and every
            // generic-fault offset, range over all 32-bit values.
            info.FREG_GrupoFalhas = rng.bounded(k < 10 ? 800u : 0xFFFFFFFFu);
            info.FID_GrupoFalhasGen = quint16(rng.bounded(4u));
            info.FREG_GrupoFalhasGen = rng.generate();
            info.FID_GrupoParametros = quint16(rng.bounded(4u));
            info.FREG_GrupoParametros = rng.bounded(800u);
            info.FID_GrupoVisualGraph = quint16(rng.bounded(4u));
            info.FREG_GrupoVisualGraph = rng.bounded(800u);
            info.FID_GrupoAtuadores = rng.bounded(4u);
            info.FREG_GrupoAtuadores = rng.bounded(800u);
            info.FID_GrupoAjustes = rng.bounded(4u);
            info.FREG_GrupoAjustes = rng.bounded(800u);
            info.FInfo_Solicitada = quint8(rng.bounded(256u));
            menu.SetInfoSistemaSelecionado(&info);
            m.LoadSelectedSystem(TMnuIdioma::mnuPT);
            QString t, u;
            // Title ids from 0 to 19.
            menu.GetParamInfo(qint64(rng.bounded(20u)), t, u);
            // Cleared before info is destroyed at the end of the iteration.
            menu.SetInfoSistemaSelecionado(nullptr);
        }
        // Reset so the next round's load starts from no model.
        SetMenuModel(nullptr);
    }
}

} // namespace
