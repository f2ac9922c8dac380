/*
 * Writes the 16 palette colours, each at full level, as a GIMP palette text and as a PNG row of
 * swatches.
 */
#include "authoring/palette_files.h"

#include <cstdio>
#include <vector>

#include "authoring/palette_colours.h"
#include "files/file_io.h"
#include "image/png.h"

namespace authoring {

namespace {

constexpr int kSwatch = 32, kColours = 16;

}  // namespace

std::string GimpPalette(const PaletteTable& palette, const std::string& name) {
  // The header GIMP reads, followed by one "R G B<tab>name" line per colour.
  std::string text = "GIMP Palette\nName: " + name + "\nColumns: 16\n#\n";
  char line[64];
  for (int colour = 0; colour < kColours; ++colour) {
    const uint32_t pixel = FullLevelPixel(palette, colour);
    std::snprintf(line, sizeof line, "%3u %3u %3u\tcolour %d\n", (pixel >> 16) & 0xFF,
                  (pixel >> 8) & 0xFF, pixel & 0xFF, colour);
    text += line;
  }
  return text;
}

void WriteSwatchPng(const std::filesystem::path& path, const PaletteTable& palette) {
  std::vector<uint8_t> indices(kColours * kSwatch * kSwatch);
  for (size_t i = 0; i < indices.size(); ++i) {
    // The image is 512 x 32. A pixel's column, i % 512, divided by 32 picks the swatch. Example: i
    // = 100 is column 100, colour 3.
    indices[i] = static_cast<uint8_t>(i % (kColours * kSwatch) / kSwatch);
  }
  std::vector<uint32_t> colours(kColours);
  for (int i = 0; i < kColours; ++i) colours[i] = FullLevelPixel(palette, i);
  image::WriteIndexedPng(path, kColours * kSwatch, kSwatch, indices, colours);
}

}  // namespace authoring
