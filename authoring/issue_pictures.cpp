#include "authoring/issue_pictures.h"

#include <cstdlib>

#include "authoring/issue_text.h"
#include "image/png.h"
#include "platform/scan_out.h"

namespace authoring {

namespace {

constexpr int kTolerance = 12;  // per 8-bit component, for RGB pictures

int NearestColour(const PaletteTable& palette, uint32_t pixel) {
  for (int colour = 0; colour < 16; ++colour) {
    const uint32_t want = FullLevelPixel(palette, colour);
    bool near = true;
    for (int shift : {0, 8, 16}) {
      near = near &&
             std::abs(int((pixel >> shift) & 0xFF) - int((want >> shift) & 0xFF)) <= kTolerance;
    }
    if (near) return colour;
  }
  return -1;
}

}  // namespace

uint32_t FullLevelPixel(const PaletteTable& palette, int colour) {
  return platform::ScanOut::ToPixel({FadedComponent(palette[colour][0], 63),
                                     FadedComponent(palette[colour][1], 63),
                                     FadedComponent(palette[colour][2], 63)});
}

PlaneSet PlanesFromPng(const std::filesystem::path& path, const PaletteTable& palette,
                       bool mainScreen) {
  image::PngPicture picture;
  const std::string problem = image::ReadPng(path, picture);
  if (!problem.empty()) throw ToolError(problem);
  if (picture.width != 640 || picture.height != 480) {
    throw ToolError(path.string() + ": the picture is " + std::to_string(picture.width) + "x" +
                    std::to_string(picture.height) + ", not 640x480");
  }
  PlaneSet planes{};
  int wrong = 0, firstX = -1, firstY = -1, notBackground = 0, bgX = -1, bgY = -1;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const size_t at = static_cast<size_t>(y) * 640 + x;
      int colour = picture.indexed ? (picture.indices[at] < 16 ? picture.indices[at] : -1)
                                   : NearestColour(palette, picture.pixels[at]);
      if (colour < 0) {
        if (wrong++ == 0) {
          firstX = x;
          firstY = y;
        }
        colour = 0;
      }
      if (mainScreen && y >= 100 && y < 440 && colour != 2) {
        if (notBackground++ == 0) {
          bgX = x;
          bgY = y;
        }
      }
      for (int k = 0; k < 4; ++k) {
        if (colour & (1 << k)) planes[k][y * 80 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  if (wrong > 0) {
    throw ToolError(path.string() + ": " + std::to_string(wrong) +
                    " pixels are not one of the palette's 16 colours, the first at (" +
                    std::to_string(firstX) + ", " + std::to_string(firstY) + ")");
  }
  if (notBackground > 0) {
    throw ToolError(path.string() + ": rows 100..439 must be colour 2 throughout; " +
                    std::to_string(notBackground) + " pixels are not, the first at (" +
                    std::to_string(bgX) + ", " + std::to_string(bgY) + ")");
  }
  return planes;
}

void WritePicturePng(const std::filesystem::path& path, const PlaneSet& planes,
                     const PaletteTable& palette) {
  std::vector<uint8_t> indices(640 * 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      uint8_t index = 0;
      for (int k = 0; k < 4; ++k) index |= ((planes[k][y * 80 + x / 8] >> (7 - x % 8)) & 1) << k;
      indices[y * 640 + x] = index;
    }
  }
  std::vector<uint32_t> colours(16);
  for (int i = 0; i < 16; ++i) colours[i] = FullLevelPixel(palette, i);
  const std::string problem = image::WriteIndexedPng(path, 640, 480, indices, colours);
  if (!problem.empty()) throw ToolError(problem);
}

}  // namespace authoring
