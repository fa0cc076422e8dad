#pragma once

#include "LiveDataRecorder.h"
#include "RecordingHeader.h"

#include <QPushButton>
#include <QTimer>

class Clock;
class ScreenBase;
class TClassConnectionManager;
class TClassMenu;
class TClassParamManager;

// The record button of a live-data screen, at the right of its footer: F9 or a click
// starts a recording of everything the reading receives and stops it again; while it runs
// the button shows the time recorded. A recording that fails on the disk stops with a
// message and keeps what was written. Closing the screen ends the recording.
class LiveRecordButton : public QPushButton
{
    Q_OBJECT
public:
    // Where recordings go and what they say about the vehicle, scanner and system.
    struct Origem
    {
        QString pasta;
        RecordingHeader cabecalho;
    };

    // The selected vehicle and system of _Menu and the scanner of _Conexao.
    static Origem OrigemDoDiagnostico(const TClassMenu &_Menu, const TClassConnectionManager &_Conexao);

    // Puts a record button on _Tela for _Manager's reading (the manager must outlive the
    // screen's reading, as for the screen itself).
    static LiveRecordButton *Instala(ScreenBase &_Tela, TClassParamManager &_Manager, Clock &_Clock, Origem _Origem);

    LiveRecordButton(ScreenBase &_Tela, TClassParamManager &_Manager, Clock &_Clock, Origem _Origem);
    ~LiveRecordButton() override;

    // Starts or stops the recording.
    void Alterna();
    bool Gravando() const { return FRecorder.Gravando(); }
    // The file of the current or last recording.
    QString Caminho() const { return FRecorder.Caminho(); }
    const LiveDataRecorder &Recorder() const { return FRecorder; }

protected:
    bool eventFilter(QObject *_Watched, QEvent *_Event) override;

private:
    void Para();
    void Mostra();

    ScreenBase &FTela;
    Clock &FClock;
    Origem FOrigem;
    LiveDataRecorder FRecorder;
    EventToken FTokenErro;
    qint64 FInicioMs = 0;
    // The state the style sheet was made for (-1: none yet).
    int FEstiloGravando = -1;
    QTimer FTempo;
};
