// The raw fault record: its number, status, reserved flag and generic code in every form,
// and the compact hex its new-form code is looked up with.

#include "QtPrinters.h"
#include "TClassFalha.h"

#include <gtest/gtest.h>

namespace {

// Tests the readers of a raw TClassFalha in every TTipoFalha form: its number, status, reserved
// flag and generic code, the compact hex used to look up new-form codes, and the two-byte
// additional message number. Each check builds its record through the local falha helper and
// compares every reader against one table row, so one row covers one record completely. The rows
// include records with no bytes, where every reader must answer as for zero. Worked numbers in the
// rows show how the page and the fault byte combine in each form.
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

struct Caso
{
    const char *nome;
    TClassFalha f;
    quint64 id;
    int status;
    bool reservado;
    const char *codPCBU;
};

TEST(FaultRecordTest, NumberStatusAndCodeOfEveryForm)
{
    using enum TTipoFalha;
    // The old known number is the low 7 bits plus 128 per page: 0x85 and 0x05 on page 1 both give
    // 5 + 128 = 133. The generic and new forms add 256 per page instead: 3 + 2 × 256 = 515 and
    // 0x11 + 256 = 273. In these rows the generic status is the high nibble of the status byte
    // (0x4E gives 4, 0xF8 gives 15), and the generic code joins a letter, the fault byte and the
    // message byte. With no bytes, old page 1 still gives 0, not 128.
    const Caso casos[] = {
        // Bit 7 of an old known fault byte is its status, not part of its number.
        {"old 85 page 1", falha(tfOldConhecido, "85", 1), 133, 0, false, ""},
        {"old 05 page 1", falha(tfOldConhecido, "05", 1), 133, 1, false, ""},
        {"old 7F page 0", falha(tfOldConhecido, "7F", 0), 127, 1, false, ""},
        {"generic P0301", falha(tfGenerico, "03", 0, "02", "01"), 3, 0, false, "P0301"},
        {"generic reserved", falha(tfGenerico, "03", 2, "03", "01"), 3 + 512, 0, true, "P0301"},
        {"generic no letter", falha(tfGenerico, "12", 0, "4E", "34"), 0x12, 4, false, "1234"},
        {"generic C", falha(tfGenerico, "04", 0, "14", "60"), 4, 1, false, "C0460"},
        {"generic B", falha(tfGenerico, "00", 0, "26", "01"), 0, 2, false, "B0001"},
        {"generic U", falha(tfGenerico, "01", 0, "F8", "00"), 1, 15, false, "U0100"},
        {"generic S", falha(tfGenerico, "01", 0, "0B", "00"), 1, 0, true, "S0100"},
        {"old reserved", falha(tfOldReservado, "00 12"), 0, 0, false, ""},
        {"new", falha(tfNew, "C1 21", 0, "02", "03"), 0xC1, 2, false, ""},
        {"new ext", falha(tfNewMsgAdicExt, "11 05", 1, "01", "01 02"), 0x11 + 256, 1, false, ""},
        // A record cut short by its frame has no bytes: every reader answers as for zero.
        {"old, no bytes", falha(tfOldConhecido, "", 1), 0, 1, false, ""},
        {"generic, no bytes", falha(tfGenerico, "", 3), 0, 0, false, ""},
        {"new, no bytes", falha(tfNew, "", 0), 0, 0, false, ""},
    };
    for (const Caso &c : casos) {
        // Names the failing row, because all rows share the four checks below.
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(c.f.GetID(), c.id);
        EXPECT_EQ(c.f.GetStatusID(), c.status);
        EXPECT_EQ(c.f.GetCodReservado(), c.reservado);
        EXPECT_EQ(c.f.GetCodPCBU(), QString::fromLatin1(c.codPCBU));
    }
}

TEST(FaultRecordTest, CompactHexDropsBlanksAndLeadingZerosOnly)
{
    // Spaces go first and leading zeros after: "01 00" becomes "0100" and then "100", and zeros
    // inside the string stay. All zeros leave an empty string.
    EXPECT_EQ(HexaCompacta(QStringLiteral("00 12")), QStringLiteral("12"));
    EXPECT_EQ(HexaCompacta(QStringLiteral("01 00")), QStringLiteral("100"));
    EXPECT_EQ(HexaCompacta(QStringLiteral("06 E1 01")), QStringLiteral("6E101"));
    EXPECT_EQ(HexaCompacta(QStringLiteral("00 00")), QString());
    EXPECT_EQ(HexaCompacta(QString()), QString());
}

TEST(FaultRecordTest, AdditionalMessageOfTwoBytesIsReadMostSignificantFirst)
{
    // "01 02" reads as 0x0102, which is 1 × 256 + 2 = 258. A single byte is read on its own, so
    // "03" gives 3.
    EXPECT_EQ(falha(TTipoFalha::tfNewMsgAdicExt, "11 05", 0, "01", "01 02").GetMsgAdicionalNumero(), 258u);
    EXPECT_EQ(falha(TTipoFalha::tfNew, "11 05", 0, "01", "03").GetMsgAdicionalNumero(), 3u);
}

} // namespace
