// Key presses handed to a control's handler by character code (13 Enter, 8 Backspace,
// 27 Esc, printable characters by their code), before the control's own reaction.
// The handler sets keyAscii to 0 to swallow the key.
#pragma once

#include <functional>

class QKeyEvent;

namespace win {

using KeyPressHandler = std::function<void(int& keyAscii)>;

// The character code of a key event, or 0 for keys without one (arrows, F-keys...).
int keyAscii(const QKeyEvent* event);

// Runs the handler (if any) on a key event; true when the key was swallowed.
bool dispatchKeyPress(const KeyPressHandler& handler, const QKeyEvent* event);

}  // namespace win
