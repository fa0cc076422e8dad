/*
 * Shared steps for live readings. A silence check runs on each reading step against the scanner's
 * time since its last command, and a message is shown when a reading fails to start.
 */
#include "LiveReading.h"

#include "DialogService.h"
#include "ScreenBase.h"
#include "TClassSystemDebug.h"
#include "TClass_Brisel.h"

#include <QPointer>

bool LiveReading::VerificaSilencio(TClass_Brisel &_Brisel, const std::function<bool()> &_KeepAlivePausado)
{
    if (_Brisel.GetTempoUltComando() < kSilencioS)
        return false;
    if (_KeepAlivePausado && _KeepAlivePausado()) {
        // A paused keep-alive restarts the count, but this step still reports silence.
        _Brisel.ResetTempoUltimoComando();
    } else if (!Dialogs().MessageShowing() && !Dialogs().StatusShowing() && !Dialogs().ProgressShowing()) {
        AddDebug(QStringLiteral("Continuo - tmrTimeout - Show Aguarde"));
        // Shown only when no message, status or progress is up, so later silent steps do not show
        // it again while it stays.
        Dialogs().WaitStatus();
    }
    return true;
}

void LiveReading::AvisaFalhaInicio(ScreenBase &_Tela, std::function<void()> _Sai)
{
    AddDebug(QStringLiteral("Falha ao iniciar contínuo"));
    Dialogs().HideStatus();
    // The QPointer becomes null if the screen is destroyed before the message is closed, so _Sai
    // is then skipped.
    QPointer<ScreenBase> tela(&_Tela);
    Dialogs().Information(QStringLiteral("Atencao"), QStringLiteral("falhaIniciarContinuo"),
                          [tela, sai = std::move(_Sai)](int) {
                              if (tela && !tela->Finished() && sai)
                                  sai();
                          });
}
