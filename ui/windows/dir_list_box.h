// The directory list. Its value is a DOS path; it shows the chain of directories from
// the drive root down to the path, then the subdirectories of the path (hidden ones,
// whose names begin with ".", are not listed).
//
// Entries are numbered: the path itself -1, its parent -2, ... up to the root; the
// subdirectories 0 .. listCount() - 1 in the order shown (by name, ignoring ASCII case).
// Every entry's text is a full path. The highlighted entry has its own index, which is
// -1 after every change of the path. Assigning a path (setPath, or opening an entry:
// double-click) re-reads the disk and raises changed() when the path differs.
// Key presses go to the key-press handler first (Enter 13, Backspace 8); the list
// itself only moves the highlight.
#pragma once

#include <QIcon>
#include <QListView>
#include <QStringList>

#include "ui/windows/key_press.h"

namespace win {

class DirListModel;

class DirListBox : public QListView {
    Q_OBJECT
public:
    explicit DirListBox(QWidget* parent = nullptr);

    QString path() const { return path_; }
    // Accepts a full or drive-relative DOS path; "D:" alone means the current directory
    // of drive D. false (nothing changed) when it names no existing directory.
    bool setPath(const QString& dosPath);
    // Re-reads the subdirectories of the path from disk (no change event).
    void refresh();

    int listCount() const { return int(subdirs_.size()); }  // subdirectories only
    int chainCount() const { return int(chain_.size()); }   // root .. path
    // Text of entry index (-chainCount() .. listCount() - 1); "" outside that range.
    QString list(int index) const;
    int listIndex() const;
    void setListIndex(int index);

    void setKeyPressHandler(KeyPressHandler handler) { keyHandler_ = std::move(handler); }

signals:
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class DirListModel;
    bool load(const QString& dosPath);
    int rowOf(int index) const { return index + chainCount(); }

    DirListModel* model_;
    QIcon openFolder_;    // the root and the path's chain
    QIcon closedFolder_;  // the subdirectories
    KeyPressHandler keyHandler_;
    QString path_;
    QStringList chain_;    // full paths, root first, path last
    QStringList subdirs_;  // full paths
};

}  // namespace win
