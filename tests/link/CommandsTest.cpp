// The diagnostic command set: frame bytes, reply pattern and time-out of every command,
// and what each does when the scanner stays silent.
#include "LinkError.h"
#include "LoopbackSession.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Model code that Fresh programs before every case; ProgramarModeloFLX(0x012C) produces the same
// two bytes, so most data columns in kCases begin with "01 2C".
const HexaString kM = "01 2C";
// Item number passed to the actuator, adjustment and PID commands; it travels as the two bytes "00
// 05" and shows up as ": 5" in their failure texts.
constexpr int kID = 5;

// One row per diagnostic command, shared by both table-driven tests: how to invoke it, the exact
// frame it must write, the reply that satisfies it, and how it must behave when no reply arrives.
struct Case
{
    const char *name;
    // Returns true when the operation reports success; operations that only raise are wrapped by
    // raising, so for them success means "did not throw".
    std::function<bool(TestBrisel &)> call;
    // Command byte and payload in hex; together they are the frame the operation must write, built
    // with BuildFrame for comparison.
    const char *cmd;
    const char *data;
    const char *reply; // command and data of the scanner's answer
    // Milliseconds the operation must wait on the manual clock before giving up when the scanner
    // stays silent.
    int timeout;
    // Unanswered: the error raised, or (for operations that only log) a log line; empty
    // when neither is expected.
    const char *raises;
    // Checked only when non-empty, and then as a line that must appear somewhere in the log rather
    // than as the whole log.
    const char *logs;
};

// Runs an operation that may raise; false when it did.
template <typename F>
std::function<bool(TestBrisel &)> raising(F f)
{
    // The wrapper returns true only after f completes; an exception is not caught here but passes
    // to the test, whose catch block turns it into a failed result.
    return [f](TestBrisel &s) {
        f(s);
        return true;
    };
}

