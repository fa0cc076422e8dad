#pragma once

#include "RefreshPace.h"
#include "ScreenBase.h"
#include "StepTimer.h"

#include <QColor>
#include <QString>

#include <functional>

class Clock;
class DiagnosisSteps;
class QLabel;
class QPushButton;
class TClassParamContinuo;
class TClassParamManager;
class VisualGraphSlot;

// The visual gauges of a live-data reading: four horizontal bar gauges per page (two rows of
// two), each with the parameter's title, its gauge limits, its minimum, maximum and current
// value, and a bar green inside the limits and red outside. Only the parameters of the page
// on screen are read: a page change stops the reading and starts it again for the new page.
// A 25 ms step machine drives the reading and refreshes the gauges when a value was stored.
class TfrmVisualGraphOrva6 : public ScreenBase
{
    Q_OBJECT
public:
    // The scanner may fall silent under the wait status: the technician can still leave.
    bool LeavesUnderStatus() const override { return true; }
    static constexpr int kQtdLinhas = 2;
    static constexpr int kQtdColunas = 2;
    static constexpr int kQtdItensPorPagina = kQtdLinhas * kQtdColunas;

    // Steps of tmrControl (the tag is the step number); also the values of FStepAfterStop.
    enum Passo {
        psNada = 0,
        psParaContinuo = 1,
        psIniciaContinuo = 2,
        psProximaPagina = 3,
        psPaginaAnterior = 4,
        psLeitura = 5,
        psFecha = 10,
    };

    // Inside and outside the limits: the bar and the current value's text.
    static const QColor kCorBarraDentro;
    static const QColor kCorBarraFora;
    static const QColor kCorTextoDentro;
    static const QColor kCorTextoFora;

    explicit TfrmVisualGraphOrva6(Clock &_Clock, QWidget *_Parent = nullptr);
    ~TfrmVisualGraphOrva6() override;

    // Lays the gauges out for the manager's parameters (not owned; it must outlive the
    // screen's modal call) and starts the reading.
    void Prepare(TClassParamManager &_ParamManager);
    // Starts the reading again (after the session has reconnected).
    void ReiniciaContinuo();

    // Creates, prepares and opens the gauges through ScreenHost and returns at once. With
    // _Steps (the diagnosis menu's), the screen follows its keep-alive pause and its
    // reconnections restart the reading while the screen is open. _AoFechar runs once the
    // screen has closed (the caller frees the manager there).
    static TfrmVisualGraphOrva6 *Abre(TClassParamManager &_ParamManager, Clock &_Clock, DiagnosisSteps *_Steps,
                                      std::function<void()> _AoFechar);

    // The bar of a value against the gauge limits: its width in bar units (0 to 520, the
    // limits at 74 and 446) and whether the value lies outside the limits. Equal limits make
    // a scale without span: below is empty, above is full, the limit itself half.
    struct TBarra
    {
        double unidades = 0.0;
        bool fora = true;
    };
    static TBarra CalculaBarra(double _Valor, double _LimInferior, double _LimSuperior);

    // Whether the scanner has paused its keep-alive (the diagnosis menu knows); unset: never.
    std::function<bool()> FKeepAliveParado;

    // State, for tests.
    int Page() const { return FPage; }
    int PageCount() const { return FPageCount; }
    QString SubTitle() const;
    VisualGraphSlot *Slot(int _Index) const { return FSlots[_Index]; }
    QPushButton *BackPageButton() const { return imgBackPage; }
    QPushButton *NextPageButton() const { return imgNextPage; }
    StepTimer &TmrControl() { return tmrControl; }

protected:
    void Back() override;
    void MoveHighlight(int _Delta) override;
    void TurnPage(int _Delta) override;
    void LookChanged() override;

private:
    // What a refresh found for one gauge, applied to the gauge after the refresh returns.
    struct TAtualizacao
    {
        int slot = 0;
        quint16 id = 0;
        quint64 geracao = 0;
        QString minimo, maximo, atual, limInf, limSup, raw, titulo;
        TBarra barra;
    };

    void tmrControlTimer(int _Passo);
    void LeituraLoop();
    void VerificaEAtualiza();
    void AplicaAtualizacao(const TAtualizacao &_A);
    void ShowPage(int _Page);
    void MudaPagina(int _Delta);
    void IniciaContinuo();
    bool EmContinuo() const;

    TClassParamManager *FParamManager = nullptr;
    int FPage = 0;
    int FPageCount = -1;
    int FCursorPosition = -1;
    QString FErro;
    int FStepAfterStop = psNada;
    // A stop has just run: the page change goes on even if the scanner never said it stopped.
    bool FParou = false;
    bool FFechando = false;
    bool FNoPasso = false;
    // Bumped at every page change and at the close: a queued gauge update of another page, or
    // of a screen that has closed, is dropped.
    quint64 FGeracao = 0;
    QString FBmpBackgroundVG;

    QLabel *lblSubTitle = nullptr;
    QPushButton *imgBackPage = nullptr;
    QPushButton *imgNextPage = nullptr;
    VisualGraphSlot *FSlots[kQtdItensPorPagina] = {};
    StepTimer tmrControl;
    RefreshPace FRitmo;
};
