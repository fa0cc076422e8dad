#pragma once

#include "EventSlot.h"
#include "ScreenBase.h"
#include "StepTimer.h"
#include "TClassJsonUltAcessado.h"

#include <functional>
#include <memory>
#include <vector>

struct AppObjects;
class ScannerFileReader;
class ScreenList;
class TClass_ChargeManager;

// The vehicles and systems the scanner diagnosed last, read from its file "LSYSLOAD.INF" in
// file order. Choosing a line selects that model and system in the menu model and loads the
// system as the systems screen does; once that diagnosis has closed the list is read again,
// since the scanner notes every load.
class TfrmUltAcessadosOrva6 : public ScreenBase
{
    Q_OBJECT
public:
    // The steps of the reading.
    enum TPasso { kPassoLer = 2, kPassoRecebe = 4, kPassoErro = 10 };

    TfrmUltAcessadosOrva6(AppObjects &_App, TClass_ChargeManager &_Charge, QWidget *_Parent = nullptr);
    ~TfrmUltAcessadosOrva6() override;

    // Empties the list and reads the file again.
    void Prepare();

    ScreenList *Lista() const { return FLista; }
    const std::vector<TClassJsonUltAcessado> &Registros() const { return FListUltAcessados; }
    // The reading runs on this timer (tests drive it on the manual clock).
    StepTimer &TmrControl() { return FTmrControl; }
    // The list is read and shown.
    bool Carregada() const { return FCarregada; }
    // Loads the system of line _Row.
    void Escolhe(int _Row);

protected:
    void Back() override;
    void Choose() override;
    void MoveRow(int _Delta) override;
    void TurnPage(int _Delta) override;
    void LookChanged() override;

private:
    void tmrControlTimer(int _Passo);
    void Ler();
    void Recebe();
    void MontaLista();
    void Erro();
    void AposFecharDiagnostico();
    void ErroCarga(const QString &_Chave);
    // Closes the screen once the message it shows is closed.
    std::function<void(int)> FechaAoConfirmar();

    AppObjects &FApp;
    TClass_ChargeManager &FCharge;
    StepTimer FTmrControl;
    std::unique_ptr<ScannerFileReader> FLeitor;
    std::vector<TClassJsonUltAcessado> FListUltAcessados;
    bool FCarregada = false;
    // A load started here: the loading manager's events are for this screen.
    bool FCargaPropria = false;
    EventToken FTokenAfterClose;
    EventToken FTokenError;
    EventToken FTokenDiagDestroyed;
    ScreenList *FLista = nullptr;
};
