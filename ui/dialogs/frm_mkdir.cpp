#include "ui/dialogs/frm_mkdir.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include "engine/dos_text.h"
#include "engine/path_helpers.h"
#include "engine/visible_text.h"
#include "platform/dos_platform.h"
#include "settings/settings.h"
#include "ui/dialogs/mkdir_name.h"
#include "ui/dialogs/mkdir_window.h"
#include "ui/windows/auto_label.h"
#include "ui/windows/frm_mkdir_def.h"
#include "ui/windows/panel_3d.h"
#include "ui/windows/prompter.h"
#include "ui/windows/twips.h"

namespace {

// The name box's length limit in characters (code points), not UTF-16 units.
class MaxCharsValidator : public QValidator {
public:
    MaxCharsValidator(int max, QObject* parent) : QValidator(parent), max_(max) {}
    State validate(QString& input, int&) const override {
        return input.toUcs4().size() <= max_ ? Acceptable : Invalid;
    }

private:
    int max_;
};

}  // namespace

FrmMkdir::Controls::Controls(const win::BuiltWindow& built)
    : pnlMkdirUp(built.require<win::Panel3D>("pnlMkdirUp")),
      lblMkdirGen(built.require<win::AutoLabel>("lblMkdirGen")),
      lblMkdirGenDir(built.require<win::AutoLabel>("lblMkdirGenDir")),
      lblMkdirName(built.require<win::AutoLabel>("lblMkdirName")),
      tbxMkdir(built.require<QLineEdit>("tbxMkdir")),
      pnlMkdirDown(built.require<win::Panel3D>("pnlMkdirDown")),
      btnCancel(built.require<QPushButton>("btnCancel")),
      btnOk(built.require<QPushButton>("btnOk")) {}

FrmMkdir::FrmMkdir(MkdirWindow& window, QWidget* parent)
    : DialogWindow(win::frmMkdirDef(), win::kFrmMkdirBottomPanel, parent), ui_(built()), window_(window) {
    Load_Height = twipsClientHeight();
    // The frame offers no vertical sizing at all; the resize handler still snaps back.
    setFixedHeight(height());
    Font_Apply();
    moveTwips(qRound(Placement_Read("Mkdir_Left", 100)), qRound(Placement_Read("Mkdir_Top", 100)));
    resizeTwips(qRound(Placement_Read("Mkdir_Width", 4000)), Load_Height);
    ui_.lblMkdirGen->setCaption(QStringLiteral("圧縮ﾌｧｲﾙ格納ﾃﾞｨﾚｸﾄﾘ:"));
    ui_.lblMkdirName->setCaption(QStringLiteral("作成ﾃﾞｨﾚｸﾄﾘ名："));

    tbxMkdir()->setValidator(new MaxCharsValidator(win::kMkdirNameMaxLength, this));
    connect(tbxMkdir(), &QLineEdit::textChanged, this, &FrmMkdir::tbxMkdir_Change);
    connect(btnOk(), &QPushButton::clicked, this, &FrmMkdir::btnOk_Click);
    connect(btnCancel(), &QPushButton::clicked, this, &FrmMkdir::btnCancel_Click);
}

FrmMkdir::~FrmMkdir() {
    Placement_Write("Mkdir_Left", float(twipsLeft()));
    Placement_Write("Mkdir_Top", float(twipsTop()));
    Placement_Write("Mkdir_Width", float(twipsClientWidth()));
}

QLineEdit* FrmMkdir::tbxMkdir() const { return ui_.tbxMkdir; }
QLabel* FrmMkdir::lblMkdirGenDir() const { return ui_.lblMkdirGenDir; }
QPushButton* FrmMkdir::btnOk() const { return ui_.btnOk; }
QPushButton* FrmMkdir::btnCancel() const { return ui_.btnCancel; }

void FrmMkdir::activate() {
    parentOnDisk_ = window_.outputDir();
    Parent_Dir = Name_Upper(parentOnDisk_);
    ui_.lblMkdirGenDir->setCaption(Text_Visible(Path_Shorten(Parent_Dir)));
    tbxMkdir()->clear();
    tbxMkdir()->setFocus();
    btnOk()->setEnabled(false);
}

void FrmMkdir::tbxMkdir_Change() { btnOk()->setEnabled(!tbxMkdir()->text().isEmpty()); }

bool FrmMkdir::Name_Check(const QString& name) {
    const MkdirNameProblem problem = Mkdir_NameProblem(name);
    if (problem == MkdirNameProblem::None) return true;
    prompter().inform(this, Mkdir_ProblemText(problem));
    return false;
}

void FrmMkdir::btnOk_Click() {
    const QString name = tbxMkdir()->text();
    if (!Name_Check(name)) {
        tbxMkdir()->setFocus();
        return;
    }
    const QString full = Mkdir_FullPath(parentOnDisk_, name);
    if (dos::makeDir(Dos_FromText(full))) {
        window_.setOutputDir(full);
        window_.Path_Check();
    } else {
        prompter().inform(this, QStringLiteral("ﾃﾞｨﾚｸﾄﾘは作成できませんでした。"));
    }
    hide();
}

void FrmMkdir::btnCancel_Click() { hide(); }

void FrmMkdir::resizeClient(int width, int height) {
    if (height != Load_Height) resizeTwips(width, Load_Height);
    const int l = win::twipsGeometry(lblMkdirGenDir()).left();
    if (width > l + 120) win::setTwipsWidth(tbxMkdir(), width - l - 120);
    const int ok = width - 120 - win::twipsGeometry(btnOk()).width();
    if (ok > 0) win::setTwipsLeft(btnOk(), ok);
    const int cancel = win::twipsGeometry(btnOk()).left() - 120 - win::twipsGeometry(btnCancel()).width();
    if (cancel > 0) win::setTwipsLeft(btnCancel(), cancel);
}

void FrmMkdir::Font_Apply() {
    applyFontGlobals({this, ui_.pnlMkdirUp, ui_.tbxMkdir, ui_.lblMkdirGenDir, ui_.lblMkdirName, ui_.lblMkdirGen,
                      ui_.pnlMkdirDown, ui_.btnOk, ui_.btnCancel});
}
