#pragma once

#include "ScreenBase.h"

#include <QPixmap>

#include <functional>
#include <memory>

class Clock;
class DiagnosisJournal;
class QLabel;
class QPushButton;
class ScreenList;
class TClassConnectionManager;
class TClassMenu;
class TClassParamContinuo;
class TClassParamManager;
class TfrmMenuDiagnosticoOrva6;

// What the chooser starts: the numeric list, the visual gauges or the chart.
enum TTypeParam { tpContinuo = 0, tpVG = 1, tpGrafico = 2 };

// The parameter chooser: the technician ticks the live parameters to watch and starts the
// reading on one of the three viewers. Each start hands the viewer a fresh live-data manager
// holding copies of the ticked parameters; the manager is freed once the viewer has closed,
// and the ticks stay while the chooser is open.
//
// Keys: Up and Down move the line, Space or Enter ticks it, Left and Right move the
// highlight between the list, "all" and the start button (Enter presses the highlighted
// one), F5 starts at once, Escape or Backspace go back.
class TfrmEscolhaParametroOrva6 : public ScreenBase
{
    Q_OBJECT
public:
    // Opens a viewer of _Manager's reading and returns at once; _Fechou runs once the viewer
    // has closed. The answer restarts the viewer's reading after a reconnection (false once
    // it has gone); empty when there is nothing to restart.
    using TAbreVisualizador =
        std::function<std::function<bool()>(TClassParamManager &_Manager, std::function<void()> _Fechou)>;

    // The most parameters a chart draws.
    static constexpr int kMaxGraficos = 4;

    TfrmEscolhaParametroOrva6(TClassConnectionManager &_Conexao, TClassMenu &_Menu, Clock &_Clock,
                              QWidget *_Parent = nullptr);
    ~TfrmEscolhaParametroOrva6() override;

    // Fills the chooser with the selected system's parameters for _Kind: the parameter group
    // for the list, the visual-graph group (with the gauge limits) for gauges and chart.
    void Prepare(TTypeParam _Kind);

    // Viewers of each kind. The list opens TfrmContinuoOrva6; gauges and chart say they are
    // not available until pointed at their screens (Abre points them at TfrmVisualGraphOrva6
    // and TfrmGraficoOrva6).
    TAbreVisualizador FAbreContinuo;
    TAbreVisualizador FAbreVG;
    TAbreVisualizador FAbreGrafico;
    // Told the restart of the open viewer's reading, and an empty one once it has closed
    // (the diagnosis menu calls it after a reconnection).
    std::function<void(std::function<bool()>)> FRegistraReinicia;
    // The scanner asked to pause the keep-alive (the viewer then does not count silence).
    std::function<bool()> FKeepAlivePausado;
    // Where a viewer's last values are noted when it closes (the diagnosis's journal).
    std::weak_ptr<DiagnosisJournal> FDiario;

    // Opens the chooser of _Kind from the diagnosis menu; _Fechou runs once it has closed.
    static void Abre(TfrmMenuDiagnosticoOrva6 &_Tela, TClassConnectionManager &_Conexao, TClassMenu &_Menu,
                     Clock &_Clock, TTypeParam _Kind, std::function<void()> _Fechou);
    // Points the menu's live-data options (list, gauges, chart) at the chooser.
    static void Instala(TfrmMenuDiagnosticoOrva6 &_Tela, TClassConnectionManager &_Conexao, TClassMenu &_Menu,
                        Clock &_Clock);
    // The list viewer on _Manager, as FAbreContinuo opens it.
    static TAbreVisualizador AbreContinuo(TClassConnectionManager &_Conexao, TClassMenu &_Menu, Clock &_Clock,
                                          std::function<bool()> _KeepAlivePausado);

    // Flips the tick of the parameter on _Row.
    void MarcaLinha(int _Row);
    // Ticks every parameter, or unticks them all when every one is ticked.
    void MarcaTodos();
    // Starts the reading on the viewer of this kind (refused without a tick, and for the
    // chart with more than kMaxGraficos).
    void IniciaTeste();

    TTypeParam Tipo() const { return FTipoParam; }
    ScreenList *Lista() const { return FLista; }
    QPushButton *BotaoTodos() const { return FTodos; }
    QPushButton *BotaoIniciar() const { return FIniciar; }
    QLabel *Subtitulo() const { return FSubtitulo; }
    TClassParamManager &Parametros() const { return *FParamManager; }
    bool TodosMarcados() const;
    int Marcados() const;
    // The manager handed to the open viewer, or null.
    TClassParamManager *ManagerVisualizador() const { return FManagerVisualizador.get(); }

protected:
    void Choose() override;
    void MoveHighlight(int _Delta) override;
    void MoveRow(int _Delta) override;
    void TurnPage(int _Delta) override;
    void LookChanged() override;
    void keyPressEvent(QKeyEvent *_Event) override;

private:
    enum TFoco { focoLista, focoTodos, focoIniciar };
    void VisualizadorFechou();
    void MostraMarcas();
    void MostraFoco();
    QPixmap Marca(bool _Marcado) const;

    TClassConnectionManager &FConexao;
    TClassMenu &FMenu;
    std::unique_ptr<TClassParamManager> FParamManager;
    std::unique_ptr<TClassParamManager> FManagerVisualizador;
    TTypeParam FTipoParam = tpContinuo;
    TFoco FFoco = focoLista;
    QPixmap FBmpCheckOn;
    QPixmap FBmpCheckOff;

    QLabel *FSubtitulo = nullptr;
    QPushButton *FTodos = nullptr;
    ScreenList *FLista = nullptr;
    QPushButton *FIniciar = nullptr;
};
