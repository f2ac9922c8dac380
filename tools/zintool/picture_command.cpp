// zintool picture: any PNG to a picture in one of the palettes that pack takes, with
// what it cost.
#include <cstdio>
#include <ostream>

#include "authoring/issue_pictures.h"
#include "authoring/palette_conversion.h"
#include "authoring/picture_encoder.h"
#include "authoring/picture_fit.h"
#include "authoring/plural.h"
#include "authoring/tool_error.h"
#include "container/layout.h"
#include "tools/zintool/commands.h"

namespace tools {

using authoring::Thousands;
using authoring::ToolError;

namespace {

std::string OneDecimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

}  // namespace

int Picture(const PictureOptions& options, std::ostream& out, std::ostream& /*err*/) {
  const bool mainScreen = options.palette == "main";
  const PaletteTable& palette = mainScreen ? mainPalette : introPalette;
  const size_t region = mainScreen ? kMainRegionBytes : kIntroRegionBytes;
  const std::string regionName = mainScreen ? "the main picture's region" : "the intro's region";

  std::error_code error;
  if (fs::equivalent(options.input, options.output, error)) {
    throw ToolError(files::Problem(options.output, "write the picture",
                                   "it is the picture being converted; name another file"));
  }
  files::RequireReplaceable(options.output);
  // The picture read, of at most kMostPngPixels, is the one full-size copy: the conversion
  // works at 640x480, and the picture is let go before the result is written.
  int width = 0, height = 0;
  const std::vector<authoring::Rgb> screen = [&] {
    const image::PngPicture picture = image::ReadPng(options.input);
    width = picture.width;
    height = picture.height;
    return authoring::ScreenPicture(picture, options.fit, options.input.string());
  }();

  std::vector<uint8_t> indices;
  if (options.exact) {
    const authoring::Dither dither = options.dither == "ordered"     ? authoring::Dither::kOrdered
                                     : options.dither == "diffusion" ? authoring::Dither::kDiffusion
                                                                     : authoring::Dither::kNone;
    indices = authoring::ConvertExactly(screen, palette, dither, mainScreen);
  } else {
    indices = authoring::FitToBudget(screen, palette, mainScreen, region).indices;
  }
  // What pack will make of it, from the planes it will code.
  const size_t stream = EncodePicture(authoring::PlanesFromIndices(indices)).size();
  if (stream > region) {
    throw ToolError(options.input.string() + ": needs " + Thousands(stream) + " bytes; " +
                    regionName + " holds " + Thousands(region) +
                    (options.exact ? " (without --exact the picture is fitted to it)" : ""));
  }
  std::vector<uint32_t> colours(16);
  for (int i = 0; i < 16; ++i) colours[i] = authoring::FullLevelPixel(palette, i);
  image::WriteIndexedPng(options.output, platform::kScreenWidth, platform::kScreenHeight, indices,
                         colours);

  const authoring::PictureLoss loss = authoring::MeasureLoss(screen, indices, palette, mainScreen);
  out << "wrote " << options.output.string() << ": 640x480 in the " << options.palette
      << " palette";
  if (width != platform::kScreenWidth || height != platform::kScreenHeight) {
    out << " (scaled from " << width << "x" << height << ")";
  }
  out << "\n  fits: " << Thousands(stream) << " of " << Thousands(region) << " bytes; mean \xCE\x94"
      << "E " << OneDecimal(loss.meanError);
  if (loss.largestError > 0) {
    out << ", largest " << OneDecimal(loss.largestError) << " at (" << loss.worstX << ", "
        << loss.worstY << ")";
  }
  out << "\n";
  if (mainScreen) out << "  rows 100..439 are colour 2, the text area\n";
  return 0;
}

}  // namespace tools
