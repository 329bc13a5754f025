#include "ui/dialogs/frm_about.h"

#include <QLabel>
#include <QPushButton>

#include "settings/settings.h"
#include "ui/windows/frm_about_def.h"
#include "ui/windows/panel_3d.h"

QString VerMake(qint16 intVer) { return QString::number(intVer / 100.0, 'f', 2); }

FrmAbout::Controls::Controls(const win::BuiltWindow& built)
    : pnlAbout(built.require<win::Panel3D>("pnlAbout")),
      lblAboutProgName(built.require<QLabel>("lblAboutProgName")),
      lblAboutVersion(built.require<QLabel>("lblAboutVersion")),
      lblName(built.require<QLabel>("lblName")),
      lblAboutName(built.require<QLabel>("lblAboutName")),
      lblVer(built.require<QLabel>("lblVer")),
      btnOk(built.require<QPushButton>("btnOk")) {}

FrmAbout::FrmAbout(QWidget* parent) : DialogWindow(win::frmAboutDef(), nullptr, parent), ui_(built()) {
    for (QLabel* l : {ui_.lblAboutProgName, ui_.lblAboutVersion, ui_.lblName, ui_.lblAboutName, ui_.lblVer})
        l->setAlignment(Qt::AlignCenter);
    Font_Apply();
    moveTwips(qRound(Placement_Read("About_Left", 100)), qRound(Placement_Read("About_Top", 100)));
    ui_.lblAboutVersion->setText(QStringLiteral("Ver.") + QStringLiteral("1.09"));
    ui_.lblAboutProgName->setText(QStringLiteral("Velmora for Win16"));
    ui_.lblName->setText(QStringLiteral("ディレクトリ連続圧縮ﾌﾟﾛｸﾞﾗﾑ"));
    if (Unlha_Found)
        ui_.lblVer->setText(QStringLiteral("UNLHA.DLL Ver.") + VerMake(Unlha_Version));
    else
        ui_.lblVer->clear();
    connect(btnOk(), &QPushButton::clicked, this, &FrmAbout::btnOk_Click);
    btnOk()->setFocus();
}

FrmAbout::~FrmAbout() {
    Placement_Write("About_Left", float(twipsLeft()));
    Placement_Write("About_Top", float(twipsTop()));
}

QLabel* FrmAbout::label(const char* name) const { return built().require<QLabel>(name); }
QPushButton* FrmAbout::btnOk() const { return ui_.btnOk; }

void FrmAbout::btnOk_Click() { hide(); }

void FrmAbout::Font_Apply() {
    applyFontGlobals({this, ui_.pnlAbout, ui_.btnOk, ui_.lblName, ui_.lblAboutName,
                      ui_.lblAboutVersion, ui_.lblVer, ui_.lblAboutProgName});
}
