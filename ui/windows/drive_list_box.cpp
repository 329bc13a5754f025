#include "ui/windows/drive_list_box.h"

#include <QKeyEvent>

#include "engine/dos_text.h"
#include "engine/visible_text.h"
#include "platform/dos_platform.h"
#include "ui/windows/twips.h"

namespace win {

DriveListBox::DriveListBox(QWidget* parent) : QComboBox(parent) {
    refreshDrives();
    // The user's choice: any mapped drive may be chosen, ready or not; the change
    // handler finds out whether the drive can be shown and undoes the choice if not.
    connect(this, &QComboBox::activated, this, [this](int row) {
        if (row != current_) {
            current_ = row;
            emit changed();
        }
    });
}

char DriveListBox::driveLetter() const {
    const QVariant data = itemData(currentIndex());
    return data.isValid() ? static_cast<char>(data.toInt()) : 0;
}

QString DriveListBox::drive() const {
    const char letter = driveLetter();
    return letter ? QString(QChar(letter)) + u':' : QString();
}

bool DriveListBox::setDrive(const QString& pathText) {
    if (pathText.isEmpty())
        return false;
    const QChar first = pathText.at(0).toUpper();
    if (first < u'A' || first > u'Z')
        return false;
    const char letter = static_cast<char>(first.unicode());
    const int row = findData(int(letter));
    if (row < 0 || !dos::driveReady(letter))
        return false;
    select(row);
    return true;
}

void DriveListBox::refreshDrives() {
    const char keep = driveLetter();
    QSignalBlocker block(this);
    clear();
    for (const dos::Drive& d : dos::drives()) {
        addItem(QString(QChar(d.letter)).toLower() + QStringLiteral(": [") + Text_Visible(Dos_ToText(d.host.string())) + u']',
                int(d.letter));
    }
    int row = keep ? findData(int(keep)) : -1;
    if (row < 0) {
        row = findData(int(dos::currentDrive()));
    }
    setCurrentIndex(row);
    current_ = row;
}

void DriveListBox::select(int row) {
    setCurrentIndex(row);
    if (row != current_) {
        current_ = row;
        emit changed();
    }
}

void DriveListBox::keyPressEvent(QKeyEvent* event) {
    if (dispatchKeyPress(keyHandler_, event))
        return;
    QComboBox::keyPressEvent(event);
}

}  // namespace win

namespace win {

void DriveListBox::fitHeight() {
    setTwipsHeight(this, pixelsToTwips(sizeHint().height(), logicalDpi(this)));
}

void DriveListBox::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitHeight();
}

}  // namespace win
