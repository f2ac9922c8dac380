#pragma once
// VGA sequencer.
//   3C4h  index register
//   3C5h  data register; index 02h = map mask (bit k enables writes to plane k)
// A 16-bit write to 3C4h sets the index from its low byte and the data from its high byte.
#include <cstdint>

namespace platform {

inline constexpr uint16_t kSequencerIndexPort = 0x3C4;
inline constexpr uint16_t kSequencerDataPort = 0x3C5;
inline constexpr uint8_t kMapMaskIndex = 0x02;

struct VgaSequencer {
  uint8_t index = 0;
  uint8_t mapMask = 0x0F;

  void WriteIndex(uint8_t value) { index = value; }
  void WriteData(uint8_t value) {
    if (index == kMapMaskIndex) mapMask = value & 0x0F;
  }
  uint8_t ReadData() const { return index == kMapMaskIndex ? mapMask : 0; }
};

}  // namespace platform
