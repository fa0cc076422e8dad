// Why a send-and-wait ends, and what runs while it waits.
#include "LoopbackSession.h"

#include "EsperaLink.h"
#include "InProcessVehicle.h"
#include "ResultadoEnvio.h"
#include "SessionWait.h"
#include "StepTimer.h"
#include "TClass_BriselConexao.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using R = TTypeResultadoEnvio;
using Espera = LoopbackSession;

const std::vector<R> kTodos = {R::reRespondido, R::reTimeout,      R::reNaoConectado, R::reRepetido,
                               R::reFalhaEnvio, R::rePerdaConexao, R::reCancelado,    R::reDescartado};

// Runs `f` at the first turn of the event loop, which inside a session wait is the wait's
// first sleep.
void NoLaco(std::function<void()> f)
{
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(f));
}

} // namespace

// Each way a command can end, produced by the situation that causes it.
TEST_F(Espera, EachSituationGivesItsResult)
{
    struct Caso
    {
        const char *nome;
        std::function<void()> prepara;
        R esperado;
        bool enviado;
    };
    const std::vector<Caso> casos = {
        {"answered", [this] { answerCmd("80", "", "02 55 80 FF 29"); }, R::reRespondido, true},
        {"silent scanner", [] {}, R::reTimeout, true},
        {"link down", [this] { link->Desconectar(); }, R::reNaoConectado, false},
        {"same command pending", [this] { s->GetSendAndWaitList().Add("80", "", "55 80", 1000); }, R::reRepetido,
         false},
        {"write fails", [this] { link->FailWrites(true); }, R::reFalhaEnvio, false},
        {"read fails", [this] { link->FailNextRead(); }, R::rePerdaConexao, true},
        {"link closes in the wait", [this] { NoLaco([this] { link->Desconectar(); }); }, R::rePerdaConexao, true},
        {"cancelled in the wait",
         [this] {
             auto token = std::make_shared<CancelamentoEspera>();
             s->SetCancelamento(token);
             NoLaco([token] { token->Cancelar(); });
         },
         R::reCancelado, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        c.prepara();
        const qint64 inicio = clock.nowMs();
        QString e;
        EXPECT_EQ(s->EnviaAguardaResultado("80", "", "55 80", 1000, e), c.esperado);
        EXPECT_EQ(s->GetUltimoResultado(), c.esperado);
        EXPECT_EQ(written.contains("01 80 FF 7F"), c.enviado);
        // Only silence lasts the whole time-out.
        if (c.esperado == R::reTimeout)
            EXPECT_GT(clock.nowMs() - inicio, 1000);
        else
            EXPECT_LT(clock.nowMs() - inicio, 100);
        // The Boolean form says the same.
        SetUp();
        c.prepara();
        EXPECT_EQ(s->EnviaAguarda("80", "", "55 80", 1000, e), c.esperado == R::reRespondido);
        EXPECT_EQ(s->GetUltimoResultado(), c.esperado);
    }
    // Unchanged Boolean-form logs.
    EXPECT_TRUE(log.contains("EnviaAguarda não conectado"));
    EXPECT_TRUE(log.contains("EnviaAguarda - comando não enviado por repetição: 80"));
}

// A reset that an event handler runs inside a wait (the nesting the protocol itself has)
// clears the pending entries: the outer wait ends at once instead of timing out.
TEST_F(Espera, ResetInsideNestedWaitEndsTheOuterWait)
{
    answerCmd("74", "", "02 55 74 FF 35");
    link->InjectHex(BuildFrame("3D", ""), 50);
    int profundidadeNoReset = -1;
    s->onUnsolicited = [&](const HexaString &f) {
        if (HexaByte(f, 1) == "3D") {
            profundidadeNoReset = SessionWait::Depth();
            EXPECT_TRUE(s->Reset());
        }
        return true;
    };
    const qint64 inicio = clock.nowMs();
    EXPECT_EQ(s->EnviaAguardaResultado("15", "01 2C", "55 15", 30000, erro), R::reDescartado);
    EXPECT_LT(clock.nowMs() - inicio, 200);
    EXPECT_EQ(profundidadeNoReset, 1);
    EXPECT_EQ(SessionWait::Depth(), 0);
    EXPECT_EQ(s->GetSendAndWaitList().Count(), 0);
    EXPECT_EQ(sentCount("74"), 1);
    // The next command works as usual.
    answerCmd("80", "", "02 55 80 FF 29");
    EXPECT_EQ(s->EnviaAguardaResultado("80", "", "55 80", 1000, erro), R::reRespondido);
}

// A step machine that drives the session never runs inside a wait: its tick, due during the
// wait, runs after the wait has returned, from the event loop.
TEST_F(Espera, SessionDrivingTickInsideWaitRunsAfterIt)
{
    QStringList ordem;
    StepTimer passo([&](int n) { ordem << QStringLiteral("passo %1").arg(n); }, clock);
    passo.Arm(7);
    answerCmd("80", "", "02 55 80 FF 29", 100);
    // The tick arrives while the wait runs, after its due time.
    QTimer tique;
    QObject::connect(&tique, &QTimer::timeout, [&] {
        if (clock.nowMs() >= passo.DueMs() && !passo.RunDue())
            ordem << "adiado";
    });
    tique.start(0);
    const R r = s->EnviaAguardaResultado("80", "", "55 80", 1000, erro);
    tique.stop();
    ordem << "espera terminou";
    EXPECT_EQ(r, R::reRespondido);
    QCoreApplication::processEvents();
    EXPECT_EQ(ordem.first(), "adiado");
    EXPECT_EQ(ordem.mid(ordem.lastIndexOf("adiado") + 1), (QStringList{"espera terminou", "passo 7"}));
    EXPECT_FALSE(passo.Enabled());
}

// A screen closed by a queued call inside a wait: its held step is dropped with it, and the
// wait goes on to its reply.
TEST_F(Espera, ObjectClosedInsideWait)
{
    auto tela = std::make_unique<QObject>();
    int passos = 0;
    auto *passo = new StepTimer([&](int) { ++passos; }, clock, tela.get());
    passo->Arm(1);
    answerCmd("80", "", "02 55 80 FF 29", 200);
    QTimer tique;
    QObject::connect(&tique, &QTimer::timeout, [&] {
        if (tela && clock.nowMs() >= passo->DueMs()) {
            EXPECT_FALSE(passo->RunDue()); // held by the wait
            EXPECT_EQ(SessionWait::Postponed(), 1);
            tela.reset();
        }
    });
    tique.start(0);
    EXPECT_EQ(s->EnviaAguardaResultado("80", "", "55 80", 1000, erro), R::reRespondido);
    tique.stop();
    EXPECT_EQ(tela, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(passos, 0);
    EXPECT_EQ(SessionWait::Postponed(), 0);
}

// Outside a wait a step runs at once, as before.
TEST_F(Espera, StepOutsideWaitRunsAtOnce)
{
    int passos = 0;
    StepTimer passo([&](int) { ++passos; }, clock);
    passo.Arm(1);
    clock.advance(StepTimer::kIntervalMs);
    EXPECT_TRUE(passo.RunDue());
    EXPECT_EQ(passos, 1);
}

// On the system clock the wait sleeps in the event loop: a queued call is delivered during
// it and bytes are still read on time.
TEST(EsperaLinkReal, DeliversQueuedCallsWhileSleeping)
{
    EsperaLink espera(Clock::system());
    bool entregue = false;
    NoLaco([&] { entregue = true; });
    const qint64 inicio = Clock::system().nowMs();
    while (!entregue && Clock::system().nowMs() - inicio < 1000)
        espera.Dormir(500);
    EXPECT_TRUE(entregue);
    EXPECT_LT(Clock::system().nowMs() - inicio, 500);
    EXPECT_EQ(SessionWait::Depth(), 1);
}

// Every outcome but a reply has its own message for the technician, in every language of
// the dictionary.
TEST(ResultadoEnvio, EachFailureHasItsOwnTranslatedMessage)
{
    QFile f(QStringLiteral(ORVA6_DICTIONARY_FILE));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonArray entradas = QJsonDocument::fromJson(f.readAll()).array();
    ASSERT_FALSE(entradas.isEmpty());
    const QStringList idiomas = {"ptBr", "es", "en", "it", "pt", "de", "fr"};
    QSet<QString> chaves;
    QSet<QString> nomes;
    for (R r : kTodos) {
        const QString chave = ResultadoEnvioChaveMensagem(r);
        nomes << ResultadoEnvioNome(r);
        if (r == R::reRespondido) {
            EXPECT_TRUE(chave.isEmpty());
            continue;
        }
        SCOPED_TRACE(chave.toStdString());
        EXPECT_FALSE(chaves.contains(chave));
        chaves << chave;
        const auto it = std::find_if(entradas.begin(), entradas.end(), [&](const QJsonValue &v) {
            return v.toObject().value("key").toString() == chave;
        });
        ASSERT_NE(it, entradas.end());
        for (const QString &idioma : idiomas)
            EXPECT_FALSE(it->toObject().value(idioma).toString().isEmpty()) << idioma.toStdString();
    }
    EXPECT_EQ(nomes.size(), qsizetype(kTodos.size()));
}

// Cancel during a program load: the load ends at once, the scanner is reset and the session
// is ready for the next command.
TEST(CancelaCarga, CancelDuringProgramLoadResetsTheScanner)
{
    ManualClock clock;
    DebugCapture log;
    InProcessVehicle carro(QStringLiteral(VEHICLES_DIR "/tarven-luma-16-flex.json"), clock);
    carro.Vehicle().readyDelayMs = 25000;
    auto sessao = std::make_unique<TClass_Brisel>(carro.TakeConnection(), clock);
    auto token = std::make_shared<CancelamentoEspera>();
    sessao->SetCancelamento(token);

    const qint64 inicio = clock.nowMs();
    QTimer botaoCancelar;
    QObject::connect(&botaoCancelar, &QTimer::timeout, [&] {
        if (clock.nowMs() - inicio >= 5000)
            token->Cancelar();
    });
    botaoCancelar.start(0);
    EXPECT_FALSE(sessao->CarregarFLX(123));
    botaoCancelar.stop();

    EXPECT_EQ(sessao->GetUltimoResultado(), R::reCancelado);
    EXPECT_GE(clock.nowMs() - inicio, 5000);
    EXPECT_LT(clock.nowMs() - inicio, 5500);
    QStringList comandos;
    for (const HexaString &f : carro.Transport().Sent())
        comandos << HexaByte(f, 1);
    EXPECT_EQ(comandos, (QStringList{"B3", "74"}));
    EXPECT_TRUE(log.contains("CarregarFLX: cancelado"));
    EXPECT_EQ(sessao->GetSendAndWaitList().Count(), 0);
    EXPECT_EQ(SessionWait::Depth(), 0);

    // Once the operation lets the token go, the session works as before.
    sessao->SetCancelamento(nullptr);
    QString e;
    EXPECT_EQ(sessao->EnviaAguardaResultado("80", "", "55 80", 5000, e), R::reRespondido);
    sessao.reset();
}
