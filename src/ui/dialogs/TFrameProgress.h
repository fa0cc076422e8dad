#pragma once

#include <QColor>
#include <QWidget>

// The progress bar: a background and a progress rectangle filled with a three-point
// gradient, green while the value is within the maximum and red above it.
class TFrameProgress : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameProgress(QWidget *_Parent = nullptr);

    void SetMin(qint64 _Min);
    void SetMax(qint64 _Max);
    qint64 Min() const { return FMin; }
    qint64 Max() const { return FMax; }
    qint64 Value() const { return FValue; }

    // Sets the value with the standard colours.
    void SetValue(qint64 _Value);
    // Sets the value with the caller's colours (middle, outer).
    void SetValue(qint64 _Value, const QColor &_Middle, const QColor &_Outer);

    // Filled share of the bar, 0..100. A range without width (maximum at or below the
    // minimum) is empty below the maximum and full from it on.
    double Percent() const;
    // Value as a rounded percentage of the maximum for texts; 0 when the maximum is 0.
    static int PercentOfMax(qint64 _Value, qint64 _Max);
    QColor MiddleColour() const { return FMiddle; }
    QColor OuterColour() const { return FOuter; }
    // Width in pixels of the progress rectangle.
    int ProgressWidth() const;

protected:
    void paintEvent(QPaintEvent *_Event) override;

private:
    qint64 FMin = 0;
    qint64 FMax = 100;
    qint64 FValue = 0;
    QColor FMiddle;
    QColor FOuter;
};
