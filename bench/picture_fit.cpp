// The budget fit beside two reference points, for each picture given: its mean ΔE against
// (a) blurring the picture until the nearest colours fit the region, then the nearest colours,
// and (b) the nearest colours with no budget (the least loss there is, however many bytes).
// Prints, per picture and palette, the three losses, the share of the gap from (a) to (b) the
// fit closes, the fit's processor time (scaling included; the machine's load does not count)
// and the blur's radius.
// Usage: picture_fit PICTURE.png...
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "authoring/palette_conversion.h"
#include "authoring/picture_fit.h"
#include "container/layout.h"
#include "platform/pc.h"

namespace {

using authoring::Rgb;
constexpr int kWidth = platform::kScreenWidth, kHeight = platform::kScreenHeight;

// One box blur of radius r along rows (step 1) or columns (step kWidth), edges held.
void BoxBlur(std::vector<Rgb>& picture, int r, bool rows) {
  const int count = rows ? kWidth : kHeight, lines = rows ? kHeight : kWidth;
  const size_t step = rows ? 1 : kWidth;
  std::vector<Rgb> line(count);
  for (int l = 0; l < lines; ++l) {
    const size_t base = rows ? static_cast<size_t>(l) * kWidth : static_cast<size_t>(l);
    for (int i = 0; i < count; ++i) line[i] = picture[base + i * step];
    const auto at = [&](int i) { return line[std::clamp(i, 0, count - 1)]; };
    Rgb sum{0, 0, 0};
    for (int i = -r; i <= r; ++i) sum = {sum.r + at(i).r, sum.g + at(i).g, sum.b + at(i).b};
    const float n = static_cast<float>(2 * r + 1);
    for (int i = 0; i < count; ++i) {
      picture[base + i * step] = {sum.r / n, sum.g / n, sum.b / n};
      const Rgb in = at(i + r + 1), out = at(i - r);
      sum = {sum.r + in.r - out.r, sum.g + in.g - out.g, sum.b + in.b - out.b};
    }
  }
}

// Three box blurs each way: close to a Gaussian of sigma about r.
std::vector<Rgb> Blurred(std::vector<Rgb> picture, int r) {
  for (int pass = 0; pass < 3 && r > 0; ++pass) {
    BoxBlur(picture, r, true);
    BoxBlur(picture, r, false);
  }
  return picture;
}

struct Point {
  double meanError;
  size_t bytes;
};

Point Nearest(const std::vector<Rgb>& screen, const std::vector<Rgb>& source,
              const PaletteTable& palette, bool mainScreen) {
  const auto indices =
      authoring::ConvertExactly(source, palette, authoring::Dither::kNone, mainScreen);
  return {authoring::MeasureLoss(screen, indices, palette, mainScreen).meanError,
          authoring::StreamBytes(indices)};
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("%-22s %-5s %9s %9s %9s %7s %8s %7s\n", "picture", "", "nearest", "blur", "fit",
              "closes", "fit CPU", "radius");
  bool allClose = true;
  for (int a = 1; a < argc; ++a) {
    const std::filesystem::path path = argv[a];
    const image::PngPicture picture = image::ReadPng(path);
    for (const bool mainScreen : {false, true}) {
      const PaletteTable& palette = mainScreen ? mainPalette : introPalette;
      const size_t region = mainScreen ? kMainRegionBytes : kIntroRegionBytes;
      const std::clock_t started = std::clock();
      const std::vector<Rgb> screen = authoring::ScreenPicture(picture, true, path.string());
      const auto fitted = authoring::FitToBudget(screen, palette, mainScreen, region);
      const double seconds = static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC;
      const double fit =
          authoring::MeasureLoss(screen, fitted.indices, palette, mainScreen).meanError;
      const Point limit = Nearest(screen, screen, palette, mainScreen);
      // The least blur whose nearest colours fit.
      int low = 0, high = 1;
      while (Nearest(screen, Blurred(screen, high), palette, mainScreen).bytes > region) {
        low = high;
        high *= 2;
      }
      if (limit.bytes <= region) high = 0;
      while (high - low > 1) {
        const int middle = (low + high) / 2;
        (Nearest(screen, Blurred(screen, middle), palette, mainScreen).bytes > region ? low
                                                                                      : high) =
            middle;
      }
      const Point blur = Nearest(screen, Blurred(screen, high), palette, mainScreen);
      const double gap = blur.meanError - limit.meanError;
      const double closes = gap > 0 ? (blur.meanError - fit) / gap : 1.0;
      allClose = allClose && closes >= 0.5;
      std::printf("%-22s %-5s %9.2f %9.2f %9.2f %6.0f%% %7.3fs %7d\n",
                  path.filename().string().c_str(), mainScreen ? "main" : "intro", limit.meanError,
                  blur.meanError, fit, 100 * closes, seconds, high);
    }
  }
  std::printf("%s\n", allClose ? "the fit closes at least half the gap on every picture"
                               : "the fit closes less than half the gap on some picture");
  return allClose ? 0 : 1;
}
