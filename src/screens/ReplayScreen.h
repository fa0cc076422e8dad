#pragma once

#include "RecordingReader.h"
#include "ScreenBase.h"
#include "TClassMenu.h"
#include "TClassParamBase.h"
#include "TClassStatus_Parametros.h"

#include <QPointer>

#include <array>
#include <functional>
#include <map>
#include <memory>

class Clock;
class QLabel;
class QPushButton;
class ReplayScanner;
class ReplaySession;
class TClassConnectionManager;
class TClassParamManager;

// A recording played back without a scanner: the recording's vehicle, system, start and
// length, and the three live-data viewers (list, gauges, chart) to watch it on. A viewer
// runs exactly as on a scanner, on a session whose scanner plays the recording. The list takes
// every parameter with values in the recording; the gauges every numeric one, the chart the
// first four numeric ones (states and texts draw no bar or line). The playback runs on while
// a viewer changes pages, as the vehicle would.
//
// Keys: Left and Right choose the viewer, Enter opens it, Escape or Backspace go back; on
// this screen and on the viewers Space pauses, + and - change the speed, Home starts again.
class ReplayScreen : public ScreenBase
{
    Q_OBJECT
public:
    enum TVisor { vsLista = 0, vsMostradores = 1, vsGrafico = 2 };
    static constexpr int kQtdVisores = 3;
    // Speeds offered by + and -.
    static constexpr std::array<double, 8> kVelocidades{0.25, 0.5, 1, 2, 4, 8, 16, 32};

    ReplayScreen(std::unique_ptr<RecordingReader> _Gravacao, TClassConnectionManager &_Conexao, Clock &_Clock,
                 QWidget *_Parent = nullptr);
    ~ReplayScreen() override;

    // Reads the recording at _Caminho off the window's thread under the wait status, then
    // opens its replay screen; a recording that cannot be read says why. _Fechou runs once
    // the replay screen has closed (or at once after the message).
    static void Abre(const QString &_Caminho, TClassConnectionManager &_Conexao, Clock &_Clock,
                     std::function<void()> _Fechou = {});

    // Opens viewer _Visor on the recording; the playback goes on where it was.
    void AbreVisor(TVisor _Visor);

    void AlternaPausa();
    // One step up (+1) or down (-1) the speeds.
    void MudaVelocidade(int _Passo);
    void Reinicia();

    ReplayScanner &Player();
    const RecordingReader &Gravacao() const { return *FGravacao; }
    int Cursor() const { return FCursor; }
    QPushButton *BotaoVisor(TVisor _Visor) const { return FBotoes[_Visor]; }
    QLabel *Info() const { return FInfo; }
    // The viewer open now, or null.
    ScreenBase *Visor() const { return FVisor; }
    // The manager of the open viewer's reading, or null.
    TClassParamManager *Manager() const { return FManager.get(); }

    // A recording's state texts (enumerated parameters) as it showed them.
    static std::map<quint16, TClassStatus_Parametros> TextosDeStatus(const RecordingReader &_Gravacao);

protected:
    void Choose() override;
    void MoveHighlight(int _Delta) override;
    void LookChanged() override;

private:
    void VisorFechou();
    void MostraCursor();
    void FillTexts();

    std::unique_ptr<RecordingReader> FGravacao;
    Clock &FClock;
    TClassConnectionManager &FConexao;
    // The list viewer's model: no system of the database is selected in a replay.
    TClassMenu FMenuReplay;
    std::unique_ptr<ReplaySession> FReplay;
    std::map<quint16, TClassStatus_Parametros> FStatus;
    // The parameters with at least one value in the recording, with the format of the first.
    std::map<quint16, quint8> FLidos;
    std::unique_ptr<TClassParamManager> FManager;
    QPointer<ScreenBase> FVisor;
    int FCursor = 0;

    QLabel *FInfo = nullptr;
    std::array<QPushButton *, kQtdVisores> FBotoes{};
};
