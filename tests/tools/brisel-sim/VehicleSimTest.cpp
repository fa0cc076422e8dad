// The simulator as a vehicle, in process: the application's commands and diagnosis facade
// against a vehicle profile, on a manual clock so that a minute of live data takes
// milliseconds.

#include "ConfigError.h"
#include "FrameBrisel.h"
#include "InProcessVehicle.h"
#include "LinkError.h"
#include "ManualClock.h"
#include "QtPrinters.h"
#include "ScannerSimulator.h"
#include "SimOptions.h"
#include "TClassDiagBrisel.h"
#include "TClass_Brisel.h"
#include "TClass_BriselConexao.h"
#include "VehicleSimulation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace {

const QString kTarven = QStringLiteral(VEHICLES_DIR "/tarven-luma-16-flex.json");

// The 7-byte live-data records of one 0x35 frame's data (after M): id -> (format, value).
std::vector<std::tuple<int, int, QByteArray>> Records(const HexaString &data)
{
    // Records start after two leading bytes and take 7 each: a big-endian id, a format byte and 4
    // value bytes; a trailing piece shorter than 7 bytes is ignored, so 30 bytes give records at
    // 2, 9, 16 and 23.
    const QByteArray d = HexaToBytes(data);
    std::vector<std::tuple<int, int, QByteArray>> out;
    for (qsizetype at = 2; at + 7 <= d.size(); at += 7)
        out.emplace_back(quint8(d[at]) * 256 + quint8(d[at + 1]), quint8(d[at + 2]), d.mid(at + 3, 4));
    return out;
}

float FloatBE(const QByteArray &b)
{
    // Puts the four bytes together big-endian, whatever the host's byte order.
    const quint32 bits =
        (quint32(quint8(b[0])) << 24) | (quint32(quint8(b[1])) << 16) | (quint32(quint8(b[2])) << 8) | quint8(b[3]);
    float f;
    // Copies the bits into the float with memcpy rather than reading them through a cast pointer.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

class VehicleSim : public ::testing::Test
{
protected:
    // Each test starts with the default profile and no fault rules; tests that need others call
    // Start again.
    void SetUp() override { Start({}); }

    // Starts a new in-process vehicle with the given fault rules and profile. The old diagnosis
    // object goes before the old vehicle because it holds the connection taken from that vehicle.
    // Counters and captured lists are zeroed so waits after a restart count only the new vehicle's
    // events.
    void Start(const QStringList &rules, const QString &vehicleFile = kTarven, const QStringList &moreVehicles = {})
    {
        diag.reset();
        car.reset();
        protocolActive = faultsEnded = faultsCleared = testsEnded = testsRefused = lost = 0;
        live.clear();
        messages.clear();
        car = std::make_unique<InProcessVehicle>(vehicleFile, clock, rules, moreVehicles);
        sim = &car->Sim();
        vehicle = &car->Vehicle();
        // The connection is taken from the vehicle and owned from then on by the command layer
        // inside the diagnosis facade.
        diag = std::make_unique<TClassDiagBrisel>(std::make_unique<TClass_Brisel>(car->TakeConnection(), clock));
        TClass_Brisel &s = b();
        tokens.push_back(s.Event_ProtocoloAtivo.Subscribe([this] { ++protocolActive; }));
        tokens.push_back(s.Event_FalhaRecebida.Subscribe([this] { ++faultsEnded; }));
        tokens.push_back(s.Event_FalhasApagadas.Subscribe([this] { ++faultsCleared; }));
        tokens.push_back(s.Event_DadosPidsRecebidos.Subscribe([this](const HexaString &d) { live << d; }));
        tokens.push_back(s.Event_AtuadorAjusteFinalizado.Subscribe([this] { ++testsEnded; }));
        tokens.push_back(s.Event_AtuadorAjusteInvalido.Subscribe([this] { ++testsRefused; }));
        tokens.push_back(s.Event_MostraMsgUsuario.Subscribe([this](int t, int b1, int b2, const QString &) {
            messages << QStringLiteral("%1 %2 %3").arg(t).arg(b1).arg(b2);
        }));
        tokens.push_back(s.Event_MostraMsgTemporizada.Subscribe(
            [this](int t, int secs) { messages << QStringLiteral("timed %1 %2").arg(t).arg(secs); }));
        tokens.push_back(s.Event_EntradaDados.Subscribe(
            [this](int t, int n) { messages << QStringLiteral("entry %1 %2").arg(t).arg(n); }));
        tokens.push_back(
            s.Event_EntradaDadosNew.Subscribe([this](int k, int sk, int t, int n, int dec, const HexaString &pre) {
                messages << QStringLiteral("entryNew %1 %2 %3 %4 %5 %6").arg(k).arg(sk).arg(t).arg(n).arg(dec).arg(pre);
            }));
        tokens.push_back(s.Event_PerdaComunicacao.Subscribe([this] { ++lost; }));
    }

    TClass_Brisel &b() { return diag->Brisel(); }

    // The screens' timers: read, dispatch, let 1 ms pass; until `done` or `ms` have passed.
    bool Pump(qint64 ms, const std::function<bool()> &done = {})
    {
        const qint64 end = clock.nowMs() + ms;
        while (clock.nowMs() < end) {
            QString e;
            b().FazerLeitura(e);
            if (b().GetTemFramePraTratar())
                b().TrataFrameEmLista();
            if (done && done())
                return true;
            clock.advance(1);
        }
        // Without a condition a full pump counts as success; with one, the result is whether it
        // holds at the deadline.
        return done ? done() : true;
    }

    // Program load (B3 and the ready frame), model programming, start of communication.
    void StartSystem(int system, int model)
    {
        QString erro;
        QByteArray data;
        // The system number goes low byte first: 101 gives 0x65 then 0x00.
        data.append(char(system & 0xFF));
        data.append(char(system >> 8));
        data.append(QStringLiteral("%1.FLX").arg(system, 5, 10, QLatin1Char('0')).toLatin1());
        data.append('\0');
        ASSERT_TRUE(b().EnviaAguarda("B3", HexaFromBytes(data), "55 B3", 20000, erro));
        // Registers a wait for the ready frame that follows the load acknowledgement, with up to
        // 30 s allowed.
        const QString guid = b().GetSendAndWaitList().AddAndGet("00", 30000);
        ASSERT_TRUE(b().AguardaComando(guid, erro));
        ASSERT_NO_THROW(b().ProgramarModeloFLX(model));
        ASSERT_NO_THROW(b().InicioComunicacao());
        // Communication has started once the protocol-active event fires, within 2000 simulated
        // ms.
        ASSERT_TRUE(Pump(2000, [&] { return protocolActive > 0; }));
        EXPECT_EQ(b().GetProtocoloAtivo(), TTypeStatusProtocolo::protAtivo);
    }

    ManualClock clock;
    std::unique_ptr<InProcessVehicle> car;
    ScannerSimulator *sim = nullptr;
    VehicleSimulation *vehicle = nullptr;
    std::unique_ptr<TClassDiagBrisel> diag; // last: destroyed first
    // Counters filled by the event subscriptions made in Start.
    int protocolActive = 0, faultsEnded = 0, faultsCleared = 0, testsEnded = 0, testsRefused = 0, lost = 0;
    QStringList live, messages;
    std::vector<EventToken> tokens; // dropped first
};

} // namespace

