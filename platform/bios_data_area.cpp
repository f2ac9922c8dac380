/*
 * Starts the type-ahead buffer empty, with head and tail at its start; PushKey and KeysBuffered
 * treat it as a ring, wrapping from its end back to its start.
 */
#include "platform/bios_data_area.h"

namespace platform {

BiosDataArea::BiosDataArea() {
  WriteWord(kBufferHeadOffset, kBufferStartOffset);
  WriteWord(kBufferTailOffset, kBufferStartOffset);
  WriteWord(kBufferStartWord, kBufferStartOffset);
  WriteWord(kBufferEndWord, kBufferEndOffset);
}

bool BiosDataArea::PushKey(uint16_t keyWord) {
  const uint16_t tail = ReadWord(kBufferTailOffset);
  uint16_t next = tail + 2;
  if (next >= kBufferEndOffset) next = kBufferStartOffset;
  if (next == ReadWord(kBufferHeadOffset)) return false;
  WriteWord(tail, keyWord);
  WriteWord(kBufferTailOffset, next);
  return true;
}

int BiosDataArea::KeysBuffered() const {
  const int head = ReadWord(kBufferHeadOffset);
  const int tail = ReadWord(kBufferTailOffset);
  const int size = kBufferEndOffset - kBufferStartOffset;
  // Example: head 0x3C and tail 0x20 give (-28 + 32) % 32 = 4 bytes, two keys.
  return ((tail - head + size) % size) / 2;
}

}  // namespace platform
