/*
 * Wraps the video BIOS interrupt, the VGA's I/O ports and the display-memory segment. Map mask and
 * read map go out as one 16-bit write to an index port, index in the low byte and value in the
 * high, which reaches the data port beside it; retrace waits poll bit 3 of input status 1.
 */
#include "screen/vga.h"

#include "platform/pc.h"

namespace {

using platform::kVideoBiosInterrupt;
using platform::kVideoSegment;
constexpr uint16_t kSequencerIndex = 0x3C4;
constexpr uint16_t kGraphicsIndex = 0x3CE;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint16_t kInputStatus1 = 0x3DA;
constexpr uint8_t kMapMaskRegister = 0x02;
constexpr uint8_t kReadMapRegister = 0x04;
constexpr uint8_t kRetraceBit = 0x08;

bool InRetrace() {
  return platform::InPort(kInputStatus1) & kRetraceBit;
}

}  // namespace

void SetVideoMode(uint8_t mode) {
  // AH 0 selects set-mode, with the mode in AL.
  platform::Registers regs{.ax = static_cast<uint16_t>(0x0000 | mode)};
  platform::Interrupt(kVideoBiosInterrupt, regs);
}

void WriteTeletype(uint8_t character) {
  platform::Registers regs{.ax = static_cast<uint16_t>(0x0E00 | character), .bx = 0x0001};
  platform::Interrupt(kVideoBiosInterrupt, regs);
}

void SetMapMask(uint8_t mask) {
  platform::OutPortWord(kSequencerIndex, static_cast<uint16_t>(mask << 8 | kMapMaskRegister));
}

void SetReadMap(uint8_t plane) {
  platform::OutPortWord(kGraphicsIndex, static_cast<uint16_t>(plane << 8 | kReadMapRegister));
}

void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  platform::OutPort(kDacWriteIndex, index);
  platform::OutPort(kDacData, red);
  platform::OutPort(kDacData, green);
  platform::OutPort(kDacData, blue);
}

// The first loop waits out a retrace already under way, so the return comes at the start of a new
// one.
void WaitRetraceStart() {
  while (InRetrace()) {
  }
  while (!InRetrace()) {
  }
}

void WaitRetraceEnd() {
  while (!InRetrace()) {
  }
  while (InRetrace()) {
  }
}

void WriteVideoByte(uint16_t offset, uint8_t value) {
  platform::PokeByte(kVideoSegment, offset, value);
}

uint8_t ReadVideoByte(uint16_t offset) {
  return platform::PeekByte(kVideoSegment, offset);
}
