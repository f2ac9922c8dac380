#include "frontends/sdl/viewport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace frontend {

namespace {
constexpr int kWidth = platform::kScreenWidth, kHeight = platform::kScreenHeight;
}

int WholeScale(int width, int height) {
  return std::max(1, std::min(width / kWidth, height / kHeight));
}

Scaling ScalingFor(const Rect& place) {
  Scaling scaling;
  scaling.whole = WholeScale(place.w, place.h);
  scaling.exact = place.w == kWidth * scaling.whole && place.h == kHeight * scaling.whole;
  return scaling;
}

Rect ScreenRect(int width, int height) {
  Rect rect;
  if (width * kHeight >= height * kWidth) {  // wider than 4:3: bars left and right
    rect.h = height;
    rect.w = height * kWidth / kHeight;
  } else {
    rect.w = width;
    rect.h = width * kHeight / kWidth;
  }
  rect.x = (width - rect.w) / 2;
  rect.y = (height - rect.h) / 2;
  return rect;
}

void WindowToScreen(const Rect& rect, double windowX, double windowY, int& x, int& y) {
  const double sx = (windowX - rect.x) * kWidth / std::max(1, rect.w);
  const double sy = (windowY - rect.y) * kHeight / std::max(1, rect.h);
  x = std::clamp(static_cast<int>(std::floor(sx)), 0, kWidth - 1);
  y = std::clamp(static_cast<int>(std::floor(sy)), 0, kHeight - 1);
}

void ScreenToWindow(const Rect& rect, int x, int y, double& windowX, double& windowY) {
  windowX = rect.x + (x + 0.5) * rect.w / kWidth;
  windowY = rect.y + (y + 0.5) * rect.h / kHeight;
}

void ScaleWhole(const uint32_t* screen, int scale, uint32_t* out, int pitch, int first, int count) {
  for (int y = first; y < first + count; ++y) {
    uint32_t* row = out + static_cast<size_t>(y) * scale * pitch;
    const uint32_t* from = screen + y * kWidth;
    if (scale == 1) {
      std::memcpy(row, from, kWidth * 4);
      continue;
    }
    if (scale == 2) {  // the common case: one 64-bit store per pixel
      for (int x = 0; x < kWidth; ++x) {
        const uint64_t twice = uint64_t{from[x]} | uint64_t{from[x]} << 32;
        std::memcpy(row + 2 * x, &twice, 8);
      }
    } else {
      for (int x = 0; x < kWidth; ++x) {
        for (int i = 0; i < scale; ++i) row[x * scale + i] = from[x];
      }
    }
    for (int i = 1; i < scale; ++i)
      std::memcpy(row + i * pitch, row, static_cast<size_t>(kWidth) * scale * 4);
  }
}

}  // namespace frontend
