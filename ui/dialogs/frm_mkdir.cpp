#include "ui/dialogs/frm_mkdir.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include "engine/path_helpers.h"
#include "platform/dos_platform.h"
#include "settings/settings.h"
#include "ui/dialogs/mkdir_name.h"
#include "ui/main/frm_main.h"
#include "ui/main/prompter.h"
#include "ui/windows/auto_label.h"
#include "ui/windows/frm_mkdir_def.h"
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

FrmMkdir::FrmMkdir(FrmMain& main, QWidget* parent)
    : DialogWindow(win::frmMkdirDef(), win::kFrmMkdirBottomPanel, parent), main_(main) {
    Load_Height = twipsClientHeight();
    // The frame offers no vertical sizing at all; the resize handler still snaps back.
    setFixedHeight(height());
    Font_Apply();
    moveTwips(qRound(Placement_Read("Mkdir_Left", 100)), qRound(Placement_Read("Mkdir_Top", 100)));
    resizeTwips(qRound(Placement_Read("Mkdir_Width", 4000)), Load_Height);
    static_cast<win::AutoLabel*>(control<QLabel>("lblMkdirGen"))->setCaption(QStringLiteral("圧縮ﾌｧｲﾙ格納ﾃﾞｨﾚｸﾄﾘ:"));
    static_cast<win::AutoLabel*>(control<QLabel>("lblMkdirName"))->setCaption(QStringLiteral("作成ﾃﾞｨﾚｸﾄﾘ名："));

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

QLineEdit* FrmMkdir::tbxMkdir() const { return control<QLineEdit>("tbxMkdir"); }
QLabel* FrmMkdir::lblMkdirGenDir() const { return control<QLabel>("lblMkdirGenDir"); }
QPushButton* FrmMkdir::btnOk() const { return control<QPushButton>("btnOk"); }
QPushButton* FrmMkdir::btnCancel() const { return control<QPushButton>("btnCancel"); }

void FrmMkdir::activate() {
    parentOnDisk_ = main_.outputDir();
    Parent_Dir = Name_Upper(parentOnDisk_);
    static_cast<win::AutoLabel*>(lblMkdirGenDir())->setCaption(Path_Shorten(Parent_Dir));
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
    if (dos::makeDir(full.toStdString())) {
        main_.setOutputDir(full);
        main_.Path_Check();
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
    applyFontGlobals({this, control<QWidget>("pnlMkdirUp"), tbxMkdir(), lblMkdirGenDir(),
                      control<QWidget>("lblMkdirName"), control<QWidget>("lblMkdirGen"),
                      control<QWidget>("pnlMkdirDown"), btnOk(), btnCancel()});
}
