// Our own drawings of the button pictures and the program icon, painted at any size
// (designed as 32 x 32 pictures in a 16-colour palette).
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "ui/windows/window_def.h"

namespace win {

QPixmap drawPicture(Picture picture, int size = 32);
// The same drawing on an image (no window system needed), transparent background.
QImage drawPictureImage(Picture picture, int size = 32);
// The program icon at the usual icon sizes, for every window.
QIcon programIcon();

}  // namespace win
