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

// Each pixel of a width x height area the mean of the source pixels it covers.
void Shrink(const image::PngPicture& picture, int width, int height, int left, int top,
            std::vector<Rgb>& out) {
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
}

// Each pixel of a width x height area read between the four source pixels around its centre.
void Grow(const image::PngPicture& picture, int width, int height, int left, int top,
          std::vector<Rgb>& out) {
  const auto at = [&](int x, int y) {
    return FromPixel(picture.pixels[static_cast<size_t>(y) * picture.width + x]);
  };
  const auto place = [](int i, int count, int sourceCount, int& low, int& high, float& weight) {
    const float s = std::clamp((static_cast<float>(i) + 0.5f) * static_cast<float>(sourceCount) /
                                       static_cast<float>(count) -
                                   0.5f,
                               0.0f, static_cast<float>(sourceCount - 1));
    low = static_cast<int>(s);
    high = std::min(low + 1, sourceCount - 1);
    weight = s - static_cast<float>(low);
  };
  for (int y = 0; y < height; ++y) {
    int y0 = 0, y1 = 0;
    float wy = 0;
    place(y, height, picture.height, y0, y1, wy);
    for (int x = 0; x < width; ++x) {
      int x0 = 0, x1 = 0;
      float wx = 0;
      place(x, width, picture.width, x0, x1, wx);
      const Rgb a = at(x0, y0), b = at(x1, y0), c = at(x0, y1), d = at(x1, y1);
      const auto mix = [&](float pa, float pb, float pc, float pd) {
        return (pa * (1 - wx) + pb * wx) * (1 - wy) + (pc * (1 - wx) + pd * wx) * wy;
      };
      out[static_cast<size_t>(top + y) * kWidth + left + x] = {
          mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b)};
    }
  }
}

// Bayer's 8x8 threshold matrix.
float BayerThreshold(int x, int y) {
  int value = 0;
  for (int bit = 0; bit < 3; ++bit) {
    const int xb = (x >> bit) & 1, yb = (y >> bit) & 1;
    value |= ((xb ^ yb) << (5 - 2 * bit)) | (yb << (4 - 2 * bit));
  }
  return (static_cast<float>(value) + 0.5f) / 64.0f;
}

}  // namespace

std::vector<Rgb> ScreenPicture(const image::PngPicture& picture, bool fit,
                               const std::string& source) {
  std::vector<Rgb> out(static_cast<size_t>(kWidth) * kHeight, Rgb{0, 0, 0});
  if (picture.width == kWidth && picture.height == kHeight) {
    for (size_t i = 0; i < out.size(); ++i) out[i] = FromPixel(picture.pixels[i]);
    return out;
  }
  if (!fit) {
    throw files::FileError(source + ": the picture is " + std::to_string(picture.width) + "x" +
                    std::to_string(picture.height) +
                    ", not 640x480; --fit scales it to fit and centres it on black");
  }
  const double scale = std::min(static_cast<double>(kWidth) / picture.width,
                                static_cast<double>(kHeight) / picture.height);
  const int width = std::clamp(static_cast<int>(std::lround(picture.width * scale)), 1, kWidth);
  const int height = std::clamp(static_cast<int>(std::lround(picture.height * scale)), 1, kHeight);
  const int left = (kWidth - width) / 2, top = (kHeight - height) / 2;
  if (scale > 1) {
    Grow(picture, width, height, left, top, out);
  } else {
    Shrink(picture, width, height, left, top, out);
  }
  return out;
}

std::vector<Lab> PaletteLab(const PaletteTable& palette) {
  std::vector<Lab> labs;
  for (const Rgb& rgb : PaletteRgb(palette)) labs.push_back(ToLab(rgb));
  return labs;
}

std::vector<Rgb> PaletteRgb(const PaletteTable& palette) {
  std::vector<Rgb> colours;
  for (int i = 0; i < 16; ++i) colours.push_back(FromPixel(FullLevelPixel(palette, i)));
  return colours;
}

std::vector<uint8_t> ConvertExactly(const std::vector<Rgb>& screen, const PaletteTable& palette,
                                    Dither dither, bool mainScreen) {
  const std::vector<Rgb> colours = PaletteRgb(palette);
  const std::vector<Lab> labs = PaletteLab(palette);
  const auto nearest = [&](const Rgb& rgb) {
    const Lab lab = ToLab(rgb);
    int best = 0;
    for (int i = 1; i < 16; ++i) {
      if (Distance(lab, labs[i]) < Distance(lab, labs[best])) best = i;  // the lowest of equals
    }
    return best;
  };
  std::vector<uint8_t> indices(screen.size());
  std::vector<Rgb> work = screen;  // with the error diffused into it
  constexpr float kOrderedSpread = 64.0f;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const size_t at = static_cast<size_t>(y) * kWidth + x;
      if (InTextArea(mainScreen, y)) {
        indices[at] = kTextAreaColour;
        continue;
      }
      Rgb value = work[at];
      if (dither == Dither::kOrdered) {
        const float offset = (BayerThreshold(x, y) - 0.5f) * kOrderedSpread;
        value = {value.r + offset, value.g + offset, value.b + offset};
      }
      value = {std::clamp(value.r, 0.0f, 255.0f), std::clamp(value.g, 0.0f, 255.0f),
               std::clamp(value.b, 0.0f, 255.0f)};
      const int colour = nearest(value);
      indices[at] = static_cast<uint8_t>(colour);
      if (dither != Dither::kDiffusion) continue;
      const Rgb error{value.r - colours[colour].r, value.g - colours[colour].g,
                      value.b - colours[colour].b};
      const auto spread = [&](int dx, int dy, float share) {
        const int nx = x + dx, ny = y + dy;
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
  return indices;
}

PictureLoss MeasureLoss(const std::vector<Rgb>& screen, const std::vector<uint8_t>& indices,
                        const PaletteTable& palette, bool mainScreen) {
  const std::vector<Lab> labs = PaletteLab(palette);
  PictureLoss loss;
  double sum = 0;
  for (int y = 0; y < kHeight; ++y) {
    if (InTextArea(mainScreen, y)) continue;
    for (int x = 0; x < kWidth; ++x) {
      const size_t at = static_cast<size_t>(y) * kWidth + x;
      const double error = Distance(ToLab(screen[at]), labs[indices[at]]);
      sum += error;
      ++loss.pixels;
      if (error > loss.largestError) {
        loss.largestError = error;
        loss.worstX = x;
        loss.worstY = y;
      }
    }
  }
  loss.meanError = loss.pixels ? sum / static_cast<double>(loss.pixels) : 0;
  return loss;
}

}  // namespace authoring
