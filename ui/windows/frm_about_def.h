// The About box as designed: one panel with centred labels, the program icon and the
// "ＯＫ" button, which Enter clicks. No cancel button; "ＯＫ" is the only control
// that takes the focus.
#pragma once

#include "ui/windows/window_def.h"

namespace win {

const WindowDef& frmAboutDef();

}  // namespace win
