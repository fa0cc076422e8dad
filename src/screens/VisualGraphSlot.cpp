/*
 * Draws one gauge: a background picture scaled to fit the widget while keeping its aspect, and a
 * coloured bar over its track. Every label is placed in picture units and converted by EmPixels.
 * Figura gives the letterboxed picture rectangle, and every size and font scales with it.
 * Posiciona re-lays the labels on each resize. SetBar, SetBackground and SetCorAtual store state
 * for paintEvent or the current-value label.
 */
#include "VisualGraphSlot.h"

#include "TdmImages.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The scale of the picture: its track, and the bar inside it.
constexpr double kTrilhaX = 70.0;
// The track runs 1000 picture units from x = 70, so bar units map at 1000/520 picture units each.
constexpr double kTrilhaLargura = 1000.0;
constexpr double kBarraY = 184.0;
constexpr double kBarraAltura = 60.0;

QLabel *NovoRotulo(const QString &_Nome, int _Numero, Qt::Alignment _Alinhamento, QWidget *_Pai)
{
    auto *l = new QLabel(_Pai);
    l->setObjectName(_Nome + QString::number(_Numero));
    l->setAlignment(_Alinhamento);
    // Labels let mouse events through to the widgets beneath them.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

} // namespace

VisualGraphSlot::VisualGraphSlot(int _Numero, QWidget *_Parent) : QWidget(_Parent)
{
    setObjectName(QStringLiteral("layVG") + QString::number(_Numero));
    lblTitulo = NovoRotulo(QStringLiteral("lblTituloVG"), _Numero, Qt::AlignLeft | Qt::AlignVCenter, this);
    lblLimInf = NovoRotulo(QStringLiteral("lblLimInfVG"), _Numero, Qt::AlignCenter, this);
    lblLimSup = NovoRotulo(QStringLiteral("lblLimSupVG"), _Numero, Qt::AlignCenter, this);
    lblTitMin = NovoRotulo(QStringLiteral("lblTitMinVG"), _Numero, Qt::AlignCenter, this);
    lblTitMax = NovoRotulo(QStringLiteral("lblTitMaxVG"), _Numero, Qt::AlignCenter, this);
    lblTitAtual = NovoRotulo(QStringLiteral("lblTitAtualVG"), _Numero, Qt::AlignCenter, this);
    lblMin = NovoRotulo(QStringLiteral("lblMinVG"), _Numero, Qt::AlignCenter, this);
    lblMax = NovoRotulo(QStringLiteral("lblMaxVG"), _Numero, Qt::AlignCenter, this);
    lblAtual = NovoRotulo(QStringLiteral("lblAtualVG"), _Numero, Qt::AlignCenter, this);
    // The same values as the screen's inside bar and text colours, so an untouched gauge looks
    // inside.
    FBarCor = QColor(0xFF32CD32);
    FCorAtual = QColor(0xFF228B22);
}

void VisualGraphSlot::SetTitulo(const QString &_Titulo)
{
    FTitulo = _Titulo;
    lblTitulo->setToolTip(_Titulo);
    AjustaTitulo();
}

void VisualGraphSlot::AjustaTitulo()
{
    // The title font starts at 36 × s and shrinks one pixel at a time down to 24 × s, with neither
    // size below 6. Example: with s = 0.5 it goes from 18 to 12. Text still too wide is elided in
    // the middle, and the full title stays in the tooltip.
    const double s = Figura().width() / kLarguraFigura;
    const int largura = lblTitulo->width();
    int px = std::max(6, int(std::lround(36 * s)));
    const int menor = std::max(6, int(std::lround(24 * s)));
    QFont f = lblTitulo->font();
    f.setBold(true);
    f.setPixelSize(px);
    while (px > menor && QFontMetrics(f).horizontalAdvance(FTitulo) > largura)
        f.setPixelSize(--px);
    lblTitulo->setStyleSheet(
        QStringLiteral("color: #FFFFFF; font-size: %1px; font-weight: bold; background: transparent;").arg(px));
    lblTitulo->setText(QFontMetrics(f).elidedText(FTitulo, Qt::ElideMiddle, largura));
}

void VisualGraphSlot::SetBackground(const QString &_Picture)
{
    FPicture = _Picture;
    update();
}

void VisualGraphSlot::SetBar(double _Unidades, const QColor &_Cor)
{
    // Clamped to 0..520, so a negative or oversized width cannot draw outside the track.
    FBarUnidades = std::clamp(_Unidades, 0.0, kUnidadesBarra);
    FBarCor = _Cor;
    update();
}

