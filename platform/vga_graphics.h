#pragma once
// VGA graphics controller.
//   3CEh  index register
//   3CFh  data register; index 04h = read map select (plane 0..3 returned by memory reads)
// The emulation supports the state the mode set leaves: write mode 0, set/reset disabled,
// bit mask FFh, so a byte written to memory lands unchanged in every plane the map mask
// enables. Those registers are stored and can be read back but change nothing.
#include <array>
#include <cstdint>

namespace platform {

inline constexpr uint16_t kGraphicsIndexPort = 0x3CE;
inline constexpr uint16_t kGraphicsDataPort = 0x3CF;
inline constexpr uint8_t kSetResetIndex = 0x00;
inline constexpr uint8_t kEnableSetResetIndex = 0x01;
inline constexpr uint8_t kReadMapSelectIndex = 0x04;
inline constexpr uint8_t kGraphicsModeIndex = 0x05;
inline constexpr uint8_t kBitMaskIndex = 0x08;

struct VgaGraphics {
  uint8_t index = 0;
  std::array<uint8_t, 9> registers{};

  uint8_t ReadMap() const { return registers[kReadMapSelectIndex] & 0x03; }
  void WriteIndex(uint8_t value) { index = value; }
  void WriteData(uint8_t value) {
    if (index < registers.size()) registers[index] = value;
  }
  uint8_t ReadData() const { return index < registers.size() ? registers[index] : 0; }
  void ResetForMode() {
    registers = {};
    registers[kBitMaskIndex] = 0xFF;
  }
};

}  // namespace platform
