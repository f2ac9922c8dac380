/*
 * Converts any PNG into a 640x480 picture in the intro or main palette and writes it as an indexed
 * PNG. It then reports how much the conversion changed and how many bytes the picture's encoded
 * stream takes of its region. The output is checked before the input is read, and the full-size
 * picture lives only inside one lambda. The written file is then read back and encoded as pack
 * reads it, so the size printed is the one pack will see. RegisterPicture limits --palette and
 * --dither to the names Picture compares against.
 */
#include "tools/zintool/picture_command.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>

#include "authoring/issue_pictures.h"
#include "authoring/palette_conversion.h"
#include "authoring/picture_encoder.h"
#include "container/layout.h"
#include "files/file_io.h"

namespace tools {

namespace fs = std::filesystem;

int Picture(const PictureOptions& options, std::ostream& out, std::ostream& err) {
  // Any palette name but "main" is treated as intro; the parser lets only intro and main through.
  const bool mainScreen = options.palette == "main";
  const PaletteTable& palette = mainScreen ? mainPalette : introPalette;
  authoring::ConversionOptions conversion;
  // An unmatched name falls to no dither.
  conversion.dither = options.dither == "ordered"     ? authoring::Dither::kOrdered
                      : options.dither == "diffusion" ? authoring::Dither::kDiffusion
                                                      : authoring::Dither::kNone;
  conversion.fit = options.fit;
  conversion.mainScreen = mainScreen;

  std::error_code error;
  // The error code is ignored: when either path does not exist yet, equivalent gives false and the
  // write goes ahead.
  if (fs::equivalent(options.input, options.output, error)) {
    throw files::FileError(files::Problem(options.output, "write the picture",
                                          "it is the picture being converted; name another file"));
  }
  // Checked before the input is read, so a refused output costs no conversion.
  files::RequireReplaceable(options.output);
  // The picture read, of at most kMostPngPixels, is the one full-size copy: the conversion
  // works at 640x480, and the picture is let go before the result is written.
  int width = 0, height = 0;
  // Width and height are copied out here because the picture itself is gone once the lambda
  // returns.
  const authoring::ConvertedPicture converted = [&] {
    const image::PngPicture picture = image::ReadPng(options.input);
    width = picture.width;
    height = picture.height;
    return authoring::ConvertToPalette(picture, palette, conversion, options.input.string());
  }();
  // The 16 palette entries at full level, as the indexed PNG's colour table.
  std::vector<uint32_t> colours(16);
  for (int i = 0; i < 16; ++i) colours[i] = authoring::FullLevelPixel(palette, i);
  image::WriteIndexedPng(options.output, platform::kScreenWidth, platform::kScreenHeight,
                         converted.indices, colours);

  // What pack will make of it: read back as pack reads it.
  const size_t stream =
      EncodePicture(authoring::PlanesFromPng(options.output, palette, mainScreen)).size();
  // The byte budget of the region this palette's picture goes into.
  const size_t region = mainScreen ? kMainRegionBytes : kIntroRegionBytes;
  char error_text[32];
  // One decimal place, so 2.34 prints as 2.3.
  std::snprintf(error_text, sizeof error_text, "%.1f", converted.largestError);
  out << "wrote " << options.output.string() << ": 640x480 in the " << options.palette
      << " palette";
  // The scale note appears only with --fit, and only when the input was not already 640x480.
  if (options.fit && (width != platform::kScreenWidth || height != platform::kScreenHeight)) {
    out << " (scaled from " << width << "x" << height << ")";
  }
  out << "\n  " << converted.changed << " of " << platform::kScreenWidth * platform::kScreenHeight
      << " pixels changed colour";
  if (converted.changed > 0) {
    out << ", the largest change " << error_text << " \xCE\x94"
        << "E at (" << converted.worstX << ", " << converted.worstY << ")";
  }
  out << "\n";
  if (mainScreen) {
    out << "  rows 100..439 are colour 2, the text area (" << converted.textArea
        << " pixels were not)\n";
  }
  out << "  its stream takes " << stream << " of the " << region << " bytes of its region\n";
  // Only a warning: the picture stays written and the result is 0 either way; turning dithering
  // off is suggested only when it was on.
  if (stream > region) {
    err << options.output.string() << ": warning: the stream is " << stream - region
        << " bytes more than its region, so pack will refuse it; "
        << (options.dither != "none" ? "try --dither none, or " : "try ")
        << "a picture with larger areas of one colour\n";
  }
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
  command
      ->add_option("--dither", options->dither,
                   "none (flat areas, the smallest streams), ordered or diffusion")
      ->check(CLI::IsMember({"none", "ordered", "diffusion"}))
      ->capture_default_str();
  command->add_flag("--fit", options->fit, "scale any size to fit 640x480 and centre it on black");
  command->callback([options, io, &chosen] {
    chosen = [options, io] { return Picture(*options, io.out, io.err); };
  });
}

}  // namespace tools
