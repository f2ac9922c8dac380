#pragma once
// The 8x16 glyphs of characters 32..255, captured once from the video BIOS and drawn into
// plane 0 by straight copies.
#include <array>
#include <cstdint>

#include "screen/screen_layout.h"

inline constexpr int kFirstGlyph = 32;
inline constexpr int kGlyphCount = 224;

// Entry c - 32 holds character c: 16 rows, top first, most significant bit leftmost.
using GlyphTable = std::array<std::array<uint8_t, kGlyphHeight>, kGlyphCount>;
extern GlyphTable glyphTable;

void CaptureGlyphs();
// Draws character c (32..255) with its top-left pixel at (x, y); x is rounded down to a byte.
void DrawGlyph(uint16_t x, uint16_t y, uint8_t c);
