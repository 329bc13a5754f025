// The option dialog frmOption: the four archive options, edited in check boxes and
// written to UCase, Jibun, Hiddn and SubDir only when "設定" confirms a change.
#pragma once

#include <QtGlobal>

#include "ui/dialogs/dialog_window.h"

class QCheckBox;
namespace win {
class Panel3D;
}

// UCase (a Boolean) and its check box: true is ticked (1); only a ticked box is true.
qint16 Bool_To_Check(bool value);
bool Check_To_Bool(qint16 state);

class FrmOption : public DialogWindow {
    Q_OBJECT
public:
    // The dialog's controls, taken from its definition once (window_builder.h).
    struct Controls {
        explicit Controls(const win::BuiltWindow& built);
        win::Panel3D* pnlOption;
        QCheckBox* chkSubDir;
        QCheckBox* chkHiddn;
        QCheckBox* chkJibun;
        QCheckBox* chkUCase;
        QPushButton* btnOk;
        QPushButton* btnCancel;
        QPushButton* btnInit;
    };

    explicit FrmOption(QWidget* parent);
    ~FrmOption() override;  // writes Option_Left, Option_Top

    bool changed() const { return changed_; }

    QCheckBox* chkSubDir() const;
    QCheckBox* chkHiddn() const;
    QCheckBox* chkJibun() const;
    QCheckBox* chkUCase() const;
    QPushButton* btnOk() const;
    QPushButton* btnCancel() const;
    QPushButton* btnInit() const;

    void chk_Click();
    void btnInit_Click();
    void btnOk_Click();
    void btnCancel_Click();

protected:
    void activate() override;

private:
    void Font_Apply();
    const Controls ui_;
    bool changed_ = false;
};
