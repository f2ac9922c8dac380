#include "frontends/web/text_mirror.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/code_page_437.h"
#include "platform/font_rom.h"
#include "screen/screen_layout.h"

namespace frontend {

namespace {

// Where the reader puts its text, as its own layout says: grid rows of one glyph's height, a
// left and a right column, and the highlight bar's byte columns.
constexpr int kTop = kGridTop, kRows = kGridRows, kCellHeight = kGlyphHeight;
constexpr int kLeftColumn = kLeftColumnX / 8, kRightColumn = kRightColumnX / 8;
constexpr int kColumnsEnd = platform::kBytesPerRow;
constexpr int kBarFirst = kBarFirstByte, kBarLast = kBarLastByte;
constexpr std::string_view kSelectedMark = "\u25B8 ";  // a small right-pointing triangle
constexpr std::string_view kSelectedNote = " (selected)";

using Cell = std::array<uint8_t, kCellHeight>;

struct CellHash {
  size_t operator()(const Cell& cell) const {
    return std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char*>(cell.data()), cell.size()));
  }
};

// Character cells to character codes 32..255; where two characters look alike, the lower code.
const std::unordered_map<Cell, uint8_t, CellHash>& Glyphs() {
  static const auto* glyphs = [] {
    auto* map = new std::unordered_map<Cell, uint8_t, CellHash>;
    for (int c = 255; c >= 32; --c) (*map)[platform::kFontRom[c]] = static_cast<uint8_t>(c);
    return map;
  }();
  return *glyphs;
}

Cell ReadCell(const platform::VgaMemory& memory, int row, int column, bool inverted) {
  Cell cell{};
  const uint8_t flip = inverted ? 0xFF : 0x00;
  for (int k = 0; k < kCellHeight; ++k) {
    const int offset = (kTop + row * kCellHeight + k) * platform::kBytesPerRow + column;
    cell[k] = memory.planes[0][offset] ^ flip;
  }
  return cell;
}

// A highlighted row: every cell under the bar reads as a character once inverted, and more of
// them are solid (inverted spaces) than empty (which would be solid blocks).
bool Highlighted(const platform::VgaMemory& memory, int row) {
  constexpr Cell kSolid = [] {
    Cell cell{};
    cell.fill(0xFF);
    return cell;
  }();
  int solid = 0, empty = 0;
  for (int column = kBarFirst; column <= kBarLast; ++column) {
    const Cell cell = ReadCell(memory, row, column, false);
    solid += cell == kSolid;
    empty += cell == Cell{};
    if (!Glyphs().contains(ReadCell(memory, row, column, true))) return false;
  }
  return solid > empty;
}

// One row's cells from `first` to `end` as text without trailing spaces; a cell that is no
// character reads as a space.
std::string ReadLine(const platform::VgaMemory& memory, int row, int first, int end,
                     bool highlighted) {
  std::string line;
  size_t kept = 0;
  for (int column = first; column < end; ++column) {
    const bool inverted = highlighted && column >= kBarFirst && column <= kBarLast;
    const auto found = Glyphs().find(ReadCell(memory, row, column, inverted));
    const uint8_t c = found == Glyphs().end() ? ' ' : found->second;
    AppendUtf8(line, kCodePage437[c]);
    if (c != ' ') kept = line.size();
  }
  line.resize(kept);
  return line;
}

std::string JoinLines(std::vector<std::string> lines) {
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace

std::string ScreenText(const platform::ScreenView& screen) {
  if (!screen.GraphicsMode()) return {};
  const platform::VgaMemory& memory = screen.Memory();
  int bar = -1;
  for (int row = 0; row < kRows && bar < 0; ++row) {
    if (Highlighted(memory, row)) bar = row;
  }
  std::vector<std::string> lines;
  if (bar >= 0) {
    // The contents page: one column of full-width lines.
    for (int row = 0; row < kRows; ++row) {
      std::string line = ReadLine(memory, row, kLeftColumn, kColumnsEnd, row == bar);
      if (row == bar) {
        const size_t indent = std::min(line.find_first_not_of(' '), line.size());
        line.insert(indent, kSelectedMark);
        line += kSelectedNote;
      }
      lines.push_back(std::move(line));
    }
    return JoinLines(std::move(lines));
  }
  // An article page (or a contents page without a selection): the columns in reading order.
  for (int column : {kLeftColumn, kRightColumn}) {
    const int end = column == kLeftColumn ? kRightColumn : kColumnsEnd;
    std::vector<std::string> columnLines;
    for (int row = 0; row < kRows; ++row)
      columnLines.push_back(ReadLine(memory, row, column, end, false));
    while (!columnLines.empty() && columnLines.back().empty()) columnLines.pop_back();
    lines.insert(lines.end(), columnLines.begin(), columnLines.end());
  }
  return JoinLines(std::move(lines));
}

}  // namespace frontend