TEST_F(VehicleSim, ReadsFaultsOfEveryFormAndClearsThem)
{
    StartSystem(101, 2);
    EXPECT_TRUE(diag->SolicitaFalhas());
    ASSERT_TRUE(Pump(2000, [&] { return faultsEnded > 0; }));
    const auto &f = diag->ListaFalhas();
    // The profile's five faults, one of each form, in the order the application lists them.
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[0].FTipoFalha, TTipoFalha::tfNew);
    EXPECT_EQ(f[0].FFalhaHexa, "03 00");
    EXPECT_EQ(f[0].FStatusID, "01");
    EXPECT_EQ(f[0].FMsgAdicionalID, "03");
    EXPECT_EQ(f[1].FTipoFalha, TTipoFalha::tfNewMsgAdicExt);
    EXPECT_EQ(f[1].FFalhaHexa, "C1 21");
    EXPECT_EQ(f[1].FMsgAdicionalID, "01 02");
    EXPECT_EQ(f[2].FTipoFalha, TTipoFalha::tfOldReservado);
    EXPECT_EQ(f[2].FFalhaHexa, "12 34");
    // Page frames come after the single ones: generic P0171 (id 369), old-form P0115 (id 5).
    EXPECT_EQ(f[3].FTipoFalha, TTipoFalha::tfGenerico);
    EXPECT_EQ(f[3].GetID(), 369u);
    EXPECT_EQ(f[4].FTipoFalha, TTipoFalha::tfOldConhecido);
    EXPECT_EQ(f[4].GetID(), 5u);
    EXPECT_EQ(f[4].GetStatusID(), 1);

    EXPECT_TRUE(diag->ApagaFalhas());
    ASSERT_TRUE(Pump(1000, [&] { return faultsCleared > 0; }));
    EXPECT_TRUE(diag->SolicitaFalhas());
    ASSERT_TRUE(Pump(2000, [&] { return faultsEnded > 1; }));
    // Clearing removes every fault but the reserved-form one, which a second read still reports.
    ASSERT_EQ(diag->ListaFalhas().size(), 1u) << "only the persistent fault comes back";
    EXPECT_EQ(diag->ListaFalhas()[0].FFalhaHexa, "12 34");
    EXPECT_EQ(lost, 0);
}

