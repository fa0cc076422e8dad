/*
 * Checks how the session handles frames the scanner sends on its own, with no command pending.
 * Each case injects one or more built frames into the loopback link through receive(), lets the
 * session read them, and then compares three things: the event strings recorded, the frames
 * written back, and the session's state getters. recordEvents subscribes to the session's events
 * and returns the subscription tokens, which the fixture keeps so the recorder stays attached.
 * SetUp runs the base setup again, clears the recorded events and subscribes anew, so tests call
 * it inside loops to give each case its own clean start.
 */
#include "LoopbackSession.h"

#include <gtest/gtest.h>

namespace {

// Every session event, recorded as "Name(args)" while the tokens live.
std::vector<EventToken> recordEvents(TClass_Brisel &b, QStringList &out)
{
    std::vector<EventToken> tokens;
    // on(name) builds a handler with no arguments that appends "Name()". That form is what the
    // expectations use for every payload-free event, such as "FimPids()".
    const auto on = [&out](const char *name) { return [&out, name] { out << QString("%1()").arg(name); }; };
    tokens.push_back(b.Event_EmContinuo.Subscribe(on("EmContinuo")));
    tokens.push_back(b.Event_StartLeitura.Subscribe(on("StartLeitura")));
    tokens.push_back(
        b.Event_FileBytesReceived.Subscribe([&out](const HexaString &v) { out << "FileBytesReceived(" + v + ")"; }));
    tokens.push_back(b.Event_InfoUCE.Subscribe(
        [&out](int id, const QString &v) { out << QString("InfoUCE(%1,%2)").arg(id).arg(v); }));
    tokens.push_back(b.Event_CodigoUCELido.Subscribe([&out](const QString &v) { out << "CodigoUCELido(" + v + ")"; }));
    tokens.push_back(b.Event_ProtocoloAtivo.Subscribe(on("ProtocoloAtivo")));
    tokens.push_back(b.Event_ProtocoloInativo.Subscribe(on("ProtocoloInativo")));
    tokens.push_back(b.Event_ProtocoloInativoGen.Subscribe(on("ProtocoloInativoGen")));
    tokens.push_back(b.Event_FalhaCarga.Subscribe(on("FalhaCarga")));
    tokens.push_back(b.Event_SgwChallengeRequested.Subscribe(
        [&out](const QString &v) { out << "SgwChallengeRequested(" + v + ")"; }));
    tokens.push_back(b.Event_DadosFalhasRecebidos.Subscribe([&out](quint8 c, const HexaString &v) {
        // The command byte is printed as two hex digits, so a 0x16 frame reads
        // "DadosFalhasRecebidos(16,...)" and a 0x36 frame reads "DadosFalhasRecebidos(36,...)".
        out << QString("DadosFalhasRecebidos(%1,%2)").arg(HexaFromIntBE(c, 2), v);
    }));
    tokens.push_back(b.Event_FalhaRecebida.Subscribe(on("FalhaRecebida")));
    tokens.push_back(b.Event_FalhasApagadas.Subscribe(on("FalhasApagadas")));
    tokens.push_back(b.Event_ParamDisp.Subscribe([&out](const HexaString &v) { out << "ParamDisp(" + v + ")"; }));
    tokens.push_back(b.Event_FimPids.Subscribe(on("FimPids")));
    tokens.push_back(
        b.Event_DadosPidsRecebidos.Subscribe([&out](const HexaString &v) { out << "DadosPidsRecebidos(" + v + ")"; }));
    tokens.push_back(b.Event_AtuadorAjusteFinalizado.Subscribe(on("AtuadorAjusteFinalizado")));
    tokens.push_back(b.Event_AtuadorAjusteInvalido.Subscribe(on("AtuadorAjusteInvalido")));
    tokens.push_back(b.Event_FuncaoIndisp.Subscribe(on("FuncaoIndisp")));
    tokens.push_back(b.Event_MostraMsgUsuario.Subscribe([&out](int t, int b1, int b2, const QString &x) {
        // An empty text still leaves its comma, which gives strings such as
        // "MostraMsgUsuario(12,1,2,)".
        out << QString("MostraMsgUsuario(%1,%2,%3,%4)").arg(t).arg(b1).arg(b2).arg(x);
    }));
    tokens.push_back(
        b.Event_MostraStatusUsuario.Subscribe([&out](int t) { out << QString("MostraStatusUsuario(%1)").arg(t); }));
    tokens.push_back(b.Event_MostraStatusSinalizacao.Subscribe(
        [&out](int t) { out << QString("MostraStatusSinalizacao(%1)").arg(t); }));
    tokens.push_back(b.Event_MostraMsgTemporizada.Subscribe(
        [&out](int t, int tempo) { out << QString("MostraMsgTemporizada(%1,%2)").arg(t).arg(tempo); }));
    tokens.push_back(b.Event_FechaMsg.Subscribe(on("FechaMsg")));
    tokens.push_back(
        b.Event_EntradaDados.Subscribe([&out](int t, int q) { out << QString("EntradaDados(%1,%2)").arg(t).arg(q); }));
    tokens.push_back(
        b.Event_EntradaDadosNew.Subscribe([&out](int tipo, int sub, int t, int q, int dec, const HexaString &pre) {
            out << QString("EntradaDadosNew(%1,%2,%3,%4,%5,%6)").arg(tipo).arg(sub).arg(t).arg(q).arg(dec).arg(pre);
        }));
    tokens.push_back(b.Event_StopKeepAlive.Subscribe(on("StopKeepAlive")));
    tokens.push_back(b.Event_StartKeepAlive.Subscribe(on("StartKeepAlive")));
    tokens.push_back(b.Event_EndLogV4.Subscribe(on("EndLogV4")));
    tokens.push_back(b.Event_EndAutoSearch.Subscribe(on("EndAutoSearch")));
    tokens.push_back(b.Event_ProgressSagenRuning.Subscribe(
        [&out](int total, int value) { out << QString("ProgressSagenRuning(%1,%2)").arg(total).arg(value); }));
    tokens.push_back(b.Event_PerdaComunicacao.Subscribe(on("PerdaComunicacao")));
    return tokens;
}

class Unsolicited : public LoopbackSession
{
protected:
    void SetUp() override
    {
        LoopbackSession::SetUp();
        events.clear();
        // The events are cleared before subscribing again, so a SetUp called inside a test loop
        // starts each case with an empty list.
        tokens = recordEvents(*s, events);
    }
    // Delivers one frame as the scanner would, with no command pending.
    void receive(const HexaString &cmd, const HexaString &data)
    {
        // The frame is queued on the link first, so that FazerLeitura finds it on its read and
        // dispatches it as unsolicited.
        link->InjectHex(BuildFrame(cmd, data));
        s->FazerLeitura(erro);
    }
    QStringList events;
};

} // namespace