QRectF VisualGraphSlot::Figura() const
{
    // The smaller of the two scales fits the whole picture, and the leftover space is split evenly
    // on both sides.
    const double escala = std::min(width() / kLarguraFigura, height() / kAlturaFigura);
    const double w = kLarguraFigura * escala;
    const double h = kAlturaFigura * escala;
    return QRectF((width() - w) / 2.0, (height() - h) / 2.0, w, h);
}

QRectF VisualGraphSlot::EmPixels(const QRectF &_Figura) const
{
    const QRectF f = Figura();
    // The scale factor s converts picture units to pixels; every font and rectangle in Posiciona
    // uses the same factor.
    const double s = f.width() / kLarguraFigura;
    return QRectF(f.left() + _Figura.left() * s, f.top() + _Figura.top() * s, _Figura.width() * s,
                  _Figura.height() * s);
}

void VisualGraphSlot::resizeEvent(QResizeEvent *)
{
    Posiciona();
}

void VisualGraphSlot::Posiciona()
{
    const double s = Figura().width() / kLarguraFigura;
    const auto fonte = [s](QLabel *_L, double _Px, bool _Negrito, const char *_Cor) {
        _L->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
                              .arg(QLatin1String(_Cor))
                              .arg(std::max(6, int(std::lround(_Px * s))))
                              .arg(_Negrito ? QStringLiteral("bold") : QStringLiteral("normal")));
    };
    const auto poe = [this](QLabel *_L, const QRectF &_R) { _L->setGeometry(EmPixels(_R).toAlignedRect()); };

    poe(lblTitulo, QRectF(32, 8, 940, 86));
    AjustaTitulo();
    // The limit labels centre under units 74 and 446, at 70 + 1000 × 74 / 520 ≈ 212.3 and 70 +
    // 1000 × 446 / 520 ≈ 927.7.
    const double inf = kTrilhaX + kTrilhaLargura * 74.0 / kUnidadesBarra;
    const double sup = kTrilhaX + kTrilhaLargura * 446.0 / kUnidadesBarra;
    poe(lblLimInf, QRectF(inf - 150, 266, 300, 44));
    poe(lblLimSup, QRectF(sup - 150, 266, 300, 44));
    fonte(lblLimInf, 30, true, "#33414F");
    fonte(lblLimSup, 30, true, "#33414F");

    // Three 324-unit boxes for minimum, maximum and current value, starting at 48, 408 and 768
    // after the 8-unit inset.
    const double caixas[3] = {40, 400, 760};
    QLabel *titulos[3] = {lblTitMin, lblTitMax, lblTitAtual};
    QLabel *valores[3] = {lblMin, lblMax, lblAtual};
    for (int i = 0; i < 3; ++i) {
        poe(titulos[i], QRectF(caixas[i] + 8, 322, 324, 40));
        fonte(titulos[i], 26, false, "#5B6B7E");
        poe(valores[i], QRectF(caixas[i] + 8, 360, 324, 70));
    }
    fonte(lblMin, 42, true, "#1D2733");
    fonte(lblMax, 42, true, "#1D2733");
    // The current value's size is kept so that SetCorAtual, called on every update, keeps the
    // scaled size while it changes the colour.
    FPixelsAtual = std::max(6, int(std::lround(46 * s)));
    SetCorAtual(FCorAtual);
}

void VisualGraphSlot::SetCorAtual(const QColor &_Cor)
{
    FCorAtual = _Cor;
    lblAtual->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: bold; background: transparent;")
                                .arg(_Cor.name())
                                .arg(FPixelsAtual));
}

void VisualGraphSlot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF f = Figura();
    if (!FPicture.isEmpty()) {
        // The picture is fetched at the letterboxed size and drawn at its top-left corner.
        const QPixmap fundo =
            TdmImages::Instance().Image(QStringLiteral("graficos"), FPicture, f.size().toSize());
        p.drawPixmap(f.topLeft(), fundo);
    }
    // Example: 260 units draws 1000 × 260 / 520 = 500 picture units of bar, and 0 units draws
    // nothing.
    const double largura = kTrilhaLargura * FBarUnidades / kUnidadesBarra;
    if (largura > 0) {
        const QRectF barra = EmPixels(QRectF(kTrilhaX, kBarraY, largura, kBarraAltura));
        p.setPen(Qt::NoPen);
        p.setBrush(FBarCor);
        p.drawRoundedRect(barra, barra.height() / 8, barra.height() / 8);
    }
}
