#pragma once
// Where the reader draws on the 640x480 screen: the text area and its grid of character cells,
// the two text columns, the highlight bar and the page indicator above the text. The program
// draws by these; the page's text mirror reads the screen back by them and the authoring tools
// cut texts by them. Constants only, so any of them can read it.
#include <cstdint>

// A character cell: one byte (8 pixels) wide, 16 pixel rows high.
inline constexpr int kGlyphHeight = 16;

// The text area, pixel rows 108..427, and its grid: 20 rows of cells from the area's top.
inline constexpr uint16_t kTextAreaTop = 108;
inline constexpr uint16_t kTextAreaRows = 320;
inline constexpr int kGridRows = 20;
inline constexpr uint16_t kGridTop = kTextAreaTop;

// The left edges of the two columns, in pixels; the contents page uses the left one only.
inline constexpr uint16_t kLeftColumnX = 8;
inline constexpr uint16_t kRightColumnX = 328;

// The highlight bar over one grid row: byte columns 5..68.
inline constexpr uint16_t kBarFirstByte = 5;
inline constexpr uint16_t kBarLastByte = 68;

// The page indicator's track: pixel rows 87..89, byte columns 2..77.
inline constexpr uint16_t kIndicatorTop = 87;
inline constexpr uint16_t kIndicatorFirstByte = 2;
inline constexpr uint16_t kIndicatorBytes = 76;
