/*
 * Maps a PNG to 16 palette indices in three steps. Fitted gives a 640x480 RGB picture, then every
 * pixel goes in raster order to the palette colour nearest in CIELAB. This happens after an
 * ordered-dither offset or with error diffused from earlier pixels, as chosen. A last pass forces
 * the main screen's text area to colour 2. It measures how far the result strays from the fitted
 * picture: pixels changed, and the worst CIE76 distance and where it is.
 */
#include "authoring/palette_conversion.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "authoring/palette_colours.h"
#include "files/file_io.h"
#include "platform/pc.h"

namespace authoring {

namespace {

constexpr int kWidth = platform::kScreenWidth, kHeight = platform::kScreenHeight;
constexpr int kTextAreaTop = 100, kTextAreaBottom = 440, kTextAreaColour = 2;

struct Rgb {
  float r, g, b;
};
struct Lab {
  float l, a, b;
};

Rgb FromPixel(uint32_t pixel) {
  // Transparent parts over black, as the screen shows nothing behind them.
  const float alpha = static_cast<float>(pixel >> 24) / 255.0f;
  // Premultiplies by alpha. Example: alpha 128 scales a red of 200 to about 100.4.
  return {static_cast<float>((pixel >> 16) & 0xFF) * alpha,
          static_cast<float>((pixel >> 8) & 0xFF) * alpha,
          static_cast<float>(pixel & 0xFF) * alpha};
}

float Linear(float component) {
  // The sRGB transfer curve, undone: linear below 0.04045, a 2.4 power above.
  const float c = std::clamp(component, 0.0f, 255.0f) / 255.0f;
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// sRGB to CIELAB under D65.
Lab ToLab(const Rgb& rgb) {
  const float r = Linear(rgb.r), g = Linear(rgb.g), b = Linear(rgb.b);
  // X and Z are divided by the D65 white, so white gives f = 1 for all three: L = 100, a = b = 0.
  const float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
  const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
  const float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
  const auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
  return {116.0f * f(y) - 16.0f, 500.0f * (f(x) - f(y)), 200.0f * (f(y) - f(z))};
}

float Distance(const Lab& p, const Lab& q) {
  // CIE76: the plain Euclidean distance in Lab.
  return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) +
                   (p.b - q.b) * (p.b - q.b));
}

// The picture at 640x480: as it is, or scaled (each pixel the mean of the source pixels it
// covers) to fit and centred on black.
std::vector<Rgb> Fitted(const image::PngPicture& picture, bool fit, const std::string& source) {
  std::vector<Rgb> out(static_cast<size_t>(kWidth) * kHeight, Rgb{0, 0, 0});
  // An exact 640x480 picture maps index for index with no scaling.
  if (picture.width == kWidth && picture.height == kHeight) {
    for (size_t i = 0; i < out.size(); ++i) out[i] = FromPixel(picture.pixels[i]);
    return out;
  }
  if (!fit) {
    throw files::FileError(source + ": the picture is " + std::to_string(picture.width) + "x" +
                    std::to_string(picture.height) +
                    ", not 640x480; --fit scales it to fit and centres it on black");
  }
  // The smaller ratio keeps the whole picture on screen. Example: 800x600 gives 0.8, filling
  // 640x480 at left = top = 0.
  const double scale = std::min(static_cast<double>(kWidth) / picture.width,
                                static_cast<double>(kHeight) / picture.height);
  const int width = std::max(1, static_cast<int>(std::lround(picture.width * scale)));
  const int height = std::max(1, static_cast<int>(std::lround(picture.height * scale)));
  const int left = (kWidth - width) / 2, top = (kHeight - height) / 2;
  // Maps output pixel `at` to source range [from, to). Example: at 3 of 640 over 800 sources gives
  // [3, 5), averaging two. When scaling up, `to` can equal `from`, as at 0 of 640 over 320
  // sources. The max then keeps one source pixel, so n is never 0.
  const auto span = [](int at, int count, int sourceCount) {
    const int from = static_cast<int>(static_cast<int64_t>(at) * sourceCount / count);
    const int to = static_cast<int>((static_cast<int64_t>(at) + 1) * sourceCount / count);
    return std::array<int, 2>{from, std::max(to, from + 1)};
  };
  for (int y = 0; y < height; ++y) {
    const auto rows = span(y, height, picture.height);
    for (int x = 0; x < width; ++x) {
      const auto columns = span(x, width, picture.width);
      Rgb sum{0, 0, 0};
      for (int sy = rows[0]; sy < rows[1]; ++sy) {
        for (int sx = columns[0]; sx < columns[1]; ++sx) {
          const Rgb p = FromPixel(picture.pixels[static_cast<size_t>(sy) * picture.width + sx]);
          sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b};
        }
      }
      const float n = static_cast<float>((rows[1] - rows[0]) * (columns[1] - columns[0]));
      out[static_cast<size_t>(top + y) * kWidth + left + x] = {sum.r / n, sum.g / n, sum.b / n};
    }
  }
  return out;
}