TEST_F(VehicleSim, StrayBytesAndADroppedAcknowledgementStillBringTheFaults)
{
    // Adds stray bytes to the line and drops one acknowledgement.
    Start({"stray=13 00", "drop=1:13"});
    StartSystem(101, 2);
    // The acknowledgement is lost: the request reports failure, the faults come anyway.
    EXPECT_FALSE(diag->SolicitaFalhas());
    ASSERT_TRUE(Pump(2000, [&] { return faultsEnded > 0; }));
    EXPECT_EQ(diag->ListaFalhas().size(), 5u);
    // The drop count is spent by the end of the run.
    EXPECT_EQ(sim->Faults().drop, 0);
}

TEST_F(VehicleSim, AMinuteOfContinuousReading)
{
    Start({"stray=00"});
    StartSystem(101, 2);
    ASSERT_TRUE(b().LimpaPIDS());
    // Four parameters, so each live frame must hold four records.
    for (int id : {268, 1003, 1005, 261})
        ASSERT_TRUE(b().ConfiguraPID(id)) << id;
    // An id the ECU lacks is refused while the four accepted ones stay configured.
    EXPECT_FALSE(b().ConfiguraPID(4242)) << "the ECU has no such value";
    bool started = false;
    tokens.push_back(b().Event_EmContinuo.Subscribe([&] { started = true; }));
    b().ComandoIniciaContinuo();
    // The continuous-reading event fires during the start command itself, before any pumping.
    ASSERT_TRUE(started);

    const qint64 begin = clock.nowMs();
    Pump(60000);
    EXPECT_TRUE(b().GetEmContinuo());
    // One frame per 250 ms.
    EXPECT_NEAR(live.size(), 60000 / 250, 2);
    std::set<float> speeds;
    std::set<float> ignition;
    float firstCoolant = -1, lastCoolant = -1;
    for (const HexaString &frame : live) {
        const auto records = Records(frame);
        ASSERT_EQ(records.size(), 4u);
        for (const auto &[id, format, value] : records) {
            const float v = FloatBE(value);
            // Engine speed has format 0x11 and stays between 780 and 3200; more than 100 distinct
            // values shows it varies.
            if (id == 268) {
                EXPECT_EQ(format, 0x11);
                EXPECT_GE(v, 780);
                EXPECT_LE(v, 3200);
                speeds.insert(v);
            } else if (id == 1003) {
                // Id 1003 has format 0x8F and only ever takes the values 21 and 22.
                EXPECT_EQ(format, 0x8F);
                ignition.insert(v);
            } else if (id == 261) {
                // Coolant is tracked by its first and last value to show it rising by more than 5
                // over the minute.
                lastCoolant = v;
                if (firstCoolant < 0)
                    firstCoolant = v;
            } else {
                EXPECT_EQ(id, 1005);
                EXPECT_NEAR(v, 14.0, 0.31);
            }
        }
    }
    EXPECT_GT(speeds.size(), 100u) << "the engine speed moves";
    EXPECT_EQ(ignition, (std::set<float>{21, 22}));
    EXPECT_GT(lastCoolant, firstCoolant + 5) << "the engine warms up";

    EXPECT_TRUE(b().ComandoFinalizaContinuo());
    EXPECT_FALSE(b().GetEmContinuo());
    const qsizetype frames = live.size();
    Pump(2000);
    // A frame already on the way may still arrive after the stop, but no more.
    EXPECT_LE(live.size(), frames + 1) << "at most one frame in flight after the stop";
    EXPECT_EQ(lost, 0);
    // The manual clock must have advanced at least the full minute.
    EXPECT_GE(clock.nowMs() - begin, 60000);
}

TEST_F(VehicleSim, DroppedParameterReplyIsRetried)
{
    Start({"drop=1:30"});
    StartSystem(101, 2);
    // The configure's reply is dropped once: the first attempt fails, the repeat succeeds.
    EXPECT_FALSE(b().ConfiguraPID(268));
    EXPECT_TRUE(b().ConfiguraPID(268));
}

TEST_F(VehicleSim, TextParameterArrivesInPieces)
{
    // System 105 of the default profile carries the text parameter 1040.
    StartSystem(105, 1);
    ASSERT_TRUE(b().LimpaPIDS());
    ASSERT_TRUE(b().ConfiguraPID(1040));
    b().ComandoIniciaContinuo();
    Pump(6000);
    ASSERT_FALSE(live.isEmpty());
    QStringList texts;
    for (const HexaString &frame : live) {
        QByteArray text;
        int lengthInRecords = 0;
        for (const auto &[id, format, value] : Records(frame)) {
            EXPECT_EQ(id, 1040);
            EXPECT_EQ(format, 0x6F);
            ++lengthInRecords;
            // Only records whose last value byte is 0xFF carry text, three bytes each.
            if (quint8(value[3]) == 0xFF)
                text += value.left(3);
        }
        EXPECT_EQ(lengthInRecords, 3) << "same length every time: PARK takes two pieces and the end";
        // The text ends at its first zero byte, or at the end when there is none.
        texts << QString::fromLatin1(text.left(text.indexOf('\0') < 0 ? text.size() : text.indexOf('\0')));
    }
    texts.removeDuplicates();
    // After duplicates are removed, the texts seen over six seconds are "N" and "D1", in that
    // order.
    EXPECT_EQ(texts, (QStringList{"N", "D1"}));
}

