#include "ui/windows/frm_mkdir_def.h"

namespace win {

const WindowDef& frmMkdirDef() {
    using namespace designed;
    static const WindowDef def{
        "frmMkdir",
        "Mkdir",
        4575,
        1575,
        1005,
        1410,
        12000,
        "ＭＳ 明朝",
        9.75,
        true,
        {
            {"pnlMkdirUp", Kind::Panel3D, "", 0, 0, 4575, 975, 4, "", Picture::None, grey, none, Dock::Top},
            {"lblMkdirGen", Kind::Label, "pnlMkdirUp", 120, 120, 1890, 180, 6, "圧縮ﾌｧｲﾙ格納ﾃﾞｨﾚｸﾄﾘ：", Picture::None,
             none, black, Dock::None, label},
            {"lblMkdirGenDir", Kind::Label, "pnlMkdirUp", 2400, 120, 1260, 180, 7, "lblMkdirGenDir", Picture::None,
             none, black, Dock::None, label},
            {"lblMkdirName", Kind::Label, "pnlMkdirUp", 120, 480, 1350, 180, 0, "作成ﾃﾞｨﾚｸﾄﾘ名：", Picture::None, none,
             black, Dock::None, label},
            {"tbxMkdir", Kind::TextBox, "pnlMkdirUp", 2400, 480, 2055, 270, 1, "", Picture::None, white, black},

            {"pnlMkdirDown", Kind::Panel3D, "", 0, 960, 4575, 615, 5, "", Picture::None, grey, none},
            {"btnCancel", Kind::CommandButton, "pnlMkdirDown", 2160, 120, 1095, 375, 2, "ｷｬﾝｾﾙ", Picture::None, none,
             none, Dock::None, CancelButton},
            {"btnOk", Kind::CommandButton, "pnlMkdirDown", 3360, 120, 1095, 375, 3, "実行", Picture::None, none, none,
             Dock::None, DefaultButton},
        },
        {},
        {},
    };
    return def;
}

}  // namespace win
