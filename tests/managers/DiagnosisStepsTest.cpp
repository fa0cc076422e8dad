// The diagnosis menu's steps against the simulated vehicles, in process on a manual clock:
// loading up to the ready step for each category, the questions, program-load retries, the
// supervision (keep-alive, reconnection, the ECU wait), erasing faults and every way out.

#include "DebugCapture.h"
#include "DiagnosisSteps.h"
#include "GatewayService.h"
#include "GatewayStandIn.h"
#include "LoopbackLink.h"
#include "LoopbackTransport.h"
#include "ManualClock.h"
#include "QtPrinters.h"
#include "RecordingDialogs.h"
#include "SampleDb.h"
#include "SimulatedVehicleConnection.h"
#include "ScannerSimulator.h"
#include "ServiceStubProcess.h"
#include "TClassConnectionManager.h"
#include "TClassDiagBrisel.h"
#include "TClassSgwManager.h"
#include "TClass_RestLib.h"
#include "TClass_BriselConexao.h"
#include "TClass_JsonIni.h"
#include "TClass_FalhasManager.h"
#include "VehicleSimulation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Vehicle profiles for the simulator. The Tarven is used for passenger loads and supervision, the
// Brontar with the heavy category, the generic profile for generic OBD, and the Mirelda for the
// year systems and the gateway tests.
const QString kTarven = QStringLiteral(VEHICLES_DIR "/tarven-luma-16-flex.json");
const QString kBrontar = QStringLiteral(VEHICLES_DIR "/brontar-bx-2430.json");
const QString kGeneric = QStringLiteral(VEHICLES_DIR "/generic-obd.json");
const QString kMirelda = QStringLiteral(VEHICLES_DIR "/mirelda-orbe-14.json");

// Information messages are dismissed at once (the close they announce goes on); a message
// can be held "open" to see what waits for the technician.
class Dialogs_ : public RecordingDialogs
{
public:
    // Records the call as "Information title/message" and answers with 1 at once, so any close
    // that waits on the message goes on within the same pump step.
    void Information(const QString &t, const QString &m, Callback e = {}) override
    {
        calls << QStringLiteral("Information %1/%2").arg(t, m);
        if (e)
            e(1);
    }
    // Reports the flag the tests set to hold a message "open". The keep-alive and the ECU wait are
    // checked against it.
    bool MessageShowing() const override { return mensagemAberta; }
    bool mensagemAberta = false;
};

class DiagnosisStepsTest : public ::testing::Test
{
protected:
    // Connects the simulated vehicle on the manual clock and falls back to adapter 86 when the
    // menu has none. It then builds the steps with a counter for the loaded callback and the
    // gateway flag, and wires the year question and the three events. antes marks where sent() and
    // sentData() begin, so frames sent before this point never count.
    void start(const QString &_Vehicle, bool _Gateway = false)
    {
        ConnectSimulatedVehicle(_Vehicle, dir.path(), clock, conf, manager, sim, vehicle);
        // A fatal assertion inside the connection stops here, before the menu and steps are
        // touched.
        if (HasFatalFailure())
            return;
        TClassMenu &m = db.menu();
        if (!m.AdaptadorSelecionado())
            m.SetAdaptadorSelecionado(m.GetAdaptadorByID(86));
        steps = std::make_unique<DiagnosisSteps>(
            *manager, m, clock, [this] { ++carregado; }, _Gateway);
        // Records each year question. It answers only once a test has set ano, so otherwise the
        // question is left pending.
        steps->FPedeAno = [this](auto _Resposta) {
            calls << "PedeAno";
            if (!ano.isEmpty())
                _Resposta(true, ano);
        };
        // The tokens keep the subscriptions for the fixture's life. versao takes the ready step's
        // version text, habilitadas the options flag, and fechado the close result, where the
        // tests expect 1 for OK and 2 for cancelled.
        tokens.push_back(steps->FEventPronto.Subscribe([this](const QString &v) { versao = v; }));
        tokens.push_back(steps->FEventHabilitaOpcoes.Subscribe([this](bool h) { habilitadas = h; }));
        tokens.push_back(steps->FEventFechado.Subscribe([this](int r) { fechado = r; }));
        sim->ReceivedFrames(); // the identification is not what these tests look at
        antes = int(sim->ReceivedFrames().size());
    }
    // The steps are built on *manager, so they are destroyed first. Then the global dialog service
    // is cleared for the next test.
    void TearDown() override
    {
        steps.reset();
        manager.reset();
        SetDialogService(nullptr);
    }

    // The timers of the menu on the manual clock, 25 ms at a time, until _done or _ms. The
    // gateway service answers in real time: the clock stands still while it is asked.
    void pump(qint64 _ms, const std::function<bool()> &_done = {})
    {
        // While the steps wait on the gateway service, only Qt events run and the manual clock
        // stands still, for at most 30 s of real time. After that the clock advances anyway. For
        // example, pump(120000) is at most 4800 steps of 25 ms, each running the due timers and
        // then the Qt events.
        const qint64 end = clock.nowMs() + _ms;
        QElapsedTimer real;
        real.start();
        while (clock.nowMs() < end && !(_done && _done())) {
            if (steps->GetAguardaServico() && real.elapsed() < 30000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                QThread::msleep(1);
                continue;
            }
            clock.advance(25);
            steps->RunDue();
            QCoreApplication::processEvents();
        }
    }
    void load()
    {
        steps->DownloadDoSistema();
        // Returns once the options are enabled or the steps close; the tests tell the two apart by
        // fechado. The limit is two minutes of manual-clock time.
        pump(120000, [this] { return habilitadas || fechado != 0; });
    }
    // Command bytes the PC sent since start(), in order.
    QStringList sent() const
    {
        // Byte 1 of each frame is the command, so each entry is its hex text, such as "B3" or
        // "64".
        QStringList r;
        const auto &f = sim->ReceivedFrames();
        for (int i = antes; i < f.size(); ++i)
            r << QString::fromLatin1(f[i].mid(1, 1).toHex().toUpper());
        return r;
    }
    // What the technician's answers sent: the data of the answer frames after the model.
    QStringList answers(const QString &_cmd) const
    {
        // Drops the first six characters of each data text, that is, its first two bytes "XX YY ".
        QStringList r = sentData(_cmd);
        for (QString &d : r)
            d = d.mid(6);
        return r;
    }
    // The data of every frame of command _cmd (hex text).
    QStringList sentData(const QString &_cmd) const
    {
        // Keeps only the frames whose byte 1 equals _cmd and drops the first two and the last two
        // bytes of each. The rest is spaced upper-case hex, such as "07 DF".
        QStringList r;
        const auto &f = sim->ReceivedFrames();
        for (int i = antes; i < f.size(); ++i)
            if (QString::fromLatin1(f[i].mid(1, 1).toHex().toUpper()) == _cmd)
                r << QString::fromLatin1(f[i].mid(2, f[i].size() - 4).toHex(' ').toUpper());
        return r;
    }