TEST_F(Unsolicited, EveryCommandByte)
{
    // A row holds a command byte, its data, the exact events it must raise, and the data of the
    // single 55 frame expected back. Example: 46 with "00 07 00 00 01 F4" yields 0x01F4 = 500 as
    // the status. The two 66 rows show that the short and long progress forms both give total 10
    // and value 3.
    struct Case
    {
        const char *cmd;
        const char *data;
        QStringList events;
        const char *ack; // data of the 55 acknowledgement sent back, or empty
    } cases[] = {
        {"00", "", {}, ""},
        {"04", "01", {}, ""},
        {"42", "", {}, ""},
        {"B9", "", {}, ""},
        {"F3", "", {}, ""},
        {"F8", "", {}, ""},
        {"14", "00 07 45 43 55 31 00 99", {"CodigoUCELido(ECU1)"}, ""},
        {"15", "01 2C 56 49 4E 00", {"InfoUCE(300,VIN)"}, ""},
        {"16", "00 07 01 02", {"DadosFalhasRecebidos(16,00 07 01 02)"}, ""},
        {"36", "00 07", {"DadosFalhasRecebidos(36,00 07)"}, ""},
        {"1E", "00 07 01", {"ParamDisp(04 1E 00 07 01 FF D6)"}, ""},
        {"37", "", {"FalhaRecebida()"}, ""},
        {"38", "", {"FalhasApagadas()"}, ""},
        {"39", "", {"FimPids()"}, ""},
        {"3D", "", {"ProtocoloInativoGen()"}, ""},
        {"3E", "", {"FuncaoIndisp()"}, ""},
        {"40", "", {"ProtocoloAtivo()"}, ""},
        {"41", "", {"ProtocoloInativo()"}, ""},
        {"43", "", {"AtuadorAjusteFinalizado()"}, "43"},
        {"45", "", {"AtuadorAjusteFinalizado()"}, "45"},
        {"46", "00 07 00 00 01 F4", {"MostraStatusUsuario(500)"}, ""},
        {"47", "00 07 00 00 00 0A", {"MostraStatusUsuario(10)"}, ""},
        {"4A", "00", {"StopKeepAlive()"}, ""},
        {"4A", "01", {"StartKeepAlive()"}, ""},
        {"4A", "02", {}, ""},
        {"4F", "00 07 00 63", {"MostraStatusSinalizacao(99)"}, "4F"},
        {"50", "", {}, "50"},
        {"51", "", {}, "51"},
        {"52", "00 07 00 0C 00 01 00 02", {"MostraMsgUsuario(12,1,2,)"}, "52"},
        {"53", "00 07 00 0C 00 05", {"MostraMsgTemporizada(12,5)"}, "53"},
        {"54", "", {"FechaMsg()"}, "54"},
        {"56", "00 07 00 0C 04", {"EntradaDados(12,4)"}, "56"},
        {"57", "00 07 00 0C 00 01 00 00 4F 4B 00", {"MostraMsgUsuario(12,1,0,OK)"}, ""},
        {"58", "00 07 00 0C 00 00 00 00", {"MostraMsgUsuario(12,0,0,)"}, ""},
        {"59", "02 03 00 0C 04 01 01 31 32 00", {"EntradaDadosNew(2,3,12,4,1,31 32)"}, "59"},
        {"59", "02 03 00 0C 04 01 00 31 32 00", {"EntradaDadosNew(2,3,12,4,1,)"}, "59"},
        {"5A", "", {}, ""},
        {"66", "02 00 0A 03", {"ProgressSagenRuning(10,3)"}, ""},
        {"66", "02 00 00 0A 00 03", {"ProgressSagenRuning(10,3)"}, ""},
        {"68", "07 00 00 41 42 00", {"SgwChallengeRequested(AB)"}, ""},
        {"68", "06 00 00 41 42 00", {}, ""},
        {"C4", "00 00 00 10 AA", {"FileBytesReceived(00 00 00 10 AA)"}, ""},
        {"F4", "", {"AtuadorAjusteInvalido()"}, ""},
        {"FC", "", {"AtuadorAjusteInvalido()"}, ""},
        {"FD", "", {}, ""},
        {"FF", "", {}, ""},
        {"99", "", {"PerdaComunicacao()"}, ""},
        {"72", "04 26", {"PerdaComunicacao()"}, ""}, // a late reply nobody waits for
    };
    for (const Case &c : cases) {
        // Several rows share a command byte (4A, 59, 66, 68), so the trace names both the command
        // and its data.
        SCOPED_TRACE(QString("%1 %2").arg(c.cmd, c.data).toStdString());
        // The fixture already ran SetUp once before the body, and calling it here resets the
        // recorder for each row.
        SetUp();
        receive(c.cmd, c.data);
        EXPECT_EQ(events, c.events);
        // An empty ack means nothing may have been written. Otherwise exactly one 55 frame
        // carrying that data must have been written.
        const QStringList expectedAck = QString(c.ack).isEmpty() ? QStringList() : QStringList{BuildFrame("55", c.ack)};
        EXPECT_EQ(written, expectedAck);
        // No frame may stay queued, not even after the unknown 99 or the late 72, both of which
        // end in PerdaComunicacao.
        EXPECT_FALSE(s->GetTemFramePraTratar());
    }
}

