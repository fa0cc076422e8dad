/*
 * Draws a rounded progress bar and keeps its range and value. Every setter stores its field and
 * calls update(), so the bar repaints on the next paint pass and the setters may come in any
 * order. Percent clamps the value into the range, ProgressWidth turns that share into pixels, and
 * paintEvent fills that many pixels from the left.
 */
#include "TFrameProgress.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
const QColor kGreenOuter = QColor::fromRgba(0xFF02C502);
const QColor kGreenMiddle = QColor::fromRgba(0xFF008000);
const QColor kRedOuter = QColor::fromRgba(0xFFFE5656);
const QColor kRedMiddle = QColor::fromRgba(0xFFFF0000);
} // namespace

TFrameProgress::TFrameProgress(QWidget *_Parent) : QWidget(_Parent), FMiddle(kGreenMiddle), FOuter(kGreenOuter)
{
}

void TFrameProgress::SetMin(qint64 _Min)
{
    FMin = _Min;
    update();
}

void TFrameProgress::SetMax(qint64 _Max)
{
    FMax = _Max;
    update();
}

void TFrameProgress::SetValue(qint64 _Value)
{
    // Only the maximum decides the colour. With maximum 100, a value of 120 is drawn red and full,
    // while a value below the minimum stays green and empty.
    if (_Value <= FMax)
        SetValue(_Value, kGreenMiddle, kGreenOuter);
    else
        SetValue(_Value, kRedMiddle, kRedOuter);
}

void TFrameProgress::SetValue(qint64 _Value, const QColor &_Middle, const QColor &_Outer)
{
    FValue = _Value;
    FMiddle = _Middle;
    FOuter = _Outer;
    update();
}

double TFrameProgress::Percent() const
{
    if (FValue < FMin)
        return 0;
    if (FValue > FMax)
        return 100;
    // Guards the division below: with minimum and maximum both 10 and a value of 10 the result is
    // 100, with no division by zero.
    if (FMax <= FMin)
        return FValue >= FMax ? 100 : 0;
    return double(FValue - FMin) * 100.0 / double(FMax - FMin);
}

int TFrameProgress::PercentOfMax(qint64 _Value, qint64 _Max)
{
    if (_Max == 0)
        return 0;
    return int(std::lround(double(_Value) * 100.0 / double(_Max)));
}

int TFrameProgress::ProgressWidth() const
{
    return int(std::lround(width() * Percent() / 100.0));
}

void TFrameProgress::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF back = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = height() / 2.0;
    p.setPen(QPen(QColor(0xC9D3DD), 1));
    p.setBrush(QColor(0xE8EDF2));
    p.drawRoundedRect(back, radius, radius);
    const int w = ProgressWidth();
    if (w <= 0)
        return;
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0.0, FOuter);
    gradient.setColorAt(0.5, FMiddle);
    gradient.setColorAt(1.0, FOuter);
    QPainterPath clip;
    clip.addRoundedRect(back, radius, radius);
    // Clipping to the rounded outline lets a plain rectangle fill the bar without spilling past
    // the curved ends. At 25% of a 300-pixel bar the rectangle is 75 pixels wide.
    p.setClipPath(clip);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRect(QRectF(0, 0, w, height()));
}
