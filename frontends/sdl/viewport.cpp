/*
 * Places the 640x480 screen in a window and scales its pixels there. ScreenRect gives the centred
 * 4:3 place, ScalingFor picks the whole multiple for it, and WindowToScreen and ScreenToWindow
 * convert positions between the two. ScaleRow writes one screen row as `scale` output rows, and
 * ScaleGroups writes only the marked groups of eight pixels, leaving the rest of `out` as it was;
 * in both, `pitch` counts pixels, not bytes.
 */
#include "frontends/sdl/viewport.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace frontend {

// A window smaller than the screen still gets 1. For 1920x1080: 1920/640 = 3 and 1080/480 = 2, so
// the result is 2.
int WholeScale(int width, int height) {
  return std::max(1, std::min(width / platform::kScreenWidth, height / platform::kScreenHeight));
}

Scaling ScalingFor(const Rect& place) {
  Scaling scaling;
  scaling.whole = WholeScale(place.w, place.h);
  // For 1280x960 the multiple is 2 and exact; for 1440x1080 it is also 2 but not exact, so a
  // smooth pass is needed.
  scaling.exact = place.w == platform::kScreenWidth * scaling.whole &&
                  place.h == platform::kScreenHeight * scaling.whole;
  return scaling;
}

Rect ScreenRect(int width, int height) {
  Rect rect;
  // Cross-multiplying compares the aspect ratios without a division. For 1920x1080: 1920*480 >=
  // 1080*640, so h = 1080, w = 1440, x = 240, y = 0.
  if (width * platform::kScreenHeight >=
      height * platform::kScreenWidth) {  // wider than 4:3: bars left and right
    rect.h = height;
    rect.w = height * platform::kScreenWidth / platform::kScreenHeight;
  } else {
    rect.w = width;
    rect.h = width * platform::kScreenHeight / platform::kScreenWidth;
  }
  rect.x = (width - rect.w) / 2;
  rect.y = (height - rect.h) / 2;
  return rect;
}

void WindowToScreen(const Rect& rect, double windowX, double windowY, int& x, int& y) {
  // std::max(1, ...) keeps an empty rect from dividing by zero. With rect {240, 0, 1440, 1080},
  // window x 960 gives 720*640/1440 = 320.
  const double sx = (windowX - rect.x) * platform::kScreenWidth / std::max(1, rect.w);
  const double sy = (windowY - rect.y) * platform::kScreenHeight / std::max(1, rect.h);
  // Positions outside the rect clamp to the edge pixel.
  x = std::clamp(static_cast<int>(std::floor(sx)), 0, platform::kScreenWidth - 1);
  y = std::clamp(static_cast<int>(std::floor(sy)), 0, platform::kScreenHeight - 1);
}

void ScreenToWindow(const Rect& rect, int x, int y, double& windowX, double& windowY) {
  // The +0.5 aims at the pixel's centre: pixel 0 in the rect above gives 240 + 0.5*2.25 = 241.125.
  windowX = rect.x + (x + 0.5) * rect.w / platform::kScreenWidth;
  windowY = rect.y + (y + 0.5) * rect.h / platform::kScreenHeight;
}

void ScaleRow(std::span<const uint32_t, platform::kScreenWidth> row, int scale, uint32_t* out,
              int pitch) {
  const uint32_t* from = row.data();
  if (scale == 1) {
    // At scale 1 the row is copied as it is, 4 bytes per pixel.
    std::memcpy(out, from, platform::kScreenWidth * 4);
    return;
  }
#if defined(__x86_64__)
  // Unpacking a register with itself gives p0 p0 p1 p1 and p2 p2 p3 p3. Writing both rows here
  // skips the copy loop at the end.
  if (scale == 2) {  // the common case: four pixels become eight, stored to both rows
    uint32_t* below = out + pitch;
    for (int x = 0; x < platform::kScreenWidth; x += 4) {
      const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
      const __m128i left = _mm_unpacklo_epi32(four, four);
      const __m128i right = _mm_unpackhi_epi32(four, four);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x), left);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * x + 4), right);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(below + 2 * x), left);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(below + 2 * x + 4), right);
    }
    return;
  }
#endif
  if (scale == 2) {  // one 64-bit store per pixel
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      // Both halves hold the same pixel, so byte order does not matter.
      const uint64_t twice = uint64_t{from[x]} | uint64_t{from[x]} << 32;
      std::memcpy(out + 2 * x, &twice, 8);
    }
  } else {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      for (int i = 0; i < scale; ++i) out[x * scale + i] = from[x];
    }
  }
  // Output rows 1 to scale - 1 are copies of row 0, each `pitch` pixels further on.
  for (int i = 1; i < scale; ++i)
    std::memcpy(out + i * pitch, out, static_cast<size_t>(platform::kScreenWidth) * scale * 4);
}

void ScaleGroups(std::span<const uint32_t, platform::kScreenWidth> row, int scale,
                 platform::RowGroups groups, uint32_t* out, int pitch) {
  for (int word = 0; word < platform::kRowGroupWords; ++word) {
    // bits &= bits - 1 clears the lowest set bit, so each set group is visited once. For example,
    // word 1 bit 3 is group 19, which starts at x = 152.
    for (uint32_t bits = groups[word]; bits != 0; bits &= bits - 1) {
      const int x = (word * 16 + std::countr_zero(bits)) * platform::kGroupPixels;
      const uint32_t* from = row.data() + x;
      uint32_t* to = out + x * scale;
#if defined(__x86_64__)
      // Two passes of four cover the group.
      if (scale == 2) {  // eight pixels become sixteen, stored to both rows
        for (int i = 0; i < platform::kGroupPixels; i += 4) {
          const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
          const __m128i left = _mm_unpacklo_epi32(four, four);
          const __m128i right = _mm_unpackhi_epi32(four, four);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * i), left);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * i + 4), right);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(to + pitch + 2 * i), left);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(to + pitch + 2 * i + 4), right);
        }
        continue;
      }
#endif
      // Unlike ScaleRow, each of the `scale` lines is written directly, since only the group's
      // span is copied.
      for (int line = 0; line < scale; ++line) {
        uint32_t* at = to + static_cast<size_t>(line) * pitch;
        for (int i = 0; i < platform::kGroupPixels; ++i) {
          for (int k = 0; k < scale; ++k) *at++ = from[i];
        }
      }
    }
  }
}

}  // namespace frontend
