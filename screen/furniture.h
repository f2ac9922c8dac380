#pragma once
// Fixed screen furniture around the text: the text area, the page indicator track above it
// and the highlight bar over one text line.
#include <cstdint>

inline constexpr uint16_t kTextAreaTop = 108;  // pixel rows 108..427
inline constexpr uint16_t kTextAreaRows = 320;
inline constexpr uint16_t kIndicatorTop = 87;       // pixel rows 87..89
inline constexpr uint16_t kIndicatorFirstByte = 2;  // byte columns 2..77
inline constexpr uint16_t kIndicatorBytes = 76;
inline constexpr uint16_t kBarFirstByte = 5;  // byte columns 5..68
inline constexpr uint16_t kBarLastByte = 68;

// Plane 0 of pixel rows 108..427 set to 0.
void ClearTextArea();
// The segment of page `page` (1..pageCount) in the indicator track.
void DrawPageIndicator(uint16_t page, uint16_t pageCount);
// Inverts plane 0 over byte columns 5..68 of pixel rows row..row+15.
void ToggleHighlightBar(uint16_t row);
