// TClass_Brisel: diagnostic commands.
#include "TClass_Brisel.h"

#include "TClassSystemDebug.h"

void TClass_Brisel::ComandoIniciaContinuo()
{
    // Marked before sending: the first live-data frame may come right behind the ack.
    FContinuoSolicitado = true;
    QString erro;
    if (EnviaAguarda(QStringLiteral("31"), FModeloFLX, QStringLiteral("55 31"), 20000, erro)) {
        if (Event_EmContinuo)
            Event_EmContinuo();
        return;
    }
    AddDebug(erro.isEmpty() ? QStringLiteral("Erro ao iniciar continuo") : QStringLiteral("ComandoIniciaContinuo: ") + erro);
}

bool TClass_Brisel::ComandoFinalizaContinuo()
{
    FContinuoSolicitado = false;
    QString erro;
    const bool ok = EnviaAguarda(QStringLiteral("32"), FModeloFLX, QStringLiteral("55 32"), 10000, erro);
    if (!erro.isEmpty())
        AddDebug(QStringLiteral("ComandoFinalizaContinuo: ") + erro);
    LimpaEstadoContinuo();
    return ok;
}
