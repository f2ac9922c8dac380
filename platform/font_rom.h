#pragma once
// The video BIOS's 8x16 character set, code page 437, one byte per pixel row, most significant
// bit leftmost. Generated at build time from a console font (see tools/fontgen).
#include <array>
#include <cstdint>

namespace platform {

using GlyphRows = std::array<uint8_t, 16>;
extern const std::array<GlyphRows, 256> kFontRom;

}  // namespace platform
