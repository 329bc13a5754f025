#include "ui/windows/frm_main_def.h"

namespace win {

const WindowDef& frmMainDef() {
    using namespace designed;
    constexpr Colour titleBar = Colour::system(2);
    constexpr Colour buttonText = Colour::system(18);
    static const WindowDef def{
        "frmMain",
        "Velmora",
        6075,
        5175,
        1035,
        2880,
        5000,
        "ＭＳ 明朝",
        9.75,
        true,
        {
            {"pnlMainDown", Kind::Panel3D, "", 0, 0, 6075, 630, 17, "", Picture::None, titleBar, buttonText, Dock::Top},
            {"btnOk", Kind::CommandButton, "pnlMainDown", 120, 120, 1200, 375, 11, "圧縮開始"},
            {"btnCancel", Kind::CommandButton, "pnlMainDown", 4800, 120, 1200, 375, 12, "圧縮中断", Picture::None,
             none, none, Dock::None, Disabled},

            {"pnlMainLeft", Kind::Panel3D, "", 0, 630, 3030, 4545, 15, "", Picture::None, grey, buttonText, Dock::Left},
            {"lblDirIn", Kind::Label, "pnlMainLeft", 120, 40, 1125, 195, 0, "圧縮ﾃﾞｨﾚｸﾄﾘ", Picture::None, none, black,
             Dock::None, AutoSize | Transparent},
            {"dlbDriveIn", Kind::DriveList, "pnlMainLeft", 120, 280, 2775, 315, 1, "", Picture::None, white, black},
            {"dlbDirIn", Kind::DirList, "pnlMainLeft", 120, 720, 2775, 1155, 2, "", Picture::None, white, black},
            {"lstDirIn", Kind::ListBox, "pnlMainLeft", 120, 2040, 2775, 420, 3, "", Picture::None, white, black,
             Dock::None, ExtendedSelect},
            {"btnOneAdd", Kind::PictureButton, "pnlMainLeft", 120, 2520, 495, 375, 4, "", Picture::ChevronDown},
            {"btnAllAdd", Kind::PictureButton, "pnlMainLeft", 720, 2520, 495, 375, 5, "", Picture::ChevronDownDouble},
            {"btnOneDel", Kind::PictureButton, "pnlMainLeft", 1320, 2520, 495, 375, 13, "", Picture::Cross},
            {"btnAllDel", Kind::PictureButton, "pnlMainLeft", 1920, 2520, 495, 375, 14, "", Picture::CrossDouble},
            {"btnDirCopy", Kind::PictureButton, "pnlMainLeft", 2520, 2520, 375, 255, 21, "", Picture::ChevronUpSmall,
             none, none, Dock::None, NoTabStop},
            {"btnDirOutCopy", Kind::PictureButton, "pnlMainLeft", 2520, 10, 375, 255, 19, "", Picture::ChevronRight,
             none, none, Dock::None, NoTabStop},
            {"ltbDirListIn", Kind::ListBox, "pnlMainLeft", 120, 3000, 2775, 1230, 6, "", Picture::None, white, black,
             Dock::None, ExtendedSelect},

            {"pnlMainRight", Kind::Panel3D, "", 3030, 630, 3030, 4545, 16, "", Picture::None, grey, buttonText, Dock::Left},
            {"btnDirInCopy", Kind::PictureButton, "pnlMainRight", 120, 10, 375, 255, 20, "", Picture::ChevronLeft,
             none, none, Dock::None, NoTabStop},
            {"lblDirOut", Kind::Label, "pnlMainRight", 600, 45, 1935, 195, 7, "圧縮ﾌｧｲﾙ格納ﾃﾞｨﾚｸﾄﾘ", Picture::None, none,
             black, Dock::None, AutoSize | Transparent},
            {"dlbDriveOut", Kind::DriveList, "pnlMainRight", 120, 280, 2775, 315, 8, "", Picture::None, white, black},
            {"dlbDirOut", Kind::DirList, "pnlMainRight", 120, 720, 2775, 1155, 9, "", Picture::None, white, black},
            // Read-only, and kept in the Tab chain (after the delete buttons).
            {"txbDirOutPath", Kind::TextBox, "pnlMainRight", 120, 2040, 2775, 375, 18, "", Picture::None, white, black,
             Dock::None, ReadOnly},
            {"lstExec", Kind::ListBox, "pnlMainRight", 120, 2520, 2775, 1815, 10, "", Picture::None, white, black},
        },
        {
            {"cdgKorbelLog", ".LOG", "LogFile(*.LOG)|*.LOG|全てのファイル(*.*)|*.*"},
            {"cdgKorbel", ".VLM", "VelmoraFile(*.VLM)|*.VLM"},
        },
        {
            {"mnuExit", "", "E(&x)it", "", 6000},
            {"mnuFont", "", "Fon(&t)", "", 7000},
            {"mnuFile", "", "(&F)ile", "", 8000},
            {"mnuOpen", "mnuFile", "(&O)pen", "Ctrl+O"},
            {"mnuSave", "mnuFile", "(&S)ave", "Ctrl+S"},
            {"mnuSaveAs", "mnuFile", "Save(&A)s", "Ctrl+A"},
            {"mnuLog", "", "(&L)og", "", 9000},
            {"mnuLogCopy", "mnuLog", "Log(&C)opy"},
            {"mnuLogSave", "mnuLog", "Log(&S)ave"},
            {"mnuOption", "", "(&O)ption", "", 10000},
            {"mnuDefault", "", "(&D)efault", "", 11000},
            {"mnuMkdir", "", "M(&k)dir", "", 12000},
            {"mnuHelp", "", "(&H)elp", "", 13000},
            {"mnuAbout", "", "(&A)bout", "", 14000},
        },
    };
    return def;
}

}  // namespace win
