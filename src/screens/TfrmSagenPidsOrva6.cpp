/*
 * Shows the parameter-classification report: a list on the left, filled worst class first with a
 * colour badge and a range per parameter, and a legend of the classes on the right.
 * CorClassificacao gives the colour for both the list badges and the legend, and Badge draws it.
 * Abridor returns the function the diagnosis menu calls; it builds a new screen, fills it from the
 * session when there is one, and opens it through the screen host. The list takes no focus, so
 * only MoveRow and TurnPage change its current row.
 */
#include "TfrmSagenPidsOrva6.h"

#include "DiagnosisSteps.h"
#include "ReportInfos.h"
#include "ScreenHost.h"
#include "ScreenList.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClass_Brisel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// Draws a filled circle inset 2 px from each edge of a transparent square, so for _Lado 26 the
// circle is 22 px wide. An invalid colour, as for classification -1, leaves the square empty.
QPixmap Badge(const QColor &_Cor, int _Lado)
{
    QPixmap p(_Lado, _Lado);
    p.fill(Qt::transparent);
    if (_Cor.isValid()) {
        QPainter pintor(&p);
        pintor.setRenderHint(QPainter::Antialiasing);
        pintor.setBrush(_Cor);
        pintor.setPen(Qt::NoPen);
        pintor.drawEllipse(QRectF(2, 2, _Lado - 4, _Lado - 4));
    }
    return p;
}

struct Legenda
{
    int classificacao;
    const char *titulo;
    const char *descricao;
};
// Ordered worst first, like the list. The -1 entry gets an empty badge because CorClassificacao
// has no colour for it.
constexpr Legenda kLegenda[] = {{3, "lblLegTituloVerm", "lblLegDescVerm"},
                                {2, "lblLegTituloLaranja", "lblLegDescLaranja"},
                                {1, "lblLegTituloAmarelo", "lblLegDescAmarelo"},
                                {0, "lblLegTituloVerde", "lblLegDescVerde"},
                                {-1, "lblLegTituloAusente", "lblLegDescAusente"}};

} // namespace

TfrmSagenPidsOrva6::TfrmSagenPidsOrva6(QWidget *_Parent) : ScreenBase(_Parent)
{
    UpdateFooter();
    SetTitle(TraduzUpper(QStringLiteral("frmRelatorioSagenParam")));
    setWindowTitle(Title());

    // The list column takes stretch 3 and the legend stretch 2 of the row's width.
    auto *linha = new QHBoxLayout(Content());
    linha->setContentsMargins(U(24), U(14), U(24), U(16));
    linha->setSpacing(U(20));
    auto *coluna = new QVBoxLayout;
    coluna->setSpacing(U(6));
    FSubtitulo = new QLabel(TraduzUpper(QStringLiteral("frmRelatorioSagenParam")), Content());
    FSubtitulo->setObjectName(QStringLiteral("lblSubtitulo"));
    FColunas = new QLabel(Traduz(QStringLiteral("lblParamAnalisado")) + QStringLiteral("  /  ")
                              + Traduz(QStringLiteral("lblFaixaLida")),
                          Content());
    FColunas->setObjectName(QStringLiteral("lblColunas"));
    FLista = new ScreenList(Content());
    FLista->setObjectName(QStringLiteral("lstRelatorio"));
    FLista->SetMetrics(U(62), U(20), U(18), U(28));
    FLista->setFocusPolicy(Qt::NoFocus);
    coluna->addWidget(FSubtitulo);
    coluna->addWidget(FColunas);
    coluna->addWidget(FLista, 1);
    linha->addLayout(coluna, 3);

    FLegenda = new QWidget(Content());
    FLegenda->setObjectName(QStringLiteral("pnlLegenda"));
    auto *grade = new QGridLayout(FLegenda);
    grade->setSpacing(U(6));
    // Each entry uses two grid rows, with the badge spanning both. After the five entries r is 10,
    // and that empty row's stretch keeps the entries packed at the top.
    int r = 0;
    for (const Legenda &l : kLegenda) {
        auto *badge = new QLabel(FLegenda);
        badge->setPixmap(Badge(CorClassificacao(l.classificacao), U(26)));
        auto *titulo = new QLabel(Traduz(QString::fromLatin1(l.titulo)), FLegenda);
        auto *desc = new QLabel(Traduz(QString::fromLatin1(l.descricao)), FLegenda);
        desc->setWordWrap(true);
        grade->addWidget(badge, r, 0, 2, 1, Qt::AlignTop);
        grade->addWidget(titulo, r, 1);
        grade->addWidget(desc, r + 1, 1);
        // Title first, then description, so even indices are titles and odd ones are descriptions,
        // as LookChanged expects.
        FTextosLegenda.push_back(titulo);
        FTextosLegenda.push_back(desc);
        r += 2;
    }
    grade->setRowStretch(r, 1);
    grade->setColumnStretch(1, 1);
    linha->addWidget(FLegenda, 2);
    LookChanged();
}