TEST_F(Unsolicited, StateFlags)
{
    receive("40", "");
    EXPECT_EQ(s->GetProtocoloAtivo(), TTypeStatusProtocolo::protAtivo);
    receive("41", "");
    // The second 41 checks that a repeated inactive notice changes no state and raises no second
    // event.
    receive("41", "");
    EXPECT_EQ(s->GetProtocoloAtivo(), TTypeStatusProtocolo::protInativo);
    EXPECT_EQ(events.count("ProtocoloInativo()"), 1); // once per program load

    // These replies let IniciaAtuador(5) and IniciaAjuste(6) below succeed. The data 00 05 and 00
    // 06 carry those same arguments as two bytes.
    answerCmd("21", "00 05", BuildFrame("55", "21"));
    answerCmd("28", "00 06", BuildFrame("55", "28"));
    ASSERT_TRUE(s->IniciaAtuador(5));
    ASSERT_TRUE(s->IniciaAjuste(6));
    ASSERT_TRUE(s->GetEmAtuador() && s->GetEmAjuste());
    // A single 45 clears both the actuator flag and the adjustment flag.
    receive("45", "");
    EXPECT_FALSE(s->GetEmAtuador());
    EXPECT_FALSE(s->GetEmAjuste());

    // The third 0x5A raises FalhaCarga for the second time; the counter saturates.
    events.clear();
    // The counter is restarted first, so the three frames below count from zero.
    s->IniciaNovoDiagnostico();
    for (int i = 0; i < 3; ++i)
        receive("5A", "");
    EXPECT_EQ(events.count("FalhaCarga()"), 2);
    // The 300 bound keeps a counter that never reaches 255 from hanging the test. The extra frame
    // after the loop checks that the counter stays at 255 and does not wrap.
    for (int i = 0; i < 300 && s->GetQtd5ARecebidos() < 255; ++i)
        receive("5A", "");
    receive("5A", "");
    EXPECT_EQ(s->GetQtd5ARecebidos(), 255);

    // The 55 62 acknowledgement counter must saturate at 255 in the same way, while still
    // recording the last command acknowledged.
    for (int i = 0; i < 300 && s->GetQtdAck62Recebido() < 255; ++i)
        receive("55", "62");
    receive("55", "62");
    EXPECT_EQ(s->GetQtdAck62Recebido(), 255);
    EXPECT_TRUE(s->GetAckComandoRecebido());
    EXPECT_EQ(s->GetAckComandoRecebidoComandoRespondido(), "62");
    EXPECT_TRUE(log.contains("Recebido Ack do 0x62"));
    // A 55 31 is the acknowledgement to the start of continuous reading, and it sets its own flag.
    receive("55", "31");
    EXPECT_TRUE(s->GetRecebeuAckIniciaContinuo());
}

