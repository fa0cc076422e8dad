#pragma once

#include "ScreenBase.h"
#include "TfrmAtuAjuOrva6.h"

#include <functional>

class Clock;
class DiagnosisSteps;
class QLabel;
class QPushButton;
class ScreenList;
class TClassConnectionManager;
class TClassMenu;

// The actuator tests or the adjustments of the loaded system, eight per page; the chosen one
// runs on the test screen (TfrmAtuAjuOrva6). Through a security gateway the scanner is asked
// first whether the gateway is open.
//
// Keys: Up and Down move within the page, Page Up turns forward and Page Down back (no
// wrap-around), Enter opens the selected line, Escape or Backspace go back.
class TfrmListaAtuAjuOrva6 : public ScreenBase
{
    Q_OBJECT
public:
    static constexpr int FQtdLinhas = 8;
    static constexpr int FQtdItensPorPagina = 8;

    TfrmListaAtuAjuOrva6(TClassConnectionManager &_Conexao, TClassMenu &_Menu, Clock &_Clock,
                         std::function<bool()> _KeepAlivePausado = {}, QWidget *_Parent = nullptr);

    // Fills page 0 with the system's actuators or adjustments.
    void Prepare(TTipoTeste _Tipo);

    // The diagnosis menu's opener of the actuator or adjustment option: opens the list over
    // the menu and runs _Fechou once it has closed.
    static std::function<void(std::function<void()> _Fechou)> Abridor(TTipoTeste _Tipo,
                                                                      TClassConnectionManager &_Conexao,
                                                                      TClassMenu &_Menu, DiagnosisSteps &_Steps,
                                                                      Clock &_Clock);

    // Opens the selected line's test (nothing without a selection).
    void AbreSelecionado();
    void acnNextPage();
    void acnPrevPage();

    // Where each test screen notes its test (the diagnosis's journal).
    void SetDiario(std::weak_ptr<DiagnosisJournal> _Diario) { FDiario = std::move(_Diario); }
    // Called with each test screen before it starts (tests give it their entry dialogs).
    void SetAoCriarTeste(std::function<void(TfrmAtuAjuOrva6 &)> _AoCriar) { FAoCriarTeste = std::move(_AoCriar); }

    TTipoTeste TipoTeste() const { return FTipoTeste; }
    int Page() const { return FPage; }
    int PageCount() const { return FPageCount; }
    ScreenList *Lista() const { return FLista; }
    QLabel *Subtitulo() const { return FSubtitulo; }
    QPushButton *BotaoAnterior() const { return FPrev; }
    QPushButton *BotaoProxima() const { return FNext; }

protected:
    void Back() override;
    void Choose() override { AbreSelecionado(); }
    void MoveRow(int _Delta) override;
    // Page Up (-1) turns forward and Page Down (+1) back.
    void TurnPage(int _Delta) override { _Delta < 0 ? acnNextPage() : acnPrevPage(); }
    void LookChanged() override;

private:
    void ShowPage(int _Page);
    int Total() const;
    QPixmap Figura() const;

    TClassConnectionManager &FConexao;
    TClassMenu &FMenu;
    Clock &FClock;
    std::function<bool()> FKeepAlivePausado;
    std::weak_ptr<DiagnosisJournal> FDiario;
    std::function<void(TfrmAtuAjuOrva6 &)> FAoCriarTeste;
    TTipoTeste FTipoTeste = TTipoTeste::ttAtuador;
    int FPage = 0;
    int FPageCount = -1;
    bool FTesteAberto = false;

    QLabel *FSubtitulo = nullptr;
    ScreenList *FLista = nullptr;
    QPushButton *FPrev = nullptr;
    QPushButton *FNext = nullptr;
};
