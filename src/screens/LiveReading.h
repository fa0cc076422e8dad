#pragma once

#include <functional>

class ScreenBase;
class TClass_Brisel;

// What the live-data list, the gauges and the chart do alike while they read: the silence
// rule and the answer to a reading that would not start.
class LiveReading
{
public:
    // Seconds without anything from the scanner before the wait status shows.
    static constexpr int kSilencioS = 31;

    // The silence rule, on every step of the reading: after kSilencioS seconds the wait status
    // shows (not over a message or progress, and once), unless the scanner asked to pause its
    // keep-alive, which starts the count again. True while the scanner is silent.
    static bool VerificaSilencio(TClass_Brisel &_Brisel, const std::function<bool()> &_KeepAlivePausado);

    // A reading that did not start: nothing will come, so the technician is told rather than
    // left under the wait status, and _Sai leaves the screen once the message is closed
    // (not called when _Tela has gone meanwhile).
    static void AvisaFalhaInicio(ScreenBase &_Tela, std::function<void()> _Sai);
};
