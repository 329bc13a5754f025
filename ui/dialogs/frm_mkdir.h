// The make-directory dialog frmMkdir: makes one directory under its window's output
// directory and moves that window's output browser to it. The window keeps the
// height it had when it was created; only its width changes.
#pragma once

#include <QString>

#include "ui/dialogs/dialog_window.h"

class MkdirWindow;
class QLabel;
class QLineEdit;
namespace win {
class AutoLabel;
class Panel3D;
}  // namespace win

class FrmMkdir : public DialogWindow {
    Q_OBJECT
public:
    // The dialog's controls, taken from its definition once (window_builder.h).
    struct Controls {
        explicit Controls(const win::BuiltWindow& built);
        win::Panel3D* pnlMkdirUp;
        win::AutoLabel* lblMkdirGen;
        win::AutoLabel* lblMkdirGenDir;
        win::AutoLabel* lblMkdirName;
        QLineEdit* tbxMkdir;
        win::Panel3D* pnlMkdirDown;
        QPushButton* btnCancel;
        QPushButton* btnOk;
    };

    FrmMkdir(MkdirWindow& window, QWidget* parent);
    ~FrmMkdir() override;  // writes Mkdir_Left, Mkdir_Top, Mkdir_Width

    QString parentDir() const { return Parent_Dir; }
    int loadHeight() const { return Load_Height; }

    QLineEdit* tbxMkdir() const;
    QLabel* lblMkdirGenDir() const;
    QPushButton* btnOk() const;
    QPushButton* btnCancel() const;

    // The name rules; shows the refusal itself.
    bool Name_Check(const QString& name);

    void tbxMkdir_Change();
    void btnOk_Click();
    void btnCancel_Click();

protected:
    void activate() override;
    void resizeClient(int width, int height) override;

private:
    void Font_Apply();

    const Controls ui_;
    MkdirWindow& window_;
    QString Parent_Dir;  // upper-cased, as shown
    // The same directory as the output list spells it. The new directory is made there:
    // on a disk that tells letter case apart the upper-cased name can be another one.
    QString parentOnDisk_;
    int Load_Height = 0;  // twips
};
