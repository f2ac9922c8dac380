#pragma once
// VGA DAC: 256 entries of red, green, blue, 6 bits each.
//   3C7h  read index        3C8h  write index
//   3C9h  data: three accesses (red, green, blue) per entry, then the index moves on by one
#include <array>
#include <cstdint>

namespace platform {

inline constexpr uint16_t kDacReadIndexPort = 0x3C7;
inline constexpr uint16_t kDacWriteIndexPort = 0x3C8;
inline constexpr uint16_t kDacDataPort = 0x3C9;

struct DacColour {
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const DacColour&) const = default;
};

class VgaDac {
 public:
  void WriteIndex(uint8_t index) {
    writeIndex_ = index;
    writeComponent_ = 0;
  }
  void ReadIndex(uint8_t index) {
    readIndex_ = index;
    readComponent_ = 0;
  }
  // Returns the entry that changed once a whole triple is in, else -1.
  int WriteData(uint8_t value);
  uint8_t ReadData();

  const DacColour& Entry(int index) const { return entries_[index]; }
  // The 64 colours the BIOS loads for the 16-colour modes.
  void LoadModeDefaults();

 private:
  std::array<DacColour, 256> entries_{};
  uint8_t writeIndex_ = 0, readIndex_ = 0;
  int writeComponent_ = 0, readComponent_ = 0;
  std::array<uint8_t, 3> pending_{};
};

}  // namespace platform
