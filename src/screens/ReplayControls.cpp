/*
 * Builds a footer label that shows the replay's playback state and turns key presses on its screen
 * into playback commands. Instala creates it as a child of the screen and adds it to the footer.
 * The constructor starts a 250 ms timer that refreshes the text and installs the label as an event
 * filter on the screen. eventFilter hands key presses to Tecla, which calls the replay screen and
 * redraws at once. The replay screen is held through a QPointer, so once it is gone keys pass
 * through and the timer stops at the next refresh.
 */
#include "ReplayControls.h"

#include "RecordingsScreen.h"
#include "ReplayScanner.h"
#include "ReplayScreen.h"
#include "ScreenBase.h"
#include "TClassDictionaryManager.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLocale>

ReplayControls *ReplayControls::Instala(ScreenBase &_Tela, ReplayScreen &_Replay)
{
    // Its parent is _Tela, set in the constructor, so the caller does not delete it.
    auto *c = new ReplayControls(_Tela, _Replay);
    _Tela.AddToFooter(c);
    return c;
}

ReplayControls::ReplayControls(ScreenBase &_Tela, ReplayScreen &_Replay)
    : QLabel(&_Tela), FTela(_Tela), FReplay(&_Replay)
{
    setObjectName(QStringLiteral("lblReproducao"));
    setTextFormat(Qt::PlainText);
    setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: bold;")
                      .arg(_Tela.Look().footerText.name())
                      .arg(_Tela.U(18)));
    // The text also refreshes on its own four times a second, since the position moves without any
    // key.
    FTempo.setInterval(250);
    connect(&FTempo, &QTimer::timeout, this, [this] { Mostra(); });
    FTempo.start();
    // Keys reach the label through the screen, not through focus of its own; the destructor
    // removes the filter again.
    FTela.installEventFilter(this);
    Mostra();
}

ReplayControls::~ReplayControls()
{
    FTela.removeEventFilter(this);
}

bool ReplayControls::Tecla(int _Key)
{
    if (!FReplay)
        return false;
    switch (_Key) {
    case Qt::Key_Space:
        FReplay->AlternaPausa();
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        FReplay->MudaVelocidade(+1);
        break;
    case Qt::Key_Minus:
        FReplay->MudaVelocidade(-1);
        break;
    case Qt::Key_Home:
        FReplay->Reinicia();
        break;
    default:
        return false;
    }
    // Redraws now rather than waiting up to 250 ms for the timer.
    Mostra();
    return true;
}

bool ReplayControls::eventFilter(QObject *_Watched, QEvent *_Event)
{
    // Only key presses on the watched screen are looked at, and only those Tecla handles are
    // consumed; the rest go on to the screen.
    if (_Watched == &FTela && _Event->type() == QEvent::KeyPress
        && Tecla(static_cast<QKeyEvent *>(_Event)->key()))
        return true;
    return QLabel::eventFilter(_Watched, _Event);
}

void ReplayControls::Mostra()
{
    // The replay screen has been destroyed, so there is nothing left to show and the timer stops
    // for good.
    if (!FReplay) {
        FTempo.stop();
        return;
    }
    ReplayScanner &p = FReplay->Player();
    // The recorded moment reached, turned from epoch milliseconds into a local time of day.
    const QString hora = QLocale().toString(QDateTime::fromMSecsSinceEpoch(p.HoraGravadaMs()).toLocalTime().time(),
                                            QStringLiteral("HH:mm:ss"));
    // Paused takes precedence over finished; when neither applies, a play sign is shown.
    const QString estado = p.Pausado() ? TraduzUpper(QStringLiteral("reproducaoPausa"))
                                       : (p.Terminou() ? TraduzUpper(QStringLiteral("reproducaoFim"))
                                                       : QStringLiteral("\u25B6"));
    // Status, then position / length, the recorded time, the speed, and a hint naming the pause
    // key.
    setText(QStringLiteral("%1  %2 / %3  (%4)  x%5   [%6: %7  +/-  Home]")
                .arg(estado, RecordingsScreen::TextoDuracao(p.PosicaoMs()),
                     RecordingsScreen::TextoDuracao(p.DuracaoMs()), hora)
                .arg(QLocale().toString(p.Velocidade()))
                .arg(Traduz(QStringLiteral("teclaEspaco")), TraduzUpper(QStringLiteral("reproducaoPausa"))));
}
