/*
 * Exercises the identification queries of a loopback session: the scanner's answers are queued
 * with answerCmd before a getter runs, and the test checks what each getter derives and how many
 * requests reached the link. The 72 information block feeds firmware, model, language, identifier
 * and dates at once, is cached, and falls back to the last good block on silence or a short reply.
 * Other commands supply serial number, CAN FD support, FLX version, diagnosis count and the ECU
 * code. Calling SetUp again inside a test starts a fresh session, so each table case reads only
 * its own block.
 */
#include "LoopbackSession.h"

#include <gtest/gtest.h>

namespace {

// Firmware 04 26 ("0438"), Brisel V6, service pack 42, English, identifier bytes
// 11..88, last update 15/03/24, clock 15/03/24 09:30:45.
const HexaString kInfo = "04 26 0E 00 2A 02 00 00 11 22 33 44 55 66 77 88 24 03 15 00 24 03 15 09 30 45";

// Builds a 72 reply from kInfo with three bytes overwritten by their place in the text: characters
// 0..4 hold the two firmware bytes, 6..7 the third byte (model ordinal, 0E = 14 in kInfo) and
// 15..16 the sixth byte (language, 02 in kInfo).
HexaString info(const HexaString &fw, int ordinal, int language = 2)
{
    HexaString d = kInfo;
    d.replace(0, 5, fw);
    d.replace(6, 2, HexaFromIntBE(quint64(ordinal), 2));
    d.replace(15, 2, HexaFromIntBE(quint64(language), 2));
    return BuildFrame("72", d);
}

using Device = LoopbackSession;

} // namespace

TEST_F(Device, InformationBlockProperties)
{
    answerCmd("72", "", BuildFrame("72", kInfo));
    // The version is each firmware byte written as two decimal digits: 04 26 gives 04 and 38, so
    // 0438.
    EXPECT_EQ(s->GetVersaoFirmware(), "0438");
    EXPECT_EQ(s->GetTipoEquipamento(), TType_Equipamento::BriselV6);
    EXPECT_EQ(s->GetTipoEquipamentoLabel(), "Brisel V6");
    EXPECT_TRUE(s->GetIsV6Family());
    EXPECT_FALSE(s->GetIsV5Family());
    EXPECT_EQ(s->GetVersaoServicePack(), 42);
    EXPECT_EQ(s->GetIdioma(), "EN");
    // The identifier bytes come out reversed and grouped in pairs, and the dates stored as 24 03
    // 15 read back as 15/03/24.
    EXPECT_EQ(s->GetUUID(), "8877-6655-4433-2211");
    EXPECT_EQ(s->GetDataUltAtualizacao(), "15/03/24");
    EXPECT_EQ(s->GetDataHoraV4(), "15/03/24 09:30:45");
    EXPECT_EQ(sentCount("72"), 1); // all from one block, cached for 5 s

    struct Case
    {
        HexaString fw;
        int language;
        const char *version, *idioma;
    } cases[] = {{"0A 05", 0, "1005", "PT"}, {"04 26", 1, "0438", "ES"}, {"06 19", 3, "0625", ""}};
    for (const Case &c : cases) {
        // A fresh session and reply queue, so the block cached by the previous case cannot answer
        // this one.
        SetUp();
        answerCmd("72", "", info(c.fw, 14, c.language));
        EXPECT_EQ(s->GetVersaoFirmware(), c.version);
        EXPECT_EQ(s->GetIdioma(), c.idioma);
    }
}

TEST_F(Device, InformationCacheAndFallback)
{
    answerCmd("72", "", BuildFrame("72", kInfo));
    s->GetVersaoFirmware();
    // At 4 s the block is still cached. At 5.5 s it has expired and a second request goes out.
    clock.advance(4000);
    s->GetTipoEquipamento();
    EXPECT_EQ(sentCount("72"), 1);
    clock.advance(1500);
    s->GetTipoEquipamento();
    EXPECT_EQ(sentCount("72"), 2);

    // The scanner stops answering: the last good block serves.
    replies.clear();
    // Another 6 s expires the cache again, so a request is sent and goes unanswered.
    clock.advance(6000);
    EXPECT_EQ(s->GetVersaoFirmware(), "0438");
    EXPECT_TRUE(log.contains("GetInfo72, falha EnviaAguarda - usando ultimos dados"));

    // A block too short to hold its fields is not taken.
    answerCmd("72", "", BuildFrame("72", "05 01"));
    clock.advance(6000);
    EXPECT_EQ(s->GetVersaoFirmware(), "0438");
    EXPECT_TRUE(log.contains("GetInfo72, bytes insuficientes - usando ultimos dados"));

    // While a protocol is active nothing is asked.
    written.clear();
    // Even with the cache long expired, the active protocol keeps the getters from writing; they
    // return the last known values instead.
    clock.advance(60000);
    deliver(BuildFrame("40", ""));
    ASSERT_EQ(s->GetProtocoloAtivo(), TTypeStatusProtocolo::protAtivo);
    EXPECT_EQ(s->GetTipoEquipamento(), TType_Equipamento::BriselV6);
    s->GetNrSerie();
    EXPECT_TRUE(written.isEmpty());
}

TEST_F(Device, NoInformationMeansEmptyAndNoFamily)
{
    // No reply is queued and there is no earlier block to fall back on, so text getters are empty
    // and the model is VersaoDesc.
    EXPECT_EQ(s->GetVersaoFirmware(), "");
    EXPECT_EQ(s->GetTipoEquipamento(), TType_Equipamento::VersaoDesc);
    EXPECT_EQ(s->GetTipoEquipamentoLabel(), "Desconhecido");
    EXPECT_EQ(s->GetUUID(), "");
    EXPECT_FALSE(s->GetCheckC4CommandApplicable());
    EXPECT_TRUE(log.contains("GetInfo72, falha EnviaAguarda"));
}

