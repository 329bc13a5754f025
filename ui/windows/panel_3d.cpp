#include "ui/windows/panel_3d.h"

namespace win {

Panel3D::Panel3D(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
}

}  // namespace win
