// The diagnosis facade: fault frames of every form into raw fault records.
#include "LoopbackSession.h"
#include "TClassDiagBrisel.h"

#include <gtest/gtest.h>

namespace {

// One expected fault record: its type, fault code, status, additional message and page, each
// compared by Confere.
struct Esperada
{
    TTipoFalha tipo;
    const char *hexa, *status, *msg;
    quint32 pagina;
};

class DiagBrisel : public LoopbackSession
{
protected:
    void SetUp() override
    {
        // Destroying the previous facade first releases the session it took, before the base
        // fixture builds a fresh one.
        diag.reset();
        LoopbackSession::SetUp();
        // The session is moved into the facade, and the tests reach it through b().
        diag = std::make_unique<TClassDiagBrisel>(std::move(s));
    }
    void TearDown() override { diag.reset(); }

    TClass_Brisel &b() { return diag->Brisel(); }
    // The scanner sends a frame on its own; the session reads and dispatches it.
    void Recebe(const HexaString &cmd, const HexaString &data)
    {
        link->InjectHex(BuildFrame(cmd, data));
        QString e;
        b().FazerLeitura(e);
    }
    // Compares the facade's list with the expected records in order. A size mismatch stops the
    // check before any indexing.
    void Confere(const std::vector<Esperada> &esperadas)
    {
        const auto &lista = diag->ListaFalhas();
        ASSERT_EQ(lista.size(), esperadas.size());
        for (size_t i = 0; i < lista.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(lista[i].FTipoFalha, esperadas[i].tipo);
            EXPECT_EQ(lista[i].FFalhaHexa, esperadas[i].hexa);
            EXPECT_EQ(lista[i].FStatusID, esperadas[i].status);
            EXPECT_EQ(lista[i].FMsgAdicionalID, esperadas[i].msg);
            EXPECT_EQ(lista[i].FPaginaFalha, esperadas[i].pagina);
        }
    }

    std::unique_ptr<TClassDiagBrisel> diag;
};

} // namespace

TEST_F(DiagBrisel, EveryFormDecoded)
{
    const struct
    {
        const char *cmd, *data;
        std::vector<Esperada> falhas;
    } cases[] = {
        {"16", "01 00 02 03 01 08 02", {{TTipoFalha::tfNew, "03 01", "08", "02", 0}}},
        {"16", "00 00 02 03 01 08 02", {}},
        {"17", "0A 00 03 00 12 34 20 01 02", {{TTipoFalha::tfNewMsgAdicExt, "00 12 34", "20", "01 02", 0}}},
        {"32",
         "01 2C 00 00 02 02 01 40 00 02 41 00",
         {{TTipoFalha::tfGenerico, "01", "40", "00", 2}, {TTipoFalha::tfGenerico, "02", "41", "00", 2}}},
        {"34", "01 2C 12 34", {{TTipoFalha::tfOldReservado, "12 34", "", "", 0}}},
        {"36",
         "01 2C 00 00 01 03 85 05 07",
         {{TTipoFalha::tfOldConhecido, "85", "", "", 1},
          {TTipoFalha::tfOldConhecido, "05", "", "", 1},
          {TTipoFalha::tfOldConhecido, "07", "", "", 1}}},
    };
    // The list is emptied before each frame, so only that frame's records are compared. In 16, a
    // first data byte of 00 instead of 01 yields no record, while 32 and 36 give one record per
    // fault code, all on one page.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.cmd) + " " + c.data);
        diag->LimpaFalhas();
        Recebe(c.cmd, c.data);
        Confere(c.falhas);
    }
    // These checks cover the loop as a whole: a fault answer was seen, and the 17 frame left its
    // log lines.
    EXPECT_TRUE(b().GetFalhaRespondida());
    EXPECT_TRUE(log.contains("falha $17: A"));
    EXPECT_TRUE(log.contains("Adicionando na lista de falhas: 00 12 34 - Count: 1"));
}

TEST_F(DiagBrisel, CountsBeyondTheDataAddOnlyWhatTheFrameHolds)
{
    const struct
    {
        const char *cmd, *data;
        std::vector<Esperada> falhas;
    } cases[] = {
        // L promises 9 fault bytes, the frame holds 3.
        {"16", "01 00 09 03 01 08", {}},
        {"16", "01 00 00 08 02", {}}, // no fault bytes at all
        {"17", "01 00 02 12 34 20 01", {}}, // second message byte missing
        {"32", "01 2C 00 00 01 FF 01 40 00 02 41", {{TTipoFalha::tfGenerico, "01", "40", "00", 1}}},
        {"34", "01 2C 12", {}},
        {"36", "01 2C 00 00 01 FF 85", {{TTipoFalha::tfOldConhecido, "85", "", "", 1}}},
    };
    // Every case announces more fault bytes or records than the frame carries. Complete records
    // before the cut are kept, as the single 32 and 36 records show, and each discard is logged
    // with its command.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.cmd) + " " + c.data);
        diag->LimpaFalhas();
        log.clear();
        Recebe(c.cmd, c.data);
        Confere(c.falhas);
        EXPECT_TRUE(log.anyStartsWith("Falha descartada, frame curto $" + QString(c.cmd) + ": "));
    }
}

TEST_F(DiagBrisel, RequestAndClearEmptyTheListFirst)
{
    b().GetSendAndWaitList(); // the session is the facade's
    Recebe("34", "01 2C 12 34");
    ASSERT_EQ(diag->ListaFalhas().size(), 1u);
    // A plain 55 13 acknowledgement is enough for SolicitaFalhas to succeed, and the record taken
    // from the 34 frame is gone afterwards.
    answerCmd("13", "", BuildFrame("55", "13"));
    EXPECT_TRUE(diag->SolicitaFalhas());
    EXPECT_TRUE(diag->ListaFalhas().empty());

    Recebe("34", "01 2C 12 34");
    answerCmd("15", "", BuildFrame("55", "15"));
    EXPECT_TRUE(diag->ApagaFalhas());
    EXPECT_TRUE(diag->ListaFalhas().empty());
}

TEST_F(DiagBrisel, FaultFramesDuringContinuousReadingAreIgnored)
{
    // The 55 31 acknowledgement starts continuous reading, and a 35 live frame confirms it before
    // the fault frame is delivered.
    answerCmd("31", "", BuildFrame("55", "31"));
    b().ComandoIniciaContinuo();
    Recebe("35", "00 10 00 00 00 00 64");
    ASSERT_TRUE(b().GetEmContinuo());
    Recebe("16", "01 00 02 03 01 08 02");
    EXPECT_TRUE(diag->ListaFalhas().empty());
}

TEST_F(DiagBrisel, DebugTextIsForwardedAndDestroyLogged)
{
    QString got;
    tokens.push_back(diag->Event_DebugStatus.Subscribe([&](const QString &t) { got = t; }));
    b().GetConexao().Event_DebugStatus("status");
    EXPECT_EQ(got, "status");
    // Destroying the facade is what writes the Destroy line.
    diag.reset();
    EXPECT_TRUE(log.contains("TClassDiagBrisel.Destroy"));
}
