#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

// One gauge of the visual-graph screen: the background picture (the scale, its limit marks
// and the three value boxes), the bar drawn over the scale, and the labels laid over the
// picture at fixed places of it. The picture keeps its proportions inside the slot; every
// position below is in picture units (1140 x 454), the bar in bar units (0 to 520).
class VisualGraphSlot : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kLarguraFigura = 1140.0;
    static constexpr double kAlturaFigura = 454.0;
    static constexpr double kUnidadesBarra = 520.0;

    // _Numero (1 to 4) names the labels as the form does: lblTituloVG1, lblAtualVG1, ...
    VisualGraphSlot(int _Numero, QWidget *_Parent = nullptr);

    // The title: as large as fits the picture's title band, down to two thirds of the
    // usual size; a longer one loses its middle, so the unit at its end stays.
    void SetTitulo(const QString &_Titulo);
    QString Titulo() const { return FTitulo; }

    void SetBackground(const QString &_Picture);
    QString Background() const { return FPicture; }

    // Bar width in bar units (0 to 520) and its colour.
    void SetBar(double _Unidades, const QColor &_Cor);
    double BarUnits() const { return FBarUnidades; }
    // The colour of the current value (inside or outside the limits).
    void SetCorAtual(const QColor &_Cor);
    QColor CorAtual() const { return FCorAtual; }
    QColor BarColor() const { return FBarCor; }

    // The parameter shown (the form's tag) and the raw value last shown (its tag string).
    quint16 Tag() const { return FTag; }
    void SetTag(quint16 _Tag) { FTag = _Tag; }
    QString TagString() const { return FTagString; }
    void SetTagString(const QString &_Raw) { FTagString = _Raw; }

    QLabel *lblTitulo = nullptr;
    QLabel *lblLimInf = nullptr;
    QLabel *lblLimSup = nullptr;
    QLabel *lblMin = nullptr;
    QLabel *lblMax = nullptr;
    QLabel *lblAtual = nullptr;
    QLabel *lblTitMin = nullptr;
    QLabel *lblTitMax = nullptr;
    QLabel *lblTitAtual = nullptr;

protected:
    void paintEvent(QPaintEvent *_Event) override;
    void resizeEvent(QResizeEvent *_Event) override;

private:
    // Where the picture lies in the widget and how many pixels one picture unit is.
    QRectF Figura() const;
    QRectF EmPixels(const QRectF &_Figura) const;
    void Posiciona();
    void AjustaTitulo();

    QString FPicture;
    QString FTitulo;
    double FBarUnidades = 1.0;
    QColor FBarCor;
    QColor FCorAtual;
    int FPixelsAtual = 12;
    quint16 FTag = 0;
    QString FTagString;
};
