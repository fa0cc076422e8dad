#pragma once

#include "HexaString.h"
#include "RecordedValue.h"

#include <QtGlobal>

#include <memory>
#include <set>
#include <vector>

class Clock;
class LoopbackTransport;
class RecordingReader;
struct TDefComando;

// A scanner that plays a recording back: on the far end of a loopback transport it answers
// the session what a live-data screen asks (parameter list, start and stop of continuous
// reading, keep-alive) and streams the recorded values of the selected parameters as
// live-data frames at their recorded times. The session, the parameter manager and the
// screens run exactly as with a scanner.
//
// The recording's time runs on the transport's clock, scaled by the speed, and stands
// still while paused. It runs on while continuous reading is off (a screen changing pages),
// as the vehicle would: those values are not sent, as a scanner would not send them.
//
// The transport may outlive the scanner and the scanner the transport: each reaches the
// other only through callbacks the transport makes.
class ReplayScanner
{
public:
    // Most entries in one frame: 254 data bytes less M, 7 bytes each.
    static constexpr int kEntradasPorFrame = 36;

    ReplayScanner(LoopbackTransport &_transport, Clock &_clock, const RecordingReader &_gravacao);
    ~ReplayScanner();
    ReplayScanner(const ReplayScanner &) = delete;
    ReplayScanner &operator=(const ReplayScanner &) = delete;

    // 1 is real speed, 4 four times faster, 0.5 half; at most 64, no less than 1/64.
    void SetVelocidade(double _fator);
    double Velocidade() const { return FVelocidade; }
    void Pausa();
    void Continua();
    bool Pausado() const { return FPausado; }
    // Jumps to _posicaoMs of the recording (clamped to its length).
    void Posiciona(qint64 _posicaoMs);

    // Milliseconds since the start of the recording that the playback has reached.
    qint64 PosicaoMs() const;
    qint64 DuracaoMs() const { return FDuracaoMs; }
    // The wall-clock time the recording had at the current position (ms since 1970 UTC).
    qint64 HoraGravadaMs() const { return FInicioWallMs + PosicaoMs(); }
    bool Terminou() const { return PosicaoMs() >= FDuracaoMs && FProximo >= FValores.size(); }
    bool Transmitindo() const { return FTransmitindo; }
    // Values sent so far as live-data entries.
    qint64 Enviados() const { return FEnviados; }

private:
    void Recebe(const QByteArray &_bytes);
    void Envia();
    void Responde(const TDefComando &_def, const HexaString &_variavel = {});
    // Leaves out the values before the current position.
    void PulaAtePosicao();

    LoopbackTransport &FTransport;
    Clock &FClock;
    std::vector<RecordedValue> FValores;
    qint64 FInicioMonoMs = 0;
    qint64 FInicioWallMs = 0;
    qint64 FDuracaoMs = 0;
    HexaString FModelo;

    double FVelocidade = 1.0;
    bool FPausado = false;
    // The position at FBaseRelogioMs of the clock; it grows from there at the speed.
    qint64 FBasePosicaoMs = 0;
    qint64 FBaseRelogioMs = 0;

    size_t FProximo = 0;
    bool FTransmitindo = false;
    std::set<quint16> FSelecionados;
    qint64 FEnviados = 0;
    std::shared_ptr<ReplayScanner *> FSelf;
};
