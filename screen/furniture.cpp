/*
 * Draws the fixed screen parts straight into display memory. Text lives in plane 0 only, so
 * ClearTextArea and ToggleHighlightBar touch just that plane, and the bar is an inversion that a
 * second toggle of the same row undoes. DrawPageIndicator clears the three-row track in all
 * planes, then draws two caps and a filled middle whose width is the page's share of the 76 track
 * bytes.
 */
#include "screen/furniture.h"

#include "platform/pc.h"
#include "screen/vga.h"

namespace {

using platform::kBytesPerRow;
constexpr uint8_t kPlane0 = 0x01, kPlane1 = 0x02, kPlane2 = 0x04, kPlanes012 = 0x07,
                  kAllPlanes = 0x0F;

// Writes one byte column of the three indicator rows.
void WriteIndicatorColumn(uint16_t column, uint8_t top, uint8_t middle, uint8_t bottom) {
  WriteVideoByte(static_cast<uint16_t>(kIndicatorTop * kBytesPerRow + column), top);
  WriteVideoByte(static_cast<uint16_t>((kIndicatorTop + 1) * kBytesPerRow + column), middle);
  WriteVideoByte(static_cast<uint16_t>((kIndicatorTop + 2) * kBytesPerRow + column), bottom);
}

}  // namespace

void ClearTextArea() {
  SetMapMask(kPlane0);
  const uint16_t first = kTextAreaTop * kBytesPerRow;
  for (uint16_t i = 0; i < kTextAreaRows * kBytesPerRow; ++i) {
    WriteVideoByte(static_cast<uint16_t>(first + i), 0);
  }
}

void DrawPageIndicator(uint16_t page, uint16_t pageCount) {
  // Page p owns track bytes L..R-1: screen byte columns L+2 (left cap) to R+1 (right cap).
  const uint16_t left = static_cast<uint16_t>((page - 1) * kIndicatorBytes) / pageCount;
  const uint16_t right = static_cast<uint16_t>(page * kIndicatorBytes) / pageCount;
  const auto leftCap = static_cast<uint16_t>(left + 2);
  const auto rightCap = static_cast<uint16_t>(right + 1);

  SetMapMask(kAllPlanes);
  for (uint16_t row = 0; row < 3; ++row) {
    for (uint16_t column = kIndicatorFirstByte; column < kIndicatorFirstByte + kIndicatorBytes;
         ++column) {
      WriteVideoByte(static_cast<uint16_t>((kIndicatorTop + row) * kBytesPerRow + column), 0);
    }
  }
  // Left cap before right cap in every plane: where both share a byte, the right cap wins.
  SetMapMask(kPlane1);
  WriteIndicatorColumn(leftCap, 0x3F, 0xFF, 0x3F);
  WriteIndicatorColumn(rightCap, 0xFC, 0xFF, 0xFC);
  SetMapMask(kPlane2);
  WriteIndicatorColumn(leftCap, 0xFF, 0xFF, 0xFF);
  WriteIndicatorColumn(rightCap, 0xFF, 0xFF, 0xFF);
  SetMapMask(kPlane0);
  WriteIndicatorColumn(leftCap, 0x7F, 0x7F, 0x7F);
  WriteIndicatorColumn(rightCap, 0xFE, 0xFE, 0xFE);
  // Plane 3 keeps the zeros written by the clear.
  SetMapMask(kPlanes012);
  // With fewer than three track bytes the page gets no middle, as with page 1 of 30, where right
  // is 2.
  if (left + 3 <= right) {
    for (uint16_t row = 0; row < 3; ++row) {
      for (uint16_t column = left + 3; column <= right; ++column) {
        WriteVideoByte(static_cast<uint16_t>((kIndicatorTop + row) * kBytesPerRow + column), 0xFF);
      }
    }
  }
}

void ToggleHighlightBar(uint16_t row) {
  SetMapMask(kPlane0);
  // Reads come from plane 0, the plane being written, so each byte is inverted in place; 16 rows
  // cover one glyph row.
  SetReadMap(0);
  for (uint16_t i = row; i < row + 16; ++i) {
    for (uint16_t j = kBarFirstByte; j <= kBarLastByte; ++j) {
      const auto offset = static_cast<uint16_t>(i * kBytesPerRow + j);
      WriteVideoByte(offset, static_cast<uint8_t>(~ReadVideoByte(offset)));
    }
  }
}
