#include "ui/windows/auto_label.h"

#include <QEvent>

#include "ui/windows/twips.h"

namespace win {

AutoLabel::AutoLabel(bool autoSize, QWidget* parent) : QLabel(parent), autoSize_(autoSize) {
    setFocusPolicy(Qt::NoFocus);
}

void AutoLabel::setCaption(const QString& text) {
    setText(text);
    fitToText();
}

void AutoLabel::fitToText() {
    if (!autoSize_)
        return;
    const int dpi = logicalDpi(this);
    const QSize hint = sizeHint();
    QRect r = twipsGeometry(this);
    r.setSize(QSize(pixelsToTwips(hint.width(), dpi), pixelsToTwips(hint.height(), dpi)));
    setTwipsGeometry(this, r);
}

void AutoLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitToText();
}

}  // namespace win
