/*
 * Logs the fault index and tells the user this workshop-assistant option is unavailable in this
 * version.
 */
#include "WorkshopAssistant.h"

#include "DialogService.h"
#include "TClassSystemDebug.h"

void WorkshopAssistant::ExplicaFalha(int _IndiceFalha)
{
    AddDebug(QStringLiteral("Assistente de oficina indisponível nesta versão, falha ") + QString::number(_IndiceFalha));
    Dialogs().Information(QStringLiteral("Informacao"), QStringLiteral("opcaoIndisponivelNestaVersao"));
}
