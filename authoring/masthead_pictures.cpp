/*
 * Turns the issue's title and date into code page 437 mastheads and draws the intro and
 * main-screen pictures from them on a Canvas. The Canvas holds four bit planes, one per bit of a
 * colour index, each 80 bytes to a 640-pixel row. Fill and Text reach the planes only through
 * Pixel, which drops anything off the screen. MastheadFrom checks the lengths that DrawIntro and
 * DrawMain rely on for their title scales to be at least 1.
 */
#include "authoring/masthead_pictures.h"

#include <algorithm>

#include "authoring/text_encoding.h"
#include "files/file_io.h"
#include "platform/font_rom.h"

namespace authoring {

namespace {

constexpr int kWidth = 640, kHeight = 480, kGlyphWidth = 8, kGlyphHeight = 16;

// The largest scale up to `most` at which `text` fits `width` pixels.
int ScaleToFit(std::string_view text, int width, int most) {
  if (text.empty()) return most;
  return std::min(most, width / (kGlyphWidth * static_cast<int>(text.size())));
}

// The masthead must be a single line: a '\r' in the bytes means the text had more than one line,
// since lines end in CR LF. `option` heads each message.
std::string CodePage437(const std::string& utf8, const char* option) {
  const EncodedText encoded = EncodeText(utf8, 0);
  // Warnings pass, and the first error throws.
  for (const TextProblem& problem : encoded.problems) {
    if (problem.severity == Severity::kError) {
      throw files::FileError(std::string(option) + ": column " + std::to_string(problem.column) + ": " +
                      problem.message);
    }
  }
  if (encoded.bytes.find('\r') != std::string::npos) {
    throw files::FileError(std::string(option) + ": one line only");
  }
  return encoded.bytes;
}

}  // namespace

void Canvas::Pixel(int x, int y, int colour) {
  // Out-of-range points are ignored, so Fill and Text clip at the screen's edges.
  if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return;
  // Bit 7 of a byte is the leftmost of its 8 pixels, and bit k of the colour goes to plane k.
  // Example: (10, 2) is byte 2 * 80 + 1 = 161, mask 0x20.
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
  for (int k = 0; k < 4; ++k) {
    auto& byte = planes[k][y * 80 + x / 8];
    byte = (colour & (1 << k)) ? (byte | bit) : static_cast<uint8_t>(byte & ~bit);
  }
}

// Half-open: x1 and y1 are left out, and nothing is drawn when x1 <= x0 or y1 <= y0.
void Canvas::Fill(int x0, int y0, int x1, int y1, int colour) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) Pixel(x, y, colour);
  }
}

void Canvas::Text(int x, int y, std::string_view text, int scale, int colour) {
  for (unsigned char c : text) {
    // Each glyph is 16 row bytes with bit 7 at the left. Each character moves the pen 8 * scale
    // pixels.
    const auto& glyph = platform::kFontRom[c];
    for (int row = 0; row < kGlyphHeight; ++row) {
      for (int column = 0; column < kGlyphWidth; ++column) {
        if (glyph[row] & (0x80 >> column)) {
          Fill(x + column * scale, y + row * scale, x + (column + 1) * scale, y + (row + 1) * scale,
               colour);
        }
      }
    }
    x += kGlyphWidth * scale;
  }
}

void Canvas::CentredText(int y, std::string_view text, int scale, int colour) {
  // The left edge is 320 minus half the text's width. Example: "ISSUE 1" at scale 2 gives 320 - 28
  // * 2 = 264, spanning 264..376.
  Text(kWidth / 2 - static_cast<int>(text.size()) * kGlyphWidth / 2 * scale, y, text, scale,
       colour);
}

