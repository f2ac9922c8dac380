/*
 * Turns a screen-sized PNG into the four bit planes of a 16-colour picture, and back. Indexed
 * files map each palette entry to a colour once; RGB files match each pixel to the nearest
 * full-level colour within 12 per component. Unmatched pixels are counted as colour 0, and one
 * error names the first of them. The main screen must also be colour 2 throughout rows 100..439.
 * Going back, PictureIndices rebuilds each pixel's index from the planes, and WritePicturePng
 * stores those indices with the palette's full-level colours.
 */
#include "authoring/issue_pictures.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "authoring/palette_colours.h"
#include "authoring/plural.h"
#include "files/file_io.h"
#include "image/png.h"
#include "platform/scan_out.h"

namespace authoring {

using platform::kScreenHeight;
using platform::kScreenWidth;

namespace {

constexpr int kTolerance = 12;  // per 8-bit component, for editors that adjust colours slightly
// Negative results tell why a pixel failed, so the error can name the kind of the first one.
constexpr int kNoColour = -1, kNotOpaque = -2, kPastPalette = -3;

// The palette's colour nearest to `pixel` within the tolerance, the lowest of equal ones.
int NearestColour(const PaletteTable& palette, uint32_t pixel) {
  // Any alpha below 255 fails here, rather than being blended.
  if (pixel >> 24 != 0xFF) return kNotOpaque;
  // The start is one above the largest sum a near colour can reach (3 × 12 = 36), so any near
  // colour beats it; the strict < keeps the lowest index on ties.
  int best = kNoColour, bestDistance = 3 * kTolerance + 1;
  for (int colour = 0; colour < 16; ++colour) {
    const uint32_t want = FullLevelPixel(palette, colour);
    int distance = 0;
    bool near = true;
    for (int shift : {0, 8, 16}) {
      const int d = std::abs(int((pixel >> shift) & 0xFF) - int((want >> shift) & 0xFF));
      // Every component must be within tolerance; a sum alone would let one far-off component
      // pass.
      near = near && d <= kTolerance;
      distance += d;
    }
    if (near && distance < bestDistance) {
      best = colour;
      bestDistance = distance;
    }
  }
  return best;
}

// The colour for each entry of a PNG palette. A palette that holds the colours
// in its own order keeps its indices; any other is matched by value. The palette holds some
// colours twice (the main screen's greys): their entries are matched in the order they come.
std::vector<int> ColoursOfEntries(const PaletteTable& palette, std::span<const uint32_t> entries) {
  std::vector<int> colours(entries.size(), kNoColour);
  // Entries in palette order map by position, which keeps duplicate colours apart exactly as the
  // file indexes them.
  bool inOrder = entries.size() >= 16;
  for (int i = 0; i < 16 && inOrder; ++i) inOrder = entries[i] == FullLevelPixel(palette, i);
  std::array<int, 16> taken{};  // how many entries each colour's value has met
  for (size_t i = 0; i < entries.size(); ++i) {
    if (inOrder && i < 16) {
      colours[i] = static_cast<int>(i);
      continue;
    }
    const int nearest = NearestColour(palette, entries[i]);
    colours[i] = nearest;
    if (nearest < 0) continue;
    // The next of the colours with this value, in palette order.
    int seen = 0;
    for (int colour = 0; colour < 16; ++colour) {
      if (FullLevelPixel(palette, colour) != FullLevelPixel(palette, nearest)) continue;
      // For example, if colours 7 and 8 share a value, the first entry matching it gets 7 and the
      // second gets 8; a third finds none left and keeps the nearest, 7.
      if (seen++ == taken[nearest]) {
        colours[i] = colour;
        break;
      }
    }
    ++taken[nearest];
  }
  return colours;
}

std::string Hex(uint32_t pixel) {
  char text[16];
  std::snprintf(text, sizeof text, "#%06X", pixel & 0xFFFFFF);
  return text;
}

}  // namespace

PlaneSet PlanesFromPng(const std::filesystem::path& path, const PaletteTable& palette,
                       bool mainScreen) {
  const image::PngPicture picture = image::ReadPng(path, kScreenWidth, kScreenHeight);
  const std::vector<int> entryColours =
      picture.indexed ? ColoursOfEntries(palette, picture.palette) : std::vector<int>{};
  PlaneSet planes{};
  int wrong = 0, firstX = -1, firstY = -1, firstKind = 0, notBackground = 0, bgX = -1, bgY = -1;
  uint32_t firstPixel = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const size_t at = static_cast<size_t>(y) * kScreenWidth + x;
      int colour = kNoColour;
      if (!picture.indexed) {
        colour = NearestColour(palette, picture.pixels[at]);
      } else if (picture.indices[at] < entryColours.size()) {
        colour = entryColours[picture.indices[at]];
      } else {
        colour = kPastPalette;
      }
      if (colour < 0) {
        if (wrong++ == 0) {
          firstX = x;
          firstY = y;
          firstKind = colour;
          // For kPastPalette the raw index is kept, and for the other kinds the pixel value, for
          // the message.
          firstPixel = colour == kPastPalette ? picture.indices[at] : picture.pixels[at];
        }
        // Taking colour 0 lets the scan go on and count every wrong pixel before the single throw.
        colour = 0;
      }
      if (mainScreen && y >= 100 && y < 440 && colour != 2) {
        if (notBackground++ == 0) {
          bgX = x;
          bgY = y;
        }
      }
      for (int k = 0; k < 4; ++k) {
        // Plane k holds bit k of the colour, with rows of 80 bytes and the leftmost pixel in a
        // byte's high bit; for example, colour 5 at x = 10 sets 0x20 in byte y*80+1 of planes 0
        // and 2.
        if (colour & (1 << k)) planes[k][y * 80 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  // Colour errors throw first, so the background rule is reported only for a picture that maps
  // fully.
  if (wrong > 0) {
    const std::string what =
        firstKind == kNotOpaque ? "is not opaque (alpha " + std::to_string(firstPixel >> 24) + ")"
        : firstKind == kPastPalette
            ? "is index " + std::to_string(firstPixel) + ", beyond the file's palette of " +
                  std::to_string(picture.palette.size()) + " entries"
            : "is " + Hex(firstPixel) + ", none of the issue's 16 colours";
    const char* which = mainScreen ? "main" : "intro";
    throw files::FileError(path.string() + ": pixel (" + std::to_string(firstX) + ", " +
                    std::to_string(firstY) + ") " + what + " (" +
                    Count(static_cast<size_t>(wrong), "such pixel") + " in all); the " + which +
                    " palette is " + HexList(palette) + "; 'zintool picture IN -o " +
                    path.filename().string() + " --palette " + which + "' converts any picture");
  }
  if (notBackground > 0) {
    throw files::FileError(path.string() + ": rows 100..439 must be colour 2 throughout; " +
                    Count(static_cast<size_t>(notBackground), "pixel is", "pixels are") +
                    " not, the first at (" + std::to_string(bgX) + ", " + std::to_string(bgY) +
                    ")");
  }
  return planes;
}

std::vector<uint8_t> PictureIndices(const PlaneSet& planes) {
  std::vector<uint8_t> indices(kScreenWidth * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      uint8_t index = 0;
      // This reverses the packing in PlanesFromPng: bit 7 − x%8 of plane k is bit k of the index.
      for (int k = 0; k < 4; ++k) index |= ((planes[k][y * 80 + x / 8] >> (7 - x % 8)) & 1) << k;
      indices[y * kScreenWidth + x] = index;
    }
  }
  return indices;
}

void WritePicturePng(const std::filesystem::path& path, const PlaneSet& planes,
                     const PaletteTable& palette) {
  const std::vector<uint8_t> indices = PictureIndices(planes);
  std::vector<uint32_t> colours(16);
  // All 16 full-level colours are written in index order, the layout ColoursOfEntries maps by
  // position.
  for (int i = 0; i < 16; ++i) colours[i] = FullLevelPixel(palette, i);
  image::WriteIndexedPng(path, kScreenWidth, kScreenHeight, indices, colours);
}

}  // namespace authoring
