/*
 * Shows the AI service's text about the vehicle's faults. An introduction of four labels stays
 * visible while the text is awaited, then gives way to a read-only text box. Abridor opens the
 * screen on the host and then calls Prepare with the request key from the session's steps. Prepare
 * asks AiService for the text, and the answer comes back through Completou. Completou either shows
 * the text through Mostra or, when the answer is empty, raises a failure dialog that finishes the
 * screen; FAguardando stays true from the request until the answer arrives.
 */
#include "TfrmDiagSmartOrva6.h"

#include "AiService.h"
#include "AiAnalysisSteps.h"
#include "DiagnosisSteps.h"
#include "DialogService.h"
#include "ReportInfos.h"
#include "RestReply.h"
#include "ScreenHost.h"
#include "TClassDictionaryManager.h"
#include "TClassSystemDebug.h"
#include "TClass_RestLib.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

TfrmDiagSmartOrva6::TfrmDiagSmartOrva6(AiService &_Ai, QWidget *_Parent) : ScreenBase(_Parent), FAi(_Ai)
{
    UpdateFooter();
    SetTitle(TraduzUpper(QStringLiteral("frmDiagSmartOrva6")));
    setWindowTitle(Title());

    auto *layout = new QVBoxLayout(Content());
    layout->setContentsMargins(U(40), U(20), U(40), U(20));
    FIntro = new QWidget(Content());
    FIntro->setObjectName(QStringLiteral("pnlIntro"));
    auto *intro = new QVBoxLayout(FIntro);
    intro->setSpacing(U(14));
    intro->addStretch(1);
    // The third entry is the warning heading; LookChanged styles these labels by their position in
    // FLinhas, so this order must be kept.
    for (const QString &texto :
         {Traduz(QStringLiteral("lblDiagSmart_Inicial01")), Traduz(QStringLiteral("lblDiagSmart_Inicial02")),
          TraduzUpper(QStringLiteral("atencao")),
          Traduz(QStringLiteral("lblDiagSmart_Inicial04")) + QLatin1Char('\n')
              + Traduz(QStringLiteral("lblDiagSmart_Inicial042"))}) {
        auto *l = new QLabel(texto, FIntro);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignCenter);
        intro->addWidget(l);
        FLinhas.push_back(l);
    }
    intro->addStretch(1);
    layout->addWidget(FIntro, 1);

    FTexto = new QPlainTextEdit(Content());
    FTexto->setObjectName(QStringLiteral("memResultado"));
    FTexto->setReadOnly(true);
    FTexto->setFocusPolicy(Qt::NoFocus);
    // The text box stays hidden until an answer arrives; MostrandoResultado reports this switch.
    FTexto->hide();
    layout->addWidget(FTexto, 1);
    LookChanged();
}

QString TfrmDiagSmartOrva6::TextoMostrado(QString _Texto)
{
    // Each backslash followed by n becomes a CR LF pair before the markers are stripped; Mostra
    // later turns the pair into a single LF.
    _Texto.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
    return ReportInfos::SemMarcadores(std::move(_Texto));
}

std::function<void(std::function<void()>)> TfrmDiagSmartOrva6::Abridor(AiService &_Ai, DiagnosisSteps &_Steps)
{
    // The key is the one the menu built (and logged) after reading what it needed.
    return [&_Ai, &_Steps](std::function<void()> _Fechou) {
        auto tela = std::make_unique<TfrmDiagSmartOrva6>(_Ai);
        TfrmDiagSmartOrva6 *t = tela.get();
        // The screen is opened before Prepare runs, so an answer delivered at once, or the failure
        // dialog it may raise, acts on a screen the host already holds.
        ScreenHost::Instance().Open(std::move(tela), [_Fechou](int) {
            if (_Fechou)
                _Fechou();
        });
        t->Prepare(_Steps.Sagen().GetParamChatGPT());
    };
}

void TfrmDiagSmartOrva6::Prepare(const QString &_Chave)
{
    // A key asked before answers at once; a new one off the UI thread. The service keeps the
    // key and, when it comes, the text, also after this screen has gone.
    FAguardando = true;
    // The callback ignores its second argument; only whether the text is empty decides between
    // showing it and failing.
    FAi.PedeTextoIa(_Chave, this, [this](const QString &_Texto, bool) { Completou(_Texto); });
}

void TfrmDiagSmartOrva6::Completou(const QString &_Texto)
{
    FAguardando = false;
    // When the screen is already finished, a late answer is dropped.
    if (Finished())
        return;
    if (_Texto.isEmpty()) {
        AddDebug(QStringLiteral("DiagSmart: sem texto"));
        Falhou();
    } else {
        Mostra(_Texto);
    }
}

void TfrmDiagSmartOrva6::Mostra(const QString &_Texto)
{
    // The CR LF breaks that TextoMostrado produces are turned back into plain LF for the text box.
    FTexto->setPlainText(TextoMostrado(_Texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    FIntro->hide();
    FTexto->show();
}

void TfrmDiagSmartOrva6::Falhou()
{
    // The dialog may close after the screen is gone. The guarded pointer makes the callback do
    // nothing then, and a screen that has already finished is not finished twice.
    QPointer<TfrmDiagSmartOrva6> eu(this);
    Dialogs().Information(QStringLiteral("Atencao"), QStringLiteral("falhaChatGPT"), [eu](int) {
        if (eu && !eu->Finished())
            eu->Finish(0);
    });
}

bool TfrmDiagSmartOrva6::MostrandoResultado() const
{
    // This becomes true once Mostra has shown the text box, even while the screen itself is not on
    // view, because the check is made relative to this screen.
    return FTexto->isVisibleTo(this);
}

QString TfrmDiagSmartOrva6::Texto() const
{
    return FTexto->toPlainText();
}

void TfrmDiagSmartOrva6::MoveRow(int _Delta)
{
    QScrollBar *barra = FTexto->verticalScrollBar();
    // Scrolls one line step per row; QScrollBar clamps the value to its range, so scrolling past
    // either end stops there.
    barra->setValue(barra->value() + _Delta * barra->singleStep());
}

void TfrmDiagSmartOrva6::TurnPage(int _Delta)
{
    QScrollBar *barra = FTexto->verticalScrollBar();
    // Scrolls by a page step instead of a line step, with the same clamping.
    barra->setValue(barra->value() + _Delta * barra->pageStep());
}

void TfrmDiagSmartOrva6::LookChanged()
{
    const CategoryLook &l = Look();
    // Label 0 is the bold heading at the largest size, and label 2 is the bold warning in a fixed
    // colour. The other labels use the look's text colour.
    for (size_t i = 0; i < FLinhas.size(); ++i)
        FLinhas[i]->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;%3")
                                      .arg(i == 2 ? QStringLiteral("#B45309") : l.text.name())
                                      .arg(U(i == 0 ? 32 : 22))
                                      .arg(i == 0 || i == 2 ? QStringLiteral(" font-weight: bold;") : QString()));
    FTexto->setStyleSheet(QStringLiteral("QPlainTextEdit { color: %1; background: #FFFFFF; border: 2px solid %2;"
                                         " border-radius: %3px; padding: %4px; font-size: %5px; }")
                              .arg(l.text.name(), l.plainButtonBorder.name())
                              .arg(U(8))
                              .arg(U(12))
                              .arg(U(22)));
}
