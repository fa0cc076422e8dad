#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>

class ReplayScreen;
class ScreenBase;

// The playback controls of a replay, at the right of a screen's footer: the time reached,
// the length, the recorded wall-clock time and the speed. On that screen Space pauses and
// continues, + and - change the speed, Home starts again from the beginning. They act on
// the replay screen's player for as long as that screen lives.
class ReplayControls : public QLabel
{
    Q_OBJECT
public:
    static ReplayControls *Instala(ScreenBase &_Tela, ReplayScreen &_Replay);

    ReplayControls(ScreenBase &_Tela, ReplayScreen &_Replay);
    ~ReplayControls() override;

    // Handles a playback key; false for any other key.
    bool Tecla(int _Key);
    void Mostra();

protected:
    bool eventFilter(QObject *_Watched, QEvent *_Event) override;

private:
    ScreenBase &FTela;
    QPointer<ReplayScreen> FReplay;
    QTimer FTempo;
};
