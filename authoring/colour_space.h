#pragma once
// Colours as the picture tools weigh them: sRGB components 0..255 (floats, so scaled and
// diffused values keep their fractions) and CIELAB under D65, where the distance between two
// colours (CIE76 ΔE) is about what the eye sees.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace authoring {

struct Rgb {
  float r, g, b;
};
struct Lab {
  float l, a, b;
};

// A 0xAARRGGBB pixel; transparent parts over black, as the screen shows nothing behind them.
inline Rgb FromPixel(uint32_t pixel) {
  const float alpha = static_cast<float>(pixel >> 24) / 255.0f;
  return {static_cast<float>((pixel >> 16) & 0xFF) * alpha,
          static_cast<float>((pixel >> 8) & 0xFF) * alpha,
          static_cast<float>(pixel & 0xFF) * alpha};
}

inline float Linear(float component) {
  const float c = std::clamp(component, 0.0f, 255.0f) / 255.0f;
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

inline Lab ToLab(const Rgb& rgb) {
  const float r = Linear(rgb.r), g = Linear(rgb.g), b = Linear(rgb.b);
  const float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
  const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
  const float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
  const auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
  return {116.0f * f(y) - 16.0f, 500.0f * (f(x) - f(y)), 200.0f * (f(y) - f(z))};
}

// CIE76 ΔE.
inline float Distance(const Lab& p, const Lab& q) {
  return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) +
                   (p.b - q.b) * (p.b - q.b));
}

}  // namespace authoring
