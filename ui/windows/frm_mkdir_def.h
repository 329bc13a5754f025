// The make-directory dialog as designed: the name panel docked to the top, the button
// panel to the bottom. Enter in the name box clicks "実行", Esc clicks "ｷｬﾝｾﾙ".
// The four controls of the name panel were designed in "ＭＳ 明朝" 9 points; the
// dialog applies the user's font to them at creation anyway.
#pragma once

#include "ui/windows/window_def.h"

namespace win {

const WindowDef& frmMkdirDef();
// The panel docked to the bottom edge of the client area, full width at its height.
inline constexpr char kFrmMkdirBottomPanel[] = "pnlMkdirDown";
// tbxMkdir takes at most this many characters.
inline constexpr int kMkdirNameMaxLength = 255;

}  // namespace win
