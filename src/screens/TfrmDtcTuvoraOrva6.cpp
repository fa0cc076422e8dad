/*
 * Shows one fault and the explanation text the service returned for it. Prepare looks the fault up
 * by index in the connection manager, fills the code and description labels, and keeps the fault's
 * status. It then puts the cleaned answer into the read-only text box. LookChanged colours the
 * framed panel and the code label by that status through TfrmFalhasOrva6::CorStatus. The arrow and
 * page keys scroll the text.
 */
#include "TfrmDtcTuvoraOrva6.h"

#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TfrmFalhasOrva6.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

TfrmDtcTuvoraOrva6::TfrmDtcTuvoraOrva6(TClassConnectionManager &_Conexao, QWidget *_Parent)
    : ScreenBase(_Parent), FConexao(_Conexao)
{
    UpdateFooter();
    SetTitle(TraduzUpper(QStringLiteral("aplicationName")));
    setWindowTitle(Title());

    auto *layout = new QVBoxLayout(Content());
    layout->setContentsMargins(U(32), U(16), U(32), U(16));
    layout->setSpacing(U(12));

    retFalha = new QFrame(Content());
    retFalha->setObjectName(QStringLiteral("retFalha"));
    auto *painel = new QVBoxLayout(retFalha);
    painel->setContentsMargins(U(16), U(10), U(16), U(10));
    lblDTC = new QLabel(retFalha);
    lblDTC->setObjectName(QStringLiteral("lblDTC"));
    lblDTCDesc = new QLabel(retFalha);
    lblDTCDesc->setObjectName(QStringLiteral("lblDTCDesc"));
    lblDTCDesc->setWordWrap(true);
    painel->addWidget(lblDTC);
    painel->addWidget(lblDTCDesc);
    layout->addWidget(retFalha);

    memSmart = new QPlainTextEdit(Content());
    memSmart->setObjectName(QStringLiteral("memSmart"));
    memSmart->setReadOnly(true);
    memSmart->setFocusPolicy(Qt::NoFocus);
    memSmart->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memSmart->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(memSmart, 1);
    LookChanged();
}

QString TfrmDtcTuvoraOrva6::TextoExplicacao(QString _Resposta)
{
    // Only the first occurrence of the opening marker is removed, wherever it stands.
    static const QString abertura = QStringLiteral("{\"value\":\"[00]");
    const qsizetype inicio = _Resposta.indexOf(abertura);
    if (inicio >= 0)
        _Resposta.remove(inicio, abertura.size());
    // Each backslash followed by n becomes two CRs, which Prepare turns into two LFs, leaving an
    // empty line between paragraphs.
    _Resposta.replace(QStringLiteral("\\n"), QStringLiteral("\r\r"));
    static const QString fecho = QStringLiteral("\"}");
    // The closing marker is searched for after the breaks are replaced; only its first occurrence
    // is removed, and any text after it stays.
    const qsizetype fim = _Resposta.indexOf(fecho);
    if (fim >= 0)
        _Resposta.remove(fim, fecho.size());
    return _Resposta;
}

void TfrmDtcTuvoraOrva6::Prepare(int _FaultIndex, const QString &_Resultado)
{
    FFaultIndex = _FaultIndex;
    // An unknown index leaves both labels and the status as they were.
    if (const TClassFalhaDTB *f = FConexao.GetFalhaDTBByIndex(_FaultIndex)) {
        lblDTC->setText(QStringLiteral("CÓD: ") + f->FFalhaPC + QStringLiteral(" - ") + f->FStatusDesc);
        lblDTCDesc->setText(f->FDescricao);
        FStatus = f->FStatusID;
    }
    // Qt shows a lone CR as a paragraph break; the text keeps the line breaks it was given.
    QString texto = TextoExplicacao(_Resultado);
    // For example, an answer {"value":"[00]A\nB"} with a written backslash-n becomes A, two CRs,
    // B, and shows as A, an empty line, then B.
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    memSmart->setPlainText(texto);
    // Styles are applied again here because the panel's colours depend on the status just read.
    LookChanged();
}

QString TfrmDtcTuvoraOrva6::TextoDTC() const
{
    return lblDTC->text();
}

QString TfrmDtcTuvoraOrva6::TextoDTCDesc() const
{
    return lblDTCDesc->text();
}

QString TfrmDtcTuvoraOrva6::TextoSmart() const
{
    return memSmart->toPlainText();
}

void TfrmDtcTuvoraOrva6::MoveRow(int _Delta)
{
    QScrollBar *barra = memSmart->verticalScrollBar();
    // Scrolls one line step per row; the scroll bar clamps the value at either end.
    barra->setValue(barra->value() + _Delta * barra->singleStep());
}

void TfrmDtcTuvoraOrva6::TurnPage(int _Delta)
{
    QScrollBar *barra = memSmart->verticalScrollBar();
    // Scrolls by a whole page step, with the same clamping.
    barra->setValue(barra->value() + _Delta * barra->pageStep());
}

void TfrmDtcTuvoraOrva6::LookChanged()
{
    const CategoryLook &l = Look();
    const QColor cor = TfrmFalhasOrva6::CorStatus(FStatus);
    QColor fundo = cor;
    // An alpha of 28 out of 255 gives a faint tint of the status colour behind the panel; HexArgb
    // keeps that alpha in the stylesheet colour.
    fundo.setAlpha(28);
    retFalha->setStyleSheet(QStringLiteral("QFrame#retFalha { background: %1; border: 2px solid %2; border-radius: %3px; }")
                                .arg(fundo.name(QColor::HexArgb), cor.name())
                                .arg(U(10)));
    lblDTC->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: bold; background: transparent;")
                              .arg(cor.name())
                              .arg(U(28)));
    lblDTCDesc->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px; background: transparent;").arg(l.text.name()).arg(U(24)));
    memSmart->setStyleSheet(QStringLiteral("QPlainTextEdit { color: %1; background: #FFFFFF; border: 2px solid %2;"
                                           " border-radius: %3px; padding: %4px; font-size: %5px; }")
                                .arg(l.text.name(), l.plainButtonBorder.name())
                                .arg(U(8))
                                .arg(U(12))
                                .arg(U(24)));
}