// Worked encodings: RequestSetInfoLastSystemEnd(1101, 101, true) sends 04 4D (1101), 00 65 (101)
// and 01 after the leading 06. RequestCheckSAGEN(1, 1101, 101) puts 101 before 1101.
// DefineBASystemInfo ends with 00 4B for 75. Text arguments go out as their character codes
// followed by 00, as TARVEN does. RespondeEntradaDados("A5") sends 65 53 for kind 2 (decimal codes
// of A and 5) and 0A 05 for kind 1 (one byte per hex digit). Each reply is split by frameOf into
// its first byte and the rest.
const Case kCases[] = {
    {"ProgramarModeloFLX", raising([](TestBrisel &s) { s.ProgramarModeloFLX(0x012C); }), "11", "01 2C", "01 01 2C",
     6000, "Programação modelo cf não respondida.", ""},
    {"ProgramarAdaptador", raising([](TestBrisel &s) { s.ProgramarAdaptador("0X1122334455667788"); }), "61",
     "11 22 33 44 55 66 77 88", "55 61", 10000, "Programação adaptador não respondida.", ""},
    {"InicioComunicacao", raising([](TestBrisel &s) { s.InicioComunicacao(); }), "12", "01 2C", "55 12", 10000,
     "inicio de comunicação não respondida.", ""},
    {"SolicitaFalhas", [](TestBrisel &s) { return s.SolicitaFalhas(); }, "13", "01 2C", "55 13", 5000, "", ""},
    {"ApagaFalhas", [](TestBrisel &s) { return s.ApagaFalhas(); }, "15", "01 2C", "55 15", 3000, "", ""},
    {"LimpaPIDS", [](TestBrisel &s) { return s.LimpaPIDS(); }, "36", "01 2C", "F8", 3000, "", ""},
    {"ConfiguraPID", [](TestBrisel &s) { return s.ConfiguraPID(kID); }, "30", "01 2C 00 05 01", "30 01 2C 00 05 07",
     3000, "", "Falha ao configurar parametro : 5"},
    {"SelecionaTodosPids", raising([](TestBrisel &s) { s.SelecionaTodosPids(); }), "35", "01 2C", "55 35", 3000,
     "Falha ao configurar parametros", ""},
    {"ComandoIniciaContinuo",
     [](TestBrisel &s) {
         // Success for this case is judged by Event_EmContinuo firing, not by a return value,
         // because the call itself returns nothing here.
         bool started = false;
         // The token lives until the lambda returns, so the subscription covers the whole call and
         // the captured flag is still in scope when the handler runs.
         const EventToken token = s.Event_EmContinuo.Subscribe([&] { started = true; });
         s.ComandoIniciaContinuo();
         return started;
     },
     "31", "01 2C", "55 31", 20000, "", "Erro ao iniciar continuo"},
    {"ComandoFinalizaContinuo", [](TestBrisel &s) { return s.ComandoFinalizaContinuo(); }, "32", "01 2C", "55 32",
     10000, "", ""},
    {"ConfiguraAtuador", raising([](TestBrisel &s) { s.ConfiguraAtuador(kID); }), "20", "01 2C 00 05", "02 01 2C 00 05",
     3000, "Falha ao configurar atuador: 5", ""},
    {"IniciaAtuador", [](TestBrisel &s) { return s.IniciaAtuador(kID); }, "21", "01 2C 00 05", "55 21", 3000, "",
     "Falha ao iniciar atuador: 5"},
    {"IncAtuador", [](TestBrisel &s) { return s.IncAtuador(kID); }, "22", "01 2C 00 05", "55 22", 10000, "",
     "Falha ao incrementar atuador: 5"},
    {"DecAtuador", [](TestBrisel &s) { return s.DecAtuador(kID); }, "23", "01 2C 00 05", "55 23", 3000, "",
     "Falha ao decrementar atuador: 5"},
    {"FinalizaAtuador", raising([](TestBrisel &s) { s.FinalizaAtuador(kID); }), "24", "01 2C 00 05", "55 24", 20000,
     "Falha ao finalizar atuador: 5", ""},
    {"PassoAtuador", [](TestBrisel &s) { return s.PassoAtuador(kID); }, "2D", "01 2C 00 05", "55 2D", 3000, "",
     "Falha no passo atuador: 5"},
    {"ConfiguraAjuste", raising([](TestBrisel &s) { s.ConfiguraAjuste(kID); }), "27", "01 2C 00 05", "06 01 2C 00 05",
     3000, "Falha ao configurar ajuste: 5", ""},
    {"IniciaAjuste", [](TestBrisel &s) { return s.IniciaAjuste(kID); }, "28", "01 2C 00 05", "55 28", 3000, "",
     "Falha ao iniciar ajuste: 5"},
    {"IncAjuste", [](TestBrisel &s) { return s.IncAjuste(kID); }, "29", "01 2C 00 05", "55 29", 3000, "",
     "Falha ao incrementar ajuste: 5"},
    {"DecAjuste", [](TestBrisel &s) { return s.DecAjuste(kID); }, "2A", "01 2C 00 05", "55 2A", 3000, "",
     "Falha ao decrementar ajuste: 5"},
    {"FinalizaAjuste", raising([](TestBrisel &s) { s.FinalizaAjuste(kID); }), "2B", "01 2C 00 05", "55 2B", 20000,
     "Falha ao finalizar ajuste: 5", ""},
    {"PassoAjuste", [](TestBrisel &s) { return s.PassoAjuste(kID); }, "2E", "01 2C 00 05", "55 2E", 3000, "",
     "Falha no passo ajuste: 5"},
    {"RespondeInfoAdicional", [](TestBrisel &s) { return s.RespondeInfoAdicional("50", "00 01"); }, "50", "01 2C 00 01",
     "55 50", 4000, "",
     "*********************** RESPOSTA NÃO RESPONDIDA. - COMANDO: 50 - MODELOFLX + BTNCOD: 01 2C 00 01"},
    {"RespondeEntradaDados tipo 2", raising([](TestBrisel &s) { s.RespondeEntradaDados("A5", 2); }), "56",
     "01 2C 02 65 53", "55 56", 3000, "Falha na entrada de dados", ""},
    {"RespondeEntradaDados tipo 1", raising([](TestBrisel &s) { s.RespondeEntradaDados("A5", 1); }), "56",
     "01 2C 02 0A 05", "55 56", 3000, "Falha na entrada de dados", ""},
    {"RespondeEntradaDadosNew", raising([](TestBrisel &s) { s.RespondeEntradaDadosNew("12"); }), "59",
     "01 2C 02 31 32 00", "55 59", 3000, "Falha na entrada de dados new", ""},
    {"RequestSetInfoLastSystem", [](TestBrisel &s) { return s.RequestSetInfoLastSystem(1, "TARVEN"); }, "64",
     "01 54 41 52 56 45 4E 00", "55 64", 10000, "", ""},
    {"RequestSetInfoLastSystemEnd", [](TestBrisel &s) { return s.RequestSetInfoLastSystemEnd(1101, 101, true); }, "64",
     "06 04 4D 00 65 01", "55 64", 10000, "", ""},
    {"RequestSetInfoDtc", [](TestBrisel &s) { return s.RequestSetInfoDtc(2, 1, "P0301", "Misfire", "Stored"); }, "64",
     "07 02 01 50 30 33 30 31 00 4D 69 73 66 69 72 65 00 53 74 6F 72 65 64 00", "55 64", 10000, "", ""},
    {"DefineBACommand", [](TestBrisel &s) { return s.DefineBACommand(1, "TARVEN"); }, "65", "01 54 41 52 56 45 4E 00",
     "55 65", 10000, "", ""},
    {"DefineBASystemInfo", [](TestBrisel &s) { return s.DefineBASystemInfo(3, 1, 1, 1101, 101, 0, 75); }, "65",
     "06 03 01 00 01 04 4D 00 65 00 4B", "55 65", 10000, "", ""},
    {"RequestCheckSAGEN", [](TestBrisel &s) { return s.RequestCheckSAGEN(1, 1101, 101); }, "66", "00 00 01 00 65 04 4D",
     "66 00 01", 10000, "", ""},
    {"RequestSAGENType 1", [](TestBrisel &s) { return s.RequestSAGENType(1); }, "66", "01", "66 01 FF", 30000, "", ""},
    {"RequestSAGENType 2", [](TestBrisel &s) { return s.RequestSAGENType(2); }, "66", "02", "66 02 FF", 120000, "", ""},
    {"RequestSAGENType 3", [](TestBrisel &s) { return s.RequestSAGENType(3); }, "66", "03", "66 03 FF", 120000, "", ""},
    {"RequestVIN", [](TestBrisel &s) { return s.RequestVIN() == "9BWZZZ377VT004251"; }, "C6", "00",
     "C6 00 39 42 57 5A 5A 5A 33 37 37 56 54 30 30 34 32 35 31 00", 5000, "", ""},
    {"SGW_SetAdapter", [](TestBrisel &s) { return s.SGW_SetAdapter(true); }, "68", "00 01", "55 68", 5000, "", ""},
    {"SGW_SolicitaVIN", [](TestBrisel &s) { return s.SGW_SolicitaVIN() == "VIN1"; }, "68", "01", "68 01 56 49 4E 31 00",
     5000, "", ""},
    {"SGW_SolicitaNrSerieSGW", [](TestBrisel &s) { return s.SGW_SolicitaNrSerieSGW() == "S2"; }, "68", "02",
     "68 02 53 32 00", 5000, "", ""},
    {"SGW_SolicitaEcuCanID", [](TestBrisel &s) { return s.SGW_SolicitaEcuCanID() == "7E0"; }, "68", "03",
     "68 03 37 45 30 00", 5000, "", ""},
    {"SGW_SolicitaCertStoreUUID", [](TestBrisel &s) { return s.SGW_SolicitaCertStoreUUID() == "U"; }, "68", "04",
     "68 04 55 00", 5000, "", ""},
    {"SGW_SolicitaNrSerieECU", [](TestBrisel &s) { return s.SGW_SolicitaNrSerieECU() == "E5"; }, "68", "05",
     "68 05 45 35", 5000, "", ""},
    {"SGW_SolicitaECUPolicy", [](TestBrisel &s) { return s.SGW_SolicitaECUPolicy() == "P"; }, "68", "06", "68 06 50 00",
     5000, "", ""},
    {"SGW_SolicitaTrackResponse", [](TestBrisel &s) { return s.SGW_SolicitaTrackResponse() == "ABCDEF"; }, "68", "09",
     "68 09 AB CD EF", 5000, "", ""},
    {"SGW_CheckON", [](TestBrisel &s) { return s.SGW_CheckON(); }, "68", "0A", "68 0A 01", 5000, "", ""},
};

