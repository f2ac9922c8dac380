#pragma once
// Any picture to an issue's 16 colours: scaled to 640x480 if asked, each pixel the palette's
// colour nearest in CIELAB (the distance the eye sees), optionally dithered.
#include <cstdint>
#include <vector>

#include "image/png.h"
#include "screen/palette.h"

namespace authoring {

enum class Dither {
  kNone,       // flat areas: the smallest streams
  kOrdered,    // an 8x8 Bayer pattern
  kDiffusion,  // Floyd-Steinberg error diffusion: smooth gradients, the largest streams
};

struct ConversionOptions {
  Dither dither = Dither::kNone;
  bool fit = false;         // scale any size to fit 640x480, centred on black
  bool mainScreen = false;  // rows 100..439 become colour 2, the text area
};

struct ConvertedPicture {
  std::vector<uint8_t> indices;  // 640x480 colour indices
  size_t changed = 0;            // pixels now of another colour than the (scaled) picture's
  double largestError = 0;       // the largest CIE76 distance between the two, in ΔE
  int worstX = 0, worstY = 0;    // where it is
  size_t textArea = 0;           // pixels of the text area that were not colour 2 (main screen)
};

// Throws files::FileError naming `source` when the picture is not 640x480 and `fit` is off.
ConvertedPicture ConvertToPalette(const image::PngPicture& picture, const PaletteTable& palette,
                                  const ConversionOptions& options, const std::string& source);

}  // namespace authoring
