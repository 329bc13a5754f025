// The About box frmAbout: the tool's name, description and version, the author line and,
// when the archiver library was found at start-up, the library's version. The texts are
// set once, at creation; the box has no activation step.
#pragma once

#include <QString>
#include <QtGlobal>

#include "ui/dialogs/dialog_window.h"

class QLabel;
namespace win {
class Panel3D;
}

// An archiver version number as text with two decimals: 113 -> "1.13", 5 -> "0.05".
QString VerMake(qint16 intVer);

class FrmAbout : public DialogWindow {
    Q_OBJECT
public:
    // The box's controls, taken from its definition once (window_builder.h).
    struct Controls {
        explicit Controls(const win::BuiltWindow& built);
        win::Panel3D* pnlAbout;
        QLabel* lblAboutProgName;
        QLabel* lblAboutVersion;
        QLabel* lblName;
        QLabel* lblAboutName;
        QLabel* lblVer;
        QPushButton* btnOk;
    };

    explicit FrmAbout(QWidget* parent);
    ~FrmAbout() override;  // writes About_Left, About_Top

    QLabel* label(const char* name) const;  // by name, checked
    QPushButton* btnOk() const;

    void btnOk_Click();

private:
    void Font_Apply();
    const Controls ui_;
};
