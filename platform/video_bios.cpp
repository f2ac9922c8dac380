/*
 * Carries out the interrupt 10h calls the program makes and returns whether the screen may have
 * changed. A mode set clears the four planes, resets the map mask and graphics registers, and
 * reloads the DAC defaults. Teletype writes a character's 8x16 cell straight into the planes, then
 * moves the cursor on, scrolling one text row at the bottom.
 */
#include "platform/video_bios.h"

#include <algorithm>
#include <cstring>

#include "platform/font_rom.h"
#include "platform/vga_dac.h"
#include "platform/vga_graphics.h"
#include "platform/vga_memory.h"
#include "platform/vga_sequencer.h"

namespace platform {

namespace {
constexpr int kColumns = 80;
constexpr int kRows = 30;  // 480 / 16
constexpr int kCellHeight = 16;
}  // namespace

bool VideoBios::Call(Registers& regs) {
  const uint8_t function = regs.ax >> 8;
  const uint8_t al = regs.ax & 0xFF;
  switch (function) {
    case 0x00:
      // Bit 7 of AL is dropped, so 92h also selects mode 12h.
      SetMode(al & 0x7F);
      return true;
    case 0x02:
      // Out-of-range positions are clamped to the last row or column.
      row_ = std::min<int>(regs.dx >> 8, kRows - 1);
      column_ = std::min<int>(regs.dx & 0xFF, kColumns - 1);
      return false;
    case 0x03:
      regs.dx = static_cast<uint16_t>(row_ << 8 | column_);
      return false;
    case 0x0E:
      // In text mode the character is dropped and the screen does not change.
      if (mode_ != kGraphicsMode) return false;
      Teletype(al, regs.bx & 0xFF);
      return true;
    case 0x0F:
      regs.ax = static_cast<uint16_t>(kColumns << 8 | mode_);
      return false;
    default:
      return false;
  }
}

void VideoBios::SetMode(uint8_t mode) {
  if (mode != kGraphicsMode && mode != kTextMode) return;
  mode_ = mode;
  memory_.Clear();
  sequencer_.index = 0;
  sequencer_.mapMask = 0x0F;
  graphics_.index = 0;
  graphics_.ResetForMode();
  dac_.LoadModeDefaults();
  row_ = 0;
  column_ = 0;
}

void VideoBios::Teletype(uint8_t character, uint8_t colour) {
  switch (character) {
    case 7:
      return;
    case 8:
      if (column_ > 0) --column_;
      return;
    case 10:
      NewLine();
      return;
    case 13:
      column_ = 0;
      return;
    default:
      DrawCell(character, colour);
      // Passing column 79 moves to the next line, which may scroll.
      if (++column_ == kColumns) {
        column_ = 0;
        NewLine();
      }
  }
}

void VideoBios::DrawCell(uint8_t character, uint8_t colour) {
  const GlyphRows& glyph = kFontRom[character];
  // A cell starts at row * 1280 + column: row 2, column 5 gives byte 2565.
  const uint32_t base = static_cast<uint32_t>(row_) * kCellHeight * kBytesPerRow + column_;
  for (int k = 0; k < 4; ++k) {
    const bool set = (colour >> k) & 1;
    for (int j = 0; j < kCellHeight; ++j) {
      // A plane whose colour bit is clear gets 0, which erases what the cell held before.
      memory_.planes[k][base + j * kBytesPerRow] = set ? glyph[j] : 0;
    }
  }
}

void VideoBios::NewLine() {
  if (row_ < kRows - 1) {
    ++row_;
    return;
  }
  // At the last row every plane moves up 16 pixel rows, the bottom band is zeroed, and the cursor
  // stays on row 29.
  constexpr uint32_t kRowBytes = kCellHeight * kBytesPerRow;
  for (auto& plane : memory_.planes) {
    std::memmove(plane.data(), plane.data() + kRowBytes, kPlaneBytes - kRowBytes);
    std::memset(plane.data() + kPlaneBytes - kRowBytes, 0, kRowBytes);
  }
}

}  // namespace platform
