/*
 * Collects optional vehicle data for a report in four line edits and checks it with the static
 * Placa and Confere, which work on plain strings so the rules run without widgets. Mostra sets
 * FShowing and focuses the plate. Keys typed in the edits pass through eventFilter into HandleKey
 * with the field index, while keys on the dialog itself come through keyPressEvent with -1.
 * PressOk and PressCancel both end in Answer, which clears FShowing, hides the dialog and defers
 * the stored callback. FShowing gates the key and button paths, so a press after answering does
 * nothing.
 */
#include "TfrmRelatorioInfoOrva6.h"

#include "CommonDialogs.h"
#include "DeferredCall.h"
#include "TClassDictionaryManager.h"
#include "TClassSystemDebug.h"

#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Keeps only ASCII digits and drops blanks, dots and other separators: "12.345 km" gives "12345".
QString Digitos(const QString &_Texto)
{
    QString d;
    for (QChar c : _Texto)
        if (c >= u'0' && c <= u'9')
            d += c;
    return d;
}

} // namespace

QString TfrmRelatorioInfoOrva6::Placa(const QString &_Texto)
{
    QString letras;
    QString numero;
    // Example: "abc-1d23" has eight characters with "-" fourth, so letras is "abc" and numero is
    // "1d23". Three of those are digits, so the result is "ABC-1d23".
    if (_Texto.size() == 8 && _Texto[3] == u'-') {
        letras = _Texto.left(3);
        numero = _Texto.mid(4);
    } else if (_Texto.size() == 7) {
        letras = _Texto.left(3);
        numero = _Texto.mid(3);
    } else {
        // Eight characters without the "-" in its place would lose one of them.
        return {};
    }
    // QChar::isLetter accepts any Unicode letter, so accented letters pass this test too.
    for (QChar c : letras)
        if (!c.isLetter())
            return {};
    int digitos = 0;
    for (QChar c : numero) {
        const bool digito = c >= u'0' && c <= u'9';
        if (!digito && !c.isLetter())
            return {};
        digitos += digito ? 1 : 0;
    }
    // A number part such as "AB12" has only two digits and is refused.
    if (digitos < 3)
        return {};
    return letras.toUpper() + QLatin1Char('-') + numero;
}

TfrmRelatorioInfoOrva6::Conferencia TfrmRelatorioInfoOrva6::Confere(const QString &_Placa, const QString &_Ano,
                                                                   const QString &_Odometer, const QString &_Vin,
                                                                   int _AnoAtual)
{
    Conferencia c;
    // The plate is trimmed first, so an entry of blanks counts as empty and is skipped. A refused
    // plate returns before the year is looked at, so only the first refusal is reported.
    const QString placa = _Placa.trimmed();
    if (!placa.isEmpty()) {
        c.placa = Placa(placa);
        if (c.placa.isEmpty()) {
            c.campo = cpPlaca;
            c.erro = QStringLiteral("placaInvalida");
            return c;
        }
    }
    if (!_Ano.trimmed().isEmpty()) {
        const QString digitos = Digitos(_Ano);
        // Example: with _AnoAtual 2024 the accepted range is 1950 to 2026, so "2027" is refused. A
        // year text with no digits at all is refused rather than skipped, because it is not blank.
        const int ano = digitos.isEmpty() ? 0 : digitos.toInt();
        if (digitos.isEmpty() || ano < kAnoMinimo || ano > _AnoAtual + kAnosAFrente) {
            c.campo = cpAno;
            c.erro = QStringLiteral("anoInvalido");
            return c;
        }
        c.ano = QString::number(ano);
    }
    // The odometer and VIN are never refused: the odometer keeps only its digits and may end up
    // empty, and the VIN is only trimmed.
    c.odometer = Digitos(_Odometer);
    c.vin = _Vin.trimmed();
    c.ok = true;
    return c;
}

