// Loading a system program and reading files stored on the scanner.

#include "LoopbackSession.h"

#include <gtest/gtest.h>

namespace {

// Frame the session waits for after a load; when it never arrives the session logs "Comando 01 00
// FF FF não recebido".
const HexaString kPronto = "01 00 FF FF";

// Information block of a scanner of the given model ordinal.
HexaString info(TType_Equipamento tipo)
{
    HexaString d = "04 26 0E 00 2A 02 00 00 11 22 33 44 55 66 77 88 24 03 15 00 24 03 15 09 30 45";
    // Writes the model ordinal as two hex digits at character offset 6, so the rest of the block
    // is the same for every model.
    d.replace(6, 2, HexaFromIntBE(quint64(tipo), 2));
    // Wrapped as a reply to command 72, the request the session makes for the scanner's
    // information block.
    return BuildFrame("72", d);
}

using Arquivos = LoopbackSession;

} // namespace

// Rows show the system number padded to five digits (123 gives "00123") while a wider one is kept
// whole (70000). Both the number and the model choose the extension, and the name is empty when no
// file applies.
TEST(ArquivosNome, ProgramFileNameFollowsSystemAndScanner)
{
    struct Case
    {
        quint32 sistema;
        TType_Equipamento tipo;
        const char *nome;
    } cases[] = {
        {123, TType_Equipamento::BriselV6, "00123.FLX"},
        {70000, TType_Equipamento::Marvane2, "70000.FLX"},
        {700, TType_Equipamento::BriselV3, "00700.app"},
        {700, TType_Equipamento::BriselV4, "00700.V4"},
        {700, TType_Equipamento::BriselPad2, "00700.V4"},
        {700, TType_Equipamento::BriselV5, "00700.V6"},
        {700, TType_Equipamento::BriselPad3X, "00700.V6"},
        {700, TType_Equipamento::BriselV6S, "00700.V6"},
        {700, TType_Equipamento::Marvane2, ""},
        {700, TType_Equipamento::BriselPad, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TClass_Brisel::NomeArquivoFLX(c.sistema, c.tipo), c.nome) << c.sistema << " " << int(c.tipo);
}

TEST_F(Arquivos, LoadSendsTheProgramNameAndWaitsForReady)
{
    const HexaString dados = "7B 00 30 30 31 32 33 2E 46 4C 58 00";
    answerCmd("B3", dados, BuildFrame("55", "B3"));
    link->InjectHex(kPronto, 3000); // the scanner needs a while to load
    // Succeeds only after both the 55 B3 acknowledgement and the ready frame have been consumed.
    EXPECT_TRUE(s->CarregarFLX(123));
    EXPECT_EQ(written.last(), BuildFrame("B3", dados));
    EXPECT_EQ(s->GetSistemaID(), 123u);
    // A completed load leaves no frames, buffered bytes, pending waits or unsolicited frames
    // behind.
    EXPECT_TRUE(s->GetListaFrames().IsEmpty());
    EXPECT_TRUE(s->GetBuffer().isEmpty());
    EXPECT_EQ(s->GetSendAndWaitList().Count(), 0);
    EXPECT_TRUE(s->unsolicited.isEmpty());
}

TEST_F(Arquivos, ReadyFrameInTheSameReadAsTheAcknowledgement)
{
    // The acknowledgement and the ready frame arrive in one read, so the ready frame must be taken
    // from the buffer left after the acknowledgement.
    answerCmd("B3", "7B 00 30 30 31 32 33 2E 46 4C 58 00", HexaAppend(BuildFrame("55", "B3"), kPronto));
    const qint64 start = clock.nowMs();
    EXPECT_TRUE(s->CarregarFLX(123));
    EXPECT_TRUE(s->unsolicited.isEmpty());
    EXPECT_LT(clock.nowMs() - start, 1000); // not after a 30 s time-out
}

TEST_F(Arquivos, GenericSystemWithoutNameOnOlderScanner)
{
    // This information block makes the session treat the scanner as a Marvane2, for which system
    // 700 has no file name.
    answerCmd("72", "", info(TType_Equipamento::Marvane2));
    answerCmd("B3", "BC 02 00", HexaAppend(BuildFrame("55", "B3"), kPronto));
    EXPECT_TRUE(s->CarregarFLX(700));
    // The load therefore sends the payload given above in place of a name.
    EXPECT_EQ(written.last(), BuildFrame("B3", "BC 02 00"));
}

TEST_F(Arquivos, AcknowledgedButNeverReady)
{
    answerCmd("B3", "7B 00 30 30 31 32 33 2E 46 4C 58 00", BuildFrame("55", "B3"));
    // The acknowledgement arrives but the ready frame never does, so the load fails once the
    // manual clock passes 30 s and removes its wait.
    EXPECT_FALSE(s->CarregarFLX(123));
    EXPECT_TRUE(log.contains("Comando 01 00 FF FF não recebido"));
    EXPECT_GE(clock.nowMs(), 30000);
    EXPECT_EQ(s->GetSendAndWaitList().Count(), 0);
}

TEST_F(Arquivos, UnacknowledgedLoadLeavesNoWaitBehind)
{
    // With no reply at all the acknowledgement is missing, so the session never starts waiting for
    // the ready frame and does not log its absence.
    EXPECT_FALSE(s->CarregarFLX(123));
    EXPECT_EQ(s->GetSendAndWaitList().Count(), 0);
    EXPECT_FALSE(log.contains("Comando 01 00 FF FF não recebido"));
}

TEST_F(Arquivos, FileSize)
{
    const HexaString nome = TextToHexa("LSYSLOAD.INF");
    answerCmd("C0", "00 00 " + nome + " 00", BuildFrame("C0", "00 10 01 00 00 00 00 00"));
    // The eight reply bytes start "00 10 01 00", which read least significant first give 0x11000.
    EXPECT_EQ(s->RequestFileSize("LSYSLOAD.INF"), 0x11000);
    // Calling SetUp again gives a fresh session with no answer set up, so the second request goes
    // unanswered, returns 0 and is logged.
    SetUp();
    EXPECT_EQ(s->RequestFileSize("LSYSLOAD.INF"), 0);
    EXPECT_TRUE(log.anyStartsWith("RequestFileSize: "));
}

TEST_F(Arquivos, StreamedReadIsOnlyAsked)
{
    // The C4 request only sends; it sets the waiting flag and leaves nothing in the wait list.
    EXPECT_TRUE(s->RequestFileBytesC4("LSYSBA.INF"));
    EXPECT_EQ(written.last(), BuildFrame("C4", TextToHexa("LSYSBA.INF") + " 00"));
    EXPECT_TRUE(s->GetWaitingFileC4());
    EXPECT_FALSE(s->GetErrorFileC4());
    EXPECT_EQ(s->GetSendAndWaitList().Count(), 0);

    s->Desconectar();
    // After disconnecting, the request cannot be sent, so it fails and logs the file name.
    EXPECT_FALSE(s->RequestFileBytesC4("LSYSBA.INF"));
    EXPECT_TRUE(log.contains("Falha ao solicitar arquivo: LSYSBA.INF"));
}

namespace {

// A partial read's reply: the bytes, then a 20-byte trailer with the CRC at bytes 10 to 17.
QByteArray parte(const QByteArray &bytes, const QByteArray &crc)
{
    // Trailer bytes are filled with 0x11 so that only the CRC field at bytes 10 to 17 carries
    // meaning.
    QByteArray trailer(20, '\x11');
    trailer.replace(10, 8, crc);
    return bytes + trailer;
}

// CRC the session must compute for the nine bytes "123456789" for the partial read to pass.
const QByteArray kCrc123456789 = QByteArray::fromHex("62EC59E3F1A4F00A");

} // namespace

TEST_F(Arquivos, PartialReadCheckedByItsCrc)
{
    // Position 5 and byte count 9 go out as 32-bit values, least significant byte first, ahead of
    // the file name and its 00 terminator.
    const HexaString pedido = BuildFrame("BF", "05 00 00 00 09 00 00 00 " + TextToHexa("LSYSBA.INF") + " 00");
    link->onWrite = [&](const QByteArray &bytes) {
        written << HexaFromBytes(bytes);
        // The reply is fed one byte per read, so the session has to gather the data and trailer
        // across many reads.
        link->InjectByteByByte(parte("123456789", kCrc123456789));
    };
    EXPECT_TRUE(s->RequestFileBytesBF("LSYSBA.INF", 5, 9));
    EXPECT_EQ(written.last(), pedido);
    // Only the requested data is kept; the 20-byte trailer is stripped.
    EXPECT_EQ(s->GetPartialFileBytesReceived(), TextToHexa("123456789"));
    EXPECT_FALSE(s->GetErrorFileBF());
    EXPECT_TRUE(log.contains("RequestFileBytesBF - dados recebidos"));
    EXPECT_TRUE(s->GetBuffer().isEmpty());

    // Frames are cut again afterwards.
    link->onWrite = [&](const QByteArray &bytes) {
        if (HexaFromBytes(bytes) == BuildFrame("80", ""))
            link->InjectHex(BuildFrame("55", "80"), 5);
    };
    EXPECT_TRUE(s->ConexaoAtiva());
}

TEST_F(Arquivos, PartialReadBytesThatLookLikeFramesStayFileBytes)
{
    const QByteArray bytes = QByteArray::fromHex("025580FE7E025515FEBF");
    // By value: the handler stays installed until the session is gone, after this scope.
    link->onWrite = [this, bytes](const QByteArray &) {
        // The reply is split after byte 5 with different delays, so frame-like bytes arrive at a
        // read boundary.
        link->Inject(parte(bytes, QByteArray::fromHex("0000000000000000")).left(5), 3);
        link->Inject(parte(bytes, QByteArray::fromHex("0000000000000000")).mid(5), 8);
    };
    // The zero CRC does not match the data, so the read fails, but it still consumes all the bytes
    // as file data.
    EXPECT_FALSE(s->RequestFileBytesBF("X", 0, quint32(bytes.size()))); // the CRC does not match
    EXPECT_TRUE(s->unsolicited.isEmpty());
    EXPECT_TRUE(log.anyStartsWith("GetParteFromBuffer - crc não confere - CRC: 0000000000000000 - Calculado: "));
}

// Each failure must be logged twice, with the specific error and with the generic line naming the
// file, position and count, and must leave the error flag set and no partial data or buffered
// bytes.
TEST_F(Arquivos, PartialReadFailures)
{
    struct Case
    {
        const char *name;
        QByteArray reply; // empty: the scanner stays silent
        const char *error;
    } cases[] = {
        {"refusal", QByteArray::fromHex("11BFFFFFFFFFFFFFFFFF0000000000000000F738"),
         "RequestFileBytesBF - Erro: erro no pedido"},
        {"bad crc", parte("123456789", QByteArray(8, '\0')), "RequestFileBytesBF - Erro: crc não confere"},
        // Behind the answer, 36 bytes that claim to be a frame and fail its checksum.
        {"too long", parte("123456789", kCrc123456789) + "!" + QByteArray(35, 'x'),
         "RequestFileBytesBF - Erro: chegou mais bytes que o solicitado"},
        {"silence", QByteArray(), "RequestFileBytesBF - Erro: Timeout"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh session for each case, so state from one failure cannot reach the next.
        SetUp();
        const QByteArray reply = c.reply;
        // The reply is captured by value, so the handler keeps its own copy after this loop pass
        // ends.
        link->onWrite = [&, reply](const QByteArray &) {
            if (!reply.isEmpty())
                link->Inject(reply, 5);
        };
        EXPECT_FALSE(s->RequestFileBytesBF("LSYSBA.INF", 0, 9));
        EXPECT_TRUE(log.contains(c.error));
        EXPECT_TRUE(log.contains("Falha ao solicitar parte do arquivo: LSYSBA.INF - Pos: 0 - QtdBytes: 9"));
        EXPECT_TRUE(s->GetErrorFileBF());
        EXPECT_TRUE(s->GetPartialFileBytesReceived().isEmpty());
        EXPECT_TRUE(s->GetBuffer().isEmpty());
    }
}

TEST_F(Arquivos, PartialReadEndsWhenTheLinkGoesDown)
{
    // The link drops the moment the request is written, so the read ends with the lost-connection
    // error and not a time-out.
    link->onWrite = [&](const QByteArray &) { link->Desconectar(); };
    EXPECT_FALSE(s->RequestFileBytesBF("LSYSBA.INF", 0, 9));
    EXPECT_TRUE(log.contains("RequestFileBytesBF - Erro: Perdeu conexão"));
}
