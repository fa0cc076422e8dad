#pragma once

#include "RefreshPace.h"
#include "ScreenBase.h"
#include "StepTimer.h"
#include "TControlStatusContinuo.h"

#include <QPixmap>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class Clock;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class TClassConnectionManager;
class TClassMenu;
class TClassParamContinuo;
class TClassParamManager;
class TClass_Brisel;

// The numeric live-data list: eight lines per page, the pinned parameters first on every
// page, values refreshed as the scanner sends them, and, for parameters with AI reference
// values, a colour verdict once enough readings are in. The scanner reads only what is on
// screen: every page change stops the reading and starts it again for the new page.
//
// Keys: Right and Left turn the page (after the last page comes the first), Down and Up
// select a line (Up from the first line selects none), Enter pins or unpins the selected
// line, Escape or Backspace go back.
class TfrmContinuoOrva6 : public ScreenBase
{
    Q_OBJECT
public:
    // The scanner may fall silent under the wait status: the technician can still leave.
    bool LeavesUnderStatus() const override { return true; }
    static constexpr int kQtdLinhas = 8;
    static constexpr int kMaxFixados = kQtdLinhas - 1;
    // Verdicts of the AI analysis (the tag stored with the line's picture).
    enum TVereditoIA { viNenhum = -1, viVerde = 0, viAmarelo = 1, viLaranja = 2, viVermelho = 3 };

    TfrmContinuoOrva6(TClassConnectionManager &_Conexao, TClassMenu &_Menu, Clock &_Clock,
                      QWidget *_Parent = nullptr);
    ~TfrmContinuoOrva6() override;

    // Shows the first page of _Manager's parameters and starts the reading. _Manager must
    // outlive the screen's work: its owner frees it after the screen has closed.
    void Prepare(TClassParamManager &_Manager);
    // Starts the reading again after the scanner session has reconnected.
    void ReiniciaContinuo();
    // The scanner asked to pause the keep-alive: silence then does not count.
    std::function<bool()> FKeepAlivePausado;
    // AI verdicts for the selected system's parameters (off in a replay: the menu's system
    // is not the recording's).
    bool FComIA = true;

    // The verdict of an observed range against the expected one. Variable parameters must lie
    // within the expected range widened by 1, 10 or 30 %; the others compare the observed
    // minimum and maximum with multiples of the expected ones.
    static TVereditoIA VereditoIA(double _EsperadoMin, double _EsperadoMax, double _ObservadoMin,
                                  double _ObservadoMax, bool _Variavel);

    void ProximaPagina();
    void PaginaAnterior();
    // Pins or unpins the parameter on _Row; an eighth pin is refused without a word.
    void FixaLinha(int _Row);

    StepTimer &TmrControl() { return FTmrControl; }
    int Pagina() const { return FPage; }
    int PageCount() const { return FPageCount; }
    int QtdItensPorPagina() const { return FQtdItensPorPagina; }
    int CursorPosition() const { return FCursorPosition; }
    QListWidget *Lista() const { return FLista; }
    QLabel *Subtitulo() const { return FSubtitulo; }
    QWidget *PainelIA() const { return FPainelIA; }
    QProgressBar *ProgressoIA() const { return FProgressoIA; }
    QPushButton *SetaProxima() const { return FSetaProxima; }
    QPushButton *SetaAnterior() const { return FSetaAnterior; }
    // The parameter IDs on the lines of the page, top to bottom.
    std::vector<quint16> IdsDaPagina() const;
    QString ValorDaLinha(int _Row) const;
    TVereditoIA VereditoDaLinha(int _Row) const;
    bool LinhaFixada(int _Row) const;

protected:
    void Back() override;
    void Choose() override;
    void MoveHighlight(int _Delta) override;
    void MoveRow(int _Delta) override;
    void TurnPage(int _Delta) override;
    void LookChanged() override;

private:
    void tmrControlTimer(int _Step);
    void AtualizaPasso(TClass_Brisel &_Brisel);
    void MostraPagina(int _Page);
    void RecalculaPaginas();
    void MostraSubtitulo();
    void AtualizaValores();
    void AtualizaIA();
    void MudaLadoDoValor(QListWidgetItem *_Item, std::initializer_list<std::pair<int, QVariant>> _Dados);
    void MostraCursor();
    TClassParamContinuo *ParamDaLinha(int _Row) const;
    TClass_Brisel *Brisel() const;
    bool IAPermitida() const;

    TClassConnectionManager &FConexao;
    TClassMenu &FMenu;
    TClassParamManager *FParamManager = nullptr;
    TControlStatusContinuo FStepAfterStop = csNone;
    int FPage = 0;
    int FPageCount = -1;
    int FQtdLinhas = kQtdLinhas;
    int FQtdItensPorPagina = kQtdLinhas;
    int FCursorPosition = -1;
    int FProgressoMostrado = -1;
    // The scanner was told to read (IniciaContinuo ran and PararContinuo has not since).
    bool FContinuoAtivo = false;
    bool FFechando = false;
    bool FEmPasso = false;
    // Restarted after a reconnection: the reconnection's progress closes at the first values.
    bool FReiniciado = false;
    QPixmap FSagenVerde;
    QPixmap FSagenAmarelo;
    QPixmap FSagenLaranja;
    QPixmap FSagenVerm;
    StepTimer FTmrControl;
    RefreshPace FRitmo;

    QPushButton *FSetaAnterior = nullptr;
    QPushButton *FSetaProxima = nullptr;
    QWidget *FPainelIA = nullptr;
    QLabel *FLogoIA = nullptr;
    QProgressBar *FProgressoIA = nullptr;
    QLabel *FEmExecucao = nullptr;
    QLabel *FSubtitulo = nullptr;
    QListWidget *FLista = nullptr;
};
