#include "ui/windows/twips.h"

#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <cmath>

namespace win {
namespace {
constexpr char kTwipsProperty[] = "velmoraTwips";
}

int logicalDpi(const QWidget* widget) {
    const QScreen* screen = widget ? widget->screen() : nullptr;
    const int dpi = screen ? qRound(screen->logicalDotsPerInchY()) : 96;
    return dpi > 0 ? dpi : 96;
}

int twipsToPixels(int twips, int dpi) {
    return static_cast<int>(std::lround(static_cast<double>(twips) * dpi / 1440.0));
}

int pixelsToTwips(int pixels, int dpi) {
    return static_cast<int>(std::lround(static_cast<double>(pixels) * 1440.0 / dpi));
}

QRect twipsGeometry(const QWidget* widget) {
    const QVariant stored = widget->property(kTwipsProperty);
    if (stored.isValid())
        return stored.toRect();
    const int dpi = logicalDpi(widget);
    const QRect px = widget->geometry();
    return QRect(pixelsToTwips(px.x(), dpi), pixelsToTwips(px.y(), dpi),
                 pixelsToTwips(px.width(), dpi), pixelsToTwips(px.height(), dpi));
}

void setTwipsGeometry(QWidget* widget, const QRect& twips) {
    widget->setProperty(kTwipsProperty, twips);
    const int dpi = logicalDpi(widget);
    // Edges are converted, not sizes, so that controls that meet in twips meet in pixels.
    const int x0 = twipsToPixels(twips.x(), dpi);
    const int y0 = twipsToPixels(twips.y(), dpi);
    const int x1 = twipsToPixels(twips.x() + twips.width(), dpi);
    const int y1 = twipsToPixels(twips.y() + twips.height(), dpi);
    widget->setGeometry(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

void setTwipsLeft(QWidget* widget, int left) {
    QRect r = twipsGeometry(widget);
    r.moveLeft(left);
    setTwipsGeometry(widget, r);
}

void setTwipsTop(QWidget* widget, int top) {
    QRect r = twipsGeometry(widget);
    r.moveTop(top);
    setTwipsGeometry(widget, r);
}

void setTwipsWidth(QWidget* widget, int width) {
    QRect r = twipsGeometry(widget);
    r.setWidth(width);
    setTwipsGeometry(widget, r);
}

void setTwipsHeight(QWidget* widget, int height) {
    QRect r = twipsGeometry(widget);
    r.setHeight(height);
    setTwipsGeometry(widget, r);
}

}  // namespace win
