// The 3-D command button: a push button that shows only a picture, scaled to fit.
#pragma once

#include <QPushButton>

#include "ui/windows/window_def.h"

namespace win {

class PictureButton : public QPushButton {
    Q_OBJECT
public:
    explicit PictureButton(Picture picture, QWidget* parent = nullptr);
    Picture picture() const { return picture_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Picture picture_;
};

}  // namespace win
