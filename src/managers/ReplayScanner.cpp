#include "ReplayScanner.h"

#include "Clock.h"
#include "FrameBrisel.h"
#include "LoopbackTransport.h"
#include "RecordingReader.h"
#include "TClassParamBase.h"
#include "TClassSystemDebug.h"
#include "VocabularioBrisel.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kVelocidadeMax = 64.0;
constexpr double kVelocidadeMin = 1.0 / 64.0;
// An M the session has not told yet: frames still need the two bytes before the entries.
const char kModeloPadrao[] = "00 00";

// The four value bytes as the scanner sends them (the stored order reversed, except text).
HexaString bytesNoFio(const RecordedValue &_v)
{
    QByteArray valor = _v.valor.left(4);
    valor.append(QByteArray(4 - valor.size(), '\0'));
    return TClassParamBase::ValorDaEntrada(_v.formato, HexaFromBytes(valor));
}

} // namespace

ReplayScanner::ReplayScanner(LoopbackTransport &_transport, Clock &_clock, const RecordingReader &_gravacao)
    : FTransport(_transport), FClock(_clock), FValores(_gravacao.Valores()),
      FInicioMonoMs(_gravacao.Header().inicioMonoMs), FInicioWallMs(_gravacao.Header().inicioWallMs),
      FModelo(_gravacao.Header().modeloFlx), FSelf(std::make_shared<ReplayScanner *>(this))
{
    // A recording's values are in arrival order; a clock that went back must not reorder.
    std::stable_sort(FValores.begin(), FValores.end(),
                     [](const RecordedValue &a, const RecordedValue &b) { return a.monoMs < b.monoMs; });
    if (!FValores.empty()) {
        FInicioMonoMs = std::min(FInicioMonoMs, FValores.front().monoMs);
        FDuracaoMs = FValores.back().monoMs - FInicioMonoMs;
    }
    if (HexaCount(FModelo) != 2)
        FModelo = QString::fromLatin1(kModeloPadrao);
    FBaseRelogioMs = FClock.nowMs();

    const std::weak_ptr<ReplayScanner *> self = FSelf;
    FTransport.onWrite = [self](const QByteArray &_bytes) {
        if (const auto s = self.lock())
            (*s)->Recebe(_bytes);
    };
    FTransport.onRead = [self] {
        if (const auto s = self.lock())
            (*s)->Envia();
    };
}

ReplayScanner::~ReplayScanner() = default;

qint64 ReplayScanner::PosicaoMs() const
{
    if (FPausado)
        return FBasePosicaoMs;
    const qint64 decorrido = FClock.nowMs() - FBaseRelogioMs;
    return std::min(FDuracaoMs, FBasePosicaoMs + qint64(std::floor(double(decorrido) * FVelocidade)));
}

void ReplayScanner::SetVelocidade(double _fator)
{
    if (!std::isfinite(_fator))
        return;
    FBasePosicaoMs = PosicaoMs();
    FBaseRelogioMs = FClock.nowMs();
    FVelocidade = std::clamp(_fator, kVelocidadeMin, kVelocidadeMax);
}

void ReplayScanner::Pausa()
{
    if (FPausado)
        return;
    FBasePosicaoMs = PosicaoMs();
    FPausado = true;
}

void ReplayScanner::Continua()
{
    if (!FPausado)
        return;
    FBaseRelogioMs = FClock.nowMs();
    FPausado = false;
}

void ReplayScanner::Posiciona(qint64 _posicaoMs)
{
    FBasePosicaoMs = std::clamp<qint64>(_posicaoMs, 0, FDuracaoMs);
    FBaseRelogioMs = FClock.nowMs();
    const qint64 alvo = FInicioMonoMs + FBasePosicaoMs;
    // A jump back plays again what follows; a jump forward leaves out what lies between.
    FProximo = size_t(std::lower_bound(FValores.begin(), FValores.end(), alvo,
                                       [](const RecordedValue &v, qint64 t) { return v.monoMs < t; })
                      - FValores.begin());
}

void ReplayScanner::PulaAtePosicao()
{
    const qint64 limite = FInicioMonoMs + PosicaoMs();
    while (FProximo < FValores.size() && FValores[FProximo].monoMs <= limite)
        ++FProximo;
}

