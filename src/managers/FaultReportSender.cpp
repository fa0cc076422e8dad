/*
 * Ignores its arguments: it logs that the report portal is unavailable and shows the technician a
 * notice that the option is not available.
 */
#include "FaultReportSender.h"

#include "DialogService.h"
#include "TClassSystemDebug.h"

void FaultReportSender::GeraRelatorio(const Dados &, const TListaFalhasDTB &, const std::vector<TClassInfoUCE> &,
                                      QObject *)
{
    AddDebug(QStringLiteral("GeraRelatorio: portal de relatórios indisponível nesta versão"));
    Dialogs().Information(QStringLiteral("Informacao"), QStringLiteral("opcaoIndisponivelNestaVersao"));
}
