// Raw faults of every form described against the sample database (system IJ of the TARVEN
// LUMA 1.0: its own fault group and the generic one), and the described and statistics lists
// built from them.

#include "DebugCapture.h"
#include "FaultDescriber.h"
#include "QtPrinters.h"
#include "SampleDb.h"

#include <gtest/gtest.h>

namespace {

// Tests how FaultDescriber turns raw TClassFalha records of each TTipoFalha form into a code,
// description, additional message and status, using the sample database with system 1101/101
// selected. It also tests how LoadFalhasDTB merges raw faults into a described list and a
// statistics list. Each test gets its own SampleDb. describe and load build a new FaultDescriber
// over db.menu() on every call, so only the fixture's two TListaFalhasDTB members carry state from
// one call to the next. kReservado is the description expected whenever the database gives no text
// for a fault.
const QString kReservado = QStringLiteral("Código reservado");

// Builds a raw record from its parts. The hex, status and message arguments are Latin-1 text
// stored as given, and the page defaults to 0.
TClassFalha falha(TTipoFalha tipo, const char *hexa, quint32 pagina = 0, const char *status = "", const char *msg = "")
{
    TClassFalha f;
    f.SetTipoFalha(tipo);
    f.SetFalhaHexa(QString::fromLatin1(hexa));
    f.SetPaginaFalha(pagina);
    f.SetStatus(QString::fromLatin1(status));
    f.SetMsgAdicionalID(QString::fromLatin1(msg));
    return f;
}

class FaultDescriptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Asserting here stops the test before any case runs if the database failed to open or has
        // no system 1101/101.
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db.selectSystem(1101, 101));
    }

    FaultDescription describe(const TClassFalha &f) { return FaultDescriber(db.menu()).Describe(f); }

    SampleDb db;
};

// One expected outcome. descricao is a QString because it may hold non-ASCII text such as
// kReservado, while the other fields are Latin-1 literals converted at comparison time.
struct Caso
{
    const char *nome;
    TClassFalha f;
    const char *codigo;
    QString descricao;
    const char *msg;
    const char *status;
};

TEST_F(FaultDescriptionTest, EveryFormAgainstTheSystemTables)
{
    using enum TTipoFalha;
    // In the generic form the code puts the fault byte before the message byte: 03 and 01 give
    // P0301, and 00 with message 01 gives P0100. In the new form, spaces and leading zeros are
    // dropped before lookup, so "01 01" is looked up as 101 and described as P0101.
    const Caso casos[] = {
        // Old known form: number 1 on page 0; bit 7 set is status 0, which has no text.
        {"old known, status 0", falha(tfOldConhecido, "81"), "P1105", QStringLiteral("Idle valve stuck closed"), "",
         ""},
        {"old known, status 1", falha(tfOldConhecido, "01"), "P1105", QStringLiteral("Idle valve stuck closed"), "",
         "Present"},
        {"old known, unknown", falha(tfOldConhecido, "7F", 3), "7F", kReservado, "", ""},
        // Generic: number 0 + 256 x 1 is the scanner ID of P0100; status 0x22 is status 2.
        {"generic found", falha(tfGenerico, "00", 1, "22", "01"), "P0100",
         QStringLiteral("Mass air flow sensor: circuit fault"), "Check the wiring and connectors.", "Stored"},
        {"generic reserved", falha(tfGenerico, "03", 0, "03", "01"), "P0301", kReservado, "", ""},
        {"generic unknown", falha(tfGenerico, "FE", 0, "22", "01"), "FE", kReservado, "", ""},
        {"old reserved keeps its zeros", falha(tfOldReservado, "00 12"), "0012", kReservado, "", ""},
        {"new, leading zero", falha(tfNew, "01 01", 0, "02", "03"), "P0101",
         QStringLiteral("Mass air flow sensor: implausible range or performance"), "Stored during an earlier trip.",
         "Stored"},
        {"new ext, two-byte message", falha(tfNewMsgAdicExt, "11 05", 0, "01", "01 02"), "P1105",
         QStringLiteral("Idle valve stuck closed"), "Signal implausible.", "Present"},
        {"new, unknown keeps its status", falha(tfNew, "AB CD", 0, "03", "01"), "ABCD", kReservado, "", "Intermittent"},
        // All zeros compact to nothing: not the database fault whose new-form code is empty.
        {"new, all zeros", falha(tfNew, "00 00", 0, "01", "01"), "", kReservado, "", "Present"},
        {"new, no bytes", falha(tfNew, "", 0, "", ""), "", kReservado, "", ""},
    };
    for (const Caso &c : casos) {
        // Names the failing case in gtest's output, because every case runs through the same four
        // checks.
        SCOPED_TRACE(c.nome);
        const FaultDescription d = describe(c.f);
        EXPECT_EQ(d.codigo, QString::fromLatin1(c.codigo));
        EXPECT_EQ(d.descricao, c.descricao);
        EXPECT_EQ(d.msgAdicional, QString::fromLatin1(c.msg));
        EXPECT_EQ(d.status, QString::fromLatin1(c.status));
    }
}

