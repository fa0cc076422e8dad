// An hour of live data drawn by the chart screen: four parameters of the simulated engine
// (one frame every 250 ms) read through the in-process scanner simulator on a manual clock,
// the screen's 25 ms steps run one by one. Reports the points the chart holds after one
// minute and after sixty (the window keeps 20 seconds of them, so both should be alike), the
// points the reading produced, and the resident memory at both moments.

#include "LoopbackLink.h"
#include "LoopbackTransport.h"
#include "ManualClock.h"
#include "ScannerSimulator.h"
#include "ScreenHost.h"
#include "TClassDiagBrisel.h"
#include "TClassParamManager.h"
#include "TClass_BriselConexao.h"
#include "TfrmGraficoOrva6.h"
#include "VehicleSimulation.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLineSeries>

#include <cstdio>
#include <memory>

namespace {

// One minute in the same milliseconds that nowMs returns and advance takes.
constexpr qint64 kMinuto = 60000;

// Resident memory in megabytes (Linux), or -1.
double ResidenteMB()
{
    // The VmRSS line reads like "VmRSS:  12345 kB". Dropping the six-character tag, trimming and
    // taking the first word gives 12345, and dividing by 1024 gives about 12.1 MB. With no
    // readable file or no such line the result is -1.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &linha : f.readAll().split('\n'))
        if (linha.startsWith("VmRSS:"))
            return linha.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// Members are destroyed in reverse order, so clock outlives the transport, link, simulator and
// vehicle that are each given it.
struct Leitura
{
    ManualClock clock;
    std::unique_ptr<ScannerSimulator> sim;
    std::unique_ptr<VehicleSimulation> vehicle;
    std::unique_ptr<TClassDiagBrisel> diag;

    // Builds the simulated chain, then drives the link until the protocol is active. A failed
    // wait, or a protocol that never starts, returns false and the benchmark skips.
    bool Inicia()
    {
        auto t = std::make_unique<LoopbackTransport>(clock);
        t->Conectar(QStringLiteral("sim"));
        sim = std::make_unique<ScannerSimulator>(ScannerProfile(), std::make_unique<LoopbackLink>(*t, clock), clock);
        vehicle = std::make_unique<VehicleSimulation>(
            VehicleProfile::FromFile(QStringLiteral(VEHICLES_DIR "/tarven-luma-16-flex.json")), *sim, clock);
        // The transport is moved into the connection only after the link was built on a reference
        // to it, so diag ends up owning it.
        diag = std::make_unique<TClassDiagBrisel>(std::make_unique<TClass_Brisel>(
            std::make_unique<TClass_BriselConexao>(TTypeConexao::tcUSB, std::move(t)), clock));
        TClass_Brisel &b = diag->Brisel();
        QString erro;
        const QByteArray nome = QByteArray("\x65\x00", 2) + "00101.FLX" + QByteArray(1, '\0');
        if (!b.EnviaAguarda("B3", HexaFromBytes(nome), "55 B3", 20000, erro))
            return false;
        const QString guid = b.GetSendAndWaitList().AddAndGet("00", 30000);
        if (!b.AguardaComando(guid, erro))
            return false;
        b.ProgramarModeloFLX(2);
        b.InicioComunicacao();
        // At most 100 steps of 25 ms, which is 2.5 s of simulated time; each step reads, handles
        // any pending frame and advances the clock.
        for (int i = 0; i < 100 && b.GetProtocoloAtivo() != TTypeStatusProtocolo::protAtivo; ++i) {
            b.FazerLeitura(erro);
            if (b.GetTemFramePraTratar())
                b.TrataFrameEmLista();
            clock.advance(25);
        }
        return b.GetProtocoloAtivo() == TTypeStatusProtocolo::protAtivo;
    }
};

// Sum of the point counts of every line series of every chart on the screen.
int Pontos(TfrmGraficoOrva6 &_Tela)
{
    int n = 0;
    for (int i = 0; i < _Tela.QtdGraficos(); ++i)
        for (QLineSeries *l : _Tela.Lines(i))
            n += l->count();
    return n;
}

void BM_ChartHourOfReading(benchmark::State &_State)
{
    // Each iteration builds a fresh reading and screen, and the registration asks for a single
    // iteration because one pass is a whole simulated hour.
    for (auto _ : _State) {
        Leitura r;
        if (!r.Inicia()) {
            _State.SkipWithError("the simulated engine did not start");
            return;
        }
        TClassParamManager m(r.diag->Brisel());
        for (quint16 id : {268, 1005, 276, 261})
            m.AddParam(TClassParamContinuo::CreateVG(id, QString::number(id), QString(), 0, 100));
        m.AssignEvents();
        TfrmGraficoOrva6 *tela = TfrmGraficoOrva6::Abre(m, r.clock, nullptr, {});
        tela->resize(1280, 800);
        qint64 passos = 0;
        int valores = 0;
        // Moves the clock forward in 25 ms steps until _ms have passed, so corre(kMinuto) runs
        // 2400 steps and the whole hour 144000. Each step counts a refresh when FValorAlterado is
        // set, runs the screen's due timers and processes Qt events.
        const auto corre = [&](qint64 _ms) {
            const qint64 fim = r.clock.nowMs() + _ms;
            while (r.clock.nowMs() < fim) {
                r.clock.advance(25);
                valores += m.FValorAlterado ? 1 : 0;
                tela->TmrControl().RunDue();
                QCoreApplication::processEvents();
                ++passos;
            }
        };
        corre(kMinuto);
        const int pontos1 = Pontos(*tela);
        const double rss1 = ResidenteMB();
        corre(59 * kMinuto);
        const int pontos60 = Pontos(*tela);
        const double rss60 = ResidenteMB();
        _State.counters["points_1min"] = pontos1;
        _State.counters["points_60min"] = pontos60;
        _State.counters["refreshes"] = valores;
        _State.counters["steps"] = double(passos);
        _State.counters["rss_1min_MB"] = rss1;
        _State.counters["rss_60min_MB"] = rss60;
        std::printf("chart after 1 min: %d points, %.1f MB resident; after 60 min: %d points, %.1f MB resident\n",
                    pontos1, rss1, pontos60, rss60);
        // Pending deferred deletions are delivered here, so anything scheduled for deletion during
        // Finish is destroyed in this iteration, while r and m, which the screen was opened with,
        // still exist.
        tela->Finish(0);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

BENCHMARK(BM_ChartHourOfReading)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets the widgets run without a display unless one is already chosen.
    // QApplication also removes the Qt options it knows before benchmark::Initialize parses the
    // rest.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
