// Fonts of the original platform mapped onto the installed ones: "ＭＳ 明朝" and its
// relatives fall back to the IPA fonts (fonts-ipafont-mincho/gothic), so the Japanese
// captions render in a matching face.
#pragma once

namespace win {

// Registers the substitutes with QFont once per process (later calls do nothing).
void installFontSubstitutes();

}  // namespace win
