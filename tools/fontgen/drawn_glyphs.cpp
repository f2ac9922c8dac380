#include "tools/fontgen/drawn_glyphs.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace fontgen {
namespace {

// A glyph being drawn, a pixel at a time.
class Canvas {
 public:
  void Fill(int row0, int row1, int col0, int col1, bool lit = true) {
    for (int row = row0; row <= row1; ++row)
      for (int col = col0; col <= col1; ++col) {
        const auto bit = static_cast<uint8_t>(0x80 >> col);
        rows_[row] = lit ? (rows_[row] | bit) : (rows_[row] & ~bit);
      }
  }
  void Clear(int row0, int row1, int col0, int col1) { Fill(row0, row1, col0, col1, false); }
  const Glyph& glyph() const { return rows_; }

 private:
  Glyph rows_{};
};

// Box drawing. Every arm runs from the cell's edge to its middle; a single line is one stroke,
// a double line two strokes with a gap between them, both centred as the single one is.
// Vertical strokes are two pixels wide and horizontal ones one pixel tall, as in the rest of the
// set, so a vertical line sits in columns 3-4 (double: 1-2 and 5-6) and a horizontal one in
// row 7 (double: 6 and 8).
enum Line : uint8_t { kNone = 0, kSingle = 1, kDouble = 2 };

struct Arms {
  Line up, down, left, right;
};

struct BoxCharacter {
  uint16_t codePoint;
  Arms arms;
};

constexpr auto S = kSingle;
constexpr auto D = kDouble;
constexpr auto N = kNone;

// The box-drawing characters of code page 437, by the arms they have.
constexpr std::array<BoxCharacter, 40> kBoxCharacters = {{
    {0x2500, {N, N, S, S}}, {0x2502, {S, S, N, N}}, {0x250C, {N, S, N, S}}, {0x2510, {N, S, S, N}},
    {0x2514, {S, N, N, S}}, {0x2518, {S, N, S, N}}, {0x251C, {S, S, N, S}}, {0x2524, {S, S, S, N}},
    {0x252C, {N, S, S, S}}, {0x2534, {S, N, S, S}}, {0x253C, {S, S, S, S}}, {0x2550, {N, N, D, D}},
    {0x2551, {D, D, N, N}}, {0x2552, {N, S, N, D}}, {0x2553, {N, D, N, S}}, {0x2554, {N, D, N, D}},
    {0x2555, {N, S, D, N}}, {0x2556, {N, D, S, N}}, {0x2557, {N, D, D, N}}, {0x2558, {S, N, N, D}},
    {0x2559, {D, N, N, S}}, {0x255A, {D, N, N, D}}, {0x255B, {S, N, D, N}}, {0x255C, {D, N, S, N}},
    {0x255D, {D, N, D, N}}, {0x255E, {S, S, N, D}}, {0x255F, {D, D, N, S}}, {0x2560, {D, D, N, D}},
    {0x2561, {S, S, D, N}}, {0x2562, {D, D, S, N}}, {0x2563, {D, D, D, N}}, {0x2564, {N, S, D, D}},
    {0x2565, {N, D, S, S}}, {0x2566, {N, D, D, D}}, {0x2567, {S, N, D, D}}, {0x2568, {D, N, S, S}},
    {0x2569, {D, N, D, D}}, {0x256A, {S, S, D, D}}, {0x256B, {D, D, S, S}}, {0x256C, {D, D, D, D}},
}};

struct Span {
  int from, to;
};
// Columns a vertical line covers, outer stroke edge to outer stroke edge; rows for horizontal.
constexpr Span VerticalBand(Line line) {
  return line == kDouble ? Span{1, 6} : Span{3, 4};
}
constexpr Span HorizontalBand(Line line) {
  return line == kDouble ? Span{6, 8} : Span{7, 7};
}
// The gap inside a double line.
constexpr Span kVerticalGap{3, 4};
constexpr int kHorizontalGap = 7;

// Each arm is first drawn solid, as wide as its line, far enough into the middle to meet the
// arms across it; then the gap of each double arm is cut out. A double arm's gap runs on
// through the middle where a double line continues opposite, opens into the crossing gap where
// a double line meets it from the side, and otherwise stops at the line it meets, so the two
// strokes close against it. A single line crossing a double one straight through is drawn
// over the gap.
Glyph DrawBox(const Arms& a) {
  Canvas c;
  const Line vertical = std::max(a.up, a.down);
  const Line horizontal = std::max(a.left, a.right);
  const Span v = vertical ? VerticalBand(vertical) : Span{3, 4};
  const Span h = horizontal ? HorizontalBand(horizontal) : Span{7, 7};

  if (a.up) c.Fill(0, horizontal ? h.to : 7, VerticalBand(a.up).from, VerticalBand(a.up).to);
  if (a.down)
    c.Fill(horizontal ? h.from : 7, 15, VerticalBand(a.down).from, VerticalBand(a.down).to);
  if (a.left)
    c.Fill(HorizontalBand(a.left).from, HorizontalBand(a.left).to, 0, vertical ? v.to : 4);
  if (a.right)
    c.Fill(HorizontalBand(a.right).from, HorizontalBand(a.right).to, vertical ? v.from : 3, 7);

  if (a.up == kDouble) {
    const int to = a.down == kDouble       ? 15
                   : horizontal == kDouble ? kHorizontalGap
                   : horizontal            ? h.from - 1
                                           : 7;
    c.Clear(0, to, kVerticalGap.from, kVerticalGap.to);
  }
  if (a.down == kDouble) {
    const int from = a.up == kDouble         ? 0
                     : horizontal == kDouble ? kHorizontalGap
                     : horizontal            ? h.to + 1
                                             : 7;
    c.Clear(from, 15, kVerticalGap.from, kVerticalGap.to);
  }
  if (a.left == kDouble) {
    const int to = a.right == kDouble    ? 7
                   : vertical == kDouble ? kVerticalGap.to
                   : vertical            ? v.from - 1
                                         : 4;
    c.Clear(kHorizontalGap, kHorizontalGap, 0, to);
  }
  if (a.right == kDouble) {
    const int from = a.left == kDouble     ? 0
                     : vertical == kDouble ? kVerticalGap.from
                     : vertical            ? v.to + 1
                                           : 3;
    c.Clear(kHorizontalGap, kHorizontalGap, from, 7);
  }

  if (a.up == kSingle && a.down == kSingle && horizontal == kDouble) c.Fill(0, 15, 3, 4);
  if (a.left == kSingle && a.right == kSingle && vertical == kDouble)
    c.Fill(kHorizontalGap, kHorizontalGap, 0, 7);
  return c.glyph();
}

// Block elements and shades, from their definitions: halves of the 8x16 cell, and shades as
// one, two and three lit pixels in four.
std::optional<Glyph> DrawBlock(uint16_t code) {
  Glyph glyph{};
  for (int row = 0; row < 16; ++row) {
    uint8_t bits = 0;
    switch (code) {
      case 0x2588:  // full block
        bits = 0xFF;
        break;
      case 0x2580:  // upper half
        bits = row < 8 ? 0xFF : 0x00;
        break;
      case 0x2584:  // lower half
        bits = row >= 8 ? 0xFF : 0x00;
        break;
      case 0x258C:  // left half
        bits = 0xF0;
        break;
      case 0x2590:  // right half
        bits = 0x0F;
        break;
      case 0x2591:  // light shade
        bits = row % 2 ? 0x22 : 0x88;
        break;
      case 0x2592:  // medium shade
        bits = row % 2 ? 0x55 : 0xAA;
        break;
      case 0x2593:  // dark shade
        bits = row % 2 ? 0xDD : 0x77;
        break;
      default:
        return std::nullopt;
    }
    glyph[row] = bits;
  }
  return glyph;
}

// A solid triangle pointing left or right, eleven rows tall with its tip in row 7, as wide as
// the up and down triangles are.
Glyph DrawSideTriangle(bool pointsRight) {
  Canvas c;
  for (int row = 2; row <= 12; ++row) {
    const int width = 7 - std::abs(row - 7);
    if (pointsRight)
      c.Fill(row, row, 0, width - 1);
    else
      c.Fill(row, row, 7 - width, 6);
  }
  return c.glyph();
}

}  // namespace

std::optional<Glyph> DrawnGlyph(uint16_t codePoint) {
  switch (codePoint) {
    case 0x0000:  // null, space and no-break space are blank
    case 0x0020:
    case 0x00A0:
      return Glyph{};
    case 0x2302:  // house: a roof over a square
      return Glyph{0x00, 0x00, 0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6,
                   0xC6, 0xC6, 0xC6, 0xFE, 0x00, 0x00, 0x00, 0x00};
    case 0x25BA:
      return DrawSideTriangle(true);
    case 0x25C4:
      return DrawSideTriangle(false);
    default:
      break;
  }
  for (const auto& box : kBoxCharacters)
    if (box.codePoint == codePoint) return DrawBox(box.arms);
  return DrawBlock(codePoint);
}

}  // namespace fontgen
