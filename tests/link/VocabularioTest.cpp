// The session and the simulator speak from the same vocabulary.
#include "DebugCapture.h"
#include "InProcessVehicle.h"
#include "ManualClock.h"
#include "QtPrinters.h"
#include "ScannerSimulator.h"
#include "TClass_Brisel.h"
#include "TClass_BriselConexao.h"
#include "TType_Equipamento.h"
#include "VocabularioBrisel.h"

#include <QSet>

#include <set>

#include <gtest/gtest.h>

namespace {

// The commands the session sends without data.
const std::set<TComandoBrisel> kSemDados = {
    TComandoBrisel::cbReset,           TComandoBrisel::cbResetDiagnostico,
    TComandoBrisel::cbConexaoAtiva,    TComandoBrisel::cbDiagnosticoAtivo,
    TComandoBrisel::cbInformacao,      TComandoBrisel::cbNrSerie,
    TComandoBrisel::cbCanFD,           TComandoBrisel::cbVersaoFLX,
    TComandoBrisel::cbQtdDiagnosticos,
};

} // namespace

TEST(Vocabulario, EveryCommandHasOneRowAndACodeOfItsOwnName)
{
    QSet<QString> operacoes;
    for (const TDefComando *c : Cmd::kTodos) {
        SCOPED_TRACE(c->operacao);
        EXPECT_FALSE(operacoes.contains(c->operacao));
        operacoes << c->operacao;
        EXPECT_EQ(c->Codigo(), HexaFromIntBE(quint8(c->codigo), 2));
        // A command with a reply pattern waits for it.
        if (!QString(c->resposta).isEmpty()) {
            EXPECT_GT(c->timeoutMs, 0);
        }
    }
    EXPECT_EQ(HexaComando(TComandoBrisel::cbCarregaPrograma), "B3");
    EXPECT_EQ(Cmd::ConfiguraPID.Padrao("00 01 00 05"), "30 00 01 00 05");
    EXPECT_EQ(Cmd::SagenType.Padrao("02"), "66 02 FF");
    EXPECT_EQ(Cmd::ApagaFalhas.Padrao("ignored"), "55 15");
}

// A command in the table that the simulated scanner does not answer fails here: the
// simulator has a handler for every command byte of the table, and the commands that go
// without data (resets, liveness, identification) end their wait with the table's pattern.
TEST(Vocabulario, SimulatorAnswersEveryCommandOfTheTable)
{
    ManualClock clock;
    DebugCapture log;
    InProcessVehicle carro(QStringLiteral(VEHICLES_DIR "/tarven-luma-16-flex.json"), clock);
    TClass_Brisel s(carro.TakeConnection(), clock);

    int semDados = 0;
    for (const TDefComando *c : Cmd::kTodos) {
        SCOPED_TRACE(c->operacao);
        if (c->codigo == TComandoBrisel::cbAck || c->codigo == TComandoBrisel::cbPronto)
            continue; // the PC's acknowledgement and the scanner's own ready frame
        EXPECT_TRUE(carro.Sim().Handles(quint8(c->codigo)));
        if (!kSemDados.contains(c->codigo))
            continue;
        ++semDados;
        QString erro;
        EXPECT_EQ(s.EnviaAguardaResultado(c->Codigo(), {}, c->Padrao(), c->timeoutMs, erro),
                  TTypeResultadoEnvio::reRespondido)
            << qPrintable(ResultadoEnvioNome(s.GetUltimoResultado()));
    }
    EXPECT_EQ(size_t(semDados), kSemDados.size());
}

// The models this program accepts and their firmware bounds live in the model table; the
// bounds are open.
TEST(Vocabulario, AcceptedModelsAndFirmwareBounds)
{
    struct Caso
    {
        int ordinal;
        int firmware;
        bool aceito;
    };
    const Caso casos[] = {
        {3, 350, false}, {4, 322, false},  {4, 323, true},   {5, 399, true},   {4, 400, false},
        {6, 350, false}, {7, 350, true},   {8, 418, false},  {9, 499, true},   {10, 500, true},
        {13, 599, true}, {13, 600, false}, {14, 600, true},  {14, 650, false}, {15, 650, true},
        {15, 699, true}, {15, 700, false}, {16, 650, false}, {-1, 650, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << c.ordinal << " / " << c.firmware);
        EXPECT_EQ(TipoEquipamentoAceito(c.ordinal) && FirmwareEquipamentoAceito(c.ordinal, c.firmware), c.aceito);
    }
    EXPECT_FALSE(TipoEquipamentoAceito(6)); // Telvo: a V3 the program does not serve
    EXPECT_TRUE(ComandoArquivoAplicavel(6, 340, true));
    EXPECT_FALSE(ComandoArquivoAplicavel(14, 624, true));
    EXPECT_TRUE(ComandoArquivoAplicavel(14, 624, false));
    EXPECT_FALSE(ComandoArquivoAplicavel(3, 350, false));
}
