#pragma once
// VGA display memory: four planes of 64 KiB at segment A000h. Mode 12h shows the first 38,400
// bytes of each (80 bytes a row, 480 rows); pixel (x, y) is bit 7 - x % 8 of byte
// y * 80 + x / 8, and plane k gives bit k of its colour index.
#include <array>
#include <cstdint>

#include "platform/mode12h.h"

namespace platform {

inline constexpr uint32_t kPlaneMemory = 0x10000;

struct VgaMemory {
  std::array<std::array<uint8_t, kPlaneMemory>, 4> planes{};

  void Clear() {
    for (auto& plane : planes) plane.fill(0);
  }
  // Colour index of pixel (x, y) of the mode 12h screen.
  uint8_t PixelIndex(int x, int y) const {
    const uint32_t offset = static_cast<uint32_t>(y) * kBytesPerRow + x / 8;
    const int bit = 7 - x % 8;
    uint8_t index = 0;
    for (int k = 0; k < 4; ++k) index |= ((planes[k][offset] >> bit) & 1) << k;
    return index;
  }
};

}  // namespace platform