TEST_F(Unsolicited, ContinuousReadingOnlyAfterAStart)
{
    // The same live-data payload is used for the unrequested frame, for the first frame after the
    // start, and for the frame after the stop.
    const HexaString live = "01 2C 00 10 00 00 00 00 64";
    // Not asked for: ignored, no event.
    receive("35", live);
    EXPECT_FALSE(s->GetEmContinuo());
    EXPECT_TRUE(events.isEmpty());

    // The reply to 31 is given as a raw frame string rather than built with BuildFrame.
    answerCmd("31", "", "02 55 31 FF 78");
    // The empty 00 reply to 7A lets ResetDiagnostico finish, and it leaves the session
    // reconnecting, which the first live frame must then clear.
    answerCmd("7A", "", BuildFrame("00", ""));
    s->ResetDiagnostico();
    ASSERT_TRUE(s->GetReconectando());
    events.clear();
    // EmContinuo is raised as soon as the start is acknowledged, but GetEmContinuo turns true only
    // with the first 35 frame.
    s->ComandoIniciaContinuo();
    EXPECT_EQ(events, QStringList{"EmContinuo()"});
    receive("35", live);
    EXPECT_TRUE(s->GetEmContinuo());
    EXPECT_FALSE(s->GetReconectando());
    // The header remembered is the leading part of that first frame, HexaRange(frame, 0, 3).
    EXPECT_EQ(s->GetHeader35(), HexaRange(BuildFrame("35", live), 0, 3));
    EXPECT_TRUE(log.contains("Identificando primeiro frame do contínuo - FEmContinuo:= true"));
    EXPECT_EQ(events.last(), "DadosPidsRecebidos(" + live + ")");

    // Fault frames are ignored while live data flow.
    events.clear();
    // While live data flow, a 16 fault frame raises no event. The same frame after the stop does
    // raise one.
    receive("16", "00 07 01 02");
    EXPECT_TRUE(events.isEmpty());

    // After the stop, live frames still in flight do not switch it back on.
    answerCmd("32", "", "02 55 32 FF 77");
    // The 32 acknowledgement makes ComandoFinalizaContinuo return true and clears the stored
    // header.
    EXPECT_TRUE(s->ComandoFinalizaContinuo());
    receive("35", live);
    EXPECT_FALSE(s->GetEmContinuo());
    EXPECT_TRUE(s->GetHeader35().isEmpty());
    receive("16", "00 07 01 02");
    EXPECT_EQ(events, QStringList{"DadosFalhasRecebidos(16,00 07 01 02)"});
}

