// The default-directories dialog frmDefault: the default source (IN_DIR, Dir_In_Yuko),
// output (OUT_DIR, Dir_Out_Yuko) and temporary (TMP_DIR) directories, each chosen with a
// drive list and a directory list, written to the globals only when "設定" confirms a
// change. A stored directory that cannot be shown is replaced by the current directory
// and leaves "設定" enabled, so that confirming stores what is shown.
#pragma once

#include <QString>

#include "ui/dialogs/dialog_window.h"
#include "ui/windows/auto_label.h"

class QCheckBox;
class QLabel;
class QLineEdit;
namespace win {
class DirListBox;
class DriveListBox;
class Panel3D;
}  // namespace win

// A path line's text: upper-cased, "\" appended, abbreviated.
QString Default_DisplayText(const QString& path);

class FrmDefault : public DialogWindow {
    Q_OBJECT
public:
    explicit FrmDefault(QWidget* parent);
    ~FrmDefault() override;  // writes Default_Left, Default_Top, Default_Width, Default_Height

    // One of the three panels and its controls (the temporary panel has no check box).
    struct Panel {
        QCheckBox* check;
        win::AutoLabel* label;
        win::DriveListBox* drive;
        win::DirListBox* dir;
        QLineEdit* path;
    };
    // The dialog's controls, taken from its definition once (window_builder.h).
    struct Controls {
        explicit Controls(const win::BuiltWindow& built);
        win::Panel3D* pnlDefaultIn;
        win::Panel3D* pnlDefaultOut;
        win::Panel3D* pnlDefaultTmp;
        win::Panel3D* pnlDown;
        Panel in, out, tmp;
        QPushButton* btnCancel;
        QPushButton* btnOk;
    };

    const Panel& in() const { return in_; }
    const Panel& out() const { return out_; }
    const Panel& tmp() const { return tmp_; }
    bool changed() const { return changed_; }
    QPushButton* btnOk() const;
    QPushButton* btnCancel() const;

    void dlbDrive_Change(const Panel& panel);
    void dlbDir_Change(const Panel& panel);
    void dlbDrive_KeyPress(const Panel& panel, int& keyAscii);
    void dlbDir_KeyPress(const Panel& panel, int& keyAscii);
    void cbxDrive_Click(const Panel& panel);
    void btnOk_Click();
    void btnCancel_Click();

protected:
    void activate() override;
    void resizeClient(int width, int height) override;

private:
    void connectPanel(const Panel& panel);
    // Shows a stored directory in a panel; the current directory when it cannot.
    void showStored(const Panel& panel, const QString& dir);
    void setPanelEnabled(const Panel& panel, bool on);
    void Font_Apply();

    const Controls ui_;
    const Panel& in_ = ui_.in;
    const Panel& out_ = ui_.out;
    const Panel& tmp_ = ui_.tmp;
    bool changed_ = false;
    bool failed_ = false;        // during activation: a stored directory could not be shown
    bool undoingDrive_ = false;  // a drive list is being set back after a refused drive
};
