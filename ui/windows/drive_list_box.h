// The drive list: a drop-down of the mapped drives ("c: [/]"), its value one drive.
// Assigning a path text selects the drive named by its first letter; a drive that is
// not mapped or not ready is refused. Its height follows its font. Choosing another drive (by the user or by an
// assignment) raises changed().
#pragma once

#include <QComboBox>

#include "ui/windows/key_press.h"

namespace win {

class DriveListBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveListBox(QWidget* parent = nullptr);

    char driveLetter() const;  // upper case; 0 when empty
    QString drive() const;     // "C:"
    // Selects the drive of pathText's first letter. false (and no change) when the text
    // is empty or the drive is not mapped or not ready.
    bool setDrive(const QString& pathText);
    // Lists the drive table again, keeping the selected drive when it still exists.
    void refreshDrives();

    // The list's height follows its font, as a drop-down's does (twips, top kept).
    void fitHeight();

    void setKeyPressHandler(KeyPressHandler handler) { keyHandler_ = std::move(handler); }

signals:
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void select(int row);
    KeyPressHandler keyHandler_;
    int current_ = -1;
};

}  // namespace win
