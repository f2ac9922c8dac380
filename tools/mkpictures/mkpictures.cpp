// Draws the built-in issue's two pictures: the intro (intro palette) and the main screen (main
// palette, rows 100..439 colour 2 for the text area), as indexed PNG files.
//
// usage: mkpictures FOLDER
//
// Also the desktop icon: icon.png (64x64), iconN.png at the other sizes, icon.svg, and
// icon_pixels.inc (the 64x64 0xAARRGGBB pixels, for the window to show).
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "authoring/issue_pictures.h"
#include "authoring/masthead_pictures.h"
#include "files/file_output.h"
#include "image/png.h"

namespace {

using authoring::Canvas;

// The built-in issue's masthead.
const authoring::Masthead kPlaneZero{"PLANE ZERO", "ISSUE 1", "DECEMBER 2026"};

// The sizes the desktop icon is drawn at, besides the scalable one.
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The desktop icon: the masthead's initials under a green bar, over the text field, size x size
// in the main palette. From 64 pixels up it is the 64-pixel drawing enlarged.
std::vector<uint8_t> Icon(int size) {
  Canvas c;
  const int unit = std::max(1, size / 64);
  const int drawn = size / unit;
  c.Fill(0, 0, drawn, drawn, 2);
  if (drawn >= 48) {
    c.Fill(0, 0, drawn, drawn * 14 / 64, 11);
    c.Fill(drawn / 16, drawn * 18 / 64, drawn - drawn / 16, drawn * 20 / 64, 7);
    const int scale = drawn * 3 / 64;
    c.Text((drawn - 16 * scale) / 2, drawn * 24 / 64, "PZ", scale, 7);
  } else {
    // Too small for the bar and the rule: the initials fill it.
    c.Fill(0, 0, drawn, drawn / 8, 11);
    const int scale = std::max(1, drawn / 16);
    c.Text((drawn - 16 * scale) / 2, drawn - 16 * scale, "PZ", scale, 7);
  }
  std::vector<uint8_t> indices(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int dx = x / unit, dy = y / unit;
      uint8_t index = 0;
      for (int k = 0; k < 4; ++k) {
        index |= ((c.planes[k][dy * 80 + dx / 8] >> (7 - dx % 8)) & 1) << k;
      }
      indices[static_cast<size_t>(y) * size + x] = index;
    }
  }
  return indices;
}

// The 64-pixel icon as an SVG of one rectangle per run of a colour along a row.
std::string IconSvg(const std::vector<uint32_t>& colours) {
  const std::vector<uint8_t> pixels = Icon(64);
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" "
      "viewBox=\"0 0 64 64\" shape-rendering=\"crispEdges\">\n";
  char rect[128];
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64;) {
      const uint8_t index = pixels[y * 64 + x];
      int end = x + 1;
      while (end < 64 && pixels[y * 64 + end] == index) ++end;
      std::snprintf(rect, sizeof rect,
                    "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%06X\"/>\n", x,
                    y, end - x, colours[index] & 0xFFFFFF);
      svg += rect;
      x = end;
    }
  }
  return svg + "</svg>\n";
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
      throw files::FileError(folder, "create the folder", error.message());
    authoring::WritePicturePng(folder / "intro.png", authoring::DrawIntro(kPlaneZero),
                               introPalette);
    authoring::WritePicturePng(folder / "main.png", authoring::DrawMain(kPlaneZero), mainPalette);
    std::vector<uint32_t> colours(16);
    for (int i = 0; i < 16; ++i) colours[i] = authoring::FullLevelPixel(mainPalette, i);
    for (int size : kIconSizes) {
      const std::string name = size == 64 ? "icon.png" : "icon" + std::to_string(size) + ".png";
      image::WriteIndexedPng(folder / name, size, size, Icon(size), colours);
    }
    const std::string svg = IconSvg(colours);
    files::WriteAtomically(folder / "icon.svg",
                           {reinterpret_cast<const uint8_t*>(svg.data()), svg.size()});
    std::ofstream pixels(folder / "icon_pixels.inc");
    for (uint8_t index : Icon(64))
      pixels << "0x" << std::hex << (0xFF000000u | colours[index]) << ",\n";
    if (!pixels.flush())
      throw files::FileError(folder / "icon_pixels.inc", "write", "write failed");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkpictures: %s\n", e.what());
    return 1;
  }
  return 0;
}
