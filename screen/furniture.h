#pragma once
// Fixed screen furniture around the text: the text area, the page indicator track above it
// and the highlight bar over one text line.
#include <cstdint>

#include "screen/screen_layout.h"

// Plane 0 of pixel rows 108..427 set to 0.
void ClearTextArea();
// The segment of page `page` (1..pageCount) in the indicator track.
void DrawPageIndicator(uint16_t page, uint16_t pageCount);
// Inverts plane 0 over byte columns 5..68 of pixel rows row..row+15.
void ToggleHighlightBar(uint16_t row);
