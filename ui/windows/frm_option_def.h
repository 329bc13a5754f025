// The option dialog as designed: one panel holding the four option boxes and three
// buttons. No default and no cancel button, so Enter and Esc do nothing special.
#pragma once

#include "ui/windows/window_def.h"

namespace win {

const WindowDef& frmOptionDef();

}  // namespace win