    SampleDb db;
    Dialogs_ dialogs;
    DebugCapture log;
    ManualClock clock;
    QTemporaryDir dir;
    TClass_JsonIni conf;
    std::unique_ptr<ScannerSimulator> sim;
    std::unique_ptr<VehicleSimulation> vehicle;
    std::unique_ptr<TClassConnectionManager> manager;
    std::unique_ptr<DiagnosisSteps> steps;
    std::vector<EventToken> tokens;
    QStringList &calls = dialogs.calls;
    QString ano;
    QString versao;
    bool habilitadas = false;
    int fechado = 0;
    int carregado = 0;
    int antes = 0;
};

// One category's load. select picks the system in the sample database, answers are queued for the
// dialogs, and questionsSent entries read "command:data".
struct LoadCase
{
    const char *name;
    QString vehicle;
    std::function<bool(SampleDb &)> select;
    std::deque<QString> answers;
    QStringList questionsSent; // data of the answer frames, in order
    bool configures; // 64/62 sent before the program load
};

class LoadPath : public DiagnosisStepsTest, public ::testing::WithParamInterface<LoadCase>
{};

TEST_P(LoadPath, ReachesTheReadyStepWithTheOptionsEnabled)
{
    const LoadCase &c = GetParam();
    ASSERT_TRUE(c.select(db));
    start(c.vehicle);
    dialogs.valueAnswers = c.answers;
    load();
    ASSERT_EQ(fechado, 0) << calls.join('\n').toStdString();
    EXPECT_TRUE(habilitadas);
    EXPECT_FALSE(steps->GetEmCarga());
    EXPECT_EQ(carregado, 1);
    EXPECT_EQ(versao, "FLX 6.2.31");
    EXPECT_TRUE(calls.contains("ShowStatus ProtocoloAtivo"));
    const QStringList s = sent();
    EXPECT_EQ(s.contains("64"), c.configures);
    EXPECT_EQ(s.contains("62"), c.configures);
    // The commands every category must send during the load, whatever its questions.
    for (const char *cmd : {"74", "61", "B3", "11", "12", "14", "0F"})
        EXPECT_TRUE(s.contains(cmd)) << cmd;
    // Configuration, then the program, then the model, then communication.
    EXPECT_LT(s.indexOf("61"), s.indexOf("B3"));
    EXPECT_LT(s.indexOf("B3"), s.indexOf("11"));
    EXPECT_LT(s.indexOf("11"), s.indexOf("12"));
    if (c.configures) {
        // lastIndexOf ensures every 64 text goes out before the first 62.
        EXPECT_LT(s.lastIndexOf("64"), s.indexOf("62"));
        EXPECT_LT(s.indexOf("62"), s.indexOf("61"));
        // Six texts (date, make, group, model, system, years) and their end.
        EXPECT_EQ(sentData("64").size(), 7);
    }
    // Gathers the answers from the four question commands as "cmd:data". Both sides are sorted, so
    // the order in which the questions came is not checked.
    QStringList respostas;
    for (const char *cmd : {"40", "41", "42", "43"})
        for (const QString &d : answers(cmd))
            respostas << QString::fromLatin1(cmd) + ":" + d;
    respostas.sort();
    QStringList esperadas = c.questionsSent;
    esperadas.sort();
    EXPECT_EQ(respostas, esperadas);
    EXPECT_FALSE(steps->GetInfoUCEList().empty());
}

