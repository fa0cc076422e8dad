// The fault reading against a scripted scanner on a manual clock: request, the one-second
// wait, the described list, the report back to the scanner and the list-ready notification.

#include "DebugCapture.h"
#include "HeadlessDialogService.h"
#include "QtPrinters.h"
#include "SampleDb.h"
#include "ScriptedScanner.h"
#include "TClass_FalhasManager.h"
#include "TListaFalhasDTB.h"

#include <gtest/gtest.h>

namespace {

// What the manager showed the user.
class RecordingDialogs : public HeadlessDialogService
{
public:
    // Records each dialog as its title and message keys joined by "/" so a test can compare the
    // exact sequence, then passes it on so the base service's own state still changes.
    void Information(const QString &_TitleKey, const QString &_MessageKey, Callback _Event = {}) override
    {
        informacoes << _TitleKey + QLatin1Char('/') + _MessageKey;
        HeadlessDialogService::Information(_TitleKey, _MessageKey, std::move(_Event));
    }
    // Keeps each status as its key, a space and the arguments joined by commas, the form the
    // countdown checks compare against, e.g. "AguardandoFalhas 39"; forwarding keeps StatusShowing
    // meaningful.
    void ShowStatusArgs(const QString &_Key, const QStringList &_Args) override
    {
        status << _Key + QLatin1Char(' ') + _Args.join(QLatin1Char(','));
        HeadlessDialogService::ShowStatusArgs(_Key, _Args);
    }
    QStringList informacoes;
    QStringList status;
};

// The trailing comment names the codes this frame is expected to yield; the reading test expects
// them first and in that order.
const QString kOld = BuildFrame("36", "00 00 00 00 00 02 81 02"); // P1105 (status 0), P1290
const QString kNew = BuildFrame("16", "01 00 02 01 01 02 03"); // P0101
// Sent last in every scripted reply; on its own, as in the no-faults test, it yields an empty
// list.
const QString kFim = BuildFrame("37", "00 01");

class FaultManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stops the test early if the sample database or its system cannot be set up, since the
        // manager is built on db.menu().
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db.selectSystem(1101, 101));
        // The dialog service is installed before the manager exists and removed in TearDown only
        // after the manager is destroyed, so the manager never reaches a cleared service.
        SetDialogService(&dialogs);
        // Reports are acknowledged by default; the failed-report test erases this handler to leave
        // them unanswered.
        scanner.acks({"64"});
        // Default reply to the fault request: the two frames with codes, then the closing one; a
        // test replaces it by calling answerFaults again before SolicitaFalhas.
        answerFaults({kOld, kNew, kFim});
        // The scanner's diag is handed over as a lambda that returns the current pointer each time
        // it is called.
        manager = std::make_unique<TClass_FalhasManager>([this] { return scanner.diag.get(); }, lista, estatistica,
                                                         db.menu(), scanner.clock);
        // Counts list-ready notifications; run() watches this counter to know when a reading has
        // finished.
        tokens.push_back(manager->FEventDtcListReady.Subscribe([this] { ++prontas; }));
    }
    void TearDown() override
    {
        // The manager goes first, while the dialog service it uses is still installed.
        manager.reset();
        SetDialogService(nullptr);
    }

    void answerFaults(const QStringList &frames)
    {
        // Each request with command "13" gets its acknowledgement followed by the given frames; an
        // empty list leaves only the acknowledgement, which is how the no-answer tests make the
        // manager keep waiting.
        scanner.on("13", [frames](const HexaString &) { return QStringList{ScriptedScanner::ack("13")} + frames; });
    }

    // Runs the timers on the manual clock until the list is ready or _ms have passed.
    void run(qint64 _ms = 60000)
    {
        const int antes = prontas;
        // Steps of 25 ms, firing both timers each step; the loop ends at the first new list-ready
        // notification, so one call covers one reading, or it gives up after _ms with prontas
        // unchanged.
        for (qint64 t = 0; t < _ms && prontas == antes; t += 25) {
            scanner.clock.advance(25);
            manager->TmrControl().RunDue();
            manager->TmrAguardaFalhas().RunDue();
        }
    }

    QStringList reported() const
    {
        QStringList r;
        // Turns each sent report into its first three bytes as hex plus the first five characters
        // of the remaining bytes read as text, e.g. "07 03 01 P1105".
        for (const QString &d : scanner.sent("64"))
            r << HexaRange(d, 0, 2) + QLatin1Char(' ') + HexaToText(HexaRange(d, 3, HexaCount(d) - 1)).left(5);
        return r;
    }

    SampleDb db;
    RecordingDialogs dialogs;
    ScriptedScanner scanner;
    TListaFalhasDTB lista;
    TListaFalhasDTB estatistica;
    std::unique_ptr<TClass_FalhasManager> manager;
    // Number of list-ready notifications received so far.
    int prontas = 0;
    DebugCapture log;
    std::vector<EventToken> tokens; // dropped first
};

