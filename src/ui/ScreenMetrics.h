#pragma once

#include <QRect>

// The screen every form is laid out for. Forms are designed for a 1280-wide screen; the
// scale (screen width / 1280) turns design units into pixels so that the same design fills
// 1280, 1366 and 1920 screens. Taken from the primary screen on first use; tests may fix it.
class ScreenMetrics
{
public:
    static constexpr int kDesignWidth = 1280;
    static constexpr int kDesignHeight = 800;

    static QRect Geometry();
    static double Scale();
    // Design units to pixels (rounded, at least 1 for a positive value).
    static int U(double _Units);

    // Fixes the geometry (and so the scale); an empty rectangle goes back to the screen's.
    static void SetGeometry(const QRect &_Geometry);
};