TEST_F(Unsolicited, ScannerMessagesAndTheWaitingFlag)
{
    // The text id is 0x0C = 12 and the buttons are 1 and 2, as the expected
    // "MostraMsgUsuario(12,1,2,)" shows.
    const HexaString withButtons = "00 07 00 0C 00 01 00 02";
    receive("52", withButtons);
    // An identical repeat is acknowledged again but not shown again.
    receive("52", withButtons);
    EXPECT_EQ(events.count("MostraMsgUsuario(12,1,2,)"), 1); // shown once
    EXPECT_EQ(sentCount("55"), 2); // acknowledged twice
    EXPECT_TRUE(s->GetAguardandoRespostaUsuario());
    EXPECT_EQ(s->GetUltimaMensagem(), withButtons);

    // A message without buttons replaces it and needs no answer.
    receive("52", "00 07 00 0D 00 00 00 00");
    EXPECT_FALSE(s->GetAguardandoRespostaUsuario());

    // The scanner closing its message ends the wait for an answer as well.
    receive("52", withButtons);
    ASSERT_TRUE(s->GetAguardandoRespostaUsuario());
    receive("54", "");
    EXPECT_FALSE(s->GetAguardandoRespostaUsuario());
    EXPECT_TRUE(s->GetUltimaMensagem().isEmpty());
    // The count reaches 3 because this message was shown at the start, after the replacement and
    // after the close.
    receive("52", withButtons);
    EXPECT_EQ(events.count("MostraMsgUsuario(12,1,2,)"), 3); // shown again after each replacement or close
}

TEST_F(Unsolicited, ShortFramesAreSkippedButAcknowledged)
{
    // Each of these commands needs data. With none, the frame is logged as short and no event is
    // raised.
    for (const char *cmd : {"15", "46", "4F", "52", "53", "56", "57", "59", "66", "68"}) {
        SCOPED_TRACE(cmd);
        SetUp();
        receive(cmd, "");
        EXPECT_TRUE(events.isEmpty());
        EXPECT_TRUE(log.contains("TrataFrameEspecial - frame curto - " + BuildFrame(cmd, "")));
    }
    // A one-byte 0x14 gives an empty code rather than a read past its end.
    SetUp();
    // The code read from a single data byte must come out empty, with nothing read past the end of
    // the frame.
    receive("14", "00");
    EXPECT_EQ(events, QStringList{"CodigoUCELido()"});
}

TEST_F(Unsolicited, UnknownCommandStopsTheDispatchUntilTheNextOne)
{
    // Both frames arrive in one read. The unknown 99 raises PerdaComunicacao and stops dispatch,
    // so the 37 stays queued until TrataFrameEmLista handles it.
    link->InjectHex(BuildFrame("99", "") + " " + BuildFrame("37", ""));
    s->FazerLeitura(erro);
    EXPECT_EQ(events, QStringList{"PerdaComunicacao()"});
    EXPECT_TRUE(log.contains("TrataFrameEspecial - Comando não aguardado - " + BuildFrame("99", "")));
    EXPECT_TRUE(s->GetTemFramePraTratar());
    s->TrataFrameEmLista();
    EXPECT_EQ(events, (QStringList{"PerdaComunicacao()", "FalhaRecebida()"}));
}