// Turns a reply written as "command data…" into a frame by taking its first byte as the command
// and the remaining bytes as data; "01 01 2C" becomes command 01 with data "01 2C".
TTypeFrameBrisel frameOf(const HexaString &cmdData)
{
    return BuildFrame(HexaByte(cmdData, 0), HexaRange(cmdData, 1, HexaCount(cmdData) - 1));
}

// Fixture over LoopbackSession, which supplies the session s, the scripted link, the manual clock
// and the captured written frames and log used by every test below.
class Commands : public LoopbackSession
{
protected:
    // Resets everything between the cases of one loop so that no reply, flag or frame leaks from
    // one command to the next.
    void Fresh()
    {
        SetUp();
        // The model is programmed before the log is cleared, so the lines written while
        // programming cannot satisfy a later log check.
        programModel(kM);
        log.clear();
    }
};

} // namespace

// Each case gets its reply scripted before the call, must neither throw nor report failure, must
// write exactly its own frame, and must finish well before any time-out could have elapsed.
TEST_F(Commands, EachCommandSendsItsFrameAndAcceptsItsReply)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        Fresh();
        answerCmd(c.cmd, c.data, frameOf(c.reply));
        const qint64 start = clock.nowMs();
        bool ok = false;
        // ok is assigned inside the macro; if the call throws, it keeps its false value and the
        // next check fails as well.
        EXPECT_NO_THROW(ok = c.call(*s));
        EXPECT_TRUE(ok);
        // Comparing against a one-element list also proves that the command wrote nothing besides
        // its own frame.
        EXPECT_EQ(written, QStringList{BuildFrame(c.cmd, c.data)});
        // A reply scripted in advance should be taken immediately; 20 ms lies far below the
        // smallest time-out in the table (3000 ms).
        EXPECT_LT(clock.nowMs() - start, 20) << "answered at once";
    }
}