TEST_F(VehicleSim, ActuatorTestAsksTheUserAndRunsToItsEnd)
{
    StartSystem(101, 2);
    ASSERT_NO_THROW(b().ConfiguraAtuador(1));
    ASSERT_TRUE(b().IniciaAtuador(1));
    EXPECT_TRUE(b().GetEmAtuador());
    ASSERT_TRUE(Pump(1000, [&] { return !messages.isEmpty(); }));
    // The test's first step asks for a user message with two buttons, captured as "type button
    // button".
    EXPECT_EQ(messages, QStringList{"1 1 2"});
    EXPECT_TRUE(b().GetAguardandoRespostaUsuario());
    // The user presses the first button.
    EXPECT_TRUE(b().RespondeInfoAdicional("50", "00 01"));
    EXPECT_FALSE(b().GetAguardandoRespostaUsuario());
    ASSERT_TRUE(Pump(1000, [&] { return messages.size() == 2; }));
    // The next step is a 5-second timed message of type 3.
    EXPECT_EQ(messages.last(), "timed 3 5");
    const qint64 timed = clock.nowMs();
    ASSERT_TRUE(Pump(10000, [&] { return testsEnded > 0; }));
    // The test may end only after the timed message's five seconds have run on the manual clock.
    EXPECT_GE(clock.nowMs() - timed, 5000);
    EXPECT_FALSE(b().GetEmAtuador());
    // The vehicle records the button answer it received.
    EXPECT_EQ(vehicle->Answers(), QStringList{"BTN 50 00 01"});
    EXPECT_NO_THROW(b().FinalizaAtuador(1));
    EXPECT_EQ(lost, 0);
}

