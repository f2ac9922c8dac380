#include "screen/glyphs.h"

#include "platform/pc.h"
#include "screen/vga.h"

GlyphTable glyphTable{};

namespace {
using platform::kBytesPerRow;
constexpr uint8_t kCarriageReturn = 13;
}  // namespace

void CaptureGlyphs() {
  for (int c = kFirstGlyph; c <= 255; ++c) {
    WriteTeletype(static_cast<uint8_t>(c));
    // The cell is the top-left one; the read map is still on plane 0 from the mode set.
    for (int j = 0; j < kGlyphHeight; ++j) {
      glyphTable[c - kFirstGlyph][j] = ReadVideoByte(static_cast<uint16_t>(j * kBytesPerRow));
    }
    WriteTeletype(kCarriageReturn);
  }
}

void DrawGlyph(uint16_t x, uint16_t y, uint8_t c) {
  SetMapMask(0x01);
  const auto offset = static_cast<uint16_t>(y * kBytesPerRow + x / 8);
  const auto& glyph = glyphTable[c - kFirstGlyph];
  for (int k = 0; k < kGlyphHeight; ++k) {
    WriteVideoByte(static_cast<uint16_t>(offset + kBytesPerRow * k), glyph[k]);
  }
}
