#pragma once
// Any picture to an issue's 16 colours. The picture is first made a 640x480 screen (scaled to
// fit if asked); then either each pixel becomes the palette's colour nearest in CIELAB
// (ConvertExactly, optionally dithered), or the picture is fitted to its region's bytes
// (picture_fit.h). Either way the loss is measured the same way, in ΔE.
#include <cstdint>
#include <string>
#include <vector>

#include "authoring/colour_space.h"
#include "image/png.h"
#include "screen/palette.h"

namespace authoring {

inline constexpr int kTextAreaTop = 100, kTextAreaBottom = 440, kTextAreaColour = 2;

// The picture as a 640x480 screen of colours, row by row. A picture of another size is refused
// (files::FileError naming `source`) unless `fit`: then it is scaled to fit, keeping its shape (each
// pixel the mean of those it covers when shrinking, bilinear when growing), centred on black.
std::vector<Rgb> ScreenPicture(const image::PngPicture& picture, bool fit,
                               const std::string& source);

// The palette's colours at full level, in CIELAB, and as 0..255 components.
std::vector<Lab> PaletteLab(const PaletteTable& palette);
std::vector<Rgb> PaletteRgb(const PaletteTable& palette);

enum class Dither {
  kNone,       // flat areas: the smallest streams
  kOrdered,    // an 8x8 Bayer pattern
  kDiffusion,  // Floyd-Steinberg error diffusion: smooth gradients, the largest streams
};

// Colour by colour: each pixel the nearest colour (the lowest index of equals), after the
// dithering's offset. On the main screen rows 100..439 become colour 2, the text area.
std::vector<uint8_t> ConvertExactly(const std::vector<Rgb>& screen, const PaletteTable& palette,
                                    Dither dither, bool mainScreen);

// What a conversion lost, over the pixels that are the picture's (not the text area's).
struct PictureLoss {
  double meanError = 0;     // mean CIE76 ΔE
  double largestError = 0;  // the largest, and where
  int worstX = 0, worstY = 0;
  size_t pixels = 0;  // how many pixels were weighed
};
PictureLoss MeasureLoss(const std::vector<Rgb>& screen, const std::vector<uint8_t>& indices,
                        const PaletteTable& palette, bool mainScreen);

inline bool InTextArea(bool mainScreen, int y) {
  return mainScreen && y >= kTextAreaTop && y < kTextAreaBottom;
}

}  // namespace authoring
