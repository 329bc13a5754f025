// The 3-D panel: a container with a thin raised bevel and its own background colour.
#pragma once

#include <QFrame>

namespace win {

class Panel3D : public QFrame {
    Q_OBJECT
public:
    explicit Panel3D(QWidget* parent = nullptr);
};

}  // namespace win
