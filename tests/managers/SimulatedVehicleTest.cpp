// The diagnosis managers against the simulated vehicle (TARVEN LUMA 1.6 FLEX, engine system),
// in process on a manual clock: a fault reading through the fault manager and a minute of
// continuous reading through the live-data manager, described with the sample database.

#include "DebugCapture.h"
#include "FaultPlan.h"
#include "HeadlessDialogService.h"
#include "LoopbackLink.h"
#include "LoopbackTransport.h"
#include "ManualClock.h"
#include "QtPrinters.h"
#include "SampleDb.h"
#include "ScannerSimulator.h"
#include "TClassDiagBrisel.h"
#include "TClassParamManager.h"
#include "TClass_BriselConexao.h"
#include "TClass_FalhasManager.h"
#include "TListaFalhasDTB.h"
#include "VehicleSimulation.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

const QString kTarven = QStringLiteral(VEHICLES_DIR "/tarven-luma-16-flex.json");

class SimulatedVehicleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db.selectSystem(1102, 101));
        SetDialogService(&dialogs);
        auto t = std::make_unique<LoopbackTransport>(clock);
        t->Conectar(QStringLiteral("sim"));
        sim = std::make_unique<ScannerSimulator>(ScannerProfile(), std::make_unique<LoopbackLink>(*t, clock), clock);
        vehicle = std::make_unique<VehicleSimulation>(VehicleProfile::FromFile(kTarven), *sim, clock);
        diag = std::make_unique<TClassDiagBrisel>(std::make_unique<TClass_Brisel>(
            std::make_unique<TClass_BriselConexao>(TTypeConexao::tcUSB, std::move(t)), clock));
        startSystem();
    }
    void TearDown() override { SetDialogService(nullptr); }

    TClass_Brisel &b() { return diag->Brisel(); }

    // The program of system 101 loaded, its model programmed, communication started.
    void startSystem()
    {
        QString erro;
        const QByteArray nome = QByteArray("\x65\x00", 2) + "00101.FLX" + QByteArray(1, '\0');
        ASSERT_TRUE(b().EnviaAguarda("B3", HexaFromBytes(nome), "55 B3", 20000, erro));
        const QString guid = b().GetSendAndWaitList().AddAndGet("00", 30000);
        ASSERT_TRUE(b().AguardaComando(guid, erro));
        ASSERT_NO_THROW(b().ProgramarModeloFLX(2));
        ASSERT_NO_THROW(b().InicioComunicacao());
        pump(2000, [&] { return b().GetProtocoloAtivo() == TTypeStatusProtocolo::protAtivo; });
        ASSERT_EQ(b().GetProtocoloAtivo(), TTypeStatusProtocolo::protAtivo);
    }

    // Runs the fault manager's step timers until its list is ready (or a minute has passed).
    void pumpFaults(TClass_FalhasManager &manager, const int &prontas)
    {
        pump(
            60000, [&] { return prontas > 0; },
            [&] {
                manager.TmrControl().RunDue();
                manager.TmrAguardaFalhas().RunDue();
            });
    }

    // A screen's 25 ms timer: read and dispatch what came, then let the time pass; `each`
    // runs after every tick. Until `done` or `ms` have passed.
    void pump(qint64 ms, const std::function<bool()> &done = {}, const std::function<void()> &each = {})
    {
        const qint64 end = clock.nowMs() + ms;
        while (clock.nowMs() < end && !(done && done())) {
            QString e;
            b().FazerLeitura(e);
            if (b().GetTemFramePraTratar())
                b().TrataFrameEmLista();
            if (each)
                each();
            clock.advance(25);
        }
    }

    SampleDb db;
    HeadlessDialogService dialogs;
    ManualClock clock;
    std::unique_ptr<ScannerSimulator> sim;
    std::unique_ptr<VehicleSimulation> vehicle;
    std::unique_ptr<TClassDiagBrisel> diag; // last: destroyed first
};

TEST_F(SimulatedVehicleTest, FaultReadingDescribesEveryFormAndReportsThemBack)
{
    TListaFalhasDTB lista, estatistica;
    int prontas = 0;
    TClass_FalhasManager manager([this] { return diag.get(); }, lista, estatistica, db.menu(), clock);
    const EventToken pronta = manager.FEventDtcListReady.Subscribe([&] { ++prontas; });
    manager.SolicitaFalhas();
    pumpFaults(manager, prontas);
    ASSERT_EQ(prontas, 1);

    QStringList vistas;
    for (const auto &f : lista.Lista())
        vistas << f->FFalhaPC + QLatin1Char('|') + f->GetDescCompleta();
    EXPECT_EQ(vistas, (QStringList{
                          "P0300|Random or multiple misfires detected - Stored during an earlier trip. - Present",
                          "U0121|Lost communication with ABS module - Signal implausible. - Intermittent",
                          QStringLiteral("1234|Código reservado"),
                          "P0171|Mixture too lean, bank 1 - Stored",
                          "P0115|Coolant temperature sensor: circuit fault - Present",
                      }));
    // Each went back to the vehicle's scanner with the total and its position (records are the
    // command byte, then the data).
    QStringList informadas;
    for (const QByteArray &r : vehicle->InfoRecords())
        if (r.size() > 4 && r[0] == 0x64 && r[1] == 0x07)
            informadas << QStringLiteral("%1/%2 %3")
                              .arg(int(r[3]))
                              .arg(int(r[2]))
                              .arg(QString::fromLatin1(r.mid(4).split('\0').first()));
    EXPECT_EQ(informadas, (QStringList{"1/5 P0300", "2/5 U0121", "3/5 1234", "4/5 P0171", "5/5 P0115"}));
    for (const auto &f : estatistica.Lista())
        EXPECT_TRUE(f->FEnviadoBs);
}

