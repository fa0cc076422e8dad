// The simulated vehicle through a pseudo-terminal and the real serial transport: the same
// flows as in process, on the wall clock and a shorter live-data period.

#include "Clock.h"
#include "FrameBrisel.h"
#include "LinkError.h"
#include "QtPrinters.h"
#include "TClassDiagBrisel.h"
#include "TransportFactory.h"
#include "TClass_BriselConexao.h"

#include "SimProcess.h"

#include <functional>

namespace {

class VehiclePty : public SimProcess
{
protected:
    // The screens' timers: read and dispatch until `done` or `ms` have passed.
    bool Pump(TClass_Brisel &s, qint64 ms, const std::function<bool()> &done)
    {
        // Runs on the real clock, so this loop spins on reads without sleeping until the deadline.
        Clock &clock = Clock::system();
        const qint64 end = clock.nowMs() + ms;
        while (clock.nowMs() < end) {
            QString e;
            s.FazerLeitura(e);
            if (s.GetTemFramePraTratar())
                s.TrataFrameEmLista();
            if (done())
                return true;
        }
        // Checks once more after the deadline, so a condition met by the last read still counts.
        return done();
    }
};

TEST_F(VehiclePty, FaultsLiveDataAndAnAdjustmentOverTheSerialTransport)
{
    // Start returns the simulator's first output line; "ready" followed by the link means the
    // pseudo-terminal is up.
    ASSERT_EQ(Start({"--pty", link, "--vehicle", VEHICLES_DIR "/tarven-luma-16-flex.json", "--live-period", "100",
                     "--fault", "stray=00", "--fault", "drop=1:30"}),
              "ready " + link);
    {
        const std::unique_ptr<TClassDiagBrisel> diag =
            TransportFactory::CreateDiag(TTypeConexao::tcUSB, Clock::system());
        TClass_Brisel &s = diag->Brisel();
        int protocol = 0, faultsEnded = 0, ended = 0, lost = 0;
        QStringList live, requests;
        std::vector<EventToken> tokens;
        tokens.push_back(s.Event_ProtocoloAtivo.Subscribe([&] { ++protocol; }));
        tokens.push_back(s.Event_FalhaRecebida.Subscribe([&] { ++faultsEnded; }));
        tokens.push_back(s.Event_DadosPidsRecebidos.Subscribe([&](const HexaString &d) { live << d; }));
        tokens.push_back(s.Event_AtuadorAjusteFinalizado.Subscribe([&] { ++ended; }));
        tokens.push_back(s.Event_EntradaDados.Subscribe(
            [&](int t, int n) { requests << QStringLiteral("entry %1 %2").arg(t).arg(n); }));
        tokens.push_back(s.Event_EntradaDadosNew.Subscribe([&](int, int, int t, int n, int, const HexaString &) {
            requests << QStringLiteral("entryNew %1 %2").arg(t).arg(n);
        }));
        tokens.push_back(s.Event_PerdaComunicacao.Subscribe([&] { ++lost; }));
        s.Conectar(link, TTypeConexao::tcUSB);
        ASSERT_TRUE(s.GetConectado());

        QString erro;
        // The program file name is built from the system number, five digits wide: 101 gives
        // "00101.FLX", after the number's low and high bytes.
        ASSERT_TRUE(s.EnviaAguarda("B3", HexaAppend("65 00", TextToHexa("00101.FLX") + " 00"), "55 B3", 20000, erro));
        ASSERT_TRUE(s.AguardaComando(s.GetSendAndWaitList().AddAndGet("00", 30000), erro));
        ASSERT_NO_THROW(s.ProgramarModeloFLX(2));
        ASSERT_NO_THROW(s.InicioComunicacao());
        ASSERT_TRUE(Pump(s, 3000, [&] { return protocol > 0; }));

        EXPECT_TRUE(diag->SolicitaFalhas());
        ASSERT_TRUE(Pump(s, 3000, [&] { return faultsEnded > 0; }));
        EXPECT_EQ(diag->ListaFalhas().size(), 5u);

        ASSERT_TRUE(s.LimpaPIDS());
        // The first reply is dropped, so the first configure fails and the second, a retry,
        // succeeds.
        EXPECT_FALSE(s.ConfiguraPID(268)) << "its reply is dropped";
        ASSERT_TRUE(s.ConfiguraPID(268));
        ASSERT_TRUE(s.ConfiguraPID(1005));
        s.ComandoIniciaContinuo();
        Pump(s, 1500, [] { return false; });
        EXPECT_TRUE(s.GetEmContinuo());
        // 1500 ms at a 100 ms period would give up to 15 frames; 8 leaves room for the serial
        // link's latency.
        EXPECT_GE(live.size(), 8) << "about one frame per 100 ms";
        EXPECT_TRUE(s.ComandoFinalizaContinuo());

        ASSERT_NO_THROW(s.ConfiguraAjuste(3));
        ASSERT_TRUE(s.IniciaAjuste(3));
        ASSERT_TRUE(Pump(s, 3000, [&] { return requests.size() == 1; }));
        ASSERT_NO_THROW(s.RespondeEntradaDados("123456", 1));
        ASSERT_TRUE(Pump(s, 3000, [&] { return requests.size() == 2; }));
        ASSERT_NO_THROW(s.RespondeEntradaDadosNew("A1B2C3"));
        ASSERT_TRUE(Pump(s, 3000, [&] { return ended > 0; }));
        // Both entry requests arrive in order, the plain one first.
        EXPECT_EQ(requests, (QStringList{"entry 5 6", "entryNew 5 8"}));
        EXPECT_FALSE(s.GetEmAjuste());
        EXPECT_EQ(lost, 0);
    }
    proc.terminate();
    ASSERT_TRUE(Finished());
    // A terminated simulator still exits with status 0.
    EXPECT_EQ(proc.exitCode(), 0);
}

TEST_F(VehiclePty, BadVehicleFileEndsWithStatusTwo)
{
    const QString bad = dir.filePath(QStringLiteral("bad.json"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A system without "modelFlx" makes the profile invalid.
    f.write(R"({"systems": [{"system": 101}]})");
    f.close();
    Start({"--pty", link, "--vehicle", bad});
    ASSERT_TRUE(Finished());
    // An unreadable vehicle file ends the simulator with status 2, and its message names the place
    // in the JSON.
    EXPECT_EQ(proc.exitCode(), 2);
    EXPECT_TRUE(Stderr().contains("$.systems[0]: missing member \"modelFlx\""));
}

} // namespace