TfrmRelatorioInfoOrva6::TfrmRelatorioInfoOrva6() : DialogOverlay(760, true)
{
    setObjectName(QStringLiteral("frmRelatorioInfo"));
    SetTitleText(TraduzUpper(QStringLiteral("entradaDados")));
    // The current year is read once here; SetAnoAtual can override it for the check.
    FAnoAtual = QDate::currentDate().year();

    auto *grade = new QGridLayout;
    grade->setHorizontalSpacing(U(20));
    grade->setVerticalSpacing(U(14));
    // These three arrays are parallel and indexed by Campo, so their order must match cpPlaca to
    // cpVin, the order Edit() and Foca() use on FEdits.
    const char *const rotulos[] = {"placa", "ano", "odometer", "vin"};
    const char *const nomes[] = {"edtPlaca", "edtAno", "edtOdometer", "edtVin"};
    const int maximos[] = {kMaxPlaca, kMaxAno, kMaxOdometer, kMaxVin};
    for (int i = 0; i < 4; ++i) {
        auto *rotulo = new QLabel(TraduzUpper(QString::fromLatin1(rotulos[i])), Box());
        rotulo->setStyleSheet(
            QStringLiteral("color: %1; font-size: %2px; font-weight: bold;").arg(Look().text.name()).arg(U(20)));
        auto *edit = new QLineEdit(Box());
        edit->setObjectName(QString::fromLatin1(nomes[i]));
        edit->setMaxLength(maximos[i]);
        edit->setMinimumHeight(U(54));
        edit->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: #FFFFFF; border: 2px solid %2;"
                                           " border-radius: %3px; padding: 0 %4px; font-size: %5px; }"
                                           "QLineEdit:focus { border-color: %6; }")
                                .arg(Look().text.name(), Look().plainButtonBorder.name())
                                .arg(U(8))
                                .arg(U(12))
                                .arg(U(24))
                                .arg(Look().accent.name()));
        // Filtering each edit lets its keys reach HandleKey, with the edit's own index, before the
        // edit handles them.
        edit->installEventFilter(this);
        rotulo->setBuddy(edit);
        grade->addWidget(rotulo, i, 0);
        grade->addWidget(edit, i, 1);
        FLabels[size_t(i)] = rotulo;
        FEdits[size_t(i)] = edit;
    }
    grade->setColumnStretch(1, 1);
    // The year comes from the numeric keypad: digits only.
    Edit(cpAno)->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")),
                                                              Edit(cpAno)));
    Edit(cpAno)->setInputMethodHints(Qt::ImhDigitsOnly);
    Edit(cpPlaca)->setInputMethodHints(Qt::ImhUppercaseOnly);
    Edit(cpVin)->setInputMethodHints(Qt::ImhUppercaseOnly);
    Body()->addLayout(grade);

    auto *linha = new QWidget(Box());
    auto *botoes = new QHBoxLayout(linha);
    botoes->setContentsMargins(0, U(8), 0, 0);
    FLeft = NewButton(linha);
    FLeft->setObjectName(QStringLiteral("btnCancelar"));
    FLeft->setText(TraduzUpper(QStringLiteral("cancelar")));
    FRight = NewButton(linha);
    FRight->setObjectName(QStringLiteral("btnOk"));
    FRight->setText(TraduzUpper(QStringLiteral("title_ok")));
    botoes->addWidget(FLeft);
    botoes->addStretch(1);
    botoes->addWidget(FRight);
    Body()->addWidget(linha);
    // The button filters follow mouse enter and leave events to move the highlight.
    FLeft->installEventFilter(this);
    FRight->installEventFilter(this);
    connect(FLeft, &QPushButton::clicked, this, [this] { PressCancel(); });
    connect(FRight, &QPushButton::clicked, this, [this] { PressOk(); });
    // OK starts highlighted, so Enter right after opening presses OK.
    Highlight(TTypeOpcaoBtnInfoRel::obOk);
}

void TfrmRelatorioInfoOrva6::Mostra()
{
    // FShowing is set before the overlay appears, so the key and button handlers already accept
    // input.
    FShowing = true;
    ShowOverlay();
    Foca(cpPlaca);
}

void TfrmRelatorioInfoOrva6::Highlight(TTypeOpcaoBtnInfoRel _Opcao)
{
    FOpcaoEscolhida = _Opcao;
    SetButtonHighlight(FLeft, _Opcao == TTypeOpcaoBtnInfoRel::obCancelar);
    SetButtonHighlight(FRight, _Opcao == TTypeOpcaoBtnInfoRel::obOk);
}

void TfrmRelatorioInfoOrva6::Foca(int _Campo)
{
    // Tab or Down from the VIN field passes 4 here, which moves focus to the dialog. Keys then
    // arrive through keyPressEvent with -1, where Left and Right choose a button.
    if (_Campo >= 0 && _Campo < 4) {
        FEdits[size_t(_Campo)]->setFocus(Qt::OtherFocusReason);
        FEdits[size_t(_Campo)]->selectAll();
    } else {
        // Past the last field: the dialog itself takes the keys, for the buttons.
        setFocus(Qt::OtherFocusReason);
    }
}

void TfrmRelatorioInfoOrva6::PressOk()
{
    if (!FShowing)
        return;
    const Conferencia c = Confere(Edit(cpPlaca)->text(), Edit(cpAno)->text(), Edit(cpOdometer)->text(),
                                  Edit(cpVin)->text(), FAnoAtual);
    if (!c.ok) {
        // On refusal nothing is stored and no answer is sent, so the dialog stays open.
        Refusal(c.campo, c.erro);
        return;
    }
    FPlaca = c.placa;
    FAno = c.ano;
    FOdometer = c.odometer;
    FVin = c.vin;
    AddDebug(QStringLiteral("FrmRelatorioInfoOrva6 OK. Placa: ") + FPlaca + QStringLiteral(" Ano: ") + FAno
             + QStringLiteral(" Odometro: ") + FOdometer + QStringLiteral(" VIN: ") + FVin);
    Answer(1);
}