TEST_F(Device, FirmwareRules)
{
    struct Case
    {
        // c4 and c6 are the expected answers of the two command-applicability checks for this
        // model ordinal and firmware.
        int ordinal;
        HexaString fw;
        bool c4, c6;
    } cases[] = {
        {14, "06 18", true, false}, // V6 0624
        {14, "06 19", true, true}, // V6 0625
        {15, "07 00", false, false}, // V6S 0700
        {4, "03 1D", true, false}, // V3 0329
        {7, "03 28", true, true}, // Brisel Pad 0340
        {5, "03 1C", false, false}, // Marvane 2 0328
        {8, "04 1C", true, false}, // V4 0428
        {9, "04 26", true, true}, // Pad 2 0438
        {12, "05 0E", true, false}, // V5X 0514
        {13, "05 19", true, true}, // Pad 3X 0525
        {10, "06 00", false, false}, // V5 0600
        {3, "05 00", false, false}, // V2: no family
        {20, "06 19", false, false}, // unknown model
    };
    // For ordinal 14, 06 18 and 06 19 (0624 and 0625) sit either side of the firmware at which C6
    // becomes applicable. Ordinals 3 and 20 fall outside every family, so neither command applies.
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.ordinal).arg(c.fw).toStdString());
        SetUp();
        answerCmd("72", "", info(c.fw, c.ordinal));
        EXPECT_EQ(s->GetCheckC4CommandApplicable(), c.c4);
        EXPECT_EQ(s->GetCheckC6CommandApplicable(), c.c6);
    }
    EXPECT_EQ(TipoEquipamentoLabel(20), "Desconhecido");
    EXPECT_EQ(FamiliaEquipamento(20), TFamiliaEquipamento::Nenhuma);
}

TEST_F(Device, SerialNumber)
{
    // 00 01 E2 40 read big-endian is 123456.
    answerCmd("69", "", BuildFrame("69", "00 01 E2 40"));
    EXPECT_EQ(s->GetNrSerie(), 123456u);
    // 9 s later the cached number is still served without a second 69 request.
    clock.advance(9000);
    EXPECT_EQ(s->GetNrSerie(), 123456u);
    EXPECT_EQ(sentCount("69"), 1);

    answerCmd("69", "", BuildFrame("69", "00 01 E2")); // too short
    // At 11 s in total a request is sent again. Its three-byte reply is too short, so the last
    // result stays.
    clock.advance(2000);
    EXPECT_EQ(s->GetNrSerie(), 123456u);
    EXPECT_TRUE(log.contains("GetNrSerie, bytes insuficientes - usando ultimo resultado"));

    // A fresh session with no reply queued has no earlier result and returns 0.
    SetUp();
    EXPECT_EQ(s->GetNrSerie(), 0u);
    EXPECT_TRUE(log.contains("GetNrSerie, falha ao obter nr de série"));
}

TEST_F(Device, OtherIdentificationCommands)
{
    answerCmd("67", "", BuildFrame("67", "01"));
    // The FLX version is ASCII text ended by a 00 byte, and the count 00 00 04 D2 is 1234.
    answerCmd("0F", "", BuildFrame("0F", TextToHexa("FLX 6.2.31") + " 00"));
    answerCmd("BE", "", BuildFrame("BE", "00 00 04 D2"));
    EXPECT_TRUE(s->GetCanFD_OK());
    EXPECT_EQ(s->GetVersaoFLX(), "FLX 6.2.31");
    EXPECT_EQ(s->GetQtdDiagnosticos(), 1234);

    // Only 67 is answered here, with 00. The FLX and count requests fail and give empty text and
    // 0.
    SetUp();
    answerCmd("67", "", BuildFrame("67", "00"));
    EXPECT_FALSE(s->GetCanFD_OK());
    EXPECT_EQ(s->GetVersaoFLX(), "");
    EXPECT_EQ(s->GetQtdDiagnosticos(), 0);
}

TEST_F(Device, EcuCodeComesInItsOwnFrame)
{
    programModel("00 07");
    // The scanner first acknowledges with a 55 14 frame, then sends the code in a separate 14
    // frame that repeats the model bytes before the 00-ended text.
    answerCmd("14", "00 07", BuildFrame("55", "14") + " " + BuildFrame("14", "00 07 " + TextToHexa("ECU1") + " 00"));
    QStringList codes;
    tokens.push_back(s->Event_CodigoUCELido.Subscribe([&](const QString &v) { codes << v; }));
    s->GetUCE();
    EXPECT_EQ(codes, QStringList{"ECU1"});
    EXPECT_EQ(s->GetDadosUCE(), TextToHexa("ECU1"));
    s->GetUCE(); // known: raised again without asking
    EXPECT_EQ(codes, (QStringList{"ECU1", "ECU1"}));
    EXPECT_EQ(sentCount("14"), 1);

    // No code within 3 s of reading: gives up.
    SetUp();
    // The manual clock only moves as the session waits, so this bound measures how long the
    // session waited before giving up.
    const qint64 start = clock.nowMs();
    s->GetUCE();
    EXPECT_LT(clock.nowMs() - start, 6100);
    EXPECT_TRUE(s->GetDadosUCE().isEmpty());
}
