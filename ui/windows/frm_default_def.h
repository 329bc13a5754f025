// The default-directories dialog as designed: three panels docked to the top (source,
// output, temporary, in that order on screen, although the temporary panel comes
// before the output panel in the Tab indices) and the button panel docked to the
// bottom. Esc clicks "ｷｬﾝｾﾙ"; there is no default button, so Enter means nothing here.
#pragma once

#include "ui/windows/window_def.h"

namespace win {

const WindowDef& frmDefaultDef();
// The panel docked to the bottom edge of the client area, full width at its height.
inline constexpr char kFrmDefaultBottomPanel[] = "pnlDown";

}  // namespace win
