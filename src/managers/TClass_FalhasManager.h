#pragma once

#include "EventSlot.h"
#include "StepTimer.h"

#include <QtGlobal>

#include <functional>

class Clock;
class TClassDiagBrisel;
class TClassMenu;
class TListaFalhasDTB;

// One reading of a system's faults: asks the scanner, waits for its answer (one poll a second,
// at most kMaxEsperas), builds the described list, reports new faults back to the scanner and
// tells the fault screen that the list is ready.
class TClass_FalhasManager
{
public:
    // The connection of the moment (none while no scanner is connected).
    using TBuscaDiag = std::function<TClassDiagBrisel *()>;

    static constexpr qint64 kIntervaloControleMs = 25;
    static constexpr qint64 kIntervaloEsperaMs = 1000;
    static constexpr int kMaxEsperas = 40;
    // The scanner takes the total and the position in one byte each.
    static constexpr int kMaxFalhasInformadas = 255;

    enum Passo { psProcessa = 0, psSolicita = 1, psEnviaFalhas = 2, psListaPronta = 3 };

    // _lista: the faults of the last reading; _estatistica: every distinct fault seen since it
    // was last emptied, the list reported back to the scanner. Both outlive the manager.
    // Subscribes to the session's end-of-faults notification.
    TClass_FalhasManager(TBuscaDiag _diag, TListaFalhasDTB &_lista, TListaFalhasDTB &_estatistica, TClassMenu &_menu,
                         Clock &_clock);
    ~TClass_FalhasManager();
    TClass_FalhasManager(const TClass_FalhasManager &) = delete;
    TClass_FalhasManager &operator=(const TClass_FalhasManager &) = delete;

    // Starts a reading.
    void SolicitaFalhas();
    // Drops the reading under way (its screen has closed): no more waiting, no late message
    // and no list-ready event for it. Faults not yet reported go with the next reading.
    void Cancela();

    bool GetFalhasRecebidas() const { return FFalhasRecebidas; }
    int GetContadorEspera() const { return FContadorEspera; }
    StepTimer &TmrControl() { return FTmrControl; }
    StepTimer &TmrAguardaFalhas() { return FTmrAguardaFalhas; }

    // Raised when the described list is ready.
    EventSlot<> FEventDtcListReady;
    // Whether the scanner has stopped its keep-alive (kept by the diagnosis menu); while it
    // has, the wait for the faults stops counting. A question with one answer, not an
    // event: whoever keeps the keep-alive sets it. Unassigned: it has not.
    std::function<bool()> FKeepAliveParado;

private:
    void tmrControlTimer(int _passo);
    void tmrAguardaFalhasTimer();
    void OnFalhaRecebida();
    void EnviaFalhasBS();
    void VaiPara(int _passo);

    TBuscaDiag FDiag;
    TListaFalhasDTB &FLista;
    TListaFalhasDTB &FEstatistica;
    TClassMenu &FMenu;
    bool FFalhasRecebidas = false;
    int FContadorEspera = 0;
    StepTimer FTmrControl;
    StepTimer FTmrAguardaFalhas;
    EventToken FFalhaRecebida;
};