TEST_F(SimulatedVehicleTest, AMinuteOfContinuousReading)
{
    TClassParamManager m(b());
    for (quint16 id : {268, 261, 1005, 1003, 276}) {
        TClassParamContinuo *p = m.AddParam(TClassParamContinuo(id, QString::number(id), QString()));
        p->FVisible = id != 276;
    }
    m.GetParamByID(276)->FFixado = true;
    m.ClearParamIA();
    m.AddParamIA(268); // reference values in the system's AI group
    m.AddParamIA(261); // none: never collected
    ASSERT_EQ(m.FParamIAManager.FPARAMS.size(), 1u);
    m.AssignEvents();
    ASSERT_TRUE(m.IniciaContinuo());

    int refrescos = 0;
    double rpmMin = 1e9, rpmMax = -1e9;
    QLocale c = QLocale::c();
    pump(60000, {}, [&] {
        if (!m.FValorAlterado)
            return;
        m.FValorAlterado = false;
        ++refrescos;
        const QString rpm = m.GetParamByID(268)->GetValorFormatado(c);
        if (!rpm.isEmpty()) {
            rpmMin = std::min(rpmMin, rpm.toDouble());
            rpmMax = std::max(rpmMax, rpm.toDouble());
        }
    });
    EXPECT_TRUE(b().GetEmContinuo());
    // One frame every 250 ms, and something changes in nearly every one.
    EXPECT_GE(refrescos, 200);
    EXPECT_LE(refrescos, 241);
    EXPECT_EQ(m.GetParamByID(268)->FFormato, 0x11);
    EXPECT_EQ(m.GetParamByID(1005)->FFormato, 0x82);
    EXPECT_GE(rpmMin, 780);
    EXPECT_LE(rpmMax, 3200);
    EXPECT_GT(rpmMax - rpmMin, 1000);
    // The coolant warms up over the minute from 24 degrees.
    const double agua = m.GetParamByID(261)->GetValorFormatado(c).toDouble();
    EXPECT_GT(agua, 24.5);
    EXPECT_LT(agua, 40);
    EXPECT_EQ(m.GetParamByID(1003)->FFormato, 0x8F);
    EXPECT_EQ(m.FParamIAManager.GetProgresso(), 100);
    EXPECT_GE(m.FParamIAManager.FPARAMS[0].FLAST_IA_VALUE, 780);

    m.PararContinuo();
    EXPECT_FALSE(b().GetEmContinuo());
    EXPECT_FALSE(vehicle->Streaming());
    EXPECT_FALSE(m.GetParamByID(268)->FVisible);
    m.FreeEvents();
}

} // namespace

// The end of the faults reaches the fault manager and another listener at once; once the
// manager is gone only the other one hears the next reading.
TEST_F(SimulatedVehicleTest, TwoListenersHearTheEndOfTheFaultsAndAGoneOneNoMore)
{
    TListaFalhasDTB lista, estatistica;
    int prontas = 0, fimOutro = 0, framesOutro = 0;
    const EventToken outro = b().Event_FalhaRecebida.Subscribe([&] { ++fimOutro; });
    const EventToken frames =
        b().Event_DadosFalhasRecebidos.Subscribe([&](quint8, const HexaString &) { ++framesOutro; });
    {
        TClass_FalhasManager manager([this] { return diag.get(); }, lista, estatistica, db.menu(), clock);
        const EventToken pronta = manager.FEventDtcListReady.Subscribe([&] { ++prontas; });
        manager.SolicitaFalhas();
        pumpFaults(manager, prontas);
    }
    ASSERT_EQ(prontas, 1);
    EXPECT_EQ(fimOutro, 1);
    EXPECT_EQ(lista.Count(), 5);
    const size_t registros = diag->ListaFalhas().size();
    EXPECT_GT(framesOutro, 0) << "the facade's decoder and this listener both get the fault frames";
    EXPECT_EQ(registros, 5u);

    lista.Clear();
    ASSERT_TRUE(diag->SolicitaFalhas());
    pump(10000, [&] { return fimOutro == 2; });
    EXPECT_EQ(fimOutro, 2);
    EXPECT_EQ(diag->ListaFalhas().size(), registros);
    EXPECT_EQ(lista.Count(), 0) << "the destroyed manager was not called";
}