TEST_F(VehicleSim, AdjustmentWithDataEntriesRunsToItsEnd)
{
    Start({"stray=13"});
    StartSystem(101, 2);
    ASSERT_NO_THROW(b().ConfiguraAjuste(3));
    // Configuring an adjustment already sets the adjustment state, before it is started.
    EXPECT_TRUE(b().GetEmAjuste());
    ASSERT_TRUE(b().IniciaAjuste(3));
    ASSERT_TRUE(Pump(1000, [&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages.last(), "entry 5 6");
    ASSERT_NO_THROW(b().RespondeEntradaDados("12AB56", 1));
    ASSERT_TRUE(Pump(1000, [&] { return messages.size() == 2; }));
    // The second entry request carries its own numbers and a prefix given as hex.
    EXPECT_EQ(messages.last(), "entryNew 1 2 5 8 0 41 31 42 32");
    ASSERT_NO_THROW(b().RespondeEntradaDadosNew("A1B2C3"));
    ASSERT_TRUE(Pump(1000, [&] { return testsEnded > 0; }));
    EXPECT_FALSE(b().GetEmAjuste());
    // The vehicle records the first answer with each of the six entered digits as one byte after
    // 56, and the second answer as text after 59.
    EXPECT_EQ(vehicle->Answers(), (QStringList{"56 01 02 0A 0B 05 06", "59 A1B2C3"}));
    EXPECT_NO_THROW(b().FinalizaAjuste(3));
}

TEST_F(VehicleSim, RefusedAndUnknownTests)
{
    StartSystem(101, 2);
    ASSERT_NO_THROW(b().ConfiguraAtuador(3));
    ASSERT_TRUE(b().IniciaAtuador(3));
    // Actuator 3 is refused by the ECU, never ended.
    ASSERT_TRUE(Pump(1000, [&] { return testsRefused > 0; }));
    EXPECT_EQ(testsEnded, 0);
    // An actuator this ECU does not have is refused at once, and the configure times out.
    EXPECT_THROW(b().ConfiguraAtuador(9), LinkError);
    EXPECT_EQ(testsRefused, 2);
}

TEST_F(VehicleSim, TheAiCheckFindsTheSystemOfItsProgramModel)
{
    // Both vehicles number their engine system 101; only the Tarven's (program model 2) has
    // the analysis, and it is listed second, as ./run lists the vehicles.
    Start({}, QStringLiteral(VEHICLES_DIR "/mirelda-orbe-14.json"), {kTarven});
    EXPECT_TRUE(b().RequestCheckSAGEN(2, 1102, 101));
    EXPECT_TRUE(b().GetSagenAvailable());
    EXPECT_FALSE(b().RequestCheckSAGEN(1, 1, 101));
}

TEST_F(VehicleSim, VehicleInformationAiAndVin)
{
    // Set before the system starts so that the log start below waits 1500 simulated ms.
    vehicle->logDelayMs = 1500;
    StartSystem(101, 2);
    EXPECT_TRUE(b().RequestSetInfoLastSystem(1, "TARVEN"));
    EXPECT_TRUE(b().RequestSetInfoLastSystemEnd(1102, 101, false));
    const qint64 before = clock.nowMs();
    // The call blocks while the manual clock runs, so the elapsed time can be measured around it.
    EXPECT_TRUE(b().RequestStartLogV4(1102, 101, false, 75, "0X0000000000000000"));
    EXPECT_GE(clock.nowMs() - before, 1500);
    ASSERT_EQ(vehicle->InfoRecords().size(), 3);
    // The length of 9 keeps the trailing zero byte, which the plain C-string constructor would cut
    // off.
    EXPECT_EQ(vehicle->InfoRecords()[0], QByteArray("\x64\x01TARVEN\0", 9));

    EXPECT_TRUE(b().DefineBASystemInfo(1, 1, 2, 1102, 101, 0, 86));
    // Waits for the acknowledgement of the 65 command that the system info definition sends.
    EXPECT_TRUE(Pump(5000, [&] { return b().AguardaAckComandoNew("65"); }));

    EXPECT_TRUE(b().RequestCheckSAGEN(2, 1102, 101));
    EXPECT_TRUE(b().RequestSAGENType(1));
    ASSERT_EQ(b().GetDtcSagenList().size(), 2u);
    EXPECT_EQ(b().GetDtcSagenList()[0].FCodeDtc, "P0300");
    EXPECT_DOUBLE_EQ(b().GetDtcSagenList()[0].FOcurrence, 82.0);
    // The repair tips follow each fault and attach to it.
    ASSERT_EQ(b().GetDtcSagenList()[0].FSolutionList.size(), 3u);
    EXPECT_EQ(b().GetDtcSagenList()[0].FSolutionList[2].FDetail, "Check the injectors' spray pattern");
    EXPECT_EQ(b().GetDtcSagenList()[1].FSolutionList.size(), 2u);
    // The analysis takes its time, its progress spread over it; so do the reports.
    std::vector<std::pair<int, qint64>> progresso;
    EventToken token = b().Event_ProgressSagenRuning.Subscribe([&](int _Total, int _Valor) {
        // Progress as a percentage; the max guards against a zero total.
        progresso.push_back({_Valor * 100 / std::max(_Total, 1), clock.nowMs()});
    });
    const qint64 inicio = clock.nowMs();
    EXPECT_TRUE(b().RequestSAGENType(2));
    EXPECT_GE(clock.nowMs() - inicio, vehicle->aiAnalysisMs);
    // The analysis reports progress once per step and finishes at 100%.
    ASSERT_EQ(progresso.size(), size_t(VehicleSimulation::kAiAnalysisSteps));
    EXPECT_EQ(progresso.back().first, 100);
    // The reports must be spread over at least half the analysis time, not bunched at the end.
    EXPECT_GE(progresso.back().second - progresso.front().second, vehicle->aiAnalysisMs / 2);
    progresso.clear();
    const qint64 inicioRelatorio = clock.nowMs();
    EXPECT_TRUE(b().RequestSAGENType(3));
    EXPECT_GE(clock.nowMs() - inicioRelatorio, vehicle->aiReportsMs);
    // Six progress reports go with the six parameters of the reports answer, three of them out of
    // range.
    EXPECT_EQ(progresso.size(), 6u);
    EXPECT_EQ(b().GetPidSagenList().size(), 6u);
    EXPECT_EQ(b().QtdPidOutRange(), 3);
    EXPECT_FALSE(b().RequestCheckSAGEN(1, 1102, 102)) << "the ABS has no AI analysis";

    EXPECT_EQ(b().RequestVIN(), "9TVLUMA16FX004251");
    // No gateway on this vehicle.
    EXPECT_FALSE(b().SGW_CheckON());
}

TEST_F(VehicleSim, SecurityGatewayExchange)
{
    // The Mirelda profile's system 106 has a security gateway; stray bytes go onto the line around
    // the exchange.
    Start({"stray=00 13"}, QStringLiteral(VEHICLES_DIR "/mirelda-orbe-14.json"));
    StartSystem(106, 1);
    QString challenge;
    tokens.push_back(b().Event_SgwChallengeRequested.Subscribe([&](const QString &v) { challenge = v; }));
    // Locked until unlocked: erase and tests are refused.
    EXPECT_FALSE(b().SGW_CheckON());
    EXPECT_TRUE(b().SGW_SetAdapter(true));
    EXPECT_EQ(b().SGW_SolicitaVIN(), "9MRORBE14GW007730");
    EXPECT_EQ(b().SGW_SolicitaNrSerieSGW(), "SGW-00918273");
    EXPECT_EQ(b().SGW_SolicitaEcuCanID(), "18DA10F1");
    EXPECT_EQ(b().SGW_SolicitaCertStoreUUID(), "5b0c8a2e-9d41-4c1f-a3f0-1e2d3c4b5a69");
    EXPECT_EQ(b().SGW_SolicitaNrSerieECU(), "BGW3-0044781");
    EXPECT_EQ(b().SGW_SolicitaECUPolicy(), "POLICY-2");
    QString cert;
    // A 300-character certificate of A to Z repeated, longer than one frame's payload.
    for (int i = 0; i < 300; ++i)
        cert += QChar('A' + i % 26);
    EXPECT_TRUE(b().SGW_SendDiagCert(cert));
    EXPECT_EQ(vehicle->ReceivedCertificate(), cert);
    ASSERT_TRUE(Pump(500, [&] { return !challenge.isEmpty(); }));
    EXPECT_EQ(challenge, "C1A2B3C4D5E6F708192A3B4C5D6E7F80");
    // Until a challenge answer is sent, the track response gives the profile's own bytes.
    EXPECT_EQ(b().SGW_SolicitaTrackResponse(), "A1B2C3") << "no answer yet: the profile's bytes";
    // A wrong answer leaves it locked with a negative response; the maker's signature of the
    // challenge under the maker's certificate opens it.
    const QString wrong = QString(140, QLatin1Char('r'));
    EXPECT_TRUE(b().SGW_SendChallengeResponse(wrong));
    EXPECT_EQ(vehicle->ReceivedChallengeResponse(), wrong);
    EXPECT_EQ(b().SGW_SolicitaTrackResponse(), "7F2735");
    EXPECT_FALSE(b().SGW_CheckON());
    // The expected signature comes from the simulation's own signing function over the challenge
    // text.
    const QString signature = QString::fromLatin1(VehicleSimulation::GatewaySignature(challenge.toLatin1()));
    EXPECT_TRUE(b().SGW_SendChallengeResponse(signature));
    // Sending the right signature after a foreign certificate still leaves the gateway locked.
    EXPECT_EQ(b().SGW_SolicitaTrackResponse(), "7F2735") << "a certificate not the maker's";
    EXPECT_FALSE(b().SGW_CheckON());
    // Only after this certificate does the same signature open the gateway.
    EXPECT_TRUE(b().SGW_SendDiagCert(QStringLiteral("ORVA6-TEST-SGW-CERT;S1")));
    EXPECT_TRUE(b().SGW_SendChallengeResponse(signature));
    EXPECT_EQ(b().SGW_SolicitaTrackResponse(), "670301");
    EXPECT_TRUE(b().SGW_CheckON());
    EXPECT_TRUE(vehicle->GatewayOpen());

    // A system without a gateway says the function is unavailable.
    int unavailable = 0;
    // Restarts on system 107 of the same vehicle, which has no gateway.
    Start({}, QStringLiteral(VEHICLES_DIR "/mirelda-orbe-14.json"));
    StartSystem(107, 1);
    tokens.push_back(b().Event_FuncaoIndisp.Subscribe([&] { ++unavailable; }));
    EXPECT_FALSE(b().SGW_CheckON());
    EXPECT_EQ(b().SGW_SolicitaVIN(), "");
    // The refused VIN request raises exactly one function-unavailable event.
    EXPECT_EQ(unavailable, 1);
}

// The identification of each ECU: its code in a 0x14 frame, then one 0x15 frame per item,
// several items on some ECUs, the code alone on others.
TEST_F(VehicleSim, EcuIdentificationComesFromTheSystem)
{
    struct Case
    {
        QString vehicle;
        int system, model;
        QString code;
        QStringList items;
    };
    const QString truck = QStringLiteral(VEHICLES_DIR "/brontar-bx-2430.json");
    // The truck's system 202 reports only its code, with no items.
    const Case cases[] = {
        {kTarven, 102, 1, "BR9-ABS-0044", {"1=BR9-1022-A", "2=ABS 4.1"}},
        {truck, 201, 1, "DX12-EDC-4101", {"1=DX12-55120", "2=EDC 12.4.1", "6=CAL-DX12-44"}},
        {truck, 202, 1, "EBS5-4101", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.system);
        // A new vehicle per case, so each case's event counts and frames start fresh.
        Start({}, c.vehicle);
        StartSystem(c.system, c.model);
        QString code;
        QStringList items;
        tokens.push_back(b().Event_CodigoUCELido.Subscribe([&](const QString &v) { code = v; }));
        tokens.push_back(b().Event_InfoUCE.Subscribe(
            [&](int id, const QString &v) { items << QStringLiteral("%1=%2").arg(id).arg(v); }));
        b().GetUCE();
        // The code is already reported when GetUCE returns; the items need the extra pump.
        EXPECT_EQ(code, c.code);
        Pump(100);
        EXPECT_EQ(items, c.items);
        // Drops this case's subscriptions, which refer to locals of the loop body.
        tokens.clear();
    }
}

// An ECU that does not identify itself, or has dropped out, leaves the request acknowledged
// and unanswered: the PC's wait for the code ends after its three seconds.
TEST_F(VehicleSim, AnEcuThatDoesNotIdentifyItselfOnlyAcknowledges)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("mute.json"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // "identifies" false makes the ECU acknowledge the identification request but never answer
        // it.
        f.write(R"({"vin": "9TVLUMA16FX004251", "systems": [{"system": 102, "modelFlx": 1,
                   "ecuCode": "BR9-ABS-0044", "ecuInfo": [{"id": 1, "value": "BR9-1022-A"}],
                   "identifies": false}]})");
    }
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped);
        // The dropped case uses the normal Tarven profile and removes its ECU after start.
        Start({}, dropped ? kTarven : file);
        StartSystem(102, 1);
        if (dropped) {
            vehicle->DropEcu();
            Pump(50);
        }
        int reports = 0;
        tokens.push_back(b().Event_CodigoUCELido.Subscribe([&](const QString &) { ++reports; }));
        tokens.push_back(b().Event_InfoUCE.Subscribe([&](int, const QString &) { ++reports; }));
        const qint64 start = clock.nowMs();
        b().GetUCE();
        const qint64 waited = clock.nowMs() - start;
        EXPECT_GE(waited, 3000);
        // The wait ends after the three seconds but well before a second retry round could finish.
        EXPECT_LT(waited, 7000);
        Pump(500);
        EXPECT_EQ(reports, 0);
        // The 0x14 request did reach the simulator; only the answer is missing.
        EXPECT_TRUE(std::any_of(sim->ReceivedFrames().begin(), sim->ReceivedFrames().end(),
                                [](const QByteArray &f) { return f.size() > 1 && quint8(f[1]) == 0x14; }));
        tokens.clear();
    }
    // A vehicle file cannot give an item the number of the ECU code's line.
    EXPECT_THROW(VehicleProfile::FromJson(R"({"systems": [{"system": 102, "modelFlx": 1,
                                              "ecuInfo": [{"id": 0, "value": "X"}]}]})",
                                          QStringLiteral("inline")),
                 ConfigError);
}

