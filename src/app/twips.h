// Stored layouts are in twips (1/1440 inch); widgets are placed in device-independent pixels.
#pragma once

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include <cmath>

namespace app {

inline qreal logicalDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // 96 dpi is assumed when there is no primary screen.
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

inline int twipsToPixels(double twips, qreal dpi = logicalDpi())
{
    // Rounds to nearest. At 96 dpi, 1440 twips give 96 pixels and 15 twips give exactly 1.
    return int(std::lround(twips * dpi / 1440.0));
}

inline double pixelsToTwips(int pixels, qreal dpi = logicalDpi())
{
    return pixels * 1440.0 / dpi;
}

inline QRect twipsRect(int left, int top, int width, int height, qreal dpi = logicalDpi())
{
    // Each value is rounded on its own, so a right or bottom edge can differ by a pixel from a
    // rounded sum.
    return QRect(twipsToPixels(left, dpi), twipsToPixels(top, dpi), twipsToPixels(width, dpi),
                 twipsToPixels(height, dpi));
}

} // namespace app
