// Helpers of the dialog tests, on top of the main-window fixture: running a modal
// dialog command with the test's steps executed while the dialog is up.
#pragma once

#include <functional>

// Runs command (which shows a modal dialog and returns when it is hidden) and, once the
// dialog is up, steps. A dialog still shown after the steps is hidden, so a failing
// test never hangs. Returns false when the steps never ran (no dialog came up).
bool duringModal(const std::function<void()>& command, const std::function<void()>& steps);
