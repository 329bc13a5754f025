#include "ui/windows/wrap_menu_bar.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>
#include <QStyle>
#include <QStyleOptionMenuItem>

namespace win {

WrapMenuBar::WrapMenuBar(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);  // it takes the focus only while it takes the keys
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    // Alt alone and F10, pressed in any control of the window, and the keys and mouse of
    // an open drop-down.
    qApp->installEventFilter(this);
}

// ---- Layout ---------------------------------------------------------------------------

QSize WrapMenuBar::titleSize(const QAction* action) const {
    QStyleOptionMenuItem option;
    initStyleOption(&option, int(actions().indexOf(const_cast<QAction*>(action))));
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, action->text());
    return style()->sizeFromContents(QStyle::CT_MenuBarItem, &option, text, this);
}

int WrapMenuBar::rowHeight() const {
    int height = fontMetrics().height();
    for (const QAction* a : actions())
        height = std::max(height, titleSize(a).height());
    return height;
}

// Each title where it fits on its row; a title that does not fit begins the next row.
QList<QRect> WrapMenuBar::titleRects(int width) const {
    const int frame = style()->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, this);
    const int hMargin = style()->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, this);
    const int vMargin = style()->pixelMetric(QStyle::PM_MenuBarVMargin, nullptr, this);
    const int spacing = style()->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, this);
    const int height = rowHeight();
    const int left = frame + hMargin + spacing;
    const int right = width - frame - hMargin;
    QList<QRect> rects;
    int x = left;
    int y = frame + vMargin;
    for (const QAction* a : actions()) {
        if (!a->isVisible()) {
            rects.append(QRect());
            continue;
        }
        const QSize size = titleSize(a);
        if (x > left && x + size.width() > right) {
            x = left;
            y += height;
        }
        rects.append(QRect(QPoint(x, y), QSize(size.width(), height)));
        x += size.width() + spacing;
    }
    return rects;
}

int WrapMenuBar::heightForWidth(int width) const {
    const int frame = style()->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, this);
    const int vMargin = style()->pixelMetric(QStyle::PM_MenuBarVMargin, nullptr, this);
    int bottom = frame + vMargin + rowHeight();
    for (const QRect& r : titleRects(width))
        if (!r.isNull())
            bottom = std::max(bottom, r.bottom() + 1);
    return bottom + vMargin + frame;
}

QSize WrapMenuBar::sizeHint() const {
    int width = 0;
    for (const QAction* a : actions())
        width += titleSize(a).width();
    return {width, heightForWidth(width + 1000)};
}

QSize WrapMenuBar::minimumSizeHint() const { return {0, heightForWidth(width() > 0 ? width() : sizeHint().width())}; }

int WrapMenuBar::rowCount() const {
    QList<int> tops;
    for (const QRect& r : rects_)
        if (!r.isNull() && !tops.contains(r.top()))
            tops.append(r.top());
    return int(tops.size());
}

QRect WrapMenuBar::titleRect(const QAction* action) const {
    const qsizetype i = actions().indexOf(const_cast<QAction*>(action));
    return i >= 0 && i < rects_.size() ? rects_.at(i) : QRect();
}

int WrapMenuBar::indexAt(const QPoint& pos) const {
    for (int i = 0; i < rects_.size(); ++i)
        if (rects_.at(i).contains(pos))
            return i;
    return -1;
}

void WrapMenuBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rects_ = titleRects(width());
}

// ---- Painting -------------------------------------------------------------------------

void WrapMenuBar::initStyleOption(QStyleOptionMenuItem* option, int index) const {
    option->initFrom(this);
    option->state = QStyle::State_None;
    option->menuRect = rect();
    option->menuItemType = QStyleOptionMenuItem::Normal;
    option->checkType = QStyleOptionMenuItem::NotCheckable;
    if (index < 0 || index >= actions().size())
        return;
    const QAction* action = actions().at(index);
    const bool enabled = action->isEnabled() && isEnabled();
    if (enabled)
        option->state |= QStyle::State_Enabled;
    else
        option->palette.setCurrentColorGroup(QPalette::Disabled);
    if (index == current_) {
        // Highlighted as pressed, whether its drop-down is open or the keys are here.
        option->state |= QStyle::State_Selected | QStyle::State_Sunken | QStyle::State_HasFocus;
    }
    option->text = action->text();
    option->icon = action->icon();
}

void WrapMenuBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionMenuItem empty;
    initStyleOption(&empty, -1);
    empty.menuItemType = QStyleOptionMenuItem::EmptyArea;
    empty.rect = rect();
    style()->drawControl(QStyle::CE_MenuBarEmptyArea, &empty, &p, this);
    for (int i = 0; i < rects_.size(); ++i) {
        if (rects_.at(i).isNull())
            continue;
        QStyleOptionMenuItem option;
        initStyleOption(&option, i);
        option.rect = rects_.at(i);
        p.save();
        p.setClipRect(option.rect);
        style()->drawControl(QStyle::CE_MenuBarItem, &option, &p, this);
        p.restore();
    }
}

// ---- Actions and access keys ----------------------------------------------------------

bool WrapMenuBar::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ActionAdded:
        if (QMenu* menu = static_cast<QActionEvent*>(event)->action()->menu())
            connect(menu, &QMenu::aboutToHide, this, [this, menu] { onMenuHidden(menu); });
        [[fallthrough]];
    case QEvent::ActionChanged:
    case QEvent::ActionRemoved:
    case QEvent::FontChange:
    case QEvent::StyleChange:
        rects_ = titleRects(width());
        updateShortcuts();
        updateGeometry();
        update();
        break;
    case QEvent::Shortcut: {
        const int index = int(shortcutIds_.indexOf(static_cast<QShortcutEvent*>(event)->shortcutId()));
        if (index >= 0) {
            altAlone_ = false;  // Alt was not pressed alone
            if (!keyboardMode_)
                enterKeyboardMode(index);
            choose(index, true);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

void WrapMenuBar::updateShortcuts() {
    for (int id : shortcutIds_)
        releaseShortcut(id);
    shortcutIds_.clear();
    for (const QAction* a : actions()) {
        const QKeySequence key = QKeySequence::mnemonic(a->text());
        const int id = key.isEmpty() ? 0 : grabShortcut(key, Qt::WindowShortcut);
        if (id)
            setShortcutEnabled(id, a->isEnabled() && a->isVisible());
        shortcutIds_.append(id);
    }
}

// ---- Menu mode ------------------------------------------------------------------------

QAction* WrapMenuBar::activeAction() const {
    return current_ >= 0 && current_ < actions().size() ? actions().at(current_) : nullptr;
}

void WrapMenuBar::highlight(int index) {
    current_ = index;
    update();
}

void WrapMenuBar::enterKeyboardMode(int index) {
    if (!keyboardMode_) {
        QWidget* focused = QApplication::focusWidget();
        focusBefore_ = focused != this ? focused : nullptr;
        keyboardMode_ = true;
        setFocusPolicy(Qt::StrongFocus);
        setFocus(Qt::MenuBarFocusReason);
    }
    highlight(index);
}

void WrapMenuBar::leaveMenuMode() {
    const bool hadFocus = hasFocus();
    keyboardMode_ = false;
    setFocusPolicy(Qt::NoFocus);
    highlight(-1);
    if (hadFocus && focusBefore_)
        focusBefore_->setFocus(Qt::MenuBarFocusReason);
    else if (hadFocus)
        clearFocus();
    focusBefore_ = nullptr;
}

void WrapMenuBar::choose(int index, bool byKeyboard) {
    if (index < 0 || index >= actions().size())
        return;
    QAction* action = actions().at(index);
    if (!action->isEnabled())
        return;
    if (action->menu()) {
        openDropDown(index, byKeyboard);
        return;
    }
    leaveMenuMode();
    action->activate(QAction::Trigger);
}

void WrapMenuBar::openDropDown(int index, bool byKeyboard) {
    QMenu* menu = actions().at(index)->menu();
    highlight(index);
    openMenu_ = menu;
    if (byKeyboard) {
        // Opened from the keys, its first item is highlighted, as on the original platform.
        for (QAction* item : menu->actions())
            if (item->isEnabled() && !item->isSeparator()) {
                menu->setActiveAction(item);
                break;
            }
    }
    const QRect title = rects_.value(index);
    menu->popup(mapToGlobal(title.bottomLeft() + QPoint(0, 1)));
}

// Left and Right along the titles, over the ends of the rows and round.
void WrapMenuBar::step(int delta) {
    const int count = int(actions().size());
    if (count == 0)
        return;
    int index = current_ < 0 ? 0 : current_;
    for (int tries = 0; tries < count; ++tries) {
        index = (index + delta + count) % count;
        if (actions().at(index)->isVisible())
            break;
    }
    highlight(index);
}

void WrapMenuBar::onMenuHidden(QMenu* menu) {
    if (menu != openMenu_)
        return;
    openMenu_ = nullptr;
    if (escaped_) {
        escaped_ = false;
        enterKeyboardMode(current_);  // Esc closes the drop-down back to its title
        return;
    }
    leaveMenuMode();
}

bool WrapMenuBar::menuKeyPress(QMenu* menu, QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const QAction* item = menu->activeAction();
        if (item && item->menu())
            return false;     // a cascading menu of its own takes the arrow
        openMenu_ = nullptr;  // closed to open the next: the bar stays in menu mode
        menu->hide();
        step(key->key() == Qt::Key_Left ? -1 : 1);
        if (!keyboardMode_)
            enterKeyboardMode(current_);
        QAction* next = activeAction();
        if (next && next->menu() && next->isEnabled())
            openDropDown(current_, true);
        return true;
    }
    case Qt::Key_Escape:
        escaped_ = true;
        return false;  // the drop-down closes itself
    default:
        return false;
    }
}

