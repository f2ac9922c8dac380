#pragma once
// The characters fontgen draws itself instead of taking them from a font: the blanks, the block
// elements and shades, the box-drawing set, the house and the two side-pointing triangles.
#include <cstdint>
#include <optional>

#include "tools/fontgen/psf_font.h"

namespace fontgen {

// The drawn glyph for `codePoint`, or nothing when a font is to supply it.
std::optional<Glyph> DrawnGlyph(uint16_t codePoint);

}  // namespace fontgen