// With a stand-in for the systems no vehicle describes (--any-system) every system of the
// database loads: an unknown number communicates with the stand-in's faults under its own.
TEST_F(VehicleSim, AnySystemPlaysTheSystemsNoVehicleDescribes)
{
    const SimOptions o =
        SimOptions::Parse({"brisel-sim", "--pty", "/tmp/x", "--vehicle", kTarven, "--any-system", kTarven});
    ASSERT_TRUE(o.vehicle.has_value());
    ASSERT_TRUE(o.vehicle->anySystem.has_value());
    EXPECT_EQ(o.vehicle->anySystem->system, o.vehicle->systems.front().system);
    ASSERT_FALSE(o.vehicle->anySystem->faults.empty());
    // --any-system without --vehicle is a configuration error.
    EXPECT_THROW(SimOptions::Parse({"brisel-sim", "--pty", "/tmp/x", "--any-system", kTarven}), ConfigError);

    vehicle->SetAnySystem(o.vehicle->anySystem);
    StartSystem(4321, 9);
    ASSERT_NE(vehicle->Current(), nullptr);
    EXPECT_EQ(vehicle->Current()->system, 4321u);
    EXPECT_EQ(vehicle->Current()->modelFlx, 9);
    EXPECT_EQ(vehicle->ActiveFaults(), int(o.vehicle->anySystem->faults.size()));
}

