// The simulated vehicle in an automatic search (65): which systems answer and end, the result
// file the scanner keeps, and fault counts that follow a clear.

#include "ConfigError.h"
#include "HexaString.h"
#include "InProcessVehicle.h"
#include "ManualClock.h"
#include "ScannerFiles.h"
#include "TClassDiagBrisel.h"
#include "TClass_Brisel.h"
#include "TClass_BriselConexao.h"
#include "VehicleProfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

const QString kTarven = QStringLiteral(VEHICLES_DIR "/tarven-luma-16-flex.json");

// The Tarven with its ABS never finished by a search and its gearbox mute.
QString VeiculoComSistemasMudos(const QTemporaryDir &_Dir)
{
    QFile in(kTarven);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray texto = in.readAll();
    auto v = nlohmann::ordered_json::parse(texto.begin(), texto.end(), nullptr, true, true);
    for (auto &s : v["systems"]) {
        if (s["system"] == 102)
            s["autoSearch"] = "silent";
        if (s["system"] == 105)
            s["communicates"] = false;
    }
    const QString caminho = _Dir.filePath(QStringLiteral("tarven-mute.json"));
    QFile out(caminho);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::fromStdString(v.dump(1)));
    return caminho;
}

class AutoSearchSim : public ::testing::Test
{
protected:
    void Start(const QString &_Veiculo)
    {
        diag.reset();
        car = std::make_unique<InProcessVehicle>(_Veiculo, clock);
        diag = std::make_unique<TClassDiagBrisel>(std::make_unique<TClass_Brisel>(car->TakeConnection(), clock));
        car->Vehicle().searchDelayMs = 2000;
    }
    TClass_Brisel &b() { return diag->Brisel(); }

    // Hands one system over as the search screen does; true when the scanner ended it within
    // _EsperaMs.
    bool Busca(int _Indice, int _Sistema, int _ModeloFlx, const QString &_Nome, qint64 _EsperaMs = 5000)
    {
        EXPECT_TRUE(b().DefineBACommand(0x04, _Nome));
        EXPECT_TRUE(b().DefineBACommand(0x05, QStringLiteral("(15~22)")));
        EXPECT_TRUE(b().DefineBASystemInfo(4, _Indice, _ModeloFlx, 1102, _Sistema, 0, 86));
        const qint64 fim = clock.nowMs() + _EsperaMs;
        while (clock.nowMs() < fim) {
            if (b().AguardaAckComandoNew(QStringLiteral("65")))
                return true;
            clock.advance(25);
        }
        return false;
    }
    void Inicia()
    {
        ASSERT_TRUE(b().DefineBACommand(0x00, QStringLiteral("13/12/26 10:00")));
        ASSERT_TRUE(b().DefineBACommand(0x01, QStringLiteral("TARVEN")));
        ASSERT_TRUE(b().DefineBACommand(0x02, QStringLiteral("LUMA")));
        ASSERT_TRUE(b().DefineBACommand(0x03, QStringLiteral("LUMA 1.6 FLEX")));
    }
    // The scanner's result file: header length right, then its JSON.
    nlohmann::json Resultado()
    {
        const QByteArray *f = car->Sim().Files().Find(QStringLiteral("LSYSBA.INF"));
        EXPECT_NE(f, nullptr);
        if (!f)
            return {};
        const quint32 tamanho = quint8((*f)[0]) | (quint8((*f)[1]) << 8) | (quint8((*f)[2]) << 16);
        EXPECT_EQ(qsizetype(tamanho), f->size() - ScannerFiles::kHeaderBytes);
        QByteArray texto = f->mid(ScannerFiles::kHeaderBytes);
        texto.chop(1); // the closing zero
        return nlohmann::json::parse(QString::fromLatin1(texto).toStdString());
    }
    // Loads system _Sistema and clears its faults.
    void ApagaFalhas(int _Sistema, int _ModeloFlx)
    {
        QByteArray data;
        data.append(char(_Sistema & 0xFF));
        data.append(char(_Sistema >> 8));
        data.append(QStringLiteral("%1.FLX").arg(_Sistema, 5, 10, QLatin1Char('0')).toLatin1());
        data.append('\0');
        QString erro;
        ASSERT_TRUE(b().EnviaAguarda("B3", HexaFromBytes(data), "55 B3", 20000, erro));
        ASSERT_NO_THROW(b().ProgramarModeloFLX(_ModeloFlx));
        ASSERT_TRUE(diag->ApagaFalhas());
    }

