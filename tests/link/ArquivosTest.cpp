// Loading a system program and reading files stored on the scanner.

#include "LoopbackSession.h"

#include <gtest/gtest.h>

namespace {

const HexaString kPronto = "01 00 FF FF";

// Information block of a scanner of the given model ordinal.
HexaString info(TType_Equipamento tipo)
{
    HexaString d = "04 26 0E 00 2A 02 00 00 11 22 33 44 55 66 77 88 24 03 15 00 24 03 15 09 30 45";
    d.replace(6, 2, HexaFromIntBE(quint64(tipo), 2));
    return BuildFrame("72", d);
}

using Arquivos = LoopbackSession;

} // namespace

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
    EXPECT_TRUE(s->CarregarFLX(123));
    EXPECT_EQ(written.last(), BuildFrame("B3", dados));
    EXPECT_EQ(s->GetSistemaID(), 123u);
    EXPECT_TRUE(s->GetListaFrames().IsEmpty());
    EXPECT_TRUE(s->GetBuffer().isEmpty());
    EXPECT_EQ(s->GetSendAndWaitList().Count(), 0);
    EXPECT_TRUE(s->unsolicited.isEmpty());
}

TEST_F(Arquivos, ReadyFrameInTheSameReadAsTheAcknowledgement)
{
    answerCmd("B3", "7B 00 30 30 31 32 33 2E 46 4C 58 00", HexaAppend(BuildFrame("55", "B3"), kPronto));
    const qint64 start = clock.nowMs();
    EXPECT_TRUE(s->CarregarFLX(123));
    EXPECT_TRUE(s->unsolicited.isEmpty());
    EXPECT_LT(clock.nowMs() - start, 1000); // not after a 30 s time-out
}

TEST_F(Arquivos, GenericSystemWithoutNameOnOlderScanner)
{
    answerCmd("72", "", info(TType_Equipamento::Marvane2));
    answerCmd("B3", "BC 02 00", HexaAppend(BuildFrame("55", "B3"), kPronto));
    EXPECT_TRUE(s->CarregarFLX(700));
    EXPECT_EQ(written.last(), BuildFrame("B3", "BC 02 00"));
}

TEST_F(Arquivos, AcknowledgedButNeverReady)
{
    answerCmd("B3", "7B 00 30 30 31 32 33 2E 46 4C 58 00", BuildFrame("55", "B3"));
    EXPECT_FALSE(s->CarregarFLX(123));
    EXPECT_TRUE(log.contains("Comando 01 00 FF FF não recebido"));
    EXPECT_GE(clock.nowMs(), 30000);
    EXPECT_EQ(s->GetSendAndWaitList().Count(), 0);
}

TEST_F(Arquivos, UnacknowledgedLoadLeavesNoWaitBehind)
{
    EXPECT_FALSE(s->CarregarFLX(123));
    EXPECT_EQ(s->GetSendAndWaitList().Count(), 0);
    EXPECT_FALSE(log.contains("Comando 01 00 FF FF não recebido"));
}

TEST_F(Arquivos, FileSize)
{
    const HexaString nome = TextToHexa("LSYSLOAD.INF");
    answerCmd("C0", "00 00 " + nome + " 00", BuildFrame("C0", "00 10 01 00 00 00 00 00"));
    EXPECT_EQ(s->RequestFileSize("LSYSLOAD.INF"), 0x11000);
    SetUp();
    EXPECT_EQ(s->RequestFileSize("LSYSLOAD.INF"), 0);
    EXPECT_TRUE(log.anyStartsWith("RequestFileSize: "));
}

TEST_F(Arquivos, StreamedReadIsOnlyAsked)
{
    EXPECT_TRUE(s->RequestFileBytesC4("LSYSBA.INF"));
    EXPECT_EQ(written.last(), BuildFrame("C4", TextToHexa("LSYSBA.INF") + " 00"));
    EXPECT_TRUE(s->GetWaitingFileC4());
    EXPECT_FALSE(s->GetErrorFileC4());
    EXPECT_EQ(s->GetSendAndWaitList().Count(), 0);

    s->Desconectar();
    EXPECT_FALSE(s->RequestFileBytesC4("LSYSBA.INF"));
    EXPECT_TRUE(log.contains("Falha ao solicitar arquivo: LSYSBA.INF"));
}
