#pragma once
// Mode 12h as the VGA shows it: 640x480 pixels in 16 colours, four bit planes of 80-byte rows,
// and the attribute palette the video BIOS sets for the mode (colour index to DAC entry).
#include <array>
#include <cstdint>

namespace platform {

// Display memory's segment: the planes as the program addresses them (vga_memory.h).
inline constexpr uint16_t kVideoSegment = 0xA000;

inline constexpr uint16_t kScreenWidth = 640;
inline constexpr uint16_t kScreenHeight = 480;
inline constexpr uint16_t kBytesPerRow = kScreenWidth / 8;
inline constexpr uint16_t kPlaneBytes = kBytesPerRow * kScreenHeight;  // 38,400 bytes shown

inline constexpr std::array<uint8_t, 16> kAttributeToDac = {0,  1,  2,  3,  4,  5,  20, 7,
                                                            56, 57, 58, 59, 60, 61, 62, 63};

}  // namespace platform