// The passenger system asks one question, answered "02" on 40. The heavy system asks two, answered
// "01" and "02" on 42 and 41. The generic system asks none and sends no 64 or 62.
INSTANTIATE_TEST_SUITE_P(
    Categories, LoadPath,
    ::testing::Values(
        LoadCase{"passenger", kTarven, [](SampleDb &d) { return d.selectSystem(1102, 101); }, {"02"}, {"40:02"}, true},
        LoadCase{"heavy",
                 kBrontar,
                 [](SampleDb &d) { return d.selectSystem(4101, 201, TMontadoraCategoria::montPesados); },
                 {"01", "02"},
                 {"42:01", "41:02"},
                 true},
        LoadCase{"generic", kGeneric, [](SampleDb &d) { return d.selectGeneric(); }, {}, {}, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DiagnosisStepsTest, TheYearSystemsSendTheYearAsTwoBytes)
{
    // 2015 is 0x07DF, sent with the high byte first.
    EXPECT_EQ(DiagnosisSteps::AnoHexa(2015), "07 DF");
    ASSERT_TRUE(db.selectSystem(2101, 107));
    start(kMirelda);
    // With ano set, the year question is answered, and the two bytes go out on 43.
    ano = "2015";
    load();
    ASSERT_EQ(fechado, 0) << calls.join('\n').toStdString();
    EXPECT_TRUE(calls.contains("PedeAno"));
    EXPECT_EQ(answers("43"), QStringList{"07 DF"});
}

TEST_F(DiagnosisStepsTest, CancellingTheYearClosesCancelled)
{
    ASSERT_TRUE(db.selectSystem(2101, 107));
    start(kMirelda);
    // Answering the year question with false cancels the load. The close tag then carries system
    // 107, padded to five digits.
    steps->FPedeAno = [](auto _Resposta) { _Resposta(false, {}); };
    load();
    EXPECT_TRUE(calls.contains("Information Atencao/CargaCancelada"));
    EXPECT_EQ(fechado, 2);
    EXPECT_TRUE(log.contains("Arquivo de depuração: CANCEL_00107"));
}

TEST_F(DiagnosisStepsTest, AReconnectionAsksTheQuestionsAgain)
{
    ASSERT_TRUE(db.selectSystem(1102, 101));
    start(kTarven);
    // Two "01" answers are queued: one for the first load and one for the question asked again
    // after the reconnection, giving two frames on 40.
    dialogs.valueAnswers = {"01", "01"};
    load();
    ASSERT_TRUE(habilitadas);
    // The ECU drops out: the scanner reports the protocol inactive.
    sim->SendUnsolicited(0x41, QByteArray());
    // Waits until the reconnection has asked the question again, that is, until a second frame on
    // 40 has gone out.
    pump(20000, [this] { return sentData("40").size() == 2; });
    EXPECT_EQ(answers("40"), (QStringList{"01", "01"}));
    pump(5000);
    EXPECT_TRUE(log.contains("INICIANDO RECONEXÃO"));
    EXPECT_TRUE(log.contains("****************** ResetDiagnostico OK"));
    // After the successful diagnosis reset, the reconnection tries are restored to their full
    // count.
    EXPECT_EQ(steps->GetQtdTentativasReconexao(), DiagnosisSteps::kTentativasReconexao);
}

TEST_F(DiagnosisStepsTest, AMissingProgramIsRetriedThenFailsTheLoad)
{
    // The Tarven has no program for system 103.
    ASSERT_TRUE(db.selectSystem(1101, 103));
    start(kTarven);
    load();
    EXPECT_EQ(fechado, 2);
    EXPECT_TRUE(log.contains("Falha na carga: 1"));
    EXPECT_TRUE(calls.contains("Information Atencao/FalhaCarga"));
    // The missing program is asked for on B3 between one and three times before the load fails.
    EXPECT_LE(sentData("B3").size(), 3);
    EXPECT_GE(sentData("B3").size(), 1);
    EXPECT_TRUE(log.contains("Arquivo de depuração: CANCEL_00103"));
    EXPECT_FALSE(log.contains("Arquivo de depuração: OK_00103"));
}

class Supervised : public DiagnosisStepsTest
{
protected:
    void SetUp() override
    {
        // Every Supervised test starts at the ready step of system 102, with the options enabled
        // and nothing closed.
        ASSERT_TRUE(db.selectSystem(1102, 102));
        start(kTarven);
        load();
        ASSERT_TRUE(habilitadas);
        ASSERT_EQ(fechado, 0);
    }
    void silenceDA()
    {
        // An empty Response leaves each DA keep-alive without any reply.
        sim->SetHandler(0xDA, [](const QByteArray &) { return ScannerSimulator::Response{}; });
    }
};

TEST_F(Supervised, TheKeepAliveGoesOutWhileTheLinkIsIdle)
{
    const int antesDA = sentData("DA").size();
    pump(20000);
    // At least two keep-alives in 20 s while the link is idle, all answered, so the fault count
    // stays 0.
    EXPECT_GE(sentData("DA").size() - antesDA, 2);
    EXPECT_EQ(steps->GetQtdDAFault(), 0);
    EXPECT_EQ(fechado, 0);
}

TEST_F(Supervised, SixUnansweredKeepAlivesEndTheSession)
{
    silenceDA();
    pump(120000, [this] { return fechado != 0; });
    EXPECT_EQ(fechado, 2);
    EXPECT_GE(sentData("DA").size(), 6);
    EXPECT_TRUE(log.contains("Arquivo de depuração: CANCEL_00102"));
}

TEST_F(Supervised, AMessageOnScreenHoldsTheKeepAlive)
{
    silenceDA();
    dialogs.mensagemAberta = true;
    const int antesDA = sentData("DA").size();
    pump(60000);
    // With a message on screen, no DA goes out for 60 s, so the silenced keep-alive cannot count
    // faults or close the session.
    EXPECT_EQ(sentData("DA").size(), antesDA);
    EXPECT_EQ(fechado, 0);
}

TEST_F(Supervised, AnOptionScreenPausesAndAlwaysResumesTheSupervision)
{
    {
        // The pause lasts as long as the returned object does. Leaving the inner block destroys
        // it, which clears the stop flag and lets DA go out again.
        auto pausa = steps->PausaSupervisao();
        EXPECT_TRUE(steps->GetStopTimers());
        const int antesDA = sentData("DA").size();
        pump(20000);
        EXPECT_EQ(sentData("DA").size(), antesDA);
    }
    EXPECT_FALSE(steps->GetStopTimers());
    const int antesDA = sentData("DA").size();
    pump(20000);
    EXPECT_GT(sentData("DA").size(), antesDA);
}

TEST_F(Supervised, ThreeReconnectionsThenTheTechnicianIsAsked)
{
    // From now on the ECU never answers the start of communication.
    sim->SetHandler(0x12, [](const QByteArray &) {
        auto r = ScannerSimulator::Ack(0x12);
        r.unsolicited << ScannerSimulator::Reply(0x41, {}).replies;
        return r;
    });
    dialogs.resultAnswers = {1, 2}; // one more round, then give up
    sim->SendUnsolicited(0x41, QByteArray());
    pump(600000, [this] { return fechado != 0; });
    EXPECT_EQ(calls.count("Confirmation Atencao/perdaComunicacaoVeiculo"), 2);
    EXPECT_TRUE(log.contains("Tentar nova rodada de reconexão"));
    EXPECT_TRUE(log.contains("Cancelar reconexão - fechar form"));
    EXPECT_EQ(log.count("INICIANDO RECONEXÃO"), 4); // 2 + 2 after OK restored 3 attempts
    EXPECT_EQ(fechado, 2);
}

TEST_F(Supervised, EraseConfirmedEnablesTheOptionsAndResumes)
{
    // While the erase runs, the options are disabled and the timers stopped. The confirmation from
    // the simulator brings both back.
    steps->ApagaFalhas();
    pump(100, [this] { return steps->GetApagando(); });
    EXPECT_FALSE(habilitadas);
    EXPECT_TRUE(steps->GetStopTimers());
    pump(10000, [this] { return !steps->GetApagando(); });
    EXPECT_TRUE(steps->GetApagaFalhasRecebida());
    EXPECT_TRUE(habilitadas);
    EXPECT_FALSE(steps->GetStopTimers());
    EXPECT_TRUE(log.contains("tmrTimeoutApagarFalhas - apagar falhas recebidas, HABILITAR BOTÕES"));
}

TEST_F(Supervised, AnUnconfirmedEraseEndsAfterFiveSecondsAndResumes)
{
    // The erase is only acknowledged, with no confirmation. The steps end it by their own timeout:
    // between 5 and 8 s on the manual clock, with the options enabled again and no close.
    sim->SetHandler(0x15, [](const QByteArray &) { return ScannerSimulator::Ack(0x15); });
    const qint64 t0 = clock.nowMs();
    steps->ApagaFalhas();
    pump(20000, [this] { return steps->GetApagando(); });
    pump(20000, [this] { return !steps->GetApagando(); });
    EXPECT_FALSE(steps->GetApagaFalhasRecebida());
    EXPECT_GE(clock.nowMs() - t0, 5000);
    EXPECT_LE(clock.nowMs() - t0, 8000);
    EXPECT_TRUE(habilitadas);
    EXPECT_FALSE(steps->GetStopTimers());
    EXPECT_EQ(fechado, 0);
}

TEST_F(Supervised, LosingTheLinkDuringAnEraseClosesWithoutResumingAnything)
{
    sim->SetHandler(0x15, [](const QByteArray &) { return ScannerSimulator::Ack(0x15); });
    steps->ApagaFalhas();
    pump(2000, [this] { return steps->GetApagando(); });
    ASSERT_TRUE(steps->GetApagando());
    // Losing communication while erasing closes as cancelled. It also clears the erase, leaves the
    // connection timer off and sends no further DA, which the extra 10 s pump confirms.
    manager->GetBrisel()->Event_PerdaComunicacao();
    const int antesDA = sentData("DA").size();
    pump(10000, [this] { return fechado != 0; });
    EXPECT_EQ(fechado, 2);
    EXPECT_FALSE(steps->GetApagando());
    EXPECT_FALSE(steps->TmrConexaoAtiva().Enabled());
    pump(10000);
    EXPECT_EQ(sentData("DA").size(), antesDA);
}

TEST_F(Supervised, BackAsksThenClosesOkAndEndsTheDiagnosis)
{
    // The first confirmation is answered 2 and leaves the steps open. The second is answered 1 and
    // closes with 1, ending with the link check 80 and then the reset 74.
    dialogs.resultAnswers = {2};
    steps->ConfirmaFechar();
    pump(2000);
    EXPECT_EQ(fechado, 0);
    dialogs.resultAnswers = {1};
    steps->ConfirmaFechar();
    pump(5000, [this] { return fechado != 0; });
    EXPECT_EQ(calls.count("Confirmation Confirmacao/ConfirmaFecharDiag"), 2);
    EXPECT_EQ(fechado, 1);
    EXPECT_TRUE(log.contains("FinalizaDiagnostico"));
    EXPECT_TRUE(log.contains("Arquivo de depuração: OK_00102"));
    const QStringList s = sent();
    // The link is checked, then the scanner reset.
    EXPECT_EQ(s.mid(s.size() - 2), (QStringList{"80", "74"}));
}

TEST_F(Supervised, EncerraClosesOkWithoutAskingAndEndsTheDiagnosis)
{
    // Encerra closes as OK without the confirmation dialog, and ends with the same 80 then 74 as
    // an accepted close.
    steps->Encerra();
    pump(5000, [this] { return fechado != 0; });
    EXPECT_EQ(fechado, 1);
    EXPECT_EQ(calls.count("Confirmation Confirmacao/ConfirmaFecharDiag"), 0);
    EXPECT_TRUE(log.contains("Arquivo de depuração: OK_00102"));
    const QStringList s = sent();
    EXPECT_EQ(s.mid(s.size() - 2), (QStringList{"80", "74"}));
}

TEST_F(Supervised, CloseAsLostWithAnOptionScreenOpenWaitsForItsCall)
{
    bool aberta = true;
    int pedidos = 0;
    auto pausa = steps->PausaSupervisao();
    // Asked once when the close begins. While it returns true, the close waits. Resetting the
    // pause stands for the screen's modal call returning, after which the close goes on once, as
    // cancelled.
    steps->FFechaTelaAberta = [&] {
        ++pedidos;
        return aberta;
    };
    // The link says the scanner is gone.
    manager->GetBrisel()->Event_PerdaComunicacao();
    pump(2000);
    EXPECT_EQ(pedidos, 1);
    EXPECT_EQ(fechado, 0); // still inside the screen's modal call
    aberta = false;
    pausa.reset(); // its call returns
    pump(5000, [this] { return fechado != 0; });
    EXPECT_EQ(fechado, 2);
    EXPECT_EQ(log.count("FinalizaDiagnostico"), 1);
    // A second close request changes nothing.
    steps->ConfirmaFechar();
    pump(1000);
    EXPECT_EQ(fechado, 2);
}

TEST_F(Supervised, AFailedDiagnosisResetCancelsTheClose)
{
    // With 7A silenced, the diagnosis reset after the protocol goes inactive gets no answer. The
    // close is then cancelled, and no OK tag is written.
    sim->SetHandler(0x7A, [](const QByteArray &) { return ScannerSimulator::Response{}; });
    sim->SendUnsolicited(0x41, QByteArray());
    pump(120000, [this] { return fechado != 0; });
    EXPECT_EQ(fechado, 2);
    EXPECT_TRUE(log.contains("Arquivo de depuração: CANCEL_00102"));
    EXPECT_FALSE(log.contains("Arquivo de depuração: OK_00102"));
}

TEST_F(Supervised, ScannerEventsReachTheTechnician)
{
    // Function unavailable.
    sim->SendUnsolicited(0x3E, QByteArray());
    pump(1000);
    EXPECT_TRUE(calls.contains("Information Indisponivel/SolicitacaoNaoDisponivel"));
    // The scanner stops and restarts the keep-alive; the stop is acknowledged.
    sim->SendUnsolicited(0x4A, QByteArray(1, '\x00'));
    pump(1000, [this] { return steps->GetKeepAlivePausado(); });
    EXPECT_TRUE(steps->GetKeepAlivePausado());
    EXPECT_TRUE(log.contains("OnStopKeepAlive"));
    bool ack4A = false;
    for (const QByteArray &a : sim->AcksReceived())
        ack4A = ack4A || a.toHex(' ').toUpper().contains("55 4A");
    EXPECT_TRUE(ack4A);
    sim->SendUnsolicited(0x4A, QByteArray(1, '\x01'));
    pump(1000, [this] { return !steps->GetKeepAlivePausado(); });
    EXPECT_FALSE(steps->GetKeepAlivePausado());
    // A message with buttons: the technician's choice goes back on 50.
    dialogs.valueAnswers = {"00 4B"};
    sim->SendUnsolicited(0x52, QByteArray::fromHex("00010007004A004B"));
    pump(1000, [this] { return !sentData("50").isEmpty(); });
    EXPECT_TRUE(calls.contains("ScannerMessage 7 74 75 "));
    EXPECT_EQ(answers("50"), QStringList{"00 4B"});
    EXPECT_EQ(fechado, 0);
}

TEST_F(Supervised, TheGenericProtocolInactiveMessageEndsTheDiagnosis)
{
    // The generic protocol-inactive message logs, informs and closes, whatever the close result.
    sim->SendUnsolicited(0x3D, QByteArray());
    pump(5000, [this] { return fechado != 0; });
    EXPECT_TRUE(log.contains("ProtocoloInativoOBDGen"));
    EXPECT_TRUE(calls.contains("Information Atencao/ProtocoloInativoGen"));
    EXPECT_NE(fechado, 0);
}

TEST_F(Supervised, InactiveProtocolDuringAReconnectionIsIgnored)
{
    TClass_Brisel *b = manager->GetBrisel();
    // The first inactive event starts a reconnection and uses a try (3 to 2). The second, arriving
    // before the reload starts, is logged and ignored. When the reload succeeds, the tries are
    // back at 3.
    b->Event_ProtocoloInativo();
    EXPECT_EQ(steps->GetQtdTentativasReconexao(), 2);
    b->Event_ProtocoloInativo(); // stale: the reload has not even begun
    EXPECT_EQ(steps->GetQtdTentativasReconexao(), 2);
    EXPECT_EQ(log.count("INICIANDO RECONEXÃO"), 1);
    EXPECT_TRUE(log.contains("ProtocoloInativo ignorado: reconexão em andamento"));
    pump(20000, [this] { return steps->GetQtdTentativasReconexao() == 3; });
    EXPECT_EQ(steps->GetQtdTentativasReconexao(), 3);
    EXPECT_EQ(fechado, 0);
}

TEST_F(Supervised, TheFaultManagerBelongsToTheMenu)
{
    // Each call returns the same manager. One SolicitaFalhas raises the ready event once and fills
    // the connection manager's fault list.
    TClass_FalhasManager &a = steps->FalhasManager();
    EXPECT_EQ(&a, &steps->FalhasManager());
    int prontas = 0;
    const EventToken pronta = a.FEventDtcListReady.Subscribe([&] { ++prontas; });
    a.SolicitaFalhas();
    pump(60000, [&] { return prontas > 0; });
    EXPECT_EQ(prontas, 1);
    EXPECT_FALSE(manager->GetListaFalhasDTB().Lista().empty());
}

TEST_F(DiagnosisStepsTest, AGatewayDiagnosisEndsWithAClearMessage)
{
    ASSERT_TRUE(db.selectSystem(1102, 102));
    // The gateway flag without SetSgw has no service to reach. The load ends with
    // semAcessoServerSGW, disabled options and a cancelled close.
    start(kTarven, true);
    load();
    EXPECT_FALSE(habilitadas);
    EXPECT_TRUE(calls.contains("Information Atencao/semAcessoServerSGW"));
    EXPECT_EQ(fechado, 2);
    EXPECT_TRUE(log.contains("Arquivo de depuração: CANCEL_00102"));
}

TEST_F(Supervised, DuringAReconnectionTheIgnitionRequestIsAnsweredAutomatically)
{
    // The reloaded program asks for the ignition (message 1) before communicating again.
    sim->SetHandler(0x11, [this](const QByteArray &data) {
        auto r = ScannerSimulator::Reply(0x01, data);
        r.unsolicited << ScannerSimulator::Reply(0x52, QByteArray::fromHex("00010001004A0000")).replies;
        return r;
    });
    sim->SendUnsolicited(0x41, QByteArray());
    // First waits for the reconnection to begin (two tries left), then for it to finish (back to
    // three).
    pump(2000, [this] { return steps->GetQtdTentativasReconexao() == 2; });
    pump(20000, [this] { return steps->GetQtdTentativasReconexao() == 3; });
    EXPECT_TRUE(log.contains("Msg p/ Usuário: responde automaticamente o ligue ignição"));
    EXPECT_EQ(answers("50"), QStringList{"00 4A"});
    EXPECT_FALSE(calls.join('\n').contains("ScannerMessage"));
    EXPECT_EQ(steps->GetQtdTentativasReconexao(), 3);
    EXPECT_EQ(fechado, 0);
}

TEST_F(DiagnosisStepsTest, CancelDuringLoadingEndsAndResetsTheScanner)
{
    ASSERT_TRUE(db.selectSystem(1102, 102));
    start(kTarven);
    steps->DownloadDoSistema();
    // The cancel comes 50 ms into the load. The steps still check the link (80) and reset the
    // scanner (74) before closing cancelled.
    pump(50);
    steps->CancelaCarga();
    pump(10000, [this] { return fechado != 0; });
    EXPECT_EQ(fechado, 2);
    EXPECT_FALSE(habilitadas);
    const QStringList s = sent();
    // The link is checked, then the scanner reset.
    EXPECT_EQ(s.mid(s.size() - 2), (QStringList{"80", "74"}));
    EXPECT_TRUE(log.contains("Arquivo de depuração: CANCEL_00102"));
}

TEST_F(DiagnosisStepsTest, EncerraWhileLoadingCancelsTheLoad)
{
    ASSERT_TRUE(db.selectSystem(1102, 102));
    start(kTarven);
    steps->DownloadDoSistema();
    pump(50);
    // Encerra during the load takes the cancel path: the load is marked cancelled and the close
    // result is 2, not the 1 it gives at the ready step.
    steps->Encerra();
    pump(10000, [this] { return fechado != 0; });
    EXPECT_EQ(fechado, 2);
    EXPECT_TRUE(steps->GetCargaCancelada());
    EXPECT_TRUE(log.contains("Arquivo de depuração: CANCEL_00102"));
}

TEST_F(DiagnosisStepsTest, CancelInsideAWaitEndsItAtOnceWithoutAnErrorMessage)
{
    ASSERT_TRUE(db.selectSystem(1102, 102));
    start(kTarven);
    // The scanner takes the log start but never says it has finished; the technician
    // presses the progress dialog's Cancel while the program waits for it.
    sim->SetHandler(0x62, [this](const QByteArray &) {
        if (dialogs.onCancel)
            dialogs.onCancel();
        return ScannerSimulator::Ack(0x62);
    });
    const qint64 t0 = clock.nowMs();
    steps->DownloadDoSistema();
    // The progress dialog is shown right after DownloadDoSistema, before any pump, so its cancel
    // hook is set when 62 arrives.
    EXPECT_TRUE(calls.contains("ShowProgress carregandoSistema/aguarde 4"));
    pump(20000, [this] { return fechado != 0; });
    EXPECT_EQ(fechado, 2);
    EXPECT_TRUE(steps->GetCargaCancelada());
    EXPECT_LT(clock.nowMs() - t0, 20000); // not the minute the wait would last
    EXPECT_FALSE(calls.contains("Information Atencao/falhaIniciarLog"));
    EXPECT_FALSE(sent().contains("B3"));
    const QStringList s = sent();
    EXPECT_EQ(s.mid(s.size() - 2), (QStringList{"80", "74"}));
    EXPECT_TRUE(log.contains("Arquivo de depuração: CANCEL_00102"));
}

TEST_F(DiagnosisStepsTest, AnswersArrivingAfterACancelDoNotTakeTheCloseOver)
{
    ASSERT_TRUE(db.selectSystem(1102, 102));
    start(kTarven);
    // The start of communication is only acknowledged, so the ECU wait timer keeps running until
    // the cancel.
    sim->SetHandler(0x12, [](const QByteArray &) { return ScannerSimulator::Ack(0x12); });
    steps->DownloadDoSistema();
    pump(20000, [this] { return steps->TmrTimeoutComunicOK().Enabled(); });
    ASSERT_TRUE(steps->TmrTimeoutComunicOK().Enabled());
    steps->CancelaCarga();
    // The ECU answers just then.
    manager->GetBrisel()->Event_ProtocoloAtivo();
    pump(10000, [this] { return fechado != 0; });
    EXPECT_EQ(fechado, 2);
    EXPECT_FALSE(sent().contains("14")); // no ECU identification after the cancel
    EXPECT_TRUE(versao.isEmpty());
}

TEST_F(DiagnosisStepsTest, AnEcuThatNeverAnswersTimesOutAfterThirtySeconds)
{
    ASSERT_TRUE(db.selectSystem(1102, 102));
    start(kTarven);
    // Acknowledging 12 without a protocol-active event leaves the ECU wait running.
    sim->SetHandler(0x12, [](const QByteArray &) { return ScannerSimulator::Ack(0x12); });
    steps->DownloadDoSistema();
    pump(20000, [this] { return steps->TmrTimeoutComunicOK().Enabled(); });
    ASSERT_TRUE(steps->TmrTimeoutComunicOK().Enabled());
    const qint64 t0 = clock.nowMs();
    // A message on screen: the wait does not count.
    dialogs.mensagemAberta = true;
    // With a message on screen for 60 s, the wait does not advance. The reconnection comes only
    // after at least 29 s more, with the progress counting down from 29 to 1.
    pump(60000);
    EXPECT_FALSE(log.contains("INICIANDO RECONEXÃO"));
    dialogs.mensagemAberta = false;
    pump(40000, [this] { return log.contains("INICIANDO RECONEXÃO"); });
    EXPECT_TRUE(log.contains("INICIANDO RECONEXÃO"));
    EXPECT_GE(clock.nowMs() - t0, 60000 + 29000);
    // The loading progress counts the seconds down.
    EXPECT_TRUE(calls.contains("ProgressCountdown 29"));
    EXPECT_TRUE(calls.contains("ProgressCountdown 1"));
}

TEST(DiagnosisStepsRules, QuestionCommandsAndCloseTags)
{
    // Question types 1 to 8 and 99 each map to a command. Type 9 has no command and throws.
    const std::vector<std::pair<int, QString>> tipos{{1, "40"}, {2, "41"}, {3, "42"}, {4, "44"}, {5, "45"},
                                                     {6, "46"}, {7, "47"}, {8, "3E"}, {99, "43"}};
    for (const auto &[tipo, cmd] : tipos)
        EXPECT_EQ(DiagnosisSteps::ComandoInfo(tipo), cmd) << tipo;
    EXPECT_THROW(DiagnosisSteps::ComandoInfo(9), std::exception);
    // The close result picks the prefix, 1 for OK and 2 for CANCEL, and the system number is
    // zero-padded to five digits: 700 gives OK_00700.
    EXPECT_EQ(DiagnosisSteps::TagFechamento(1, 700), "OK_00700");
    EXPECT_EQ(DiagnosisSteps::TagFechamento(2, 101), "CANCEL_00101");
}

} // namespace

// A gateway diagnosis unlocked end to end: the simulated gateway, the service stand-in on
// free ports and the service client, on the manual clock.
class GatewayUnlock : public DiagnosisStepsTest
{
protected:
    // Starts the simulated gateway and the service in the temporary directory, then logs in. The
    // login answer arrives through Qt events, waited for up to 15 s of real time. Only then is
    // system 106 selected, the steps built with the gateway flag and given the manager.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(gateway.Start(dir.path())) << gateway.Error().toStdString();
        sgw = gateway.sgw.get();
        std::optional<GatewayLogin::Result> login;
        sgw->Login(1234, QStringLiteral("ORVA6.1"), [&](GatewayLogin::Result r, const QString &) { login = r; });
        QElapsedTimer t;
        t.start();
        while (!login && t.elapsed() < 15000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(login, GatewayLogin::Result::LoggedIn);
        ASSERT_TRUE(db.selectSystem(2101, 106));
        start(kMirelda, true);
        // Stops here if start() failed, so SetSgw is never called on null steps.
        if (HasFatalFailure())
            return;
        steps->SetSgw(sgw);
    }
    void TearDown() override
    {
        // The base teardown destroys the steps and the connection manager before the gateway
        // manager they were given is released.
        DiagnosisStepsTest::TearDown();
        gateway.sgw.reset();
    }
    // Replaces the per-path behaviour of the service; "[]" removes every rule.
    void Rules(const QByteArray &rules) { ASSERT_TRUE(gateway.Rules(rules)); }
    // Active faults in the simulated vehicle, compared before and after an erase.
    int Faults() const { return vehicle->ActiveFaults(); }

    GatewayStandIn gateway;
    ServiceStubProcess &stub = gateway.stub;
    TClassSgwManager *sgw = nullptr;
};

// The service stand-in and the simulated gateway each keep their own copy of the test key and
// certificate mark; the demo's unlock works only while the two agree.
TEST(GatewayStandIns, TheSimulatedGatewayAcceptsWhatTheServiceStandInIssues)
{
    using servicestub::GatewayService;
    // Includes one-byte challenges alongside a full one. Each signature must match, and the issued
    // certificate must start with the prefix the simulated gateway checks.
    for (const QByteArray &challenge :
         {QByteArrayLiteral("C1A2B3C4D5E6F708192A3B4C5D6E7F80"), QByteArrayLiteral("00"), QByteArrayLiteral("7F")}) {
        SCOPED_TRACE(challenge.toStdString());
        EXPECT_EQ(VehicleSimulation::GatewaySignature(challenge), GatewayService::Sign(challenge));
    }
    EXPECT_EQ(QByteArray(VehicleSimulation::kGatewayCertificatePrefix),
              QByteArray(GatewayService::kCertificatePrefix));
    EXPECT_TRUE(GatewayService::Certificate(QStringLiteral("s-1"))
                    .startsWith(VehicleSimulation::kGatewayCertificatePrefix));
}

TEST_F(GatewayUnlock, TheLoadUnlocksTheGatewayAndTheEraseGoesThrough)
{
    load();
    ASSERT_EQ(fechado, 0) << calls.join('\n').toStdString();
    EXPECT_TRUE(habilitadas);
    EXPECT_TRUE(vehicle->GatewayOpen());
    // The gateway must receive exactly the service's signature of the challenge in the vehicle
    // profile.
    EXPECT_EQ(vehicle->ReceivedChallengeResponse().toLatin1(),
              servicestub::GatewayService::Sign(QByteArrayLiteral("C1A2B3C4D5E6F708192A3B4C5D6E7F80")));
    EXPECT_TRUE(log.contains("TRACK RESPONSE - enviado com sucesso!"));
    // The vehicle's values went to the service; the VIN never whole in the log.
    const QString all = log.lines().join('\n');
    EXPECT_FALSE(all.contains("9MRORBE14GW007730"));
    EXPECT_TRUE(log.anyStartsWith("SGW - ECUPolicy: POLICY-2"));

    const int before = Faults();
    ASSERT_GT(before, 0);
    // The erase runs as the callback once the gateway option is open. The pump waits until the
    // options are back and the timers run again, and by then the faults must be fewer.
    steps->AbreOpcaoSgw(DiagnosisSteps::TSgwTestRequested::sgwDtcErase, [this] { steps->ApagaFalhas(); });
    pump(10000, [this] { return habilitadas && !steps->GetApagando() && !steps->GetStopTimers(); });
    EXPECT_LT(Faults(), before);
    EXPECT_EQ(fechado, 0);
}

TEST_F(GatewayUnlock, ALockedGatewayIsUnlockedBeforeTheErase)
{
    // The service signs with a key the gateway does not know: the load ends locked.
    Rules(R"([{"service":"sgw","path":"/SGW/v1/Level3SignedChallenge","json":"V1JPTkc="}])");
    load();
    ASSERT_EQ(fechado, 0) << calls.join('\n').toStdString();
    EXPECT_FALSE(vehicle->GatewayOpen());
    EXPECT_TRUE(calls.contains("ShowStatus lblSemAutenticacaoSgw"));
    const int before = Faults();
    // The locked gateway leaves the load finished but without any erase frame (15).
    EXPECT_FALSE(sentData("15").size() > 0);

    Rules("[]");
    bool opened = false;
    // After the rules are cleared, opening the option unlocks the gateway first, with the timers
    // stopped meanwhile. The callback, and so the erase, runs only once the gateway is open.
    steps->AbreOpcaoSgw(DiagnosisSteps::TSgwTestRequested::sgwDtcErase, [&] {
        opened = true;
        EXPECT_TRUE(vehicle->GatewayOpen()) << "the erase only once the gateway is open";
        steps->ApagaFalhas();
    });
    EXPECT_TRUE(steps->GetStopTimers());
    pump(20000, [&] { return opened && !steps->GetStopTimers(); });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(vehicle->GatewayOpen());
    EXPECT_LT(Faults(), before);
    EXPECT_EQ(fechado, 0);
}

// Each service call of the unlock failing: the technician is told why, the diagnosis closes
// cancelled and the gateway stays as it was.
TEST_F(GatewayUnlock, AFailingServiceCallIsShownAndClosesTheDiagnosis)
{
    struct Case
    {
        // path is the service call that fails. log is the start of the expected log line, and
        // message is the Information text that follows "Atencao/".
        const char *path;
        const char *rule; // what the stand-in does on that path
        const char *log;
        const char *message;
        bool openAfter; // the report comes after the gateway's answer
    };
    // A refusal returns status 400 with a body that the technician sees as the message. A 1500 ms
    // delay exceeds the 300 ms timeout set below, so it shows semAcessoServerSGW instead.
    const char *const refused = R"("status":400,"json":"Recusado")";
    const char *const slow = R"("delayMs":1500)";
    // The service goes away once the vehicle has the signed challenge (or is gone already):
    // the last two cases.
    const char *const gone = nullptr;
    const Case cases[] = {
        {"/SGW/v2/Level3AuthDiagCert", refused, "SGW_GetDiagCert - Falha obter Diag Cert: Recusado", "Recusado", false},
        {"/SGW/v2/Level3AuthDiagCert", slow, "SGW_GetDiagCert - Falha obter Diag Cert: ", "semAcessoServerSGW", false},
        {"/SGW/v1/Level3SignedChallenge", refused, "tmrTimeoutChallengeSGW - Falha: Recusado", "Recusado", false},
        {"/SGW/v1/Level3SignedChallenge", slow, "tmrTimeoutChallengeSGW - Falha: ", "semAcessoServerSGW", false},
        {"/SGW/v1/TrackResponse", refused, "TRACK RESPONSE - Falha: Recusado", "Recusado", true},
        {"/SGW/v1/TrackResponse", slow, "TRACK RESPONSE - Falha: ", "semAcessoServerSGW", true},
        {"/SGW/v1/TrackResponse", gone, "TRACK RESPONSE - Falha: ", "semAcessoServerSGW", true},
        {"/SGW/v2/Level3AuthDiagCert", gone, "SGW_GetDiagCert - Falha obter Diag Cert: ", "semAcessoServerSGW",
         false},
    };
    // 300 ms of real time per service call, so each slow case fails in about a third of a second.
    sgw->SetTimeout(300);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + (c.rule ? c.rule : "gone"));
        Rules(c.rule ? QStringLiteral(R"([{"service":"sgw","path":"%1",%2}])")
                           .arg(QLatin1String(c.path), QLatin1String(c.rule))
                           .toUtf8()
                     : QByteArray("[]"));
        // The first case uses the fixture's steps. Every later case rebuilds them, because the end
        // of each pass resets them.
        if (steps == nullptr) {
            start(kMirelda, true);
            steps->SetSgw(sgw);
        }
        calls.clear();
        steps->DownloadDoSistema();
        pump(120000, [&] {
            // In the "gone" cases, the service stops as soon as the vehicle holds the signed
            // challenge. So TrackResponse, which comes after the gateway's answer, finds no
            // service, and the gateway ends open.
            if (!c.rule && !vehicle->ReceivedChallengeResponse().isEmpty())
                stub.Stop();
            return habilitadas || fechado != 0;
        });
        EXPECT_EQ(fechado, 2);
        EXPECT_FALSE(habilitadas);
        EXPECT_TRUE(log.anyStartsWith(c.log)) << log.lines().join('\n').toStdString();
        EXPECT_TRUE(calls.contains(QStringLiteral("Information Atencao/") + QLatin1String(c.message)))
            << calls.join('\n').toStdString();
        EXPECT_EQ(vehicle->GatewayOpen(), c.openAfter);
        pump(5000);
        // The subscriptions are dropped before the steps that raise those events. fechado and the
        // log are reset, so the next case checks only its own close.
        tokens.clear();
        steps.reset();
        manager.reset();
        fechado = 0;
        log.clear();
    }
}