// Nothing is scripted here, so every command meets silence: it must fail, raise exactly its listed
// text or nothing, write its log line if one is listed, and wait out its own time-out.
TEST_F(Commands, EachUnansweredCommandWaitsItsTimeoutThenRaisesOrLogs)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        Fresh();
        const qint64 start = clock.nowMs();
        QString raised;
        bool ok = true;
        // Only LinkError is caught; its message is kept for comparison with c.raises, and any
        // other exception type escapes and fails the test.
        try {
            ok = c.call(*s);
        } catch (const LinkError &e) {
            raised = e.message();
            ok = false;
        }
        const qint64 waited = clock.nowMs() - start;
        EXPECT_FALSE(ok);
        // For rows with an empty raises, this requires that no LinkError occurred at all.
        EXPECT_EQ(raised, QString::fromUtf8(c.raises));
        // Tests the first character, so the log check runs only for rows that list a log line.
        if (*c.logs) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.logs))) << log.lines().join('\n').toStdString();
        }
        // Long waits only end once the silence, counted in whole seconds, exceeds them.
        EXPECT_GE(waited, c.timeout);
        // A time-out T below kTimeoutLongo must end between T and T+5 ms; one at or above
        // kTimeoutLongo may run up to T+1100 ms, because those waits end on whole seconds.
        EXPECT_LE(waited, c.timeout + (c.timeout >= TClass_Brisel::kTimeoutLongo ? 1100 : 5));
    }
}

// A reply is taken only when its model and item bytes match the request: first the model differs
// (01 2D against 01 2C), then the item (00 06 against 00 05), and both count as no answer.
TEST_F(Commands, RepliesForAnotherModelOrItemAreNotTaken)
{
    programModel(kM);
    answerCmd("20", "01 2C 00 05", BuildFrame("02", "01 2D 00 05"));
    try {
        s->ConfiguraAtuador(5);
        FAIL() << "no error raised";
    } catch (const LinkError &e) {
        EXPECT_EQ(e.message(), "Falha ao configurar atuador: 5");
    }
    // A rejected configuration must leave the actuator flag off.
    EXPECT_FALSE(s->GetEmAtuador());

    // The session is reset so that the second half starts without the first half's unused reply or
    // flag.
    Fresh();
    answerCmd("30", "01 2C 00 05 01", BuildFrame("30", "01 2C 00 06 07"));
    EXPECT_FALSE(s->ConfiguraPID(5));
}