TEST_F(FaultDescriptionTest, EachFaultIsLogged)
{
    DebugCapture log;
    // "00 12 34" compacts to 1234, which is not in the database. The log therefore shows the
    // compact code, the form and kReservado, and status byte 01 reads as Present.
    describe(falha(TTipoFalha::tfNew, "00 12 34", 0, "01", "02"));
    EXPECT_EQ(log.lines(), (QStringList{
                               QStringLiteral("tfNew, tfNewMsgAdicExt: 1234"),
                               QStringLiteral("LoadFalhasDTB: tfNew"),
                               QStringLiteral("Código: 1234"),
                               QStringLiteral("Descrição: ") + kReservado,
                               QStringLiteral("Msg Adic: "),
                               QStringLiteral("Status: Present"),
                           }));
}

// The described list and the statistics list live in the fixture, so successive load calls in one
// test accumulate into them.
class FaultListTest : public FaultDescriptionTest
{
protected:
    void load(const std::vector<TClassFalha> &raw) { FaultDescriber(db.menu()).LoadFalhasDTB(raw, lista, estatistica); }

    TListaFalhasDTB lista;
    TListaFalhasDTB estatistica;
};

TEST_F(FaultListTest, DescribedEntryTakesTheDatabaseFault)
{
    // FFalhaID 1 is the number read from the first byte, and FMsgAdicionalID 3 and FStatusID 2
    // come from the raw record. FScannerID, FGrupoID and FTituloID come from the database row for
    // P0101. GetDescCompleta joins description, message and status with " - ".
    load({falha(TTipoFalha::tfNew, "01 01", 0, "02", "03")});
    ASSERT_EQ(lista.Count(), 1);
    const TClassFalhaDTB &f = *lista.GetByIndex(0);
    EXPECT_EQ(f.FFalhaPC, QStringLiteral("P0101"));
    EXPECT_EQ(f.FCodHexa, QStringLiteral("01 01"));
    EXPECT_EQ(f.FFalhaID, 1u);
    EXPECT_EQ(f.FScannerID, 4u);
    EXPECT_EQ(f.FGrupoID, 2u);
    EXPECT_EQ(f.FTituloID, 4u);
    EXPECT_EQ(f.FMsgAdicionalID, 3u);
    EXPECT_EQ(f.FStatusID, 2u);
    EXPECT_EQ(f.GetDescCompleta(),
              QStringLiteral(
                  "Mass air flow sensor: implausible range or performance - Stored during an earlier trip. - Stored"));
    ASSERT_EQ(estatistica.Count(), 1);
    EXPECT_EQ(estatistica.GetByIndex(0)->GetDescCompleta(), f.GetDescCompleta());
}

TEST_F(FaultListTest, SameFaultWithAdditionalMessageIsOneEntry)
{
    // The description alone is kept in the entry: the match is on description and message.
    const TClassFalha f = falha(TTipoFalha::tfGenerico, "00", 1, "22", "01");
    // Two copies of one raw record leave a single entry in each list.
    load({f, f});
    EXPECT_EQ(lista.Count(), 1);
    EXPECT_EQ(estatistica.Count(), 1);
}

