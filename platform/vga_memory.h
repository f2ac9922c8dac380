#pragma once
// VGA display memory: four planes of 64 KiB at segment A000h. Mode 12h shows the first 38,400
// bytes of each (80 bytes a row, 480 rows); pixel (x, y) is bit 7 - x % 8 of byte
// y * 80 + x / 8, and plane k gives bit k of its colour index.
#include <array>
#include <cstdint>

#include "platform/pc.h"

namespace platform {

inline constexpr uint16_t kVideoSegment = 0xA000;
inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kBytesPerRow = 80;
inline constexpr uint32_t kPlaneMemory = 0x10000;

// Colour index to DAC entry, the 16-colour mode's attribute palette.
inline constexpr std::array<uint8_t, 16> kAttributeToDac = {0,  1,  2,  3,  4,  5,  20, 7,
                                                            56, 57, 58, 59, 60, 61, 62, 63};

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
