#pragma once
// The pictures an issue starts with, drawn in the reader's own glyphs: the intro (intro palette)
// and the main screen (main palette, rows 100..439 colour 2 for the text area) with a masthead
// of the issue's title, number and date.
#include <string>
#include <string_view>

#include "authoring/picture_encoder.h"

namespace authoring {

// Four 640x480 planes to draw on in colour indices.
class Canvas {
 public:
  void Pixel(int x, int y, int colour);
  void Fill(int x0, int y0, int x1, int y1, int colour);
  // Code page 437 text in the character set's glyphs, each pixel a scale x scale square.
  void Text(int x, int y, std::string_view text, int scale, int colour);
  void CentredText(int y, std::string_view text, int scale, int colour);

  PlaneSet planes{};
};

// Code page 437 bytes, one per character.
struct Masthead {
  std::string title;  // big, on both pictures
  std::string issue;  // "ISSUE 1"
  std::string date;   // may be empty
};

// A masthead from UTF-8 text; throws files::FileError naming `option` when a character has no code
// page 437 byte or the text is too long to draw.
Masthead MastheadFrom(const std::string& title, const std::string& date);

PlaneSet DrawIntro(const Masthead& masthead);
PlaneSet DrawMain(const Masthead& masthead);

// The main screen's two help lines at its foot: true on the contents page and in an article.
inline constexpr std::string_view kMainHelp[] = {
    "Contents: Up/Down choose   Enter or click open   Esc or right click quit",
    "Article: Up/Down prev/next   Enter, Esc or click back   Left/Right: turn pages",
};

}  // namespace authoring
