#include "tools/zintool/picture_command.h"

#include <cstdio>
#include <memory>
#include <ostream>

#include "authoring/issue_pictures.h"
#include "authoring/palette_conversion.h"
#include "authoring/picture_encoder.h"
#include "authoring/picture_fit.h"
#include "authoring/plural.h"
#include "container/layout.h"
#include "files/file_io.h"

namespace tools {

namespace fs = std::filesystem;

using authoring::Thousands;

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
    throw files::FileError(files::Problem(options.output, "write the picture",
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
    throw files::FileError(options.input.string() + ": needs " + Thousands(stream) + " bytes; " +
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

void RegisterPicture(CLI::App& app, const Streams& io, Chosen& chosen) {
  auto options = std::make_shared<PictureOptions>();
  auto* command =
      app.add_subcommand("picture", "Convert any PNG to a picture in the issue's 16 colours");
  command->add_option("input", options->input, "any PNG file")->required();
  command->add_option("-o,--output", options->output, "the picture to write")->required();
  command
      ->add_option("--palette", options->palette,
                   "intro (intro.png) or main (main.png: rows 100..439 become the text area)")
      ->required()
      ->check(CLI::IsMember({"intro", "main"}));
  auto* exact = command->add_flag(
      "--exact", options->exact,
      "each pixel its nearest colour, no fitting to the region's bytes; exit 1 if it won't fit");
  command
      ->add_option("--dither", options->dither,
                   "with --exact: none (flat areas, the smallest streams), ordered or diffusion")
      ->check(CLI::IsMember({"none", "ordered", "diffusion"}))
      ->needs(exact)
      ->capture_default_str();
  command->add_flag("--fit", options->fit, "scale any size to fit 640x480 and centre it on black");
  command->callback([options, io, &chosen] {
    chosen = [options, io] { return Picture(*options, io.out, io.err); };
  });
}

}  // namespace tools