bool WrapMenuBar::inOurWindow(QObject* receiver) const {
    auto* w = qobject_cast<QWidget*>(receiver);
    return w && w->window() == window() && window()->isActiveWindow();
}

bool WrapMenuBar::eventFilter(QObject* watched, QEvent* event) {
    if (openMenu_ && watched == openMenu_) {
        QMenu* menu = openMenu_;
        if (event->type() == QEvent::KeyPress)
            return menuKeyPress(menu, static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::MouseMove) {
            // Moving over another title with a drop-down opens that one instead.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const int index = indexAt(mapFromGlobal(mouse->globalPosition().toPoint()));
            if (index >= 0 && index != current_ && actions().at(index)->menu() && actions().at(index)->isEnabled()) {
                openMenu_ = nullptr;
                menu->hide();
                openDropDown(index, false);
                return true;
            }
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // (Alt's own press carries the Alt modifier or none, by window system.)
        if (key->key() == Qt::Key_Alt && (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier) {
            if (inOurWindow(watched) && !key->isAutoRepeat())
                altAlone_ = true;
            break;
        }
        altAlone_ = false;
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier && inOurWindow(watched)) {
            if (keyboardMode_)
                leaveMenuMode();
            else
                enterKeyboardMode(0);
            return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Alt && altAlone_ && inOurWindow(watched)) {
            altAlone_ = false;
            if (keyboardMode_)
                leaveMenuMode();
            else if (isEnabled())
                enterKeyboardMode(0);
            return true;
        }
        break;
    }
    case QEvent::ShortcutOverride:  // a key that may become a shortcut, never delivered as a press
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Alt)
            altAlone_ = false;
        break;
    case QEvent::MouseButtonPress:
        altAlone_ = false;
        break;
    default:
        break;
    }
    return false;
}

// ---- Mouse and keys on the bar --------------------------------------------------------

void WrapMenuBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int index = indexAt(event->position().toPoint());
    if (index < 0 || !actions().at(index)->isEnabled()) {
        if (keyboardMode_)
            leaveMenuMode();
        return;
    }
    if (actions().at(index)->menu()) {
        openDropDown(index, false);
        return;
    }
    pressed_ = index;
    highlight(index);
}

void WrapMenuBar::mouseReleaseEvent(QMouseEvent* event) {
    const int pressed = pressed_;
    pressed_ = -1;
    if (pressed < 0)
        return;
    if (indexAt(event->position().toPoint()) == pressed)
        choose(pressed, false);
    else if (!keyboardMode_)
        highlight(-1);
}

void WrapMenuBar::keyPressEvent(QKeyEvent* event) {
    if (!keyboardMode_) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        step(-1);
        return;
    case Qt::Key_Right:
        step(1);
        return;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (activeAction() && activeAction()->menu())
            choose(current_, true);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        choose(current_, true);
        return;
    case Qt::Key_Escape:
        leaveMenuMode();
        return;
    default:
        break;
    }
    // An access key alone chooses its title.
    const QString text = event->text();
    if (text.size() == 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        const QKeySequence typed = QKeySequence::mnemonic(QStringLiteral("&") + text);
        for (int i = 0; i < actions().size(); ++i)
            if (!typed.isEmpty() && QKeySequence::mnemonic(actions().at(i)->text()) == typed) {
                highlight(i);
                choose(i, true);
                return;
            }
    }
    event->accept();  // other keys stay with the bar while it has them
}

void WrapMenuBar::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // The keys went elsewhere (a click in the window, another window): the bar leaves,
    // unless it is its own drop-down that has them.
    if (keyboardMode_ && !openMenu_ && event->reason() != Qt::PopupFocusReason) {
        keyboardMode_ = false;
        setFocusPolicy(Qt::NoFocus);
        focusBefore_ = nullptr;
        highlight(-1);
    }
}

}  // namespace win
