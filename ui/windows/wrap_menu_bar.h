// The menu bar as the original platform drew it: the titles left to right, wrapping onto
// as many rows as the window's width needs, none hidden behind an extension button.
//
// The titles are the widget's actions (QWidget::addAction): one whose action has a menu
// opens it as a drop-down, the others act at once. Keys: Alt alone or F10 highlights the
// first title and leaves again; while a title is highlighted Left and Right move along
// the titles (from one row to the next), Down, Enter and Space open or choose it, Esc
// leaves, and a title's access key chooses it. Alt with an access key chooses its title
// from anywhere in the window. In an open drop-down Left and Right move to the
// neighbouring title, and Esc closes it back to its highlighted title.
#pragma once

#include <QList>
#include <QMenu>
#include <QPointer>
#include <QWidget>

class QAction;
class QStyleOptionMenuItem;

namespace win {

class WrapMenuBar : public QWidget {
    Q_OBJECT
public:
    explicit WrapMenuBar(QWidget* parent = nullptr);

    // The highlighted title (also while its drop-down is open), or nullptr.
    QAction* activeAction() const;
    QMenu* openMenu() const { return openMenu_; }
    // Where a title is drawn, in the bar's coordinates (empty for a title not on the bar).
    QRect titleRect(const QAction* action) const;
    int rowCount() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QList<QRect> titleRects(int width) const;
    QSize titleSize(const QAction* action) const;
    int rowHeight() const;
    int indexAt(const QPoint& pos) const;
    void initStyleOption(QStyleOptionMenuItem* option, int index) const;
    void updateShortcuts();

    void highlight(int index);
    void enterKeyboardMode(int index);
    void leaveMenuMode();
    void choose(int index, bool byKeyboard);
    void openDropDown(int index, bool byKeyboard);
    void step(int delta);
    bool menuKeyPress(QMenu* menu, QKeyEvent* key);
    void onMenuHidden(QMenu* menu);
    bool inOurWindow(QObject* receiver) const;

    QList<QRect> rects_;         // by title, for the current width
    QList<int> shortcutIds_;     // by title: Alt + its access key
    int current_ = -1;           // highlighted title
    int pressed_ = -1;           // command title pressed with the mouse
    bool keyboardMode_ = false;  // the bar takes the keys
    bool altAlone_ = false;      // Alt is down and no other key came since
    bool escaped_ = false;       // the open drop-down was closed by Esc
    QPointer<QMenu> openMenu_;
    QPointer<QWidget> focusBefore_;  // gets the focus back when the bar leaves
};

}  // namespace win
