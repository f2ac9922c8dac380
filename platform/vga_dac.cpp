#include "platform/vga_dac.h"

namespace platform {

int VgaDac::WriteData(uint8_t value) {
  pending_[writeComponent_] = value & 0x3F;  // the DAC keeps 6 bits per component
  if (++writeComponent_ < 3) return -1;
  const int index = writeIndex_;
  entries_[index] = {pending_[0], pending_[1], pending_[2]};
  writeComponent_ = 0;
  ++writeIndex_;
  return index;
}

uint8_t VgaDac::ReadData() {
  const DacColour& c = entries_[readIndex_];
  const uint8_t value = readComponent_ == 0 ? c.red : readComponent_ == 1 ? c.green : c.blue;
  if (++readComponent_ == 3) {
    readComponent_ = 0;
    ++readIndex_;
  }
  return value;
}

void VgaDac::LoadModeDefaults() {
  // Entry i of 0..63 is the 6-bit rgbRGB colour: low bits two thirds, high bits one third.
  for (int i = 0; i < 64; ++i) {
    auto level = [i](int low, int high) {
      return static_cast<uint8_t>(((i >> low) & 1) * 42 + ((i >> high) & 1) * 21);
    };
    entries_[i] = {level(2, 5), level(1, 4), level(0, 3)};
  }
}

}  // namespace platform