// Bayer's 8x8 threshold matrix.
float BayerThreshold(int x, int y) {
  // Interleaves the bits of x ^ y and y, lowest bit first into the top places, for a value of
  // 0..63. Examples: (1, 0) gives 32 and (0, 1) gives 48. The +0.5 keeps thresholds strictly
  // between 0 and 1.
  int value = 0;
  for (int bit = 0; bit < 3; ++bit) {
    const int xb = (x >> bit) & 1, yb = (y >> bit) & 1;
    value |= ((xb ^ yb) << (5 - 2 * bit)) | (yb << (4 - 2 * bit));
  }
  return (static_cast<float>(value) + 0.5f) / 64.0f;
}

}  // namespace

ConvertedPicture ConvertToPalette(const image::PngPicture& picture, const PaletteTable& palette,
                                  const ConversionOptions& options, const std::string& source) {
  const std::vector<Rgb> wanted = Fitted(picture, options.fit, source);
  std::array<Rgb, 16> colours{};
  std::array<Lab, 16> labs{};
  // The palette goes through the same FromPixel and ToLab as the picture, so both are compared on
  // one scale.
  for (int i = 0; i < 16; ++i) {
    colours[i] = FromPixel(FullLevelPixel(palette, i));
    labs[i] = ToLab(colours[i]);
  }
  const auto nearest = [&](const Rgb& rgb) {
    const Lab lab = ToLab(rgb);
    int best = 0;
    for (int i = 1; i < 16; ++i) {
      // The strict < keeps the first of equally near colours.
      if (Distance(lab, labs[i]) < Distance(lab, labs[best])) best = i;  // the lowest of equals
    }
    return best;
  };
  ConvertedPicture out;
  out.indices.resize(wanted.size());
  // Error is spread into this copy only, so `wanted` stays the fitted picture that the second pass
  // measures against.
  std::vector<Rgb> work = wanted;  // with the error diffused into it
  constexpr float kOrderedSpread = 64.0f;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const size_t at = static_cast<size_t>(y) * kWidth + x;
      Rgb value = work[at];
      if (options.dither == Dither::kOrdered) {
        // The offset lies in (-32, 32) and goes equally on all three channels.
        const float offset = (BayerThreshold(x, y) - 0.5f) * kOrderedSpread;
        value = {value.r + offset, value.g + offset, value.b + offset};
      }
      // Clamping comes before the match, so diffused error cannot push a channel outside 0..255.
      // The error below is taken from the clamped value.
      value = {std::clamp(value.r, 0.0f, 255.0f), std::clamp(value.g, 0.0f, 255.0f),
               std::clamp(value.b, 0.0f, 255.0f)};
      const int colour = nearest(value);
      out.indices[at] = static_cast<uint8_t>(colour);
      if (options.dither != Dither::kDiffusion) continue;
      const Rgb error{value.r - colours[colour].r, value.g - colours[colour].g,
                      value.b - colours[colour].b};
      const auto spread = [&](int dx, int dy, float share) {
        const int nx = x + dx, ny = y + dy;
        // Floyd-Steinberg: 7/16 right, then 3/16, 5/16 and 1/16 to the row below. Shares that fall
        // off the left, right or bottom edge are dropped. dy is never negative, so no upward check
        // is needed.
        if (nx < 0 || nx >= kWidth || ny >= kHeight) return;
        Rgb& p = work[static_cast<size_t>(ny) * kWidth + nx];
        p = {p.r + error.r * share, p.g + error.g * share, p.b + error.b * share};
      };
      spread(1, 0, 7.0f / 16);
      spread(-1, 1, 3.0f / 16);
      spread(0, 1, 5.0f / 16);
      spread(1, 1, 1.0f / 16);
    }
  }
  for (int y = 0; y < kHeight; ++y) {
    // Text-area pixels are forced to colour 2 and counted in textArea, never in `changed`.
    const bool textArea = options.mainScreen && y >= kTextAreaTop && y < kTextAreaBottom;
    for (int x = 0; x < kWidth; ++x) {
      const size_t at = static_cast<size_t>(y) * kWidth + x;
      if (textArea) {
        if (out.indices[at] != kTextAreaColour) ++out.textArea;
        out.indices[at] = kTextAreaColour;
        continue;
      }
      const Rgb& was = wanted[at];
      const Rgb& now = colours[out.indices[at]];
      // Each channel is rounded first, so differences under half a step count as the same.
      const bool same = std::lround(was.r) == std::lround(now.r) &&
                        std::lround(was.g) == std::lround(now.g) &&
                        std::lround(was.b) == std::lround(now.b);
      if (same) continue;
      ++out.changed;
      // The distance is from the fitted picture, not the dithered value, so dithering shows up as
      // error. The strict > keeps the first worst pixel in raster order.
      const double error = Distance(ToLab(was), ToLab(now));
      if (error > out.largestError) {
        out.largestError = error;
        out.worstX = x;
        out.worstY = y;
      }
    }
  }
  return out;
}

}  // namespace authoring