TEST_F(GatewayUnlock, AChallengeThatNeverComesEndsAfterTenSeconds)
{
    // The same vehicle whose gateway never states its challenge.
    QFile in(kMirelda);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray profile = in.readAll();
    // The profile must contain the challenge text exactly, so the replacement really empties it
    // rather than leaving the copy unchanged.
    ASSERT_TRUE(profile.contains("\"challenge\": \"C1A2B3C4D5E6F708192A3B4C5D6E7F80\""));
    profile.replace("\"challenge\": \"C1A2B3C4D5E6F708192A3B4C5D6E7F80\"", "\"challenge\": \"\"");
    const QString silent = dir.filePath(QStringLiteral("silent-gateway.json"));
    QFile out(silent);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(profile);
    out.close();
    // The fixture's steps and manager were built for the normal profile, so they are replaced by
    // ones built on the silent copy.
    tokens.clear();
    steps.reset();
    manager.reset();
    start(silent, true);
    steps->SetSgw(sgw);

    steps->DownloadDoSistema();
    qint64 sentCert = -1;
    // Notes the manual-clock time when the certificate reaches the vehicle. The close must come 9
    // to 20 s after it, logged as either the challenge timeout or the communication loss, and with
    // the gateway still locked.
    pump(120000, [&] {
        if (sentCert < 0 && !vehicle->ReceivedCertificate().isEmpty())
            sentCert = clock.nowMs();
        return fechado != 0;
    });
    EXPECT_EQ(fechado, 2);
    ASSERT_GE(sentCert, 0);
    EXPECT_TRUE(log.contains("tmrTimeoutChallengeSGW - Timeout Challenge")
                || log.contains("Perda comunicação: não recebeu challenge"))
        << log.lines().join('\n').toStdString();
    EXPECT_FALSE(log.anyStartsWith("tmrTimeoutChallengeSGW OK"));
    EXPECT_FALSE(vehicle->GatewayOpen());
    // About ten one-second tries on the manual clock, then the close.
    EXPECT_GE(clock.nowMs() - sentCert, 9000);
    EXPECT_LE(clock.nowMs() - sentCert, 20000);
}
