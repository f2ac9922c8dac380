#pragma once
// The BIOS data area at segment 0040h, as far as the keyboard uses it.
//   001Ah  type-ahead buffer head (offset within segment 0040h)
//   001Ch  type-ahead buffer tail
//   001Eh..003Dh  the buffer: 16 words of (scan code << 8 | character)
//   0080h / 0082h  buffer start and end offsets
// Head equal to tail is an empty buffer; the buffer is full when the tail is one word behind
// the head.
#include <array>
#include <cstdint>

namespace platform {

inline constexpr uint16_t kBiosDataSegment = 0x0040;
inline constexpr uint16_t kBufferHeadOffset = 0x001A;
inline constexpr uint16_t kBufferTailOffset = 0x001C;
inline constexpr uint16_t kBufferStartOffset = 0x001E;
inline constexpr uint16_t kBufferEndOffset = 0x003E;
inline constexpr uint16_t kBufferStartWord = 0x0080;  // holds kBufferStartOffset
inline constexpr uint16_t kBufferEndWord = 0x0082;    // holds kBufferEndOffset

class BiosDataArea {
 public:
  BiosDataArea();

  uint8_t Read(uint16_t offset) const { return bytes_[offset & 0xFF]; }
  void Write(uint16_t offset, uint8_t value) { bytes_[offset & 0xFF] = value; }
  uint16_t ReadWord(uint16_t offset) const {
    return static_cast<uint16_t>(Read(offset) | Read(offset + 1) << 8);
  }
  void WriteWord(uint16_t offset, uint16_t value) {
    Write(offset, value & 0xFF);
    Write(offset + 1, value >> 8);
  }

  // Appends a key word to the type-ahead buffer; false when the buffer is full.
  bool PushKey(uint16_t keyWord);
  int KeysBuffered() const;

 private:
  std::array<uint8_t, 256> bytes_{};
};

}  // namespace platform
