#pragma once
// The text the screen shows, read back from display memory: the reader draws its characters
// byte-aligned into plane 0 from the video BIOS's character set, so each 8x16 cell of the text
// area is matched against that set. The contents page comes out as its lines with the entry
// under the highlight bar marked; an article page as its left column, then its right one.
// Everything is converted from code page 437 to UTF-8 for the page's text mirror. The character
// set gives every code its own shape, so each cell reads as the character drawn there.
#include <string>

#include "platform/screen_view.h"

namespace frontend {

// The text area's characters as UTF-8 lines; empty when the screen shows no text (the intro,
// text mode, a blank text area).
std::string ScreenText(const platform::ScreenView& screen);

}  // namespace frontend
