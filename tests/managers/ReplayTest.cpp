// Playing a recording back through a parameter manager as a scanner would: the manager starts
// and stops continuous reading as usual and the values arrive at their recorded times, at
// real speed, faster, or not at all while paused.

#include "DebugCapture.h"
#include "ManualClock.h"
#include "QtPrinters.h"
#include "RecordingFormat.h"
#include "RecordingReader.h"
#include "RecordingTestSupport.h"
#include "ReplaySession.h"
#include "TClassParamManager.h"

#include <gtest/gtest.h>

using namespace recording_test;

namespace {

// Speed every 100 ms (1000, 1010, ...), temperature every 200 ms (0, 2, 4, ...), 1 s long.
RecordingReader sampleRecording()
{
    const RecordingHeader h = header({{1, QStringLiteral("Rotação"), QStringLiteral("rpm"), 0, 8000},
                                      {2, QStringLiteral("Temperatura"), QStringLiteral("°C"), 0, 150}});
    QByteArray bytes = RecordingFormat::Preambulo() + RecordingFormat::Encode(RecordingFormat::Kind::Header, h.ToJson());
    for (int k = 0; k <= 10; ++k) {
        RecordingFormat::AppendValue(bytes, value(1000 + 100 * k, 1, 0x11, floatBytes(float(1000 + 10 * k)), {}));
        if (k % 2 == 0)
            RecordingFormat::AppendValue(bytes, value(1000 + 100 * k, 2, 0x81, floatBytes(float(k)), {}));
    }
    // A text over two pieces: played back in wire order it is put together again.
    RecordingFormat::AppendValue(bytes, value(1500, 3, 0x6F, QByteArray("VIN\xFF", 4), {}));
    RecordingFormat::AppendValue(bytes, value(1500, 3, 0x6F, QByteArray(" 12\0", 4), {}));
    RecordingReader r;
    QString erro;
    EXPECT_TRUE(r.Le(bytes, erro)) << erro.toStdString();
    return r;
}

class ReplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const auto &p : recording.Parametros())
            m.AddParam(TClassParamContinuo(p.id, p.titulo, p.unidade))->FVisible = true;
        m.AddParam(TClassParamContinuo(3, QStringLiteral("VIN"), QString()))->FVisible = true;
        m.AssignEvents();
    }

    // What the screens' timers do: read the link a few times.
    void pump()
    {
        QString erro;
        for (int i = 0; i < 20; ++i)
            replay.Sessao().FazerLeitura(erro);
    }
    QString speed() const { return m.GetParamByID(1)->GetValorFormatado(); }
    QString temperature() const { return m.GetParamByID(2)->GetValorFormatado(QLocale::c()); }

    DebugCapture log;
    ManualClock clock{50000};
    RecordingReader recording = sampleRecording();
    ReplaySession replay{recording, clock};
    ReplayScanner &player = replay.Scanner();
    TClassParamManager m{replay.Sessao()};
};

} // namespace

TEST_F(ReplayTest, ValuesArriveAtTheirTimesAtEachSpeedAndNotWhilePaused)
{
    ASSERT_TRUE(m.IniciaContinuo());
    player.Posiciona(0);
    pump();
    EXPECT_TRUE(replay.Sessao().GetEmContinuo());
    EXPECT_EQ(speed(), QStringLiteral("1000"));
    EXPECT_EQ(temperature(), QStringLiteral("0.0"));

    struct Step
    {
        const char *what;
        std::function<void()> act;
        qint64 advanceMs;
        qint64 position;
        const char *speed;
        const char *temperature;
    };
    const Step steps[] = {
        {"real speed", [] {}, 250, 250, "1020", "2.0"},
        {"just before the next value", [] {}, 49, 299, "1020", "2.0"},
        {"the next value", [] {}, 1, 300, "1030", "2.0"},
        {"paused", [this] { player.Pausa(); }, 5000, 300, "1030", "2.0"},
        {"four times faster", [this] {
             player.Continua();
             player.SetVelocidade(4);
         }, 100, 700, "1070", "6.0"},
        {"to the end", [] {}, 1000, 1000, "1100", "10.0"},
    };
    for (const Step &s : steps) {
        s.act();
        clock.advance(s.advanceMs);
        pump();
        EXPECT_EQ(player.PosicaoMs(), s.position) << s.what;
        EXPECT_EQ(speed(), QString::fromLatin1(s.speed)) << s.what;
        EXPECT_EQ(temperature(), QString::fromLatin1(s.temperature)) << s.what;
    }
    EXPECT_TRUE(player.Terminou());
    EXPECT_EQ(m.GetParamByID(3)->GetValorFormatado(), QStringLiteral("VIN 12"));
    EXPECT_EQ(player.HoraGravadaMs(), recording.Header().inicioWallMs + 1000);
}

TEST_F(ReplayTest, TheSessionRunsAsWithAScanner)
{
    ASSERT_TRUE(m.IniciaContinuo());
    EXPECT_TRUE(player.Transmitindo());
    EXPECT_TRUE(replay.Sessao().DiagnosticoAtivo());
    EXPECT_TRUE(replay.Sessao().ConexaoAtiva());

    // A screen that shows only the temperature: the scanner streams only what is configured.
    m.PararContinuo();
    EXPECT_FALSE(replay.Sessao().GetEmContinuo());
    EXPECT_FALSE(player.Transmitindo());
    m.GetParamByID(2)->FVisible = true;
    ASSERT_TRUE(m.IniciaContinuo());
    player.Posiciona(0);
    clock.advance(400);
    pump();
    EXPECT_EQ(temperature(), QStringLiteral("4.0"));
    EXPECT_EQ(speed(), QString());

    // While reading is off the recording runs on and its values are not sent.
    m.PararContinuo();
    const qint64 sent = player.Enviados();
    clock.advance(200);
    pump();
    EXPECT_EQ(player.Enviados(), sent);
    m.GetParamByID(2)->FVisible = true;
    ASSERT_TRUE(m.IniciaContinuo());
    clock.advance(10);
    pump();
    EXPECT_EQ(temperature(), QString());
    clock.advance(200);
    pump();
    EXPECT_GE(player.PosicaoMs(), 800);
    EXPECT_EQ(temperature(), QStringLiteral("8.0"));
}