TEST_F(FaultManagerTest, ReadingDescribesReportsAndAnnounces)
{
    manager->SolicitaFalhas();
    // kOld and kNew together give three codes, with the old frame's two first.
    run();
    ASSERT_EQ(prontas, 1);
    EXPECT_TRUE(manager->GetFalhasRecebidas());
    QStringList codigos;
    for (const auto &f : lista.Lista())
        codigos << f->FFalhaPC;
    EXPECT_EQ(codigos, (QStringList{"P1105", "P1290", "P0101"}));
    // The statistics list receives the same three faults.
    EXPECT_EQ(estatistica.Count(), 3);
    // Total and position from 1, then the code as text.
    EXPECT_EQ(reported(), (QStringList{"07 03 01 P1105", "07 03 02 P1290", "07 03 03 P0101"}));
    // A fault counts as reported only once its report is acknowledged; the failed-report test
    // shows the flag staying false otherwise.
    for (const auto &f : estatistica.Lista())
        EXPECT_TRUE(f->FEnviadoBs);
    EXPECT_TRUE(log.contains(QStringLiteral("Falhas recebidas")));
    EXPECT_TRUE(log.contains(QStringLiteral("EnviaFalhasBS - entrou")));
    EXPECT_TRUE(log.contains(QStringLiteral("EnviaFalhasBS - saiu")));
    // Once the list is ready no status message is left showing.
    EXPECT_FALSE(dialogs.StatusShowing());

    // A second reading of the same faults reports nothing new.
    manager->SolicitaFalhas();
    // The same three codes arrive again: the list keeps three entries and no further report is
    // sent, so "64" still shows three sends.
    run();
    EXPECT_EQ(prontas, 2);
    EXPECT_EQ(lista.Count(), 3);
    EXPECT_EQ(scanner.sent("64").size(), 3);
}

TEST_F(FaultManagerTest, ReadingWithoutFaultsReportsNothing)
{
    // Only the closing frame: the reading still completes and announces once, with an empty list
    // and no reports.
    answerFaults({kFim});
    manager->SolicitaFalhas();
    run();
    EXPECT_EQ(prontas, 1);
    EXPECT_EQ(lista.Count(), 0);
    EXPECT_TRUE(scanner.sent("64").isEmpty());
}

TEST_F(FaultManagerTest, FailedReportIsRetriedAfterTheNextReading)
{
    // Without a handler the first report goes unanswered.
    scanner.handlers.erase("64");
    manager->SolicitaFalhas();
    run();
    ASSERT_EQ(prontas, 1);
    // The first report went unanswered: the walk stopped there.
    EXPECT_EQ(scanner.sent("64").size(), 1);
    // The log names the fault whose report failed, with its code and description.
    EXPECT_TRUE(log.contains(QStringLiteral("Falha ao enviar falha para o brisel: P1105: Idle valve stuck closed")));
    for (const auto &f : estatistica.Lista())
        EXPECT_FALSE(f->FEnviadoBs);

    scanner.acks({"64"});
    // Clears what was written so that reported() sees only the second reading's sends.
    scanner.written.clear();
    manager->SolicitaFalhas();
    run();
    // All three faults, still unsent after the first reading, are reported again in full from
    // position 1.
    EXPECT_EQ(reported(), (QStringList{"07 03 01 P1105", "07 03 02 P1290", "07 03 03 P0101"}));
}

