#include "platform/keyboard_controller.h"

#include "platform/bios_data_area.h"

namespace platform {

namespace {

// Characters of the main block of set-1 make codes 00h..39h, unshifted and shifted; 0 where a
// key gives no character (its key word then carries only the scan code).
constexpr char kPlain[] =
    "\0\x1b"
    "1234567890-=\b\t"
    "qwertyuiop[]\r\0"
    "asdfghjkl;'`\0\\"
    "zxcvbnm,./\0*\0 ";
constexpr char kShifted[] =
    "\0\x1b"
    "!@#$%^&*()_+\b\t"
    "QWERTYUIOP{}\r\0"
    "ASDFGHJKL:\"~\0|"
    "ZXCVBNM<>?\0*\0 ";

constexpr uint8_t kLeftShift = 0x2A, kRightShift = 0x36, kLeftCtrl = 0x1D, kLeftAlt = 0x38,
                  kCapsLock = 0x3A, kNumLock = 0x45, kScrollLock = 0x46;

bool IsShiftOrLock(uint8_t code) {
  return code == kLeftShift || code == kRightShift || code == kLeftCtrl || code == kLeftAlt ||
         code == kCapsLock || code == kNumLock || code == kScrollLock;
}

}  // namespace

void KeyboardController::Receive(uint8_t byte) {
  data_ = byte;
  HandleInBios(byte);
}

void KeyboardController::HandleInBios(uint8_t byte) {
  if (byte == 0xE0) {
    extendedPrefix_ = true;
    return;
  }
  const bool extended = extendedPrefix_;
  extendedPrefix_ = false;
  const bool release = byte & 0x80;
  const uint8_t code = byte & 0x7F;
  if (code == kLeftShift || code == kRightShift) {
    if (!extended) shiftDown_ = !release;
    return;
  }
  if (release || IsShiftOrLock(code)) return;
  uint8_t character = 0;
  if (code < sizeof kPlain - 1)
    character = static_cast<uint8_t>((shiftDown_ ? kShifted : kPlain)[code]);
  if (extended) character = code == 0x1C ? '\r' : code == 0x35 ? '/' : 0xE0;
  bda_.PushKey(static_cast<uint16_t>(code << 8 | character));
}

}  // namespace platform
