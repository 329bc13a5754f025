#include "ui/dialogs/frm_option.h"

#include <QCheckBox>
#include <QPushButton>

#include "settings/settings.h"
#include "ui/windows/frm_option_def.h"
#include "ui/windows/panel_3d.h"

namespace {

qint16 stateOf(const QCheckBox* box) { return box->isChecked() ? 1 : 0; }

// Any state other than 0 shows as ticked, as the box can only show two.
void setState(QCheckBox* box, qint16 state) { box->setChecked(state != 0); }

}  // namespace

qint16 Bool_To_Check(bool value) { return value ? 1 : 0; }
bool Check_To_Bool(qint16 state) { return state == 1; }

FrmOption::Controls::Controls(const win::BuiltWindow& built)
    : pnlOption(built.require<win::Panel3D>("pnlOption")),
      chkSubDir(built.require<QCheckBox>("chkSubDir")),
      chkHiddn(built.require<QCheckBox>("chkHiddn")),
      chkJibun(built.require<QCheckBox>("chkJibun")),
      chkUCase(built.require<QCheckBox>("chkUCase")),
      btnOk(built.require<QPushButton>("btnOk")),
      btnCancel(built.require<QPushButton>("btnCancel")),
      btnInit(built.require<QPushButton>("btnInit")) {}

FrmOption::FrmOption(QWidget* parent) : DialogWindow(win::frmOptionDef(), nullptr, parent), ui_(built()) {
    Font_Apply();
    moveTwips(qRound(Placement_Read("Option_Left", 100)), qRound(Placement_Read("Option_Top", 100)));
    chkSubDir()->setText(QStringLiteral("サブディレクトリも圧縮する"));
    chkJibun()->setText(QStringLiteral("圧縮ファイルに現在のディレクトリ名を含む"));

    // A state set by a handler notifies like a user's click, as the activation relies on.
    for (QCheckBox* box : {chkSubDir(), chkHiddn(), chkJibun(), chkUCase()})
        connect(box, &QCheckBox::toggled, this, &FrmOption::chk_Click);
    connect(btnInit(), &QPushButton::clicked, this, &FrmOption::btnInit_Click);
    connect(btnOk(), &QPushButton::clicked, this, &FrmOption::btnOk_Click);
    connect(btnCancel(), &QPushButton::clicked, this, &FrmOption::btnCancel_Click);
}

FrmOption::~FrmOption() {
    Placement_Write("Option_Left", float(twipsLeft()));
    Placement_Write("Option_Top", float(twipsTop()));
}

QCheckBox* FrmOption::chkSubDir() const { return ui_.chkSubDir; }
QCheckBox* FrmOption::chkHiddn() const { return ui_.chkHiddn; }
QCheckBox* FrmOption::chkJibun() const { return ui_.chkJibun; }
QCheckBox* FrmOption::chkUCase() const { return ui_.chkUCase; }
QPushButton* FrmOption::btnOk() const { return ui_.btnOk; }
QPushButton* FrmOption::btnCancel() const { return ui_.btnCancel; }
QPushButton* FrmOption::btnInit() const { return ui_.btnInit; }

void FrmOption::activate() {
    setState(chkSubDir(), SubDir);
    setState(chkHiddn(), Hiddn);
    setState(chkJibun(), Jibun);
    setState(chkUCase(), Bool_To_Check(UCase));
    // Last: the assignments above notify as clicks, which mark the dialog changed.
    changed_ = false;
    btnOk()->setEnabled(false);
}

void FrmOption::chk_Click() {
    changed_ = true;
    btnOk()->setEnabled(true);
}

void FrmOption::btnInit_Click() {
    changed_ = true;
    btnOk()->setEnabled(true);
    setState(chkSubDir(), 1);
    setState(chkHiddn(), 0);
    setState(chkJibun(), 0);
    setState(chkUCase(), 1);
}

void FrmOption::btnOk_Click() {
    if (changed_) {
        SubDir = stateOf(chkSubDir());
        Hiddn = stateOf(chkHiddn());
        Jibun = stateOf(chkJibun());
        UCase = Check_To_Bool(stateOf(chkUCase()));
    }
    hide();
}

void FrmOption::btnCancel_Click() { hide(); }

void FrmOption::Font_Apply() {
    applyFontGlobals({this, ui_.pnlOption, chkJibun(), chkSubDir(), chkHiddn(), chkUCase(),
                      btnCancel(), btnInit(), btnOk()});
}
