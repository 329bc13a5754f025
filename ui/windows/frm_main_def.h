// The main window as designed: three docked panels (the start/cancel strip on top, the
// source and output columns below), their controls, the file dialogs and the menu bar.
#pragma once

#include "ui/windows/window_def.h"

namespace win {

const WindowDef& frmMainDef();

}  // namespace win
