#include "ui/windows/window_builder.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <algorithm>
#include <map>
#include <stdexcept>

#include "ui/windows/auto_label.h"
#include "ui/windows/dir_list_box.h"
#include "ui/windows/drive_list_box.h"
#include "ui/windows/fonts.h"
#include "ui/windows/panel_3d.h"
#include "ui/windows/picture_button.h"
#include "ui/windows/pictures.h"
#include "ui/windows/short_text_delegate.h"
#include "ui/windows/twips.h"

namespace win {
namespace {

QColor systemColour(int index, const QPalette& palette) {
    switch (index) {
    case 2: return palette.color(QPalette::Active, QPalette::Highlight);  // active title bar
    case 5: return palette.color(QPalette::Base);                         // window background
    case 8: return palette.color(QPalette::Text);                         // window text
    case 15: return palette.color(QPalette::Button);                      // button face
    case 18: return palette.color(QPalette::ButtonText);                  // button text
    default: return palette.color(QPalette::Window);
    }
}

QColor toColour(const Colour& c, const QPalette& palette) {
    return c.type == Colour::Type::Rgb ? QColor(c.r, c.g, c.b) : systemColour(c.systemIndex, palette);
}

bool takesFocus(Kind kind) {
    return kind != Kind::Panel3D && kind != Kind::Label && kind != Kind::Image;
}

// Which palette roles a control's back and fore colours paint.
std::pair<QPalette::ColorRole, QPalette::ColorRole> colourRoles(Kind kind) {
    switch (kind) {
    case Kind::TextBox:
    case Kind::ListBox:
    case Kind::DriveList:
    case Kind::DirList:
        return {QPalette::Base, QPalette::Text};
    case Kind::CommandButton:
    case Kind::PictureButton:
        return {QPalette::Button, QPalette::ButtonText};
    default:
        return {QPalette::Window, QPalette::WindowText};
    }
}

QWidget* makeControl(const ControlDef& c, QWidget* parent) {
    const QString caption = QString::fromUtf8(c.caption);
    switch (c.kind) {
    case Kind::Panel3D:
        return new Panel3D(parent);
    case Kind::CommandButton: {
        auto* b = new QPushButton(caption, parent);
        b->setDefault(c.flags & DefaultButton);
        b->setAutoDefault(false);
        return b;
    }
    case Kind::PictureButton:
        return new PictureButton(c.picture, parent);
    case Kind::Label: {
        auto* l = new AutoLabel(c.flags & AutoSize, parent);
        l->setText(caption);
        return l;
    }
    case Kind::TextBox: {
        auto* t = new QLineEdit(caption, parent);
        t->setReadOnly(c.flags & ReadOnly);
        return t;
    }
    case Kind::ListBox: {
        auto* l = new QListWidget(parent);
        l->setUniformItemSizes(true);
        l->setItemDelegate(new ShortTextDelegate(l));
        l->setSelectionMode((c.flags & ExtendedSelect) ? QAbstractItemView::ExtendedSelection
                                                       : QAbstractItemView::SingleSelection);
        return l;
    }
    case Kind::DriveList:
        return new DriveListBox(parent);
    case Kind::DirList:
        return new DirListBox(parent);
    case Kind::CheckBox: {
        auto* b = new QCheckBox(caption, parent);
        b->setChecked(c.flags & Checked);
        return b;
    }
    case Kind::Image: {
        auto* l = new QLabel(parent);
        l->setScaledContents(true);
        l->setPixmap(drawPicture(c.picture, 64));
        return l;
    }
    }
    return nullptr;
}

}  // namespace

void BuiltWindow::throwWrongControl(const char* name, const QWidget* found, const char* expected) const {
    const QString control = QString::fromUtf8(name);
    const QString what = found ? QStringLiteral("%1: control %2 is a %3, not a %4")
                                     .arg(window, control, QString::fromUtf8(found->metaObject()->className()),
                                          QString::fromUtf8(expected))
                               : QStringLiteral("%1: no control %2").arg(window, control);
    throw std::logic_error(what.toStdString());
}

QAction* BuiltWindow::requireAction(const char* name) const {
    QAction* found = actions.value(QString::fromUtf8(name));
    if (!found)
        throw std::logic_error(
            QStringLiteral("%1: no menu item %2").arg(window, QString::fromUtf8(name)).toStdString());
    return found;
}

BuiltWindow buildWindow(const WindowDef& def, QWidget* client, QWidget* menuBar) {
    installFontSubstitutes();
    BuiltWindow built;
    built.window = QString::fromUtf8(def.name);
    QWidget* window = client->window();
    window->setWindowTitle(QString::fromUtf8(def.caption));
    window->setWindowIcon(programIcon());
    QFont font(QString::fromUtf8(def.fontName));
    font.setPointSizeF(def.fontSize);
    window->setFont(font);
    window->setProperty("helpContext", def.helpContext);

    const int dpi = logicalDpi(client);
    client->resize(twipsToPixels(def.clientWidth, dpi), twipsToPixels(def.clientHeight, dpi));

    std::multimap<int, QWidget*> tabChain;
    for (const ControlDef& c : def.controls) {
        QWidget* parent = *c.container ? built.controls.value(QString::fromUtf8(c.container)) : client;
        Q_ASSERT_X(parent, "buildWindow", c.name);
        QWidget* w = makeControl(c, parent);
        w->setObjectName(QString::fromUtf8(c.name));
        setTwipsGeometry(w, QRect(c.left, c.top, c.width, c.height));
        if (auto* label = qobject_cast<AutoLabel*>(w))
            label->fitToText();
        if (auto* driveList = qobject_cast<DriveListBox*>(w))
            driveList->fitHeight();

        const auto [backRole, foreRole] = colourRoles(c.kind);
        QPalette palette = w->palette();
        if (c.back.isSet()) {
            palette.setColor(backRole, toColour(c.back, palette));
            if (backRole == QPalette::Window) {
                // Buttons (the check box among them) fill with the Button role otherwise.
                w->setBackgroundRole(QPalette::Window);
                w->setAutoFillBackground(true);
            }
        }
        if (c.fore.isSet())
            palette.setColor(foreRole, toColour(c.fore, palette));
        w->setPalette(palette);
        if (c.flags & Transparent) {
            w->setAutoFillBackground(false);
            w->setAttribute(Qt::WA_TranslucentBackground);
        }

        if (!takesFocus(c.kind))
            w->setFocusPolicy(Qt::NoFocus);
        else if (c.flags & NoTabStop)
            w->setFocusPolicy(Qt::ClickFocus);
        else
            w->setFocusPolicy(Qt::StrongFocus);
        if (takesFocus(c.kind) && !(c.flags & NoTabStop) && c.tabIndex >= 0)
            tabChain.emplace(c.tabIndex, w);
        w->setEnabled(!(c.flags & Disabled));
        built.controls.insert(w->objectName(), w);
    }
    QWidget* previous = nullptr;
    for (const auto& [index, w] : tabChain) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }

    if (menuBar) {
        for (const MenuItemDef& m : def.menu) {
            const QString name = QString::fromUtf8(m.name);
            const QString caption = QString::fromUtf8(m.caption);
            const bool hasChildren = std::any_of(def.menu.begin(), def.menu.end(), [&](const MenuItemDef& other) {
                return QString::fromUtf8(other.parent) == name;
            });
            QAction* action = nullptr;
            if (!*m.parent && hasChildren) {
                auto* menu = new QMenu(caption, menuBar);
                menu->setObjectName(name);
                built.menus.insert(name, menu);
                action = menu->menuAction();
                menuBar->addAction(action);
            } else if (!*m.parent) {
                action = new QAction(caption, menuBar);
                menuBar->addAction(action);
            } else {
                QMenu* menu = built.menus.value(QString::fromUtf8(m.parent));
                Q_ASSERT_X(menu, "buildWindow", m.name);
                action = menu->addAction(caption);
            }
            action->setObjectName(name);
            action->setData(m.helpContext);
            if (*m.shortcut) {
                action->setShortcut(QKeySequence(QString::fromUtf8(m.shortcut)));
                action->setShortcutContext(Qt::WindowShortcut);
            }
            built.actions.insert(name, action);
        }
    }

    dockClient(def, built, def.clientWidth, def.clientHeight);
    return built;
}

void dockClient(const WindowDef& def, const BuiltWindow& built, int clientWidth, int clientHeight) {
    if (clientWidth <= 0 || clientHeight <= 0)
        return;  // minimised: docked panels keep their places
    int top = 0;
    int left = 0;
    for (const ControlDef& c : def.controls) {
        if (*c.container || c.dock != Dock::Top)
            continue;
        QWidget* w = built.controls.value(QString::fromUtf8(c.name));
        const int height = twipsGeometry(w).height();
        setTwipsGeometry(w, QRect(0, top, std::max(0, clientWidth), height));
        top += height;
    }
    for (const ControlDef& c : def.controls) {
        if (*c.container || c.dock != Dock::Left)
            continue;
        QWidget* w = built.controls.value(QString::fromUtf8(c.name));
        const int width = twipsGeometry(w).width();
        setTwipsGeometry(w, QRect(left, top, width, std::max(0, clientHeight - top)));
        left += width;
    }
}

QStringList qtNameFilters(const char* win16Filter) {
    const QStringList parts = QString::fromUtf8(win16Filter).split(u'|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts.at(i + 1).split(u';', Qt::SkipEmptyParts)) {
            if (pattern == QStringLiteral("*.*")) {  // every file on DOS, with or without a dot
                patterns.append(QStringLiteral("*"));
                continue;
            }
            patterns.append(pattern);
            if (pattern.toLower() != pattern)
                patterns.append(pattern.toLower());
        }
        filters.append(parts.at(i) + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return filters;
}

}  // namespace win