void ReplayScanner::Responde(const TDefComando &_def, const HexaString &_variavel)
{
    // The reply is the pattern the session waits for: its first byte the command.
    const HexaString padrao = _def.Padrao(_variavel);
    const int n = HexaCount(padrao);
    FTransport.InjectHex(BuildFrame(HexaByte(padrao, 0), n > 1 ? HexaRange(padrao, 1, n - 1) : HexaString()));
}

void ReplayScanner::Recebe(const QByteArray &_bytes)
{
    const HexaString frame = HexaFromBytes(_bytes);
    if (!FrameValido(frame))
        return;
    const auto cmd = TComandoBrisel(FrameCmd(frame));
    const HexaString dados = FrameData(frame);
    const int n = HexaCount(dados);
    // The live-data commands carry the program's M (none before a program was loaded); the
    // frames give it back. A parameter's configuration adds its ID and one byte.
    const bool dadosAoVivo = cmd == TComandoBrisel::cbLimpaPIDS || cmd == TComandoBrisel::cbConfiguraPID
                             || cmd == TComandoBrisel::cbSelecionaTodosPids || cmd == TComandoBrisel::cbIniciaContinuo
                             || cmd == TComandoBrisel::cbFinalizaContinuo;
    const int bytesModelo = cmd == TComandoBrisel::cbConfiguraPID ? n - 3 : n;
    if (dadosAoVivo && bytesModelo == 2)
        FModelo = HexaRange(dados, 0, 1);

    switch (cmd) {
    case TComandoBrisel::cbProgramarModelo:
        if (n == 2)
            FModelo = dados;
        Responde(Cmd::ProgramarModeloFLX, FModelo);
        break;
    case TComandoBrisel::cbLimpaPIDS:
        FSelecionados.clear();
        Responde(Cmd::LimpaPIDS);
        break;
    case TComandoBrisel::cbConfiguraPID:
        if (n >= 3) {
            FSelecionados.insert(quint16(HexaToInt(HexaRange(dados, n - 3, n - 2))));
            Responde(Cmd::ConfiguraPID, HexaRange(dados, 0, n - 2));
        }
        break;
    case TComandoBrisel::cbSelecionaTodosPids:
        for (const RecordedValue &v : FValores)
            FSelecionados.insert(v.id);
        Responde(Cmd::SelecionaTodosPids);
        break;
    case TComandoBrisel::cbIniciaContinuo:
        // The values before now were not asked for.
        PulaAtePosicao();
        FTransmitindo = true;
        Responde(Cmd::IniciaContinuo);
        break;
    case TComandoBrisel::cbFinalizaContinuo:
        FTransmitindo = false;
        Responde(Cmd::FinalizaContinuo);
        break;
    case TComandoBrisel::cbDiagnosticoAtivo:
        Responde(Cmd::DiagnosticoAtivo);
        break;
    case TComandoBrisel::cbConexaoAtiva:
        Responde(Cmd::ConexaoAtiva);
        break;
    case TComandoBrisel::cbReset:
        FTransmitindo = false;
        Responde(Cmd::Reset);
        break;
    default:
        // Nothing else can be played back; the session's wait ends by its time-out.
        AddDebug(QStringLiteral("Reprodução - comando sem resposta: ") + HexaByte(frame, 1));
        break;
    }
}

void ReplayScanner::Envia()
{
    if (!FTransmitindo) {
        PulaAtePosicao();
        return;
    }
    const qint64 limite = FInicioMonoMs + PosicaoMs();
    const HexaString codigo = HexaComando(TComandoBrisel::cbDadosPids);
    while (FProximo < FValores.size() && FValores[FProximo].monoMs <= limite) {
        // One frame per arrival time, as they came; a longer run goes in several.
        const qint64 instante = FValores[FProximo].monoMs;
        HexaString dados = FModelo;
        int entradas = 0;
        while (FProximo < FValores.size() && FValores[FProximo].monoMs == instante
               && entradas < kEntradasPorFrame) {
            const RecordedValue &v = FValores[FProximo++];
            if (!FSelecionados.count(v.id))
                continue;
            dados = HexaAppend(dados, HexaFromIntBE(v.id, 4));
            dados = HexaAppend(dados, HexaFromIntBE(v.formato, 2));
            dados = HexaAppend(dados, bytesNoFio(v));
            ++entradas;
        }
        if (entradas > 0) {
            FTransport.InjectHex(BuildFrame(codigo, dados));
            FEnviados += entradas;
        }
    }
}
