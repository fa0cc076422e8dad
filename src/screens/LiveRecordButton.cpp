/*
 * Adds a record button to a live-reading screen's footer. OrigemDoDiagnostico gathers the folder
 * and header from the menu selection and the scanner, Instala creates the button, and a click or
 * F9 on the screen toggles the recorder. While recording, a 500 ms timer rewrites the label with
 * the time elapsed on the Clock. An error event from the recorder stops the recording and tells
 * the technician, and the style sheet is rebuilt only when the recording state changes.
 */
#include "LiveRecordButton.h"

#include "AppError.h"
#include "Clock.h"
#include "CommonDialogs.h"
#include "RecordingFileName.h"
#include "RecordingsScreen.h"
#include "ScreenBase.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClassAssocSistema.h"
#include "TClassGrupoModelo.h"
#include "TClassModelo.h"
#include "TClassMontadora.h"
#include "TClassSystemDebug.h"
#include "TClass_Brisel.h"

#include <QDir>
#include <QKeyEvent>

LiveRecordButton::Origem LiveRecordButton::OrigemDoDiagnostico(const TClassMenu &_Menu,
                                                               const TClassConnectionManager &_Conexao)
{
    Origem o;
    o.pasta = RecordingFileName::Pasta(_Conexao.GetPathFiles());
    RecordingHeader &h = o.cabecalho;
    if (const TClassMontadora *m = _Menu.MontadoraSelecionada())
        h.fabricante = m->FNome;
    if (const TClassGrupoModelo *g = _Menu.GrupoSelecionado())
        h.grupoModelo = g->FNome;
    if (const TClassModelo *m = _Menu.ModeloSelecionado())
        h.modelo = m->FNome;
    if (const TClassAssocSistema *s = _Menu.SistemaSelecionado()) {
        h.sistema = s->FNome;
        h.sistemaId = s->FID;
        // Four upper-case hex digits, zero-padded, e.g. 0x2a gives "002A".
        h.modeloFlx = QStringLiteral("%1").arg(s->FModeloFLX, 4, 16, QLatin1Char('0')).toUpper();
    }
    // The scanner's identity as the session holds it: while a system runs it is never asked
    // again, so this cannot hold up the reading.
    if (TClass_Brisel *b = _Conexao.GetBrisel()) {
        // A failing query is logged and ends the scanner part; the fields filled before it stay in
        // the header.
        try {
            h.scanner = b->GetTipoEquipamentoLabel();
            h.scannerSerie = QString::number(b->GetNrSerie());
            h.scannerFirmware = b->GetVersaoFirmware();
            h.programa = b->GetVersaoFLX();
        } catch (const std::exception &e) {
            AddDebug(QStringLiteral("Gravação - identificação do equipamento: ") + AppError::Texto(e));
        }
    }
    return o;
}

LiveRecordButton *LiveRecordButton::Instala(ScreenBase &_Tela, TClassParamManager &_Manager, Clock &_Clock,
                                            Origem _Origem)
{
    // The screen is the button's parent, so Qt deletes the button with the screen; the returned
    // pointer does not own it.
    auto *b = new LiveRecordButton(_Tela, _Manager, _Clock, std::move(_Origem));
    _Tela.AddToFooter(b);
    return b;
}

LiveRecordButton::LiveRecordButton(ScreenBase &_Tela, TClassParamManager &_Manager, Clock &_Clock, Origem _Origem)
    : QPushButton(&_Tela), FTela(_Tela), FClock(_Clock), FOrigem(std::move(_Origem)), FRecorder(_Manager, _Clock)
{
    setObjectName(QStringLiteral("btnGravar"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, [this] { Alterna(); });
    // On a recorder error the recording stops first, and then the message shows the recorder's
    // text after the translated one.
    FTokenErro = FRecorder.FEvent_Erro.Subscribe([this](const QString &_Erro) {
        Para();
        CommonDialogs::Information(QStringLiteral("Falha"),
                                   Traduz(QStringLiteral("gravacaoInterrompida")) + QLatin1Char(' ') + _Erro);
    });
    FTempo.setInterval(500);
    connect(&FTempo, &QTimer::timeout, this, [this] { Mostra(); });
    // Watches the screen's own key presses for F9; the button itself never takes focus.
    FTela.installEventFilter(this);
    Mostra();
}

LiveRecordButton::~LiveRecordButton()
{
    // Removes the filter and stops the recorder, so the recording ends together with the button.
    FTela.removeEventFilter(this);
    FRecorder.Para();
}

bool LiveRecordButton::eventFilter(QObject *_Watched, QEvent *_Event)
{
    if (_Watched == &FTela && _Event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(_Event)->key() == Qt::Key_F9) {
        Alterna();
        // F9 is consumed here, so the screen does not also handle it.
        return true;
    }
    return QPushButton::eventFilter(_Watched, _Event);
}

void LiveRecordButton::Alterna()
{
    if (Gravando()) {
        Para();
        AddDebug(QStringLiteral("Gravação encerrada: ") + FRecorder.Caminho());
        return;
    }
    QString erro;
    // The folder is created first; if that fails, Inicia is skipped and the folder error is
    // reported.
    if (!QDir().mkpath(FOrigem.pasta))
        erro = QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(FOrigem.pasta));
    if (erro.isEmpty() && FRecorder.Inicia(FOrigem.pasta, FOrigem.cabecalho, erro)) {
        // The start time is taken only after Inicia succeeds, so the shown duration counts from
        // the real start.
        FInicioMs = FClock.nowMs();
        FTempo.start();
        AddDebug(QStringLiteral("Gravação iniciada: ") + FRecorder.Caminho());
        Mostra();
        return;
    }
    AddDebug(QStringLiteral("Gravação não iniciada: ") + erro);
    // Both failure causes end here, with their error text appended to the translated message.
    CommonDialogs::Information(QStringLiteral("Falha"),
                               Traduz(QStringLiteral("gravacaoNaoIniciada")) + QLatin1Char(' ') + erro);
}

void LiveRecordButton::Para()
{
    // Used by the toggle and by the error event alike; the final Mostra puts back the idle label.
    FRecorder.Para();
    FTempo.stop();
    Mostra();
}

void LiveRecordButton::Mostra()
{
    const bool gravando = Gravando();
    QString texto = QStringLiteral("\u25CF ")
                    + TraduzUpper(gravando ? QStringLiteral("pararGravacao") : QStringLiteral("gravar"));
    if (gravando)
        texto += QStringLiteral("  ") + RecordingsScreen::TextoDuracao(FClock.nowMs() - FInicioMs);
    setText(texto + QStringLiteral(" (F9)"));
    // The sheet changes with the state only: parsing it on every tick of the time would cost
    // more than the recording itself.
    if (FEstiloGravando == int(gravando))
        return;
    FEstiloGravando = int(gravando);
    const CategoryLook &l = FTela.Look();
    // The three strings fill %1 text colour, %2 background and %3 hover border, and the four
    // numbers then fill %4 radius, %5 font size, %6 vertical padding and %7 horizontal padding;
    // while recording this gives white text on red.
    setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: %4px;"
                                 " font-size: %5px; font-weight: bold; padding: %6px %7px; }"
                                 "QPushButton:hover { border: 1px solid %3; }")
                      .arg(gravando ? QStringLiteral("#ffffff") : l.footerText.name(),
                           gravando ? QStringLiteral("#c62828") : QStringLiteral("transparent"),
                           l.footerText.name())
                      .arg(FTela.U(6))
                      .arg(FTela.U(18))
                      .arg(FTela.U(4))
                      .arg(FTela.U(12)));
}
