/*
 * Shows two large picture buttons, one per remembered-vehicle option, and closes with the one
 * taken. Hovering or Left and Right set the pointed option, which Pinta draws with its "_on" image
 * and the accent colour. A click, or Enter on the pointed option, records it in FOpcaoEscolhida
 * and finishes with result 1. Back clears the choice before leaving, so the caller then reads
 * ouNone.
 */
#include "TfrmEscolhaUltimosOrva6.h"

#include "CommonDialogs.h"
#include "TClassDictionaryManager.h"
#include "TdmImages.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Images and options share an index with the buttons: button i shows kFiguras[i] with "_on" or
// "_off" added and takes kOpcoes[i].
constexpr const char *kFiguras[2] = {"ult", "busca"};
constexpr TTypeOpcaoUltimos kOpcoes[2] = {TTypeOpcaoUltimos::ouUltAcessados, TTypeOpcaoUltimos::ouUltBuscaAutom};

} // namespace

TfrmEscolhaUltimosOrva6::TfrmEscolhaUltimosOrva6(QWidget *_Parent) : ScreenBase(_Parent)
{
    SetTitle(TraduzUpper(QStringLiteral("ultAcessados")));
    setWindowTitle(Title());
    auto *lay = new QVBoxLayout(Content());
    lay->setContentsMargins(U(48), U(24), U(48), U(24));
    auto *linha = new QHBoxLayout;
    linha->setSpacing(U(48));
    const QString legendas[2] = {TraduzUpper(QStringLiteral("frmUltAcessadosTitle")),
                                 TraduzUpper(QStringLiteral("ultimaBusca"))};
    linha->addStretch(1);
    for (int i = 0; i < 2; ++i) {
        auto *b = new QToolButton(Content());
        b->setObjectName(QStringLiteral("btnOpcao%1").arg(i + 1));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(U(340), U(280)));
        b->setText(legendas[i]);
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
        b->setAttribute(Qt::WA_Hover);
        b->installEventFilter(this);
        // The index is captured by value, so each button keeps its own option after the loop ends.
        connect(b, &QToolButton::clicked, this, [this, i] { Escolhe(kOpcoes[i]); });
        FBotoes[size_t(i)] = b;
        linha->addWidget(b);
    }
    linha->addStretch(1);
    lay->addStretch(1);
    lay->addLayout(linha);
    lay->addStretch(1);
    // Paints the buttons once FBotoes is filled, since LookChanged does nothing before that.
    LookChanged();
}

bool TfrmEscolhaUltimosOrva6::eventFilter(QObject *_Watched, QEvent *_Event)
{
    for (int i = 0; i < 2; ++i) {
        if (_Watched != FBotoes[size_t(i)])
            continue;
        // Leaving a button clears the pointer only while that button is still the pointed one, so
        // moving straight to the other button keeps the new pointing whichever event arrives
        // first.
        if (_Event->type() == QEvent::Enter)
            Aponta(kOpcoes[i]);
        else if (_Event->type() == QEvent::Leave && FApontada == kOpcoes[i])
            Aponta(TTypeOpcaoUltimos::ouNone);
    }
    return ScreenBase::eventFilter(_Watched, _Event);
}

void TfrmEscolhaUltimosOrva6::LookChanged()
{
    // Until the constructor has made the buttons there is nothing to paint.
    if (!FBotoes[0])
        return;
    Pinta();
}

void TfrmEscolhaUltimosOrva6::Pinta()
{
    for (int i = 0; i < 2; ++i) {
        QToolButton *b = FBotoes[size_t(i)];
        const bool ligado = FApontada == kOpcoes[i];
        b->setIcon(TdmImages::Instance().Image(QStringLiteral("menu"),
                                               QString::fromLatin1(kFiguras[i]) + (ligado ? "_on" : "_off"),
                                               b->iconSize()));
        b->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; color: %1;"
                                        " font-size: %2px; font-weight: bold; }")
                             .arg((ligado ? Look().accent : Look().text).name())
                             .arg(U(22)));
    }
}

void TfrmEscolhaUltimosOrva6::Aponta(TTypeOpcaoUltimos _Opcao)
{
    FApontada = _Opcao;
    Pinta();
}

void TfrmEscolhaUltimosOrva6::Escolhe(TTypeOpcaoUltimos _Opcao)
{
    // A second click or key after the screen has finished is ignored, so the first choice stands.
    if (Finished())
        return;
    FOpcaoEscolhida = _Opcao;
    Finish(1);
}

void TfrmEscolhaUltimosOrva6::MoveHighlight(int _Delta)
{
    // Any positive delta points at the last search and any other delta at the recently accessed,
    // so Left and Right always land on a fixed button rather than stepping.
    Aponta(_Delta > 0 ? TTypeOpcaoUltimos::ouUltBuscaAutom : TTypeOpcaoUltimos::ouUltAcessados);
}

void TfrmEscolhaUltimosOrva6::Choose()
{
    // Enter with nothing pointed shows a prompt and keeps the screen open.
    if (FApontada == TTypeOpcaoUltimos::ouNone) {
        CommonDialogs::Information(QStringLiteral("Informacao"), QStringLiteral("escolhaOpcao"));
        return;
    }
    Escolhe(FApontada);
}

void TfrmEscolhaUltimosOrva6::Back()
{
    // Leaving by back must not report a choice taken or pointed at earlier.
    FOpcaoEscolhida = TTypeOpcaoUltimos::ouNone;
    ScreenBase::Back();
}
