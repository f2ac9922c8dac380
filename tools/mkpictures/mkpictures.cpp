// Draws the built-in issue's two pictures: the intro (intro palette) and the main screen (main
// palette, rows 100..439 colour 2 for the text area), as indexed PNG files.
//
// usage: mkpictures FOLDER
//
// Also the desktop icon, as icon.png and as icon_pixels.inc (its 64x64 0xAARRGGBB pixels, for
// the window to show).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <string_view>

#include <vector>

#include "authoring/issue_pictures.h"
#include "authoring/issue_text.h"
#include "image/png.h"
#include "platform/font_rom.h"

namespace {

class Canvas {
 public:
  void Pixel(int x, int y, int colour) {
    if (x < 0 || x >= 640 || y < 0 || y >= 480) return;
    const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
    for (int k = 0; k < 4; ++k) {
      auto& byte = planes[k][y * 80 + x / 8];
      byte = (colour & (1 << k)) ? (byte | bit) : (byte & ~bit);
    }
  }
  void Fill(int x0, int y0, int x1, int y1, int colour) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) Pixel(x, y, colour);
    }
  }
  // Text in the character set's glyphs, each pixel a scale x scale square.
  void Text(int x, int y, std::string_view text, int scale, int colour) {
    for (unsigned char c : text) {
      const auto& glyph = platform::kFontRom[c];
      for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 8; ++column) {
          if (glyph[row] & (0x80 >> column)) {
            Fill(x + column * scale, y + row * scale, x + (column + 1) * scale,
                 y + (row + 1) * scale, colour);
          }
        }
      }
      x += 8 * scale;
    }
  }
  void CentredText(int y, std::string_view text, int scale, int colour) {
    Text(320 - static_cast<int>(text.size()) * 4 * scale, y, text, scale, colour);
  }

  PlaneSet planes{};
};

Canvas Intro() {
  Canvas c;
  // A night sky brightening towards the horizon, in bands of the intro palette.
  for (int y = 0; y < 480; ++y) c.Fill(0, y, 640, y + 1, y < 300 ? 1 + y / 60 : 6 + (y - 300) / 45);
  for (int i = 0; i < 40; ++i)
    c.Fill((i * 173) % 640, (i * 97) % 260, (i * 173) % 640 + 2, (i * 97) % 260 + 2, 15);
  c.Fill(0, 330, 640, 334, 15);
  c.CentredText(124, "PLANE ZERO", 6, 0);  // shadow
  c.CentredText(118, "PLANE ZERO", 6, 15);
  c.CentredText(236, "A DISK MAGAZINE", 2, 13);
  c.CentredText(360, "ISSUE 1  -  DECEMBER 2026", 2, 15);
  c.CentredText(420, "thirty-one articles, two columns, sixteen colours", 1, 14);
  return c;
}

Canvas Main() {
  Canvas c;
  // Masthead: greens darkening upwards, the title, and a groove for the page indicator.
  for (int y = 0; y < 80; ++y) c.Fill(0, y, 640, y + 1, 9 + y / 14);
  c.Text(16, 12, "PLANE ZERO", 4, 7);
  c.Text(448, 20, "ISSUE 1", 2, 7);
  c.Text(448, 52, "DECEMBER 2026", 1, 5);
  c.Fill(0, 80, 640, 84, 8);
  c.Fill(0, 84, 640, 93, 0);
  c.Fill(0, 93, 640, 100, 8);
  c.Fill(0, 100, 640, 440, 2);  // the text area's field
  // Bottom band with the keys.
  c.Fill(0, 440, 640, 480, 1);
  c.Fill(0, 440, 640, 442, 6);
  c.CentredText(446, "Up/Down choose   Left/Right turn   Enter open/back   Esc back/quit", 1, 7);
  c.CentredText(462, "mouse: point, left click open/back, right click quit, edges turn", 1, 5);
  return c;
}

// The desktop icon: the masthead's initials over the text field, 64x64 in the main palette.
std::vector<uint8_t> Icon() {
  Canvas c;
  c.Fill(0, 0, 64, 64, 2);
  c.Fill(0, 0, 64, 14, 11);
  c.Fill(4, 18, 60, 20, 7);
  c.Text(4, 24, "PZ", 3, 7);
  std::vector<uint8_t> indices(64 * 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      uint8_t index = 0;
      for (int k = 0; k < 4; ++k) index |= ((c.planes[k][y * 80 + x / 8] >> (7 - x % 8)) & 1) << k;
      indices[y * 64 + x] = index;
    }
  }
  return indices;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Draw the built-in issue's intro, main screen and icon as indexed PNG files."};
  std::filesystem::path folder;
  app.add_option("folder", folder, "where to write intro.png, main.png and icon.png")->required();
  CLI11_PARSE(app, argc, argv);
  try {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
      throw std::runtime_error(files::Problem(folder, "create the folder", error.message()));
    authoring::WritePicturePng(folder / "intro.png", Intro().planes, introPalette);
    authoring::WritePicturePng(folder / "main.png", Main().planes, mainPalette);
    std::vector<uint32_t> colours(16);
    for (int i = 0; i < 16; ++i) colours[i] = authoring::FullLevelPixel(mainPalette, i);
    const std::string problem =
        image::WriteIndexedPng(folder / "icon.png", 64, 64, Icon(), colours);
    if (!problem.empty()) throw std::runtime_error(problem);
    std::ofstream pixels(folder / "icon_pixels.inc");
    for (uint8_t index : Icon())
      pixels << "0x" << std::hex << (0xFF000000u | colours[index]) << ",\n";
    if (!pixels.flush())
      throw std::runtime_error(files::Problem(folder / "icon_pixels.inc", "write", "write failed"));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkpictures: %s\n", e.what());
    return 1;
  }
  return 0;
}