// Configuring turns the matching flag on; finishing turns it off both when the scanner answers
// (adjustment) and when it does not (actuator, which still raises).
TEST_F(Commands, ActuatorAndAdjustmentFlags)
{
    programModel(kM);
    answerCmd("20", "01 2C 00 05", BuildFrame("02", "01 2C 00 05"));
    s->ConfiguraAtuador(5);
    EXPECT_TRUE(s->GetEmAtuador());
    // Off before the finish is sent, whatever the scanner says.
    EXPECT_THROW(s->FinalizaAtuador(5), LinkError);
    EXPECT_FALSE(s->GetEmAtuador());

    // Item 7 travels as "00 07"; the accepted reply for ConfiguraAjuste starts with 06, while
    // ConfiguraAtuador's starts with 02.
    answerCmd("27", "01 2C 00 07", BuildFrame("06", "01 2C 00 07"));
    s->ConfiguraAjuste(7);
    EXPECT_TRUE(s->GetEmAjuste());
    answerCmd("2B", "01 2C 00 07", BuildFrame("55", "2B"));
    s->FinalizaAjuste(7);
    EXPECT_FALSE(s->GetEmAjuste());
}

// There is no Fresh or programModel here, so this shows that programming model 2 stores "00 02"
// and that later commands, such as SolicitaFalhas, carry it in place of kM.
TEST_F(Commands, ModelProgrammingSetsM)
{
    answerCmd("11", "00 02", BuildFrame("01", "00 02"));
    s->ProgramarModeloFLX(2);
    EXPECT_EQ(s->GetModeloFLX(), "00 02");
    answerCmd("13", "00 02", BuildFrame("55", "13"));
    EXPECT_TRUE(s->SolicitaFalhas());
}

// startContinuous puts the session into continuous reading; finishing with no answer returns false
// but must still clear the flag.
TEST_F(Commands, FinishingContinuousReadingUnansweredStillEndsIt)
{
    programModel(kM);
    startContinuous();
    ASSERT_TRUE(s->GetEmContinuo());
    EXPECT_FALSE(s->ComandoFinalizaContinuo());
    EXPECT_FALSE(s->GetEmContinuo());
}

// A 52 frame delivered from the scanner leaves the session waiting for the user; a successful 50
// answer must clear both that wait and the stored message.
TEST_F(Commands, AnsweringAMessageClearsItAndRefreshesPendingWaits)
{
    programModel(kM);
    deliver(BuildFrame("52", "00 07 00 0C 00 01 00 02")); // a message with buttons
    ASSERT_TRUE(s->GetAguardandoRespostaUsuario());
    answerCmd("50", "01 2C 00 01", BuildFrame("55", "50"));
    EXPECT_TRUE(s->RespondeInfoAdicional("50", "00 01"));
    EXPECT_FALSE(s->GetAguardandoRespostaUsuario());
    EXPECT_TRUE(s->GetUltimaMensagem().isEmpty());

    // Malformed command or button codes are never sent.
    written.clear();
    // "5" has one hex digit where a full byte is required, and "0G" contains a non-hex digit; both
    // are refused with false before anything is written.
    EXPECT_FALSE(s->RespondeInfoAdicional("5", "00 01"));
    EXPECT_FALSE(s->RespondeInfoAdicional("50", "0G"));
    EXPECT_TRUE(written.isEmpty());
}

// Each row holds input that its kind cannot carry; each must raise the "Entrada de dados inválida:
// " text and write nothing.
TEST_F(Commands, DataEntryRefusesWhatItsKindCannotCarry)
{
    programModel(kM);
    const struct
    {
        QString text;
        int tipo;
        bool nova;
    } cases[] = {
        {"12G", 1, false}, // not a hex digit
        {"7-", 0, false}, // not a hex digit
        {"\x05", 2, false}, // code below 10
        {"d", 2, false}, // code 100
        {QString(252, 'A'), 1, false}, // more than a frame holds
        {QString(QChar(0x20AC)), 0, true},
        {QString(QChar(0)), 0, true},
        {"12", -1, false}, // an unset kind less one
        {"12", 0x10000, false},
    };
    // written is cleared per row, so the check at the end of the loop covers only that row.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        written.clear();
        try {
            if (c.nova)
                s->RespondeEntradaDadosNew(c.text);
            else
                s->RespondeEntradaDados(c.text, c.tipo);
            ADD_FAILURE() << "accepted";
        } catch (const LinkError &e) {
            EXPECT_TRUE(e.message().startsWith("Entrada de dados inválida: ")) << e.message().toStdString();
        }
        EXPECT_TRUE(written.isEmpty());
    }
    // The first row shows that the call is logged with its data and kind even though the input is
    // then refused.
    EXPECT_TRUE(log.contains("RespondeEntradaDados, Dados: 12G Tipo: 1"));
    // Lower-case hex digits are digits too.
    answerCmd("56", "01 2C 02 0B 0F", BuildFrame("55", "56"));
    // Lower-case input is accepted: "bf" encodes as 0B 0F, just as upper-case digits would.
    EXPECT_NO_THROW(s->RespondeEntradaDados("bf", 1));
}

