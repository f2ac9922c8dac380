// The video BIOS's character set as built: every character its own shape, and the box-drawing
// characters lighting the right edges with the right number of strokes.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <utility>

#include "platform/font_rom.h"

namespace {

using platform::kFontRom;

enum class Line { kNone, kSingle, kDouble };
constexpr auto N = Line::kNone;
constexpr auto S = Line::kSingle;
constexpr auto D = Line::kDouble;

struct BoxCase {
  int code;
  const char* shape;
  Line up, down, left, right;
};

constexpr BoxCase kBoxCases[] = {
    {179, "│", S, S, N, N}, {180, "┤", S, S, S, N}, {181, "╡", S, S, D, N}, {182, "╢", D, D, S, N},
    {183, "╖", N, D, S, N}, {184, "╕", N, S, D, N}, {185, "╣", D, D, D, N}, {186, "║", D, D, N, N},
    {187, "╗", N, D, D, N}, {188, "╝", D, N, D, N}, {189, "╜", D, N, S, N}, {190, "╛", S, N, D, N},
    {191, "┐", N, S, S, N}, {192, "└", S, N, N, S}, {193, "┴", S, N, S, S}, {194, "┬", N, S, S, S},
    {195, "├", S, S, N, S}, {196, "─", N, N, S, S}, {197, "┼", S, S, S, S}, {198, "╞", S, S, N, D},
    {199, "╟", D, D, N, S}, {200, "╚", D, N, N, D}, {201, "╔", N, D, N, D}, {202, "╩", D, N, D, D},
    {203, "╦", N, D, D, D}, {204, "╠", D, D, N, D}, {205, "═", N, N, D, D}, {206, "╬", D, D, D, D},
    {207, "╧", S, N, D, D}, {208, "╨", D, N, S, S}, {209, "╤", N, S, D, D}, {210, "╥", N, D, S, S},
    {211, "╙", D, N, N, S}, {212, "╘", S, N, N, D}, {213, "╒", N, S, N, D}, {214, "╓", N, D, N, S},
    {215, "╫", D, D, S, S}, {216, "╪", S, S, D, D}, {217, "┘", S, N, S, N}, {218, "┌", N, S, N, S},
};

// A glyph's top or bottom pixel row.
uint16_t RowEdge(int code, int row) {
  return kFontRom[code][row];
}

// A glyph's left or right pixel column, top row in the lowest bit.
uint16_t ColumnEdge(int code, int column) {
  uint16_t bits = 0;
  for (int row = 0; row < 16; ++row)
    if (kFontRom[code][row] & (0x80 >> column)) bits |= static_cast<uint16_t>(1u << row);
  return bits;
}

// Separate runs of lit pixels along an edge: the strokes that cross it.
int Strokes(uint16_t edge) {
  return std::popcount(static_cast<uint16_t>(edge & ~(edge << 1)));
}

Line LineOf(uint16_t edge) {
  switch (Strokes(edge)) {
    case 0:
      return N;
    case 1:
      return S;
    case 2:
      return D;
    default:
      return Line{-1};
  }
}

TEST(CharacterSet, BoxDrawingEdgesAndStrokes) {
  // Where a line crosses an edge, by direction and kind: one pattern each, so that any two
  // neighbours join.
  std::map<std::pair<bool, Line>, uint16_t> crossing;
  const auto joins = [&](bool vertical, Line line, uint16_t edge) {
    if (line == N) return true;
    return crossing.emplace(std::pair{vertical, line}, edge).first->second == edge;
  };
  for (const auto& c : kBoxCases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.shape);
    const uint16_t top = RowEdge(c.code, 0), bottom = RowEdge(c.code, 15);
    const uint16_t left = ColumnEdge(c.code, 0), right = ColumnEdge(c.code, 7);
    EXPECT_EQ(LineOf(top), c.up);
    EXPECT_EQ(LineOf(bottom), c.down);
    EXPECT_EQ(LineOf(left), c.left);
    EXPECT_EQ(LineOf(right), c.right);
    EXPECT_TRUE(joins(true, c.up, top) && joins(true, c.down, bottom));
    EXPECT_TRUE(joins(false, c.left, left) && joins(false, c.right, right));
    // A vertical arm runs unbroken from its edge into the middle of the cell.
    for (int row = 1; row < 6; ++row) {
      EXPECT_EQ(kFontRom[c.code][row] & top, top) << "row " << row;
      EXPECT_EQ(kFontRom[c.code][15 - row] & bottom, bottom) << "row " << 15 - row;
    }
  }
  // Vertical lines are centred left to right; a single line runs where a double one has its gap.
  for (const Line line : {S, D}) {
    const auto edge = static_cast<uint8_t>(crossing.at({true, line}));
    uint8_t mirrored = 0;
    for (int bit = 0; bit < 8; ++bit)
      if (edge & (1 << bit)) mirrored |= static_cast<uint8_t>(0x80 >> bit);
    EXPECT_EQ(mirrored, edge);
  }
  EXPECT_EQ(crossing.at({true, S}) & crossing.at({true, D}), 0);
  EXPECT_EQ(crossing.at({false, S}) & crossing.at({false, D}), 0);
}

TEST(CharacterSet, EveryCharacterHasItsOwnShape) {
  for (const int blank : {0, 32, 255}) EXPECT_EQ(kFontRom[blank], platform::GlyphRows{}) << blank;
  std::map<platform::GlyphRows, int> firstWith;
  for (int c = 1; c < 255; ++c) {
    if (c == 32) continue;
    EXPECT_NE(kFontRom[c], platform::GlyphRows{}) << c << " is blank";
    const auto [it, fresh] = firstWith.emplace(kFontRom[c], c);
    EXPECT_TRUE(fresh) << c << " looks like " << it->second;
  }
}

}  // namespace