// Loading asks for the AI analysis right after checking it, before any program runs: the
// answer is the checked system's.
TEST_F(VehicleSim, AiAnalysisAnswersForTheCheckedSystemBeforeItsProgramLoads)
{
    // Runs straight after SetUp: no program load or model programming happens first.
    ASSERT_TRUE(b().RequestCheckSAGEN(2, 1102, 101));
    EXPECT_TRUE(b().GetSagenAvailable());
    EXPECT_TRUE(b().RequestSAGENType(1));
    EXPECT_EQ(b().GetDtcSagenList().size(), 2u);
    EXPECT_FALSE(b().RequestCheckSAGEN(1, 1102, 102));
    // After the failed check on the ABS, the type request fails too.
    EXPECT_FALSE(b().RequestSAGENType(1)) << "the ABS has no AI analysis";
}

TEST_F(VehicleSim, ModelWithoutProgramIsRefused)
{
    // SetUp loaded no program, so any model programming is refused with a link error.
    EXPECT_THROW(b().ProgramarModeloFLX(7), LinkError);
}

// ---- profiles -------------------------------------------------------------------------------

// The demonstration's ECU controls: a drop is one protocol-inactive report and the next start
// finds the ECU again; a silent ECU answers no start until it speaks again.
TEST_F(VehicleSim, EcuDropsOutAndGoesSilentOnDemand)
{
    int inactive = 0;
    tokens.push_back(b().Event_ProtocoloInativo.Subscribe([&inactive] { ++inactive; }));
    StartSystem(101, 2);
    vehicle->DropEcu();
    // One drop gives exactly one protocol-inactive report.
    ASSERT_TRUE(Pump(500, [&] { return inactive == 1; }));
    EXPECT_EQ(b().GetProtocoloAtivo(), TTypeStatusProtocolo::protInativo);

    // Zeroed so that StartSystem waits for a new activation, not the earlier one.
    protocolActive = 0;
    ASSERT_TRUE(b().ResetDiagnostico());
    StartSystem(101, 2);

    vehicle->SetEcuSilent(true);
    ASSERT_TRUE(Pump(500, [&] { return b().GetProtocoloAtivo() == TTypeStatusProtocolo::protInativo; }));
    protocolActive = 0;
    ASSERT_TRUE(b().ResetDiagnostico());
    // The start is sent without error, but no protocol-active event follows while the ECU is
    // silent.
    ASSERT_NO_THROW(b().InicioComunicacao());
    EXPECT_FALSE(Pump(2000, [&] { return protocolActive > 0; })) << "a silent ECU never answers";

    vehicle->SetEcuSilent(false);
    ASSERT_TRUE(b().ResetDiagnostico());
    // Once the ECU speaks again, a full start works as before.
    StartSystem(101, 2);
}

