// Twips on widgets. Every control built from a definition keeps its geometry in twips
// (the unit of the layout code) and shows it in pixels at the screen's logical DPI.
#pragma once

#include <QRect>

class QWidget;

namespace win {

int logicalDpi(const QWidget* widget);  // of the widget's screen, 96 without a screen
int twipsToPixels(int twips, int dpi);
int pixelsToTwips(int pixels, int dpi);

// The geometry in twips as last set (or derived from the pixel geometry for a widget
// that never had one set).
QRect twipsGeometry(const QWidget* widget);
void setTwipsGeometry(QWidget* widget, const QRect& twips);
void setTwipsLeft(QWidget* widget, int left);
void setTwipsTop(QWidget* widget, int top);
void setTwipsWidth(QWidget* widget, int width);
void setTwipsHeight(QWidget* widget, int height);

}  // namespace win
