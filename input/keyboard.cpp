#include "input/keyboard.h"

#include "platform/pc.h"

namespace {
constexpr uint16_t kKeyboardData = 0x60;
constexpr uint16_t kSystemControl = 0x61;
constexpr uint8_t kAcknowledgeBit = 0x80;
constexpr uint16_t kBiosDataSegment = 0x0040;
constexpr uint16_t kBufferHead = 0x001A;
constexpr uint16_t kBufferTail = 0x001C;
}  // namespace

uint8_t ReadScanCode() {
  const uint8_t code = platform::InPort(kKeyboardData);
  const uint8_t control = platform::InPort(kSystemControl);
  platform::OutPort(kSystemControl, control | kAcknowledgeBit);
  platform::OutPort(kSystemControl, control & ~kAcknowledgeBit);
  return code;
}

void FlushKeyboardBuffer() {
  // Head and tail differ only in their low bytes, so one byte makes the buffer empty.
  platform::PokeByte(kBiosDataSegment, kBufferHead,
                     platform::PeekByte(kBiosDataSegment, kBufferTail));
}