Masthead MastheadFrom(const std::string& title, const std::string& date) {
  Masthead masthead{CodePage437(title, "--title"), "ISSUE 1", CodePage437(date, "--date")};
  // The main screen's title stands left of the issue number, at least at the glyphs' own size.
  constexpr size_t kMostTitle = 52, kMostDate = 24;
  // 52 is the largest count for which DrawMain's 424 / (8 * 52) still gives scale 1. The date may
  // be empty, and the issue text is always "ISSUE 1".
  if (masthead.title.empty() || masthead.title.size() > kMostTitle) {
    throw files::FileError("--title: " + std::to_string(masthead.title.size()) +
                    " characters; give 1 to " + std::to_string(kMostTitle));
  }
  if (masthead.date.size() > kMostDate) {
    throw files::FileError("--date: " + std::to_string(masthead.date.size()) +
                    " characters; give at most " + std::to_string(kMostDate));
  }
  return masthead;
}

PlaneSet DrawIntro(const Masthead& masthead) {
  Canvas c;
  // A night sky brightening towards the horizon, in bands of the intro palette.
  for (int y = 0; y < kHeight; ++y) {
    // Above row 300 the bands are colours 1..5, each 60 rows. From row 300 down they are colours
    // 6..9, each 45 rows.
    c.Fill(0, y, kWidth, y + 1, y < 300 ? 1 + y / 60 : 6 + (y - 300) / 45);
  }
  // Forty fixed 2x2 stars in colour 15, laid out by multiples taken modulo the width and 260, so
  // all of them stay above the horizon line at 330.
  for (int i = 0; i < 40; ++i) {
    c.Fill((i * 173) % 640, (i * 97) % 260, (i * 173) % 640 + 2, (i * 97) % 260 + 2, 15);
  }
  c.Fill(0, 330, kWidth, 334, 15);
  const int scale = ScaleToFit(masthead.title, 600, 6);
  // Example: at scale 6 the title spans rows 118..214, centred on 166.
  const int y = 166 - kGlyphHeight * scale / 2;        // centred where a six-fold title stands
  // The shadow is drawn first, one scale step lower, so the white title covers most of it.
  c.CentredText(y + scale, masthead.title, scale, 0);  // shadow
  c.CentredText(y, masthead.title, scale, 15);
  c.CentredText(236, "A DISK MAGAZINE", 2, 13);
  const std::string line =
      masthead.issue + (masthead.date.empty() ? std::string() : "  -  " + masthead.date);
  // At the longest date the line is 12 + 24 = 36 characters, or 576 pixels at scale 2, so it keeps
  // scale 2 within 600.
  c.CentredText(360, line, ScaleToFit(line, 600, 2), 15);
  c.CentredText(420, "thirty-one articles, two columns, sixteen colours", 1, 14);
  return c.planes;
}

PlaneSet DrawMain(const Masthead& masthead) {
  Canvas c;
  // Masthead: greens darkening upwards, the title, and a groove for the page indicator.
  for (int y = 0; y < 80; ++y) c.Fill(0, y, kWidth, y + 1, 9 + y / 14);
  // At x = 16 with at most 424 pixels, the title ends by x = 440, short of the issue number at
  // 448.
  const int scale = ScaleToFit(masthead.title, 424, 4);
  c.Text(16, 44 - kGlyphHeight * scale / 2, masthead.title, scale, 7);
  c.Text(448, 20, masthead.issue, 2, 7);
  c.Text(448, 52, masthead.date, 1, 5);
  c.Fill(0, 80, kWidth, 84, 8);
  c.Fill(0, 84, kWidth, 93, 0);
  c.Fill(0, 93, kWidth, 100, 8);
  // Rows 100..439 in colour 2, the same rows and colour that ConvertToPalette's mainScreen option
  // enforces.
  c.Fill(0, 100, kWidth, 440, 2);  // the text area's field
  // Bottom band with the keys.
  c.Fill(0, 440, kWidth, 480, 1);
  c.Fill(0, 440, kWidth, 442, 6);
  // The two help lines are 16 pixels tall each and start at rows 446 and 462, inside the band at
  // 440..479.
  c.CentredText(446, kMainHelp[0], 1, 7);
  c.CentredText(462, kMainHelp[1], 1, 5);
  return c.planes;
}

}  // namespace authoring
