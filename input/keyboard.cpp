#include "input/keyboard.h"

#include "platform/pc.h"

namespace {
constexpr uint16_t kKeyboardData = 0x60;
constexpr uint16_t kSystemControl = 0x61;
constexpr uint8_t kAcknowledgeBit = 0x80;
using platform::kBiosDataSegment;
using platform::kBufferHeadOffset;
using platform::kBufferTailOffset;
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
  platform::PokeByte(kBiosDataSegment, kBufferHeadOffset,
                     platform::PeekByte(kBiosDataSegment, kBufferTailOffset));
}
