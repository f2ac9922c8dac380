#pragma once
// The adapter's output stage: planes through the attribute palette and the DAC to pixels, with
// the mouse pointer laid over them as the driver shows it. Both front ends show what this makes.
#include <array>
#include <cstdint>

#include "platform/machine.h"

namespace platform {

inline constexpr int kScreenPixels = kScreenWidth * kScreenHeight;

class ScanOut {
 public:
  // Brings the frame up to date with the machine; returns false when nothing on screen changed.
  bool Update(const Machine& machine);

  // 0xAARRGGBB pixels, row by row.
  const std::array<uint32_t, kScreenPixels>& Pixels() const { return pixels_; }
  // Colour indices (pointer included) and the 16 colours they stand for, for indexed captures.
  const std::array<uint8_t, kScreenPixels>& Indices() const { return indices_; }
  const std::array<uint32_t, 16>& Colours() const { return colours_; }

  // A DAC colour as 8-bit components.
  static uint32_t ToPixel(const DacColour& colour);

 private:
  void ConvertPlanes(const VgaMemory& memory);
  void OverlayPointer(const MouseDriver& mouse);

  std::array<uint8_t, kScreenPixels> planeIndices_{};  // without the pointer
  std::array<uint8_t, kScreenPixels> indices_{};
  std::array<uint32_t, kScreenPixels> pixels_{};
  std::array<uint32_t, 16> colours_{};
  ScreenVersions shown_{~0ull, ~0ull, ~0ull};
  bool graphics_ = false;
};

}  // namespace platform