TEST_F(FaultListTest, WhichFaultsAreTheSame)
{
    using enum TTipoFalha;
    // Nine raw records collapse to six entries. The tfNewMsgAdicExt record with message "00 00"
    // also merges into P0101. Unknown byte 7F on pages 1 and 2 gives numbers 255 and 383, so both
    // stay even though both show the code 7F. The reserved generic pair differs only in the
    // message byte. The two old reserved "00 12" records merge into one 0012.
    load({
        falha(tfNew, "01 01", 0, "01"), // P0101
        falha(tfNew, "01 01", 0, "02"), // the same bytes with another status: the same fault
        falha(tfNewMsgAdicExt, "01 01", 0, "01", "00 00"),
        falha(tfOldConhecido, "7F", 1), // one unknown byte on two pages: two faults
        falha(tfOldConhecido, "7F", 2),
        falha(tfGenerico, "03", 0, "03", "01"), // reserved P0301 and P0302 share their fault byte
        falha(tfGenerico, "03", 0, "03", "02"),
        falha(tfOldReservado, "00 12"),
        falha(tfOldReservado, "00 12"),
    });
    QStringList codigos;
    for (const auto &e : lista.Lista())
        codigos << e->FFalhaPC;
    // The entries keep the order in which each distinct fault first appeared.
    EXPECT_EQ(codigos, (QStringList{"P0101", "7F", "7F", "P0301", "P0302", "0012"}));
}

TEST_F(FaultListTest, StatisticsKeepEveryDistinctFaultAcrossReadings)
{
    using enum TTipoFalha;
    load({falha(tfNew, "11 05", 0, "01"), falha(tfNew, "12 90", 0, "01")});
    // Marks the first statistics entry, so the next check can show that the entry is kept as it is
    // rather than rebuilt.
    estatistica.GetByIndex(0)->SetEnviadoBs(true);

    // Clearing is needed: after the first load the list holds two entries and the second load has
    // two raw faults, and equal counts make LoadFalhasDTB return without building anything.
    lista.Clear();
    // P1290 is already in the statistics and is not added again, P1606 is appended, and P1105
    // stays with its sent flag even though it is absent from this reading.
    load({falha(tfNew, "12 90", 0, "01"), falha(tfNew, "16 06", 0, "01")});
    ASSERT_EQ(lista.Count(), 2);
    QStringList codigos;
    for (const auto &e : estatistica.Lista())
        codigos << e->FFalhaPC + (e->FEnviadoBs ? QStringLiteral("*") : QString());
    EXPECT_EQ(codigos, (QStringList{"P1105*", "P1290", "P1606"}));
}

TEST_F(FaultListTest, NothingIsBuiltWhenBothListsHaveTheSameLength)
{
    DebugCapture log;
    // One placeholder entry against one raw fault makes the counts equal, so LoadFalhasDTB logs
    // and exits, leaving both lists untouched and the statistics empty.
    lista.Add(TClassFalhaDTB());
    load({falha(TTipoFalha::tfNew, "11 05", 0, "01")});
    EXPECT_EQ(lista.Count(), 1);
    EXPECT_EQ(estatistica.Count(), 0);
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("LoadFalhasDTB"),
                                        QStringLiteral("LoadFalhasDTB, count DTB: 1 count Falhas: 1"),
                                        QStringLiteral("LoadFalhasDTB - saindo")}));
}

TEST(FaultListLookupTest, LookupsAnswerTheFirstMatch)
{
    TListaFalhasDTB l;
    TClassFalhaDTB a;
    a.FFalhaPC = QStringLiteral("P0100");
    a.FDescricao = QStringLiteral("Sensor");
    a.FMsgAdicionalDesc = QStringLiteral("Wiring");
    a.FScannerID = 7;
    a.FCodHexa = QStringLiteral("01 00");
    TClassFalhaDTB *primeira = l.Add(a);
    // Adds the same entry a second time, so every lookup below must pick the first of two equal
    // candidates.
    l.Add(a);
    EXPECT_EQ(l.GetFalhaByCodDesc(QStringLiteral("P0100"), QStringLiteral("Sensor")), primeira);
    // The lookup key is description and message joined by " - ", so the description alone, checked
    // further down, finds nothing.
    EXPECT_EQ(l.GetFalhaByDescMsgAdic(QStringLiteral("Sensor - Wiring")), primeira);
    EXPECT_EQ(l.GetFalhaByScannerID(7), primeira);
    EXPECT_EQ(l.GetFalhaByHexa(QStringLiteral("01 00")), primeira);
    EXPECT_EQ(l.GetFalhaByDescMsgAdic(QStringLiteral("Sensor")), nullptr);
    // Indexes past the end or below zero answer nullptr rather than failing.
    EXPECT_EQ(l.GetByIndex(2), nullptr);
    EXPECT_EQ(l.GetByIndex(-1), nullptr);
}

} // namespace
