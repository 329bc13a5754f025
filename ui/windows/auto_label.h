// A label that can size itself to its text (in twips, keeping its left and top), again
// whenever its text or font changes.
#pragma once

#include <QLabel>

namespace win {

class AutoLabel : public QLabel {
    Q_OBJECT
public:
    explicit AutoLabel(bool autoSize, QWidget* parent = nullptr);
    void setCaption(const QString& text);
    void fitToText();

protected:
    void changeEvent(QEvent* event) override;

private:
    bool autoSize_;
};

}  // namespace win
