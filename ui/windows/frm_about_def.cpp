#include "ui/windows/frm_about_def.h"

namespace win {

const WindowDef& frmAboutDef() {
    using namespace designed;
    // The labels keep their designed boxes (no AutoSize) and draw their text centred.
    static const WindowDef def{
        "frmAbout",
        "About",
        3375,
        2175,
        1065,
        1395,
        14000,
        "ＭＳ 明朝",
        9.75,
        false,
        {
            {"pnlAbout", Kind::Panel3D, "", 0, 0, 3375, 2175, 6, "", Picture::None, grey, none, Dock::Top},
            {"lblAboutProgName", Kind::Label, "pnlAbout", 120, 120, 3135, 255, 0, "Velmora for Win16", Picture::None,
             none, Colour::rgb(0, 0, 255), Dock::None, Transparent},
            {"lblAboutVersion", Kind::Label, "pnlAbout", 120, 360, 3135, 255, 3, "Ver.1.09", Picture::None, none,
             Colour::rgb(255, 0, 255), Dock::None, Transparent},
            {"lblName", Kind::Label, "pnlAbout", 120, 600, 3135, 255, 5, "ディレクトリ連続圧縮ﾌﾟﾛｸﾞﾗﾑ", Picture::None,
             none, Colour::rgb(128, 64, 64), Dock::None, Transparent},
            {"ImageAbout", Kind::Image, "pnlAbout", 240, 840, 420, 420, -1, "", Picture::ProgramIcon},
            {"lblAboutName", Kind::Label, "pnlAbout", 1080, 840, 2175, 255, 4, "Velmora Project", Picture::None, none,
             Colour::rgb(255, 255, 0), Dock::None, Transparent},
            {"lblVer", Kind::Label, "pnlAbout", 120, 1320, 3135, 255, 2, "", Picture::None, none,
             Colour::rgb(64, 64, 0), Dock::None, Transparent},
            {"btnOk", Kind::CommandButton, "pnlAbout", 120, 1680, 3135, 375, 1, "ＯＫ", Picture::None, none, none,
             Dock::None, DefaultButton},
        },
        {},
        {},
    };
    return def;
}

}  // namespace win