TEST_F(Unsolicited, AiDiagnosisRecords)
{
    // Fault record: 2 records, index 1, 62.5 % (42 7A 00 00), "P0300: Misfire".
    receive("66", "01 00 02 01 42 7A 00 00 " + TextToHexa("P0300: Misfire") + " 00");
    receive("66", "01 01 01 03 00 " + TextToHexa("Check plugs") + " 00");
    // The solution record above attaches to the fault with index 1 rather than adding a record,
    // which is why only three records remain.
    receive("66", "01 01 09 03 00 " + TextToHexa("dropped") + " 00"); // no fault with index 9
    // Text without a colon still makes a record, but with an empty code, as checked on index 1
    // below.
    receive("66", "01 00 02 02 42 7A 00 00 " + TextToHexa("no colon") + " 00");
    // With no space after the colon, the detail still comes out as "Cyl 1".
    receive("66", "01 00 02 03 42 7A 00 00 " + TextToHexa("P0301:Cyl 1") + " 00");
    ASSERT_EQ(s->GetDtcSagenList().size(), 3u);
    EXPECT_EQ(s->GetDtcSagenList()[2].FDetail, "Cyl 1");
    const V1_Dtc_SagenClass &dtc = s->GetDtcSagenList()[0];
    EXPECT_EQ(dtc.FTotal, 2);
    EXPECT_EQ(dtc.FCurrentIndex, 1);
    EXPECT_DOUBLE_EQ(dtc.FOcurrence, 62.5);
    EXPECT_EQ(dtc.FCodeDtc, "P0300");
    EXPECT_EQ(dtc.FDetail, "Misfire");
    ASSERT_EQ(dtc.FSolutionList.size(), 1u);
    EXPECT_EQ(dtc.FSolutionList[0].FDetail, "Check plugs");
    EXPECT_TRUE(s->GetDtcSagenList()[1].FCodeDtc.isEmpty());

    // Parameter report: total 2, index 1, param 0x0105, class 2, 10.0 .. 90.0.
    events.clear();
    receive("66", "03 00 00 02 00 01 01 05 02 41 20 00 00 42 B4 00 00");
    ASSERT_EQ(s->GetPidSagenList().size(), 1u);
    const V1_ReportSagenClass &r = s->GetPidSagenList()[0];
    EXPECT_EQ(r.FParamId, 0x0105);
    EXPECT_EQ(r.FClassification, 2);
    EXPECT_DOUBLE_EQ(r.FMinValue, 10.0);
    EXPECT_DOUBLE_EQ(r.FMaxValue, 90.0);
    EXPECT_TRUE(r.ForaDaFaixa());
    // The parameter report also raises progress with its total of 2 and its index of 1.
    EXPECT_EQ(events, QStringList{"ProgressSagenRuning(2,1)"});

    // Subtype 02 with a single byte is rejected and logged with every byte of the frame.
    receive("66", "02 05");
    EXPECT_TRUE(log.contains("Comando inválido: 0x66 0x02 0x05"));
}

TEST_F(Unsolicited, ConnectionNotificationsBecomeSessionEvents)
{
    QStringList conn;
    tokens.push_back(s->Event_Conectado.Subscribe([&] { conn << "Conectado"; }));
    tokens.push_back(s->Event_ConnectionError.Subscribe([&] { conn << "ConnectionError"; }));
    tokens.push_back(s->Event_ConnectionErrorWithMessage.Subscribe(
        [&](const QString &m) { conn << "ConnectionErrorWithMessage " + m; }));
    tokens.push_back(s->Event_DebugStatus.Subscribe([&](const QString &m) { conn << "DebugStatus " + m; }));
    // Continuous reading is started first, so the Conectado notice below can be seen to switch it
    // off.
    startContinuous();
    ASSERT_TRUE(s->GetEmContinuo());
    // A pending wait is added so the test can check that the connection notice empties the list.
    s->GetSendAndWaitList().Add("13", "", "55 13", 1000);
    link->FEvent_Conectado();
    EXPECT_FALSE(s->GetEmContinuo());
    EXPECT_EQ(s->GetSendAndWaitList().Count(), 0);
    // The remaining link notices are passed on to the session's events unchanged and in order.
    link->FEvent_ConnectionError();
    link->FEvent_ConnectionErrorWithMessage("sem adaptador");
    link->FEvent_DebugStatus("procurando");
    EXPECT_EQ(conn, (QStringList{"Conectado", "ConnectionError", "ConnectionErrorWithMessage sem adaptador",
                                 "DebugStatus procurando"}));

    // Unassigned events are skipped: the frames are still handled and the state changes.
    auto transport = std::make_unique<LoopbackTransport>(clock);
    // The raw pointer is taken before the transport moves into the connection, so that frames can
    // still be injected.
    LoopbackTransport *bareLink = transport.get();
    bareLink->Conectar("bare");
    // This session has no subscribers, so every event it raises goes unhandled.
    TClass_Brisel bare(std::make_unique<TClass_BriselConexao>(TTypeConexao::tcUSB, std::move(transport)), clock);
    // The 99 comes last, so once it is logged no frame is left queued.
    bareLink->InjectHex(BuildFrame("40", "") + " " + BuildFrame("52", "00 07 00 0C 00 01 00 02") + " "
                        + BuildFrame("99", ""));
    bare.FazerLeitura(erro);
    EXPECT_EQ(bare.GetProtocoloAtivo(), TTypeStatusProtocolo::protAtivo);
    EXPECT_TRUE(bare.GetAguardandoRespostaUsuario());
    EXPECT_FALSE(bare.GetTemFramePraTratar());
    EXPECT_TRUE(log.contains("TrataFrameEspecial - Comando não aguardado - " + BuildFrame("99", "")));
}