TEST(VehicleProfiles, RefusalsNameThePlace)
{
    const struct
    {
        const char *json, *message;
    } cases[] = {
        {R"({"systems": []})", "$: a vehicle needs at least one system"},
        {R"({"systems": [{"system": 101}]})", "$.systems[0]: missing member \"modelFlx\""},
        {R"({"systems": [{"system": 101, "modelFlx": 1, "colour": 2}]})", "$.systems[0]: unknown member \"colour\""},
        {R"({"systems": [{"system": 101, "modelFlx": 1, "faults": [{"form": "old"}]}]})",
         "$.systems[0].faults[0]: unknown fault form \"old\" (known: new, newExt, generic, reserved, oldKnown)"},
        {R"({"systems": [{"system": 101, "modelFlx": 1, "faults": [{"form": "reserved", "bytes": "12"}]}]})",
         "$.systems[0].faults[0].bytes: expected 2 to 2 bytes, got 1"},
        {R"({"systems": [{"system": 101, "modelFlx": 1, "parameters": [{"id": 1, "format": "6F",
             "curve": {"kind": "constant", "value": 1}}]}]})",
         "$.systems[0].parameters[0]: format 6F goes with a \"texts\" curve, and only it"},
        {R"({"systems": [{"system": 101, "modelFlx": 1, "actuators": [{"id": 1, "steps": [{"end": "44"}]}]}]})",
         "$.systems[0].actuators[0].steps[0]: a test ends with 43 or 45"},
        {R"({"livePeriodMs": 5, "systems": []})", "$.livePeriodMs: expected 10 to 60000, got 5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        try {
            // The second argument names the source; it is put before every refusal message.
            VehicleProfile::FromJson(c.json, "t");
            ADD_FAILURE() << "accepted";
        } catch (const ConfigError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("t: ") + QString::fromUtf8(c.message));
        }
    }
}

TEST(VehicleOptions, VehicleAndLivePeriodOnTheCommandLine)
{
    const QString file = kTarven;
    const SimOptions o = SimOptions::Parse({"brisel-sim", "--pty", "/tmp/x", "--vehicle", file, "--live-period", "40"});
    ASSERT_TRUE(o.vehicle.has_value());
    EXPECT_EQ(o.vehicle->livePeriodMs, 40);
    // The Tarven profile has three systems.
    EXPECT_EQ(o.vehicle->systems.size(), 3u);

    const struct
    {
        QStringList args;
        const char *message;
    } bad[] = {
        {{"--live-period", "40"}, "--live-period needs --vehicle"},
        {{"--vehicle", file, "--live-period", "5"}, "--live-period: expected 10 to 60000 milliseconds, got \"5\""},
        {{"--vehicle", "/nonexistent.json"}, "cannot read vehicle \"/nonexistent.json\": "},
    };
    for (const auto &c : bad) {
        SCOPED_TRACE(c.message);
        try {
            SimOptions::Parse(QStringList{"brisel-sim", "--pty", "/tmp/x"} + c.args);
            ADD_FAILURE() << "accepted";
        } catch (const ConfigError &e) {
            // Compared by prefix, since an unreadable file's message ends with the system's own
            // error text.
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
    }
}
