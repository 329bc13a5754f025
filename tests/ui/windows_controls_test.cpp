// Each window takes its controls from its definition once, when it is built: with the
// definitions as they are every control is there, and a control missing from a
// definition, or of another kind than the window expects, is an error that names the
// window and the control.
#include <gtest/gtest.h>

#include <QWidget>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/main_window_support.h"
#include "ui/dialogs/frm_about.h"
#include "ui/dialogs/frm_default.h"
#include "ui/dialogs/frm_mkdir.h"
#include "ui/dialogs/frm_option.h"
#include "ui/main/frm_main.h"
#include "ui/windows/frm_about_def.h"
#include "ui/windows/frm_default_def.h"
#include "ui/windows/frm_main_def.h"
#include "ui/windows/frm_mkdir_def.h"
#include "ui/windows/frm_option_def.h"
#include "ui/windows/window_builder.h"

namespace {

struct Window {
    const win::WindowDef& (*def)();
    std::function<void(const win::BuiltWindow&)> take;  // what the window does when built
};

const Window kMain{win::frmMainDef, [](const win::BuiltWindow& b) { (void)FrmMain::Controls{b}; }};
const Window kMkdir{win::frmMkdirDef, [](const win::BuiltWindow& b) { (void)FrmMkdir::Controls{b}; }};
const Window kOption{win::frmOptionDef, [](const win::BuiltWindow& b) { (void)FrmOption::Controls{b}; }};
const Window kDefault{win::frmDefaultDef, [](const win::BuiltWindow& b) { (void)FrmDefault::Controls{b}; }};
const Window kAbout{win::frmAboutDef, [](const win::BuiltWindow& b) { (void)FrmAbout::Controls{b}; }};

// The error the window's build gives with this definition, "" when none.
std::string buildError(const Window& window, const win::WindowDef& def) {
    QWidget client;
    QWidget menuBar;
    const win::BuiltWindow built = win::buildWindow(def, &client, &menuBar);
    try {
        window.take(built);
    } catch (const std::logic_error& e) {
        return e.what();
    }
    return {};
}

TEST(WindowControls, EveryWindowFindsItsControlsInItsDefinition) {
    for (const Window* w : {&kMain, &kMkdir, &kOption, &kDefault, &kAbout}) {
        SCOPED_TRACE(w->def().name);
        EXPECT_EQ(buildError(*w, w->def()), "");
    }
}

TEST(WindowControls, AMissingOrRetypedControlIsAnErrorThatNamesIt) {
    struct Case {
        const Window* window;
        const char* control;
        bool menuItem;
        std::optional<win::Kind> kind;  // nullopt: the control is renamed away
        const char* error;
    };
    const Case cases[] = {
        {&kMkdir, "tbxMkdir", false, std::nullopt, "frmMkdir: no control tbxMkdir"},
        {&kMkdir, "btnOk", false, win::Kind::Label, "frmMkdir: control btnOk is a win::AutoLabel, not a QPushButton"},
        {&kMain, "btnAllDel", false, std::nullopt, "frmMain: no control btnAllDel"},
        {&kMain, "lstExec", false, win::Kind::TextBox, "frmMain: control lstExec is a QLineEdit, not a QListWidget"},
        {&kMain, "mnuLogSave", true, std::nullopt, "frmMain: no menu item mnuLogSave"},
        {&kOption, "chkUCase", false, std::nullopt, "frmOption: no control chkUCase"},
        {&kDefault, "dlbDirTmp", false, win::Kind::ListBox,
         "frmDefault: control dlbDirTmp is a QListWidget, not a win::DirListBox"},
        {&kAbout, "lblVer", false, win::Kind::CheckBox, "frmAbout: control lblVer is a QCheckBox, not a QLabel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        win::WindowDef def = c.window->def();
        bool changed = false;
        if (c.menuItem) {
            for (win::MenuItemDef& m : def.menu) {
                if (std::strcmp(m.name, c.control) == 0) {
                    m.name = "renamed";
                    changed = true;
                }
            }
        } else {
            for (win::ControlDef& control : def.controls) {
                if (std::strcmp(control.name, c.control) != 0)
                    continue;
                if (c.kind)
                    control.kind = *c.kind;
                else
                    control.name = "renamed";
                changed = true;
            }
        }
        ASSERT_TRUE(changed);
        EXPECT_EQ(buildError(*c.window, def), c.error);
    }
}

}  // namespace

int main(int argc, char** argv) { return runMainWindowTests(argc, argv); }