// Only the low byte of the kind selects the encoding: 0x0302 has low byte 02 and gives the decimal
// codes 65 53, while 0x0201 has low byte 01 and gives 0A 05.
TEST_F(Commands, DataEntryKindIsTheLowByteOfANewerField)
{
    programModel(kM);
    // Subkind 3, kind 2: decimal codes.
    answerCmd("56", "01 2C 02 65 53", BuildFrame("55", "56"));
    EXPECT_NO_THROW(s->RespondeEntradaDados("A5", 0x0302));
    // Subkind 2, kind 1: hex digits.
    answerCmd("56", "01 2C 02 0A 05", BuildFrame("55", "56"));
    EXPECT_NO_THROW(s->RespondeEntradaDados("A5", 0x0201));
    EXPECT_EQ(written, (QStringList{BuildFrame("56", "01 2C 02 65 53"), BuildFrame("56", "01 2C 02 0A 05")}));
    // The log keeps the full value: 0x0302 is 770.
    EXPECT_TRUE(log.contains("RespondeEntradaDados, Dados: A5 Tipo: 770"));
}

// Each bad text (empty, too short, missing 0X, non-hex GG, nine bytes instead of eight) must raise
// with the text quoted in the message and must write nothing.
TEST_F(Commands, AdapterProgrammingTextIsCheckedBeforeSending)
{
    for (const QString bad : {"", "0X11", "1122334455667788AA", "0X11223344556677GG", "0X112233445566778899"}) {
        SCOPED_TRACE(bad.toStdString());
        try {
            s->ProgramarAdaptador(bad);
            ADD_FAILURE() << "accepted";
        } catch (const LinkError &e) {
            EXPECT_EQ(e.message(), "Programação adaptador inválida: " + bad);
        }
    }
    EXPECT_TRUE(written.isEmpty());
    // A bare "0X" adapter id makes RequestStartLogV4 return false without sending.
    EXPECT_FALSE(s->RequestStartLogV4(1, 2, false, 3, "0X"));
    EXPECT_TRUE(written.isEmpty());
}

// Expected data: 1101 as 04 4D, 101 as 00 65, false as 00, 75 as 00 4B, and 88, the first byte
// pair after 0X.
TEST_F(Commands, StartLogWaitsForTheSecondAcknowledgement)
{
    // 62: modelID, systemID, diesel, adapter id, least significant programming byte.
    answerCmd("62", "04 4D 00 65 00 4B 88", BuildFrame("55", "62"));
    int ends = 0;
    tokens.push_back(s->Event_EndLogV4.Subscribe([&] { ++ends; }));
    // The second 55 62 acknowledgement arrives 2500 ms later, so the call may return true only
    // after that much clock time, with Event_EndLogV4 fired once.
    link->InjectHex(BuildFrame("55", "62"), 2500); // the log is ready later
    const qint64 start = clock.nowMs();
    EXPECT_TRUE(s->RequestStartLogV4(1101, 101, false, 75, "0X8877665544332211"));
    EXPECT_EQ(ends, 1);
    EXPECT_GE(clock.nowMs() - start, 2500);

    // Without the second acknowledgement it gives up after a minute.
    SetUp();
    answerCmd("62", "04 4D 00 65 00 4B 88", BuildFrame("55", "62"));
    const qint64 restart = clock.nowMs();
    EXPECT_FALSE(s->RequestStartLogV4(1101, 101, false, 75, "0X8877665544332211"));
    EXPECT_GT(clock.nowMs() - restart, 60000);
    EXPECT_TRUE(log.contains("Timeout AguardaAckComando"));
}

