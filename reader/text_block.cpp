/*
 * Finds, tests and draws the lines of a text block; ScanLine and DrawLine stop at the same byte
 * and both return end + 2, so a cut made by scanning matches what drawing covers.
 */
#include "reader/text_block.h"

#include "platform/pc.h"
#include "screen/glyphs.h"

namespace {
constexpr uint8_t kFirstCharacter = 32;
}  // namespace

LineScan ScanLine(TextBlock block, uint32_t start) {
  uint32_t e = start;
  while (e < block.size && block.bytes[e] >= kFirstCharacter) ++e;
  return {e, e + 2};
}

bool IsPageBreak(TextBlock block, uint32_t pos) {
  return pos < block.size && block.bytes[pos] == kPageBreakByte;
}

bool IsContentsEntry(TextBlock block, uint32_t pos) {
  return pos < block.size && block.bytes[pos] == kEntryByte;
}

uint32_t DrawLine(TextBlock block, uint32_t start, uint16_t x, uint16_t row) {
  const auto y = static_cast<uint16_t>(kGridTop + kGlyphHeight * row);
  uint32_t e = start;
  while (e < block.size && block.bytes[e] >= kFirstCharacter) {
    // Example: the right column at x 328 fits 39 characters; the 40th would start at 640.
    const uint32_t column = x + 8 * (e - start);
    if (column < platform::kScreenWidth)
      DrawGlyph(static_cast<uint16_t>(column), y, block.bytes[e]);
    ++e;
  }
  return e + 2;
}
