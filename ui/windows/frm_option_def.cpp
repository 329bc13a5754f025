#include "ui/windows/frm_option_def.h"

namespace win {

const WindowDef& frmOptionDef() {
    using namespace designed;
    // "設定" and "ｷｬﾝｾﾙ" are 360 high, "初期値" 375, all on the same top line.
    static const WindowDef def{
        "frmOption",
        "Option",
        4860,
        2190,
        1065,
        1425,
        10000,
        "ＭＳ 明朝",
        9.75,
        false,
        {
            {"pnlOption", Kind::Panel3D, "", 0, 0, 4860, 2175, 6, "", Picture::None, grey, black, Dock::Top},
            {"chkSubDir", Kind::CheckBox, "pnlOption", 120, 120, 4575, 255, 0, "サブディレクトリも圧縮する",
             Picture::None, grey, black, Dock::None, Checked},
            {"chkHiddn", Kind::CheckBox, "pnlOption", 120, 480, 4455, 255, 1, "隠し・システム属性も圧縮する",
             Picture::None, grey, black},
            {"chkJibun", Kind::CheckBox, "pnlOption", 120, 840, 4575, 255, 2, "圧縮ファイルに現在のディレクトリ名を含む",
             Picture::None, grey, black},
            {"chkUCase", Kind::CheckBox, "pnlOption", 120, 1200, 4575, 255, 7, "自動作成するファイル名は大文字",
             Picture::None, grey, black, Dock::None, Checked},
            {"btnInit", Kind::CommandButton, "pnlOption", 120, 1680, 1095, 375, 5, "初期値"},
            {"btnCancel", Kind::CommandButton, "pnlOption", 2400, 1680, 1095, 360, 4, "ｷｬﾝｾﾙ"},
            {"btnOk", Kind::CommandButton, "pnlOption", 3600, 1680, 1095, 360, 3, "設定", Picture::None, none, none},
        },
        {},
        {},
    };
    return def;
}

}  // namespace win
