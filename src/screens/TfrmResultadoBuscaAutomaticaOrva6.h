#pragma once

#include "EventSlot.h"
#include "ScreenBase.h"
#include "StepTimer.h"
#include "TClassResultadoBuscaAutomatica.h"

#include <functional>
#include <memory>

struct AppObjects;
class QLabel;
class ScannerFileReader;
class ScreenList;
class TClass_ChargeManager;

// The scanner's last automatic search, read from its file "LSYSBA.INF": one line per system
// that communicated, with its fault count. Choosing a line selects that model and system in
// the menu model and loads the system as the systems screen does.
class TfrmResultadoBuscaAutomaticaOrva6 : public ScreenBase
{
    Q_OBJECT
public:
    enum TPasso { kPassoLer = 2, kPassoRecebe = 4, kPassoErro = 10 };

    TfrmResultadoBuscaAutomaticaOrva6(AppObjects &_App, TClass_ChargeManager &_Charge, QWidget *_Parent = nullptr);
    ~TfrmResultadoBuscaAutomaticaOrva6() override;

    // Empties the list and reads the file.
    void Prepare();

    ScreenList *Lista() const { return FLista; }
    const TClassResultadoBuscaAutomatica &Resultado() const { return FListUltBuscaAutomatica; }
    StepTimer &TmrControl() { return FTmrControl; }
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
    void Mensagem(const QString &_Chave);
    void AposFecharDiagnostico();
    void ErroCarga(const QString &_Chave);

    AppObjects &FApp;
    TClass_ChargeManager &FCharge;
    StepTimer FTmrControl;
    std::unique_ptr<ScannerFileReader> FLeitor;
    TClassResultadoBuscaAutomatica FListUltBuscaAutomatica;
    bool FCarregada = false;
    // A load started here: the loading manager's events are for this screen.
    bool FCargaPropria = false;
    EventToken FTokenAfterClose;
    EventToken FTokenError;
    EventToken FTokenDiagDestroyed;
    QLabel *FLblData = nullptr;
    ScreenList *FLista = nullptr;
};