TEST_F(FaultManagerTest, NoAnswerGivesUpAfterFortySeconds)
{
    // Only the acknowledgement comes back, so the manager waits one second at a time.
    answerFaults({});
    const qint64 inicio = scanner.clock.nowMs();
    manager->SolicitaFalhas();
    qint64 desistiu = 0;
    for (qint64 t = 0; t < 60000; t += 25) {
        scanner.clock.advance(25);
        manager->TmrControl().RunDue();
        manager->TmrAguardaFalhas().RunDue();
        // Records the time of the first informational dialog, which is when the manager gives up.
        if (!desistiu && !dialogs.informacoes.isEmpty())
            desistiu = scanner.clock.nowMs() - inicio;
    }
    EXPECT_EQ(prontas, 0);
    // Forty one-second waits, then the tick that gives up.
    EXPECT_GE(desistiu, 41 * 1000);
    EXPECT_LT(desistiu, 42 * 1000);
    // Exactly one dialog is shown, with title key Informacao and message key FalhaRespostaFalhas.
    EXPECT_EQ(dialogs.informacoes, (QStringList{"Informacao/FalhaRespostaFalhas"}));
    ASSERT_EQ(dialogs.status.size(), TClass_FalhasManager::kMaxEsperas);
    // One status per wait, counting down the waits left from 39 to 0.
    EXPECT_EQ(dialogs.status.first(), QStringLiteral("AguardandoFalhas 39"));
    EXPECT_EQ(dialogs.status.last(), QStringLiteral("AguardandoFalhas 0"));
    EXPECT_EQ(manager->GetContadorEspera(), TClass_FalhasManager::kMaxEsperas);
    // Giving up stops the wait timer, so later ticks change nothing.
    EXPECT_FALSE(manager->TmrAguardaFalhas().Enabled());
}

TEST_F(FaultManagerTest, StoppedKeepAliveStopsTheWait)
{
    answerFaults({});
    bool parado = false;
    // While this returns true the manager stops counting waits.
    manager->FKeepAliveParado = [&] { return parado; };
    manager->SolicitaFalhas();
    run(3100);
    // By 3100 ms three one-second waits have been counted.
    EXPECT_EQ(manager->GetContadorEspera(), 3);
    parado = true;
    run(60000);
    // With the keep-alive reported stopped, the count stays at 3 for a further minute and the
    // give-up dialog never appears.
    EXPECT_EQ(manager->GetContadorEspera(), 3);
    EXPECT_TRUE(dialogs.informacoes.isEmpty());
}

TEST_F(FaultManagerTest, MoreThan255FaultsDoNotWrapTheirCount)
{
    // Preloads 300 faults into the statistics list; with the three read, that makes 303 to report.
    for (int i = 0; i < 300; ++i) {
        TClassFalhaDTB f;
        f.FFalhaPC = QStringLiteral("X%1").arg(i);
        estatistica.Add(f);
    }
    manager->SolicitaFalhas();
    // A long budget; run() still returns as soon as the list is ready.
    run(4000000);
    ASSERT_EQ(prontas, 1);
    const QStringList enviados = scanner.sent("64");
    ASSERT_EQ(enviados.size(), 303);
    for (int i = 0; i < enviados.size(); ++i) {
        SCOPED_TRACE(i);
        // Byte 1, the total, stays at FF (255) for 303 faults instead of wrapping to 303 - 256 =
        // 47.
        EXPECT_EQ(HexaByte(enviados[i], 1), QStringLiteral("FF"));
        // Byte 2, the position from 1, climbs to 255 and stays there, so the 300th report (i =
        // 299) still carries 255.
        EXPECT_EQ(HexaToInt(HexaByte(enviados[i], 2)), quint64(std::min(i + 1, 255)));
    }
    EXPECT_TRUE(log.contains(QStringLiteral("EnviaFalhasBS - falhas acima do limite de 255: 303")));
}

} // namespace