QColor TfrmSagenPidsOrva6::CorClassificacao(int _Classificacao)
{
    // Any value outside 0 to 3 gives an invalid QColor, which Badge draws as nothing.
    switch (_Classificacao) {
    case 3:
        return QColor::fromRgba(0xFFED1C24);
    case 2:
        return QColor::fromRgba(0xFFFF7F27);
    case 1:
        return QColor::fromRgba(0xFFF7C600);
    case 0:
        return QColor::fromRgba(0xFF009933);
    default:
        return {};
    }
}

QString TfrmSagenPidsOrva6::TextoFaixa(const V1_ReportSagenClass &_Relatorio)
{
    QString inf, sup;
    ReportInfos::FormataFaixa(_Relatorio.FMinValue, _Relatorio.FMaxValue, inf, sup);
    // With inf "0.8", sup "1.2" and unit "V" this gives "0.8 a 1.2 V". With an empty unit the
    // outer trimmed() drops the trailing space.
    return (inf + QStringLiteral(" a ") + sup + QLatin1Char(' ') + _Relatorio.FUnidade.trimmed()).trimmed();
}

std::function<void(std::function<void()>)> TfrmSagenPidsOrva6::Abridor(DiagnosisSteps &_Steps, TClassMenu &_Menu)
{
    // The lambda keeps references to _Steps and _Menu, so both must outlive the returned function.
    // Each call builds a new screen, which opens with an empty list when there is no session.
    // _Fechou, when set, runs once the host reports the screen closed.
    return [&_Steps, &_Menu](std::function<void()> _Fechou) {
        auto tela = std::make_unique<TfrmSagenPidsOrva6>();
        if (TClass_Brisel *b = _Steps.Brisel())
            tela->LoadRelatorio(b->GetPidSagenList(), &_Menu);
        ScreenHost::Instance().Open(std::move(tela), [_Fechou](int) {
            if (_Fechou)
                _Fechou();
        });
    };
}

// The reports arrive by value, so titles and units filled in from _Menu change only this copy.
void TfrmSagenPidsOrva6::LoadRelatorio(std::vector<V1_ReportSagenClass> _Relatorio, TClassMenu *_Menu)
{
    FLista->clear();
    // Four passes, from class 3 down to 0, sort the list worst first while keeping input order
    // within a class. A report with any other class, such as -1, is never listed.
    for (int classe = 3; classe >= 0; --classe) {
        for (V1_ReportSagenClass &p : _Relatorio) {
            if (p.FClassification != classe)
                continue;
            if (p.FTitulo.isEmpty() && _Menu)
                _Menu->GetParamInfo(p.FParamId, p.FTitulo, p.FUnidade);
            // Without a usable title, the row shows the parameter ID as text.
            const QString titulo = p.FTitulo.trimmed().isEmpty() ? QString::number(p.FParamId) : p.FTitulo.trimmed();
            FLista->AddLine(titulo, TextoFaixa(p), Badge(CorClassificacao(classe), U(28)), p.FParamId);
        }
    }
    if (FLista->count() > 0)
        FLista->setCurrentRow(0);
}

void TfrmSagenPidsOrva6::MoveRow(int _Delta)
{
    // The target row is clamped to the list. With 10 rows, row 7 plus 8 gives 15 and stops at 9.
    // An empty list does nothing.
    if (FLista->count() > 0)
        FLista->setCurrentRow(qBound(0, FLista->currentRow() + _Delta, FLista->count() - 1));
}

void TfrmSagenPidsOrva6::TurnPage(int _Delta)
{
    // A page is kLinhasPorPagina rows, so a delta of -1 moves up by 8, with MoveRow doing the
    // clamping.
    MoveRow(_Delta * kLinhasPorPagina);
}

void TfrmSagenPidsOrva6::LookChanged()
{
    const CategoryLook &l = Look();
    FLista->SetLook(l);
    FSubtitulo->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px; font-weight: bold;").arg(l.text.name()).arg(U(26)));
    FColunas->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(l.detailText.name()).arg(U(20)));
    // Even entries are titles (text colour, 20, bold) and odd ones are descriptions (detail
    // colour, 17), following the push order of FTextosLegenda.
    for (size_t i = 0; i < FTextosLegenda.size(); ++i)
        FTextosLegenda[i]->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;%3")
                                             .arg(i % 2 ? l.detailText.name() : l.text.name())
                                             .arg(U(i % 2 ? 17 : 20))
                                             .arg(i % 2 ? QString() : QStringLiteral(" font-weight: bold;")));
}
