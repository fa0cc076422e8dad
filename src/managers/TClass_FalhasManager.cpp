/*
 * Reads a system's faults using two step timers. The control timer runs the steps: request, report
 * and list ready. The wait timer polls the scanner once per kIntervaloEsperaMs until the session
 * signals that its faults have arrived. That notification, subscribed in the constructor, stops
 * the wait, builds the described lists and moves either to reporting or straight to list ready.
 * FFalhasRecebidas and FContadorEspera are shared by both timers and reset on each request.
 */
#include "TClass_FalhasManager.h"

#include "AppError.h"
#include "DialogService.h"
#include "FaultDescriber.h"
#include "TClassDiagBrisel.h"
#include "TClassMenu.h"
#include "TClassSystemDebug.h"
#include "TListaFalhasDTB.h"

#include <QCoreApplication>

#include <algorithm>

TClass_FalhasManager::TClass_FalhasManager(TBuscaDiag _diag, TListaFalhasDTB &_lista, TListaFalhasDTB &_estatistica,
                                           TClassMenu &_menu, Clock &_clock)
    : FDiag(std::move(_diag)), FLista(_lista), FEstatistica(_estatistica), FMenu(_menu),
      FTmrControl([this](int _passo) { tmrControlTimer(_passo); }, _clock, nullptr, int(kIntervaloControleMs)),
      FTmrAguardaFalhas([this](int) { tmrAguardaFalhasTimer(); }, _clock, nullptr, int(kIntervaloEsperaMs))
{
    // Subscribes only to the session that exists at construction.
    if (TClassDiagBrisel *d = FDiag ? FDiag() : nullptr)
        FFalhaRecebida = d->Brisel().Event_FalhaRecebida.Subscribe([this] { OnFalhaRecebida(); });
}

TClass_FalhasManager::~TClass_FalhasManager() = default;

void TClass_FalhasManager::SolicitaFalhas()
{
    // Any earlier wait is stopped, so a new reading starts counting from zero.
    FTmrAguardaFalhas.Stop();
    VaiPara(psSolicita);
}

void TClass_FalhasManager::Cancela()
{
    // When neither timer runs, this does nothing: no log line and no status change.
    if (!FTmrControl.Enabled() && !FTmrAguardaFalhas.Enabled())
        return;
    AddDebug(QStringLiteral("Leitura de falhas cancelada"));
    FTmrControl.Stop();
    FTmrAguardaFalhas.Stop();
    Dialogs().HideStatus();
}

void TClass_FalhasManager::VaiPara(int _passo)
{
    FTmrControl.Arm(_passo);
}

void TClass_FalhasManager::tmrControlTimer(int _passo)
{
    switch (_passo) {
    case psProcessa:
        // psProcessa re-arms itself, pumping the event loop on every tick.
        QCoreApplication::processEvents();
        FTmrControl.Arm(psProcessa);
        break;
    case psSolicita: {
        Dialogs().WaitStatus();
        FFalhasRecebidas = false;
        // Only the per-reading list is emptied; FEstatistica keeps faults across readings.
        FLista.Clear();
        FContadorEspera = 0;
        TClassDiagBrisel *d = FDiag ? FDiag() : nullptr;
        if (d) {
            try {
                d->SolicitaFalhas();
            } catch (const std::exception &e) {
                AddDebug(QStringLiteral("Exceção ao solicitar falhas: ") + AppError::Texto(e));
            }
        }
        // The answer may already have come while the request waited for its acknowledgement.
        if (!FFalhasRecebidas)
            FTmrAguardaFalhas.Arm(0);
        break;
    }
    case psEnviaFalhas:
        EnviaFalhasBS();
        Dialogs().HideStatus();
        VaiPara(psListaPronta);
        break;
    case psListaPronta:
        if (FEventDtcListReady)
            FEventDtcListReady();
        break;
    default:
        break;
    }
}

void TClass_FalhasManager::tmrAguardaFalhasTimer()
{
    if (FFalhasRecebidas)
        return;
    // After kMaxEsperas polls, a message is shown and the wait is not re-armed. The countdown
    // shows 39 on the first poll.
    if (FContadorEspera >= kMaxEsperas) {
        Dialogs().Information(QStringLiteral("Informacao"), QStringLiteral("FalhaRespostaFalhas"));
        return;
    }
    // While the keep-alive is stopped, the poll neither counts nor re-arms.
    if (FKeepAliveParado && FKeepAliveParado())
        return;
    ++FContadorEspera;
    if (!Dialogs().MessageShowing())
        Dialogs().ShowStatusArgs(QStringLiteral("AguardandoFalhas"), {QString::number(kMaxEsperas - FContadorEspera)});
    if (TClassDiagBrisel *d = FDiag ? FDiag() : nullptr) {
        QString erro;
        d->Brisel().FazerLeitura(erro);
    }
    if (!FFalhasRecebidas)
        FTmrAguardaFalhas.Arm(0);
}

void TClass_FalhasManager::OnFalhaRecebida()
{
    AddDebug(QStringLiteral("Falhas recebidas"));
    FFalhasRecebidas = true;
    FTmrAguardaFalhas.Stop();
    if (TClassDiagBrisel *d = FDiag ? FDiag() : nullptr)
        FaultDescriber(FMenu).LoadFalhasDTB(d->ListaFalhas(), FLista, FEstatistica);
    // An empty list skips reporting and goes straight to list ready.
    VaiPara(FLista.Count() >= 1 ? psEnviaFalhas : psListaPronta);
}

void TClass_FalhasManager::EnviaFalhasBS()
{
    AddDebug(QStringLiteral("EnviaFalhasBS - entrou"));
    TClassDiagBrisel *d = FDiag ? FDiag() : nullptr;
    const int quantidade = FEstatistica.Count();
    if (quantidade > kMaxFalhasInformadas)
        AddDebug(QStringLiteral("EnviaFalhasBS - falhas acima do limite de 255: ") + QString::number(quantidade));
    // The total is capped at 255, and positions above 255 are sent as 255: with 300 faults,
    // positions 256 to 300 all go as 255. Faults already sent are skipped but still advance the
    // position. The first failure stops the loop, and unsent faults wait for the next reading.
    const int total = std::min(quantidade, kMaxFalhasInformadas);
    int posicao = 0;
    for (const auto &f : FEstatistica.Lista()) {
        ++posicao;
        if (f->FEnviadoBs)
            continue;
        bool ok = false;
        if (d) {
            try {
                ok = d->Brisel().RequestSetInfoDtc(total, std::min(posicao, kMaxFalhasInformadas), f->FFalhaPC,
                                                   f->GetDescMsgAdic(), f->FStatusDesc);
            } catch (const std::exception &e) {
                AddDebug(QStringLiteral("Exceção ao enviar falha: ") + AppError::Texto(e));
            }
        }
        if (!ok) {
            AddDebug(QStringLiteral("Falha ao enviar falha para o brisel: ") + f->FFalhaPC + QStringLiteral(": ")
                     + f->GetDescMsgAdic());
            break;
        }
        f->FEnviadoBs = true;
    }
    AddDebug(QStringLiteral("EnviaFalhasBS - saiu"));
}
