#include "ui/dialogs/dialog_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>

#include "ui/dialogs/dialog_font.h"
#include "ui/windows/twips.h"

namespace {

// Only the hints named here: no minimise or maximise button. The fixed frame also gets
// a fixed size, in the constructor, once the definition has sized the client area.
Qt::WindowFlags frameFlags(bool sizable) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (!sizable) flags |= Qt::MSWindowsFixedSizeDialogHint;
    return flags;
}

}  // namespace

DialogWindow::DialogWindow(const win::WindowDef& def, const char* bottomPanel, QWidget* parent)
    : QDialog(parent, frameFlags(def.sizable)), def_(def) {
    setObjectName(QString::fromUtf8(def.name));
    built_ = win::buildWindow(def, this);
    if (bottomPanel) bottomPanel_ = built_.require<QWidget>(bottomPanel);
    if (!def.sizable) setFixedSize(size());
    for (const win::ControlDef& c : def.controls)
        if (c.flags & win::CancelButton) cancelButton_ = built_.require<QPushButton>(c.name);
    dockPanels();
}

int DialogWindow::twipsLeft() const { return win::pixelsToTwips(pos().x(), win::logicalDpi(this)); }
int DialogWindow::twipsTop() const { return win::pixelsToTwips(pos().y(), win::logicalDpi(this)); }
int DialogWindow::twipsClientWidth() const { return win::pixelsToTwips(width(), win::logicalDpi(this)); }
int DialogWindow::twipsClientHeight() const { return win::pixelsToTwips(height(), win::logicalDpi(this)); }

void DialogWindow::moveTwips(int left, int top) {
    const int dpi = win::logicalDpi(this);
    move(win::twipsToPixels(left, dpi), win::twipsToPixels(top, dpi));
}

void DialogWindow::resizeTwips(int width, int height) {
    const int dpi = win::logicalDpi(this);
    resize(win::twipsToPixels(width, dpi), win::twipsToPixels(height, dpi));
}

void DialogWindow::applyFontGlobals(const QList<QWidget*>& targets) {
    for (QWidget* w : targets)
        if (w) w->setFont(Font_FromGlobals(w->font()));
}

void DialogWindow::dockPanels() {
    const int w = twipsClientWidth();
    const int h = twipsClientHeight();
    win::dockClient(def_, built_, w, h);
    if (!bottomPanel_ || w <= 0 || h <= 0) return;
    const int panelHeight = win::twipsGeometry(bottomPanel_).height();
    win::setTwipsGeometry(bottomPanel_, QRect(0, h - panelHeight, w, panelHeight));
}

void DialogWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) activate();
}

void DialogWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    resizeClient(twipsClientWidth(), twipsClientHeight());
    dockPanels();
}

void DialogWindow::closeEvent(QCloseEvent* event) {
    closeRequested_ = true;
    event->accept();
}

// F1 reaches the dialog from any control, none of which uses it. Enter reaches it from
// the buttons too: it clicks the button that has the focus, and elsewhere the default
// button, if any. (Qt's auto-default buttons would do the first, but would also make a
// dialog without a default button adopt one.)
void DialogWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        if (help_) help_(this, helpContext());
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        if (focused && built_.controls.value(focused->objectName()) == focused) {
            if (focused->isEnabled()) focused->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void DialogWindow::reject() {
    if (cancelButton_ && cancelButton_->isEnabled()) cancelButton_->click();
}