void TfrmRelatorioInfoOrva6::PressCancel()
{
    if (!FShowing)
        return;
    // Cancel clears the public results, so a caller reading them after answer 2 finds them empty.
    FPlaca.clear();
    FAno.clear();
    FOdometer.clear();
    FVin.clear();
    Answer(2);
}

void TfrmRelatorioInfoOrva6::Refusal(Campo _Campo, const QString &_Key)
{
    // The message box answers later. QPointer shows whether the dialog was destroyed meanwhile,
    // and FShowing whether it was answered, before focus returns to the refused field.
    QPointer<TfrmRelatorioInfoOrva6> self(this);
    Edit(_Campo)->setFocus(Qt::OtherFocusReason);
    CommonDialogs::Information(QStringLiteral("Atencao"), _Key, [self, _Campo](int) {
        if (self && self->FShowing) {
            self->activateWindow();
            self->Foca(_Campo);
        }
    });
}

void TfrmRelatorioInfoOrva6::Answer(int _Result)
{
    // The callback is moved out and the member cleared before it runs, so a second Answer finds no
    // callback. The call is deferred so the receiver may delete or reopen the dialog after the
    // current handler has returned.
    TEvent event = std::move(FEvent);
    FEvent = nullptr;
    FShowing = false;
    hide();
    if (event)
        RunDeferred([event, _Result] { event(_Result); });
}

bool TfrmRelatorioInfoOrva6::HandleKey(QKeyEvent *_Event, int _Campo)
{
    // A _Campo of -1 means the key came to the dialog itself, not to an edit.
    const bool campo = _Campo >= 0;
    switch (_Event->key()) {
    case Qt::Key_Escape:
        PressCancel();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // FOpcaoEscolhida is obNone after the mouse leaves a button, and Enter then only shows a
        // message asking for a choice.
        if (FOpcaoEscolhida == TTypeOpcaoBtnInfoRel::obOk)
            PressOk();
        else if (FOpcaoEscolhida == TTypeOpcaoBtnInfoRel::obCancelar)
            PressCancel();
        else
            CommonDialogs::Information(QStringLiteral("Informacao"), QStringLiteral("escolhaOpcao"));
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Down:
        // Down from the buttons wraps round to the plate field.
        Foca(campo ? _Campo + 1 : cpPlaca);
        return true;
    case Qt::Key_Backtab:
    case Qt::Key_Up:
        // Up from the plate stays on the plate, and Up from the buttons returns to the VIN field.
        Foca(campo ? qMax(0, _Campo - 1) : cpVin);
        return true;
    case Qt::Key_Left:
        if (campo)
            return false; // moves the cursor in the text
        Highlight(TTypeOpcaoBtnInfoRel::obCancelar);
        return true;
    case Qt::Key_Right:
        if (campo)
            return false;
        Highlight(TTypeOpcaoBtnInfoRel::obOk);
        return true;
    // Backspace on the buttons cancels, while inside a field it edits the text.
    case Qt::Key_Backspace:
        if (campo)
            return false; // deletes a character
        PressCancel();
        return true;
    default:
        return false;
    }
}

void TfrmRelatorioInfoOrva6::keyPressEvent(QKeyEvent *_Event)
{
    if (FShowing && HandleKey(_Event, -1)) {
        _Event->accept();
        return;
    }
    DialogOverlay::keyPressEvent(_Event);
}

bool TfrmRelatorioInfoOrva6::eventFilter(QObject *_Watched, QEvent *_Event)
{
    // The loop finds which edit, if any, owns the event. Edits return from inside the loop, so
    // they never reach the button checks below.
    for (int i = 0; i < 4; ++i) {
        if (_Watched != FEdits[size_t(i)])
            continue;
        if (_Event->type() == QEvent::KeyPress && FShowing && HandleKey(static_cast<QKeyEvent *>(_Event), i))
            return true;
        return DialogOverlay::eventFilter(_Watched, _Event);
    }
    // Hovering changes only the highlight; the event is still passed on to the overlay.
    if (_Watched == FLeft || _Watched == FRight) {
        if (_Event->type() == QEvent::Enter)
            Highlight(_Watched == FLeft ? TTypeOpcaoBtnInfoRel::obCancelar : TTypeOpcaoBtnInfoRel::obOk);
        else if (_Event->type() == QEvent::Leave)
            Highlight(TTypeOpcaoBtnInfoRel::obNone);
    }
    return DialogOverlay::eventFilter(_Watched, _Event);
}
