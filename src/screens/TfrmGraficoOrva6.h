#pragma once

#include "RefreshPace.h"
#include "ScreenBase.h"
#include "StepTimer.h"

#include <QColor>
#include <QHash>
#include <QPointF>
#include <QSize>
#include <QString>

#include <functional>

class Clock;
class DiagnosisSteps;
class QChart;
class QChartView;
class QFrame;
class QLabel;
class QLineSeries;
class QPushButton;
class QValueAxis;
class TClassParamContinuo;
class TClassParamManager;

// The live-data chart: up to four parameters, each a line over a sliding 20-second window,
// with pause and resume, and a mode that draws every line in the first chart. The same
// 25 ms step machine as the gauges drives the reading; points are added when the live-data
// manager has stored a value, and points that have left the window are dropped, so the
// memory a reading holds does not grow with its length.
class TfrmGraficoOrva6 : public ScreenBase
{
    Q_OBJECT
public:
    // The scanner may fall silent under the wait status: the technician can still leave.
    bool LeavesUnderStatus() const override { return true; }
    static constexpr int kMaxGraficos = 4;
    static constexpr double kJanelaS = 20.0;
    // Legends keep at most this many characters of the title (then "...").
    static constexpr int kMaxLegenda = 25;

    enum Passo {
        psNada = 0,
        psParaContinuo = 1,
        psIniciaContinuo = 2,
        psLeitura = 5,
        psFecha = 10,
    };

    static const QColor kCores[kMaxGraficos];
    static const QColor kFundoInicio;
    static const QColor kFundoFim;

    explicit TfrmGraficoOrva6(Clock &_Clock, QWidget *_Parent = nullptr);
    ~TfrmGraficoOrva6() override;

    // Lays the charts out for the manager's first four parameters (the manager is not owned
    // and must outlive the screen's modal call) and starts the reading.
    void Prepare(TClassParamManager &_ParamManager);
    // Starts the reading again (after the session has reconnected).
    void ReiniciaContinuo();

    // Creates, prepares and opens the chart through ScreenHost and returns at once; see
    // TfrmVisualGraphOrva6::Abre.
    static TfrmGraficoOrva6 *Abre(TClassParamManager &_ParamManager, Clock &_Clock, DiagnosisSteps *_Steps,
                                  std::function<void()> _AoFechar);

    // The legend of a title: whole below kMaxLegenda characters; otherwise cut after the last
    // blank or "/" among its first kMaxLegenda characters (or at kMaxLegenda when there is
    // none), with "..." when something was cut off.
    static QString LegendaCurta(const QString &_Titulo);

    // Buttons (Space pauses and resumes, J joins and separates).
    void Pausa();
    void Play();
    void JoinApart();

    std::function<bool()> FKeepAliveParado;

    // State, for tests.
    bool United() const { return FUnited; }
    bool Pausado() const { return FPausaGrafico; }
    int QtdGraficos() const { return FQtd; }
    QPushButton *PauseButton() const { return imgPause; }
    QPushButton *PlayButton() const { return imgPlay; }
    QPushButton *JoinButton() const { return imgJoin; }
    QString PauseIcon() const { return FIconePause; }
    QString PlayIcon() const { return FIconePlay; }
    QString JoinIcon() const { return FIconeJoin; }
    QChart *Chart(int _Index) const;
    QValueAxis *TimeAxis(int _Index) const;
    // The lines of chart _Index, in the order they were added.
    QList<QLineSeries *> Lines(int _Index) const;
    QFrame *Panel(int _Index) const;
    QWidget *ValuesPanel(int _Index) const;
    QFrame *DetailBar(int _Index) const;
    QLabel *DetailLabel(int _Index) const;
    QLabel *MaxLabel(int _Index) const;
    QLabel *MinLabel(int _Index) const;
    QLabel *CurrentLabel(int _Index) const;
    // The grid item in design units (height x width as the layout table gives them).
    QSize GridItem() const { return QSize(FItemLargura, FItemAltura); }
    QString SubTitle() const;
    StepTimer &TmrControl() { return tmrControl; }

protected:
    void Back() override;
    void keyPressEvent(QKeyEvent *_Event) override;
    void resizeEvent(QResizeEvent *_Event) override;
    void LookChanged() override;

private:
    struct TGrafico
    {
        QFrame *retFundoParam = nullptr;
        QFrame *retDetailGraf = nullptr;
        QLabel *lblDetailGraf = nullptr;
        QWidget *layValuesGraf = nullptr;
        QLabel *lblMaxValue = nullptr;
        QLabel *lblMinValue = nullptr;
        QLabel *lblAtualValue = nullptr;
        QLabel *lblMax = nullptr;
        QLabel *lblMin = nullptr;
        QLabel *lblAtual = nullptr;
        QChartView *view = nullptr;
        QChart *cht = nullptr;
        QValueAxis *eixoX = nullptr;
        QValueAxis *eixoY = nullptr;
    };

    void tmrControlTimer(int _Passo);
    void IniciaContinuo();
    void LeituraLoop();
    void VerificaEAtualiza();
    void ResetGraficos();
    void LimpaGrafico(int _Index, bool _RemoveLinhas);
    QLineSeries *NovaLinha(int _Grafico, int _Param, bool _Legenda);
    QLineSeries *Linha(int _Grafico, int _Linha) const;
    // Adds the refresh's new points (_Novos, by line), drops the points that have left the
    // time window (one is kept just before it, so the line still reaches the window's left
    // edge) and fits the value axis to what is left.
    void PodaEAjusta(int _Grafico, const QHash<QLineSeries *, QPointF> &_Novos);
    void AtualizaRotulos(int _Grafico, const TClassParamContinuo &_P);
    void SetGridItem(int _Altura, int _Largura);
    void PosicionaGrade();
    void SetBotoes(bool _Pausado);
    void SetIcone(QPushButton *_Botao, const QString &_Nome, QString &_Guardado);

    Clock &FClock;
    TClassParamManager *FParamManager = nullptr;
    int FQtd = 0;
    int FCursorPosition = -1;
    QString FErro;
    int FStepAfterStop = psNada;
    bool FUnited = false;
    bool FPausaGrafico = false;
    qint64 FCounterGraf = 0;
    bool FFechando = false;
    bool FNoPasso = false;
    bool FReiniciaPendente = false;
    int FItemAltura = 514;
    int FItemLargura = 1200;
    // Names of the pictures on the buttons now ("pause", "pause_on", "play", ...).
    QString FIconePause;
    QString FIconePlay;
    QString FIconeJoin;

    QLabel *lblSubTitle = nullptr;
    QPushButton *imgPause = nullptr;
    QPushButton *imgPlay = nullptr;
    QPushButton *imgJoin = nullptr;
    QWidget *gridGraficos = nullptr;
    TGrafico FGraficos[kMaxGraficos];
    StepTimer tmrControl;
    RefreshPace FRitmo;
};
