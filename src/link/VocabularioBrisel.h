#pragma once

#include "HexaString.h"

#include <QtGlobal>

#include <array>
#include <optional>

// The scanner protocol's vocabulary: command bytes, what answers each command and how long
// to wait, and which frames the scanner sends on its own. The session, the simulator and the
// tests read these tables; a command's hex literal anywhere else is a smell.

// Command bytes; the value is the byte on the wire.
enum class TComandoBrisel : quint8 {
    cbPronto = 0x00, // the ready frame that ends a program load or a diagnosis reset
    cbVersaoFLX = 0x0F,
    cbProgramarModelo = 0x11,
    cbInicioComunicacao = 0x12,
    cbSolicitaFalhas = 0x13,
    cbCodigoUCE = 0x14,
    cbApagaFalhas = 0x15,
    cbConfiguraAtuador = 0x20,
    cbIniciaAtuador = 0x21,
    cbIncAtuador = 0x22,
    cbDecAtuador = 0x23,
    cbFinalizaAtuador = 0x24,
    cbConfiguraAjuste = 0x27,
    cbIniciaAjuste = 0x28,
    cbIncAjuste = 0x29,
    cbDecAjuste = 0x2A,
    cbFinalizaAjuste = 0x2B,
    cbPassoAtuador = 0x2D,
    cbPassoAjuste = 0x2E,
    cbConfiguraPID = 0x30,
    cbIniciaContinuo = 0x31,
    cbFinalizaContinuo = 0x32,
    cbSelecionaTodosPids = 0x35,
    // The scanner streams live data in frames of the same byte: M, then 7-byte entries.
    cbDadosPids = 0x35,
    cbLimpaPIDS = 0x36,
    cbAck = 0x55,
    cbEntradaDados = 0x56,
    cbEntradaDadosNew = 0x59,
    cbProgramarAdaptador = 0x61,
    cbStartLogV4 = 0x62,
    cbInfoLastSystem = 0x64,
    cbBuscaAutomatica = 0x65,
    cbSagen = 0x66,
    cbCanFD = 0x67,
    cbSgw = 0x68,
    cbNrSerie = 0x69,
    cbInformacao = 0x72,
    cbReset = 0x74,
    cbHardReset = 0x76,
    cbResetDiagnostico = 0x7A,
    cbConexaoAtiva = 0x80,
    cbCarregaPrograma = 0xB3,
    cbQtdDiagnosticos = 0xBE,
    cbParteArquivo = 0xBF,
    cbTamanhoArquivo = 0xC0,
    cbArquivo = 0xC4,
    cbVIN = 0xC6,
    cbDiagnosticoAtivo = 0xDA,
};

// "B3" for cbCarregaPrograma.
HexaString HexaComando(TComandoBrisel _Comando);

// One operation of the session: the command it sends, the reply pattern that ends its wait
// and the time-out. A pattern holds "%1" where the reply repeats the command's variable part
// (M and an ID, a subcommand). Time-out 0: sent without waiting for a reply.
struct TDefComando
{
    const char *operacao;
    TComandoBrisel codigo;
    const char *resposta;
    int timeoutMs;
    // The fixed message of the LinkError the operation raises when unanswered; nullptr for
    // operations that report through their result.
    const char *erro;
    // Whether an error text of the wait is logged as operacao + ": " + text.
    bool logaErro;

    HexaString Codigo() const { return HexaComando(codigo); }
    HexaString Padrao(const HexaString &_Variavel = {}) const;
};