// Types 4 and 0 are refused before anything is written.
TEST_F(Commands, SagenTypeOutsideOneToThreeSendsNothing)
{
    EXPECT_FALSE(s->RequestSAGENType(4));
    EXPECT_FALSE(s->RequestSAGENType(0));
    EXPECT_TRUE(written.isEmpty());
    // Availability: data byte 1 of the answer.
    answerCmd("66", "00 00 01 00 65 04 4D", BuildFrame("66", "00 00"));
    EXPECT_FALSE(s->RequestCheckSAGEN(1, 1101, 101));
    EXPECT_FALSE(s->GetSagenAvailable());
}

// A 400-character description cannot fit, so the text is cut until the frame length is 255, while
// the trailing status text and its terminator remain whole.
TEST_F(Commands, InfoTextsAreShortenedToFitOneFrame)
{
    const QString longText(400, QLatin1Char('x'));
    s->RequestSetInfoDtc(1, 1, "P0301", longText, "Stored");
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(FrameLen(written[0]), 255);
    const HexaString data = FrameData(written[0]);
    EXPECT_TRUE(data.endsWith("53 74 6F 72 65 64 00")) << "the status survives";

    written.clear();
    s->RequestSetInfoLastSystem(4, longText);
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(FrameLen(written[0]), 255);
}

// A 300-character certificate splits into chunks of 128, 128 and 44 characters. Each chunk carries
// 08, the zero-padded chunk index (00, 01, 02), 03, the characters and a closing 00.
TEST_F(Commands, GatewayCertificateGoesInChunksOf128)
{
    const QString cert = QString(128, 'a') + QString(128, 'b') + QString(44, 'c');
    // Every write is acknowledged with 55 68 after 5 ms, so each chunk's wait succeeds and the
    // next chunk is sent.
    link->onWrite = [this](const QByteArray &bytes) {
        written << HexaFromBytes(bytes);
        link->InjectHex(BuildFrame("55", "68"), 5);
    };
    EXPECT_TRUE(s->SGW_SendDiagCert(cert));
    ASSERT_EQ(written.size(), 3);
    const int sizes[] = {128, 128, 44};
    const char *fill[] = {"61", "62", "63"};
    for (int i = 0; i < 3; ++i) {
        const HexaString d = FrameData(written[i]);
        EXPECT_EQ(HexaRange(d, 0, 2), QStringLiteral("08 %1 03").arg(i, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(HexaCount(d), 3 + sizes[i] + 1);
        EXPECT_EQ(HexaByte(d, 3), fill[i]);
        EXPECT_EQ(HexaByte(d, HexaCount(d) - 1), "00");
        EXPECT_LE(FrameLen(written[i]), 134);
    }
    EXPECT_TRUE(log.contains("SGW_SendDiagCert: FIM"));

    // The challenge response has no closing zero; an unanswered chunk stops the transfer.
    written.clear();
    link->onWrite = [this](const QByteArray &bytes) { written << HexaFromBytes(bytes); };
    EXPECT_FALSE(s->SGW_SendChallengeResponse(QString(200, 'z')));
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(HexaCount(FrameData(written[0])), 3 + 128);
    EXPECT_TRUE(log.contains("Falha ao enviar comando 68 07"));

    written.clear();
    // An empty certificate and a character above one byte (U+0100) are both refused before any
    // chunk is sent.
    EXPECT_FALSE(s->SGW_SendDiagCert(""));
    EXPECT_FALSE(s->SGW_SendDiagCert(QString(QChar(0x0100))));
    EXPECT_TRUE(written.isEmpty());
}

// Replies too short to carry their payload yield empty or false: a track response with one byte
// instead of three, CheckON with no status byte, and a VIN reply with no characters.
TEST_F(Commands, GatewayShortRepliesGiveNothing)
{
    answerCmd("68", "09", BuildFrame("68", "09 AB"));
    EXPECT_EQ(s->SGW_SolicitaTrackResponse(), "");
    answerCmd("68", "0A", BuildFrame("68", "0A"));
    EXPECT_FALSE(s->SGW_CheckON());
    answerCmd("C6", "00", BuildFrame("C6", "00"));
    EXPECT_EQ(s->RequestVIN(), "");
}