    ManualClock clock;
    QTemporaryDir dir;
    std::unique_ptr<InProcessVehicle> car;
    std::unique_ptr<TClassDiagBrisel> diag; // destroyed first
};

} // namespace

// Each system handed over is found only when the vehicle has it and its ECU talks; a system
// marked silent never ends; the result file is rewritten from the search.
TEST_F(AutoSearchSim, TheResultComesFromWhatAnswered)
{
    Start(VeiculoComSistemasMudos(dir));
    // Before any search the vehicle's own file stands.
    EXPECT_EQ(Resultado()["STR_DATA"], "12/06/2025 10:14:32");
    Inicia();
    const struct
    {
        int sistema, modeloFlx;
        const char *nome;
        bool termina;
    } casos[] = {
        {101, 2, "MOTRONIX T4 FLEX", true},
        {102, 1, "ABS BR9", false}, // silent
        {105, 1, "AUTOSHIFT 6", true}, // does not communicate
        {101, 1, "MOTRONIX T4", true}, // another program model: not this vehicle's
    };
    int indice = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Busca(++indice, c.sistema, c.modeloFlx, QString::fromLatin1(c.nome), 61000), c.termina);
    }
    const nlohmann::json r = Resultado();
    EXPECT_EQ(r["STR_DATA"], "13/12/26 10:00");
    EXPECT_EQ(r["STR_MONTADORA"], "TARVEN");
    EXPECT_EQ(r["STR_GRUPO_MODELO"], "LUMA");
    EXPECT_EQ(r["STR_MODELO"], "LUMA 1.6 FLEX");
    EXPECT_EQ(r["MODELO_ID"], 1102);
    EXPECT_EQ(r["CATEGORIA"], 0);
    ASSERT_EQ(r["SISTEMAS_COMUNI"].size(), 1u) << r.dump();
    EXPECT_EQ(r["SISTEMAS_COMUNI"][0]["SISTEMA_ID"], 101);
    EXPECT_EQ(r["SISTEMAS_COMUNI"][0]["STR_SISTEMA"], "MOTRONIX T4 FLEX");
    EXPECT_EQ(r["SISTEMAS_COMUNI"][0]["STR_ANO"], "(15~22)");
    EXPECT_EQ(r["SISTEMAS_COMUNI"][0]["QTD_DTC"], 5);

    // A new search starts a new result.
    Inicia();
    EXPECT_TRUE(Busca(1, 105, 1, QStringLiteral("AUTOSHIFT 6")));
    EXPECT_TRUE(Resultado()["SISTEMAS_COMUNI"].empty());
}

// The count is the faults the ECU holds now: a clear lowers it, also after another system was
// loaded in between, and a system never cleared keeps all of its faults.
TEST_F(AutoSearchSim, ACountFollowsAClearOfFaults)
{
    Start(kTarven);
    ApagaFalhas(101, 2);
    if (HasFatalFailure())
        return;
    ApagaFalhas(102, 1);
    if (HasFatalFailure())
        return;
    Inicia();
    EXPECT_TRUE(Busca(1, 101, 2, QStringLiteral("MOTRONIX T4 FLEX")));
    EXPECT_TRUE(Busca(2, 105, 1, QStringLiteral("AUTOSHIFT 6")));
    const nlohmann::json r = Resultado();
    ASSERT_EQ(r["SISTEMAS_COMUNI"].size(), 2u) << r.dump();
    EXPECT_EQ(r["SISTEMAS_COMUNI"][0]["QTD_DTC"], 1) << "only the persistent fault stays";
    EXPECT_EQ(r["SISTEMAS_COMUNI"][1]["QTD_DTC"], 2);
}

TEST(AutoSearchProfile, OnlyKnownModes)
{
    const auto perfil = [](const char *_Modo) {
        return VehicleProfile::FromJson(QByteArray(R"({"systems": [{"system": 101, "modelFlx": 2, "autoSearch": ")")
                                            + _Modo + "\"}]}",
                                        QStringLiteral("test"));
    };
    EXPECT_TRUE(perfil("silent").systems[0].autoSearchSilent);
    EXPECT_FALSE(perfil("ends").systems[0].autoSearchSilent);
    try {
        perfil("never");
        ADD_FAILURE() << "an unknown mode was taken";
    } catch (const ConfigError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("$.systems[0].autoSearch"))) << e.message().toStdString();
    }
}
