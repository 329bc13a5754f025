#include "ui/windows/picture_button.h"

#include <QResizeEvent>

#include "ui/windows/pictures.h"

namespace win {

PictureButton::PictureButton(Picture picture, QWidget* parent) : QPushButton(parent), picture_(picture) {
    setIcon(QIcon(drawPicture(picture, 64)));
}

void PictureButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    const int side = std::max(1, std::min(event->size().width(), event->size().height()) - 4);
    setIconSize(QSize(side, side));
}

}  // namespace win