TEST_F(Unsolicited, WaitingForTheScannersOwnAcknowledgement)
{
    // The second argument of InjectHex sets when the frame arrives on the link.
    link->InjectHex(BuildFrame("55", "65"), 1500);
    EXPECT_TRUE(s->AguardaAckComando());
    // A 55 65 ends the wait with EndAutoSearch, while the 55 62 below ends it with EndLogV4.
    EXPECT_EQ(events.last(), "EndAutoSearch()");

    SetUp();
    link->InjectHex(BuildFrame("55", "62"), 100);
    EXPECT_TRUE(s->AguardaAckComando());
    EXPECT_EQ(events.last(), "EndLogV4()");

    // Nothing comes: false after 60 s, no end event.
    SetUp();
    // start is not taken again later, so the bound checked after the dead link also covers this
    // earlier timeout.
    const qint64 start = clock.nowMs();
    EXPECT_FALSE(s->AguardaAckComando());
    EXPECT_GT(clock.nowMs() - start, TClass_Brisel::kTimeoutAckComandoMs);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(log.contains("Timeout AguardaAckComando"));

    // A dead link ends it at once.
    SetUp();
    link->FailNextRead();
    EXPECT_FALSE(s->AguardaAckComando());
    // 70000 ms leaves room for the previous 60 s wait, so this only checks that the failed read
    // did not add another full timeout.
    EXPECT_LT(clock.nowMs() - start, 70000);

    // The step-by-step form.
    SetUp();
    link->InjectHex(BuildFrame("55", "65"), 3);
    int steps = 0;
    // Each call is one polling step, returning true once 55 65 has been read. The 100 bound keeps
    // a missing acknowledgement from looping forever.
    while (!s->AguardaAckComandoNew("65") && steps < 100)
        ++steps;
    EXPECT_GE(steps, 2);
    EXPECT_LT(steps, 100);
    // The 55 65 has already been consumed, so a wait for 62 finds nothing.
    EXPECT_FALSE(s->AguardaAckComandoNew("62"));
}

// A start of continuous reading the scanner never took leaves nothing behind: live frames
// coming later do not switch reading on. Live data that did come during the wait confirm
// it, even when the acknowledgement was lost.
TEST_F(Unsolicited, UnconfirmedStartOfContinuousReadingIsForgotten)
{
    const HexaString live = "01 2C 00 10 00 00 00 00 64";
    enum Arranjo { naoEscrito, semResposta, ackPerdido };
    struct Case
    {
        const char *name;
        Arranjo arranjo;
        bool emContinuo;
    };
    const Case cases[] = {
        {"start not written", naoEscrito, false},
        {"start unanswered", semResposta, false},
        {"acknowledgement lost behind live data", ackPerdido, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The start command cannot be written, so the session never sends it at all.
        if (c.arranjo == naoEscrito)
            link->FailWrites(true);
        if (c.arranjo == ackPerdido)
            answerCmd("31", "", BuildFrame("35", live));
        s->ComandoIniciaContinuo();
        // No arrangement raises EmContinuo, because that event needs the acknowledgement itself.
        EXPECT_FALSE(events.contains("EmContinuo()"));
        // Writes are restored before the live frame, so the outcome depends only on what happened
        // during the start.
        link->FailWrites(false);
        events.clear();
        receive("35", live);
        EXPECT_EQ(s->GetEmContinuo(), c.emContinuo);
        EXPECT_EQ(events.contains("DadosPidsRecebidos(" + live + ")"), c.emContinuo);
    }
}
