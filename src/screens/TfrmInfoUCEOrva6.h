#pragma once

#include "ScreenBase.h"
#include "StepTimer.h"
#include "TClassInfoUCE.h"

#include <functional>
#include <vector>

class Clock;
class DiagnosisSteps;
class QLabel;
class QPlainTextEdit;
class ScreenList;

// What the ECU reported about itself while the system was loading: one line per item (its
// title, its value under it) or, when the ECU gave its code alone, that code on a panel of
// its own. An ECU that reported nothing is asked once more when the screen opens, under the
// wait status; if it stays silent the screen says so instead of showing an empty list.
//
// Keys: Up and Down move through the lines (or scroll the panel's text), Page Up and Page
// Down by a page; Escape, Backspace or the back picture close the screen with result OK.
class TfrmInfoUCEOrva6 : public ScreenBase
{
    Q_OBJECT
public:
    enum Passo { psPede = 0, psColeta = 1, psMostra = 2 };
    // The items follow the code in frames of their own: how long to keep reading for them.
    static constexpr int kColetaMs = 1000;

    explicit TfrmInfoUCEOrva6(Clock &_Clock, QWidget *_Parent = nullptr);

    // Shows a copy of _Lista (the caller's list may grow or go while the screen is open).
    void Prepare(const std::vector<TClassInfoUCE> &_Lista);
    // Shows the diagnosis menu's list; when it is empty, asks the ECU again first.
    void Prepare(DiagnosisSteps &_Steps);

    // The diagnosis menu's opener of the ECU-information option: opens this screen over the
    // menu with the menu's list and runs _Fechou once it has closed.
    static std::function<void(std::function<void()> _Fechou)> Abridor(DiagnosisSteps &_Steps, Clock &_Clock);

    // The line text of an item: its title, or a name for an item the database does not title.
    static QString TituloItem(const TClassInfoUCE &_Item);

    const std::vector<TClassInfoUCE> &List() const { return FList; }
    bool PainelUnico() const;
    bool Vazia() const;
    ScreenList *Lista() const { return FLista; }
    QLabel *Subtitulo() const { return FSubtitulo; }
    QLabel *RotuloPainel() const { return FRotuloPainel; }
    QPlainTextEdit *TextoPainel() const { return FTextoPainel; }
    QLabel *AvisoVazia() const { return FAvisoVazia; }
    StepTimer &TmrControl() { return FTmrControl; }

protected:
    void Back() override;
    void MoveRow(int _Delta) override;
    void TurnPage(int _Delta) override;
    void LookChanged() override;

private:
    void tmrControlTimer(int _Passo);
    void Mostra();
    int LinhasPorPagina() const;

    Clock &FClock;
    StepTimer FTmrControl;
    std::vector<TClassInfoUCE> FList;
    DiagnosisSteps *FSteps = nullptr;
    qint64 FInicioColeta = 0;

    QLabel *FSubtitulo = nullptr;
    ScreenList *FLista = nullptr;
    QWidget *FPainel = nullptr;
    QLabel *FRotuloPainel = nullptr;
    QPlainTextEdit *FTextoPainel = nullptr;
    QLabel *FAvisoVazia = nullptr;
};
