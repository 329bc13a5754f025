#include "ui/dialogs/frm_about.h"

#include <QLabel>
#include <QPushButton>

#include "settings/settings.h"
#include "ui/windows/frm_about_def.h"

QString VerMake(qint16 intVer) { return QString::number(intVer / 100.0, 'f', 2); }

FrmAbout::FrmAbout(QWidget* parent) : DialogWindow(win::frmAboutDef(), nullptr, parent) {
    for (const char* name : {"lblAboutProgName", "lblAboutVersion", "lblName", "lblAboutName", "lblVer"})
        label(name)->setAlignment(Qt::AlignCenter);
    Font_Apply();
    moveTwips(qRound(Placement_Read("About_Left", 100)), qRound(Placement_Read("About_Top", 100)));
    label("lblAboutVersion")->setText(QStringLiteral("Ver.") + QStringLiteral("1.09"));
    label("lblAboutProgName")->setText(QStringLiteral("Velmora for Win16"));
    label("lblName")->setText(QStringLiteral("ディレクトリ連続圧縮ﾌﾟﾛｸﾞﾗﾑ"));
    if (Unlha_Found)
        label("lblVer")->setText(QStringLiteral("UNLHA.DLL Ver.") + VerMake(Unlha_Version));
    else
        label("lblVer")->clear();
    connect(btnOk(), &QPushButton::clicked, this, &FrmAbout::btnOk_Click);
    btnOk()->setFocus();
}

FrmAbout::~FrmAbout() {
    Placement_Write("About_Left", float(twipsLeft()));
    Placement_Write("About_Top", float(twipsTop()));
}

QLabel* FrmAbout::label(const char* name) const { return control<QLabel>(name); }
QPushButton* FrmAbout::btnOk() const { return control<QPushButton>("btnOk"); }

void FrmAbout::btnOk_Click() { hide(); }

void FrmAbout::Font_Apply() {
    applyFontGlobals({this, control<QWidget>("pnlAbout"), btnOk(), label("lblName"), label("lblAboutName"),
                      label("lblAboutVersion"), label("lblVer"), label("lblAboutProgName")});
}
