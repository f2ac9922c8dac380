#pragma once
// The text format shared by both views. Bytes 32..255 are characters; any byte below 32 ends a
// line, and the next line starts two bytes further on (lines are CR LF). Positions can run up
// to two bytes past a block's size; a position at or past the size is never read.
#include <cstdint>

#include "container/container.h"
#include "screen/screen_layout.h"

inline constexpr uint8_t kPageBreakByte = 1;
inline constexpr uint8_t kEntryByte = ' ';

struct LineScan {
  uint32_t end;   // first position past the line's characters
  uint32_t next;  // where the next line starts: end + 2
};

LineScan ScanLine(TextBlock block, uint32_t start);
// A page-break line (article blocks): the byte at pos is 1.
bool IsPageBreak(TextBlock block, uint32_t pos);
// A contents entry (contents block): the line at pos begins with a space.
bool IsContentsEntry(TextBlock block, uint32_t pos);
// Draws the line at start in grid row `row` with its left edge at pixel column x; returns the
// start of the next line. Characters whose cell would start at column 640 or beyond are skipped.
uint32_t DrawLine(TextBlock block, uint32_t start, uint16_t x, uint16_t row);
