#pragma once
// An issue's palette colours as the tools show them: 8-bit pixels at full level, and hex for
// messages.
#include <cstdint>
#include <string>

#include "screen/palette.h"

namespace authoring {

// The palette's colour at full level, as 0xAARRGGBB.
uint32_t FullLevelPixel(const PaletteTable& palette, int colour);
// "0 #000000, 1 #AAAAAA, ..." in index order.
std::string HexList(const PaletteTable& palette);

}  // namespace authoring