namespace Cmd {
// Reset and liveness.
inline constexpr TDefComando Reset{"Reset", TComandoBrisel::cbReset, "55 74", 5000, nullptr, false};
inline constexpr TDefComando HardReset{"HardReset", TComandoBrisel::cbHardReset, "", 0, nullptr, false};
inline constexpr TDefComando ResetDiagnostico{
    "ResetDiagnostico", TComandoBrisel::cbResetDiagnostico, "00", 10000, nullptr, false};
inline constexpr TDefComando ConexaoAtiva{"ConexaoAtiva", TComandoBrisel::cbConexaoAtiva, "55 80", 5000, nullptr,
                                          false};
inline constexpr TDefComando DiagnosticoAtivo{
    "DiagnosticoAtivo", TComandoBrisel::cbDiagnosticoAtivo, "55 DA", 3000, nullptr, false};
inline constexpr TDefComando RespondeAck{"RespondeAck", TComandoBrisel::cbAck, "", 0, nullptr, false};
// Device identification.
inline constexpr TDefComando Informacao{"Dados72", TComandoBrisel::cbInformacao, "72", 2000, nullptr, false};
inline constexpr TDefComando NrSerie{"GetNrSerie", TComandoBrisel::cbNrSerie, "69", 5000, nullptr, false};
inline constexpr TDefComando CanFD{"GetCanFD_OK", TComandoBrisel::cbCanFD, "67", 3000, nullptr, false};
inline constexpr TDefComando VersaoFLX{"GetVersaoFLX", TComandoBrisel::cbVersaoFLX, "0F", 10000, nullptr, false};
inline constexpr TDefComando QtdDiagnosticos{
    "GetQtdDiagnosticos", TComandoBrisel::cbQtdDiagnosticos, "BE", 3000, nullptr, false};
inline constexpr TDefComando CodigoUCE{"GetUCE", TComandoBrisel::cbCodigoUCE, "55 14", 3000, nullptr, false};
// System program and communication.
inline constexpr TDefComando ProgramarModeloFLX{"ProgramarModeloFLX",
                                                TComandoBrisel::cbProgramarModelo,
                                                "01 %1",
                                                6000,
                                                "Programação modelo cf não respondida.",
                                                true};
inline constexpr TDefComando ProgramarAdaptador{"ProgramarAdaptador",
                                                TComandoBrisel::cbProgramarAdaptador,
                                                "55 61",
                                                10000,
                                                "Programação adaptador não respondida.",
                                                true};
inline constexpr TDefComando InicioComunicacao{"InicioComunicacao",
                                               TComandoBrisel::cbInicioComunicacao,
                                               "55 12",
                                               10000,
                                               "inicio de comunicação não respondida.",
                                               true};
// Faults.
inline constexpr TDefComando SolicitaFalhas{
    "SolicitaFalhas", TComandoBrisel::cbSolicitaFalhas, "55 13", 5000, nullptr, true};
inline constexpr TDefComando ApagaFalhas{"ApagaFalhas", TComandoBrisel::cbApagaFalhas, "55 15", 3000, nullptr, true};
// Live data.
inline constexpr TDefComando LimpaPIDS{"LimpaPIDS", TComandoBrisel::cbLimpaPIDS, "F8", 3000, nullptr, true};
inline constexpr TDefComando ConfiguraPID{"ConfiguraPID", TComandoBrisel::cbConfiguraPID, "30 %1", 3000, nullptr, true};
inline constexpr TDefComando SelecionaTodosPids{
    "SelecionaTodosPids", TComandoBrisel::cbSelecionaTodosPids, "55 35", 3000, "Falha ao configurar parametros", true};
inline constexpr TDefComando IniciaContinuo{
    "ComandoIniciaContinuo", TComandoBrisel::cbIniciaContinuo, "55 31", 20000, nullptr, false};
inline constexpr TDefComando FinalizaContinuo{
    "ComandoFinalizaContinuo", TComandoBrisel::cbFinalizaContinuo, "55 32", 10000, nullptr, true};
// Actuator tests.
inline constexpr TDefComando ConfiguraAtuador{
    "ConfiguraAtuador", TComandoBrisel::cbConfiguraAtuador, "02 %1", 3000, "Falha ao configurar atuador: ", true};
inline constexpr TDefComando IniciaAtuador{
    "IniciaAtuador", TComandoBrisel::cbIniciaAtuador, "55 21", 3000, nullptr, true};
inline constexpr TDefComando IncAtuador{"IncAtuador", TComandoBrisel::cbIncAtuador, "55 22", 10000, nullptr, true};
inline constexpr TDefComando DecAtuador{"DecAtuador", TComandoBrisel::cbDecAtuador, "55 23", 3000, nullptr, true};
inline constexpr TDefComando FinalizaAtuador{
    "FinalizaAtuador", TComandoBrisel::cbFinalizaAtuador, "55 24", 20000, "Falha ao finalizar atuador: ", true};
inline constexpr TDefComando PassoAtuador{"PassoAtuador", TComandoBrisel::cbPassoAtuador, "55 2D", 3000, nullptr, true};
// Adjustments.
inline constexpr TDefComando ConfiguraAjuste{
    "ConfiguraAjuste", TComandoBrisel::cbConfiguraAjuste, "06 %1", 3000, "Falha ao configurar ajuste: ", true};
inline constexpr TDefComando IniciaAjuste{"IniciaAjuste", TComandoBrisel::cbIniciaAjuste, "55 28", 3000, nullptr, true};
inline constexpr TDefComando IncAjuste{"IncAjuste", TComandoBrisel::cbIncAjuste, "55 29", 3000, nullptr, true};
inline constexpr TDefComando DecAjuste{"DecAjuste", TComandoBrisel::cbDecAjuste, "55 2A", 3000, nullptr, true};
inline constexpr TDefComando FinalizaAjuste{
    "FinalizaAjuste", TComandoBrisel::cbFinalizaAjuste, "55 2B", 20000, "Falha ao finalizar ajuste: ", true};
inline constexpr TDefComando PassoAjuste{"PassoAjuste", TComandoBrisel::cbPassoAjuste, "55 2E", 3000, nullptr, true};
// Answers to the scanner.
inline constexpr TDefComando RespondeEntradaDados{
    "RespondeEntradaDados", TComandoBrisel::cbEntradaDados, "55 56", 3000, "Falha na entrada de dados", true};
inline constexpr TDefComando RespondeEntradaDadosNew{
    "RespondeEntradaDadosNew", TComandoBrisel::cbEntradaDadosNew, "55 59", 3000, "Falha na entrada de dados new", true};
// What the scanner keeps about the vehicle, its log, the automatic search, the AI exchange.
inline constexpr TDefComando InfoLastSystem{
    "RequestSetInfoLastSystem", TComandoBrisel::cbInfoLastSystem, "55 64", 10000, nullptr, false};
inline constexpr TDefComando StartLogV4{
    "RequestStartLogV4", TComandoBrisel::cbStartLogV4, "55 62", 40000, nullptr, false};
inline constexpr TDefComando BuscaAutomatica{
    "DefineBACommand", TComandoBrisel::cbBuscaAutomatica, "55 65", 10000, nullptr, false};
inline constexpr TDefComando CheckSagen{"RequestCheckSAGEN", TComandoBrisel::cbSagen, "66 00", 10000, nullptr, false};
// The time-out depends on the kind asked (RequestSAGENType): this is the shortest.
inline constexpr TDefComando SagenType{"RequestSAGENType", TComandoBrisel::cbSagen, "66 %1 FF", 30000, nullptr, false};
inline constexpr TDefComando VIN{"RequestVIN", TComandoBrisel::cbVIN, "C6 00", 5000, nullptr, true};
// Security gateway: a subcommand answered by 68 and the subcommand, or blocks acknowledged.
inline constexpr TDefComando Sgw{"SGW", TComandoBrisel::cbSgw, "68 %1", 5000, nullptr, true};
inline constexpr TDefComando SgwBloco{"SGW_Bloco", TComandoBrisel::cbSgw, "55 68", 5000, nullptr, true};
// Program load and files.
inline constexpr TDefComando CarregaPrograma{"CarregarFLX", TComandoBrisel::cbCarregaPrograma, "55 B3", 20000, nullptr,
                                             false};
inline constexpr TDefComando ProgramaPronto{
    "CarregarFLX - pronto", TComandoBrisel::cbPronto, "00", 30000, nullptr, false};
inline constexpr TDefComando TamanhoArquivo{
    "RequestFileSize", TComandoBrisel::cbTamanhoArquivo, "C0", 10000, nullptr, false};
inline constexpr TDefComando Arquivo{"RequestFileBytesC4", TComandoBrisel::cbArquivo, "", 0, nullptr, false};
// Answered by raw bytes, not a frame: RequestFileBytesBF waits for them itself.
inline constexpr TDefComando ParteArquivo{
    "RequestFileBytesBF", TComandoBrisel::cbParteArquivo, "", 5000, nullptr, false};

// Every operation above, in that order.
inline constexpr auto kTodos = std::to_array<const TDefComando *>({
    &Reset,
    &HardReset,
    &ResetDiagnostico,
    &ConexaoAtiva,
    &DiagnosticoAtivo,
    &RespondeAck,
    &Informacao,
    &NrSerie,
    &CanFD,
    &VersaoFLX,
    &QtdDiagnosticos,
    &CodigoUCE,
    &ProgramarModeloFLX,
    &ProgramarAdaptador,
    &InicioComunicacao,
    &SolicitaFalhas,
    &ApagaFalhas,
    &LimpaPIDS,
    &ConfiguraPID,
    &SelecionaTodosPids,
    &IniciaContinuo,
    &FinalizaContinuo,
    &ConfiguraAtuador,
    &IniciaAtuador,
    &IncAtuador,
    &DecAtuador,
    &FinalizaAtuador,
    &PassoAtuador,
    &ConfiguraAjuste,
    &IniciaAjuste,
    &IncAjuste,
    &DecAjuste,
    &FinalizaAjuste,
    &PassoAjuste,
    &RespondeEntradaDados,
    &RespondeEntradaDadosNew,
    &InfoLastSystem,
    &StartLogV4,
    &BuscaAutomatica,
    &CheckSagen,
    &SagenType,
    &VIN,
    &Sgw,
    &SgwBloco,
    &CarregaPrograma,
    &ProgramaPronto,
    &TamanhoArquivo,
    &Arquivo,
    &ParteArquivo,
});
} // namespace Cmd

// A frame the scanner sends on its own: how many data bytes its fields need, and whether the
// PC acknowledges it (the scanner repeats an unacknowledged one).
struct TDefFrameEspontaneo
{
    quint8 codigo;
    int dadosMin;
    bool pedeAck;
};

// The unsolicited frames that need data or an acknowledgement; any other frame the dispatch
// knows needs neither.
inline constexpr std::array<TDefFrameEspontaneo, 17> kFramesEspontaneos{{
    {0x15, 2, false},
    {0x43, 0, true},
    {0x45, 0, true},
    {0x46, 6, false},
    {0x47, 6, false},
    {0x4F, 4, true},
    {0x50, 0, true},
    {0x51, 0, true},
    {0x52, 8, true},
    {0x53, 6, true},
    {0x54, 0, true},
    {0x56, 5, true},
    {0x57, 8, false},
    {0x58, 8, false},
    {0x59, 7, true},
    {0x66, 2, false},
    {0x68, 1, false},
}};
// The row of _Codigo, or nullptr.
const TDefFrameEspontaneo *FrameEspontaneo(quint8 _Codigo);
