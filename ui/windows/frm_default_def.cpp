#include "ui/windows/frm_default_def.h"

namespace win {

const WindowDef& frmDefaultDef() {
    using namespace designed;
    // The path boxes are read-only and stay in the Tab chain, after the buttons.
    static const WindowDef def{
        "frmDefault",
        "Default",
        4815,
        6060,
        1005,
        1410,
        11000,
        "ＭＳ 明朝",
        9.75,
        true,
        {
            {"pnlDefaultIn", Kind::Panel3D, "", 0, 0, 4815, 1815, 0, "", Picture::None, grey, none, Dock::Top},
            {"cbxDriveIn", Kind::CheckBox, "pnlDefaultIn", 120, 100, 255, 210, 16, "", Picture::None, grey, black,
             Dock::None, Checked},
            {"lblDriveIn", Kind::Label, "pnlDefaultIn", 360, 120, 1710, 195, 19, "圧縮ﾃﾞｨﾚｸﾄﾘ初期値", Picture::None,
             none, black, Dock::None, label},
            {"dlbDriveIn", Kind::DriveList, "pnlDefaultIn", 120, 360, 4575, 315, 1, "", Picture::None, white, black},
            {"dlbDirIn", Kind::DirList, "pnlDefaultIn", 120, 720, 4575, 480, 2, "", Picture::None, white, black},
            {"txbDirInPath", Kind::TextBox, "pnlDefaultIn", 120, 1320, 4575, 375, 13, "", Picture::None, white, black,
             Dock::None, ReadOnly},

            {"pnlDefaultOut", Kind::Panel3D, "", 0, 1815, 4815, 1815, 11, "", Picture::None, grey, none, Dock::Top},
            {"cbxDriveOut", Kind::CheckBox, "pnlDefaultOut", 120, 100, 255, 210, 17, "", Picture::None, grey, black,
             Dock::None, Checked},
            {"lblDriveOut", Kind::Label, "pnlDefaultOut", 360, 120, 2520, 195, 18, "圧縮ﾌｧｲﾙ格納ﾃﾞｨﾚｸﾄﾘ初期値",
             Picture::None, none, black, Dock::None, label},
            {"dlbDriveOut", Kind::DriveList, "pnlDefaultOut", 120, 360, 4575, 315, 3, "", Picture::None, white, black},
            {"dlbDirOut", Kind::DirList, "pnlDefaultOut", 120, 720, 4575, 480, 4, "", Picture::None, white, black},
            {"txbDirOutPath", Kind::TextBox, "pnlDefaultOut", 120, 1320, 4575, 375, 14, "", Picture::None, white,
             black, Dock::None, ReadOnly},

            {"pnlDefaultTmp", Kind::Panel3D, "", 0, 3630, 4815, 1815, 10, "", Picture::None, grey, none, Dock::Top},
            {"lblDriveTmp", Kind::Label, "pnlDefaultTmp", 120, 100, 2535, 195, 5, "ﾃﾝﾎﾟﾗﾘﾃﾞｨﾚｸﾄﾘ（常に有効）",
             Picture::None, none, black, Dock::None, label},
            {"dlbDriveTmp", Kind::DriveList, "pnlDefaultTmp", 120, 360, 4575, 315, 6, "", Picture::None, white, black},
            {"dlbDirTmp", Kind::DirList, "pnlDefaultTmp", 120, 720, 4575, 480, 7, "", Picture::None, white, black},
            {"txbDirTmpPath", Kind::TextBox, "pnlDefaultTmp", 120, 1320, 4575, 375, 15, "", Picture::None, white,
             black, Dock::None, ReadOnly},

            {"pnlDown", Kind::Panel3D, "", 0, 5445, 4815, 615, 12, "", Picture::None, grey, black},
            {"btnCancel", Kind::CommandButton, "pnlDown", 2400, 120, 1095, 375, 9, "ｷｬﾝｾﾙ", Picture::None, none, none,
             Dock::None, CancelButton},
            {"btnOk", Kind::CommandButton, "pnlDown", 3600, 120, 1095, 375, 8, "設定"},
        },
        {},
        {},
    };
    return def;
}

}  // namespace win
