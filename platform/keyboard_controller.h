#pragma once
// Keyboard controller and the BIOS keyboard handler behind it.
//   60h  data port: the last byte the keyboard sent (set-1 make code, or make + 80h on release;
//        extended keys send E0h first, so the port then holds their second byte)
//   61h  system control port: bit 7 acknowledges the keyboard; the other bits are kept
// Every byte from the keyboard is also handed to the BIOS keyboard handler, which appends the
// keys it knows to the type-ahead buffer in the BIOS data area.
#include <cstdint>

namespace platform {

class BiosDataArea;

inline constexpr uint16_t kKeyboardDataPort = 0x60;
inline constexpr uint16_t kSystemControlPort = 0x61;

class KeyboardController {
 public:
  explicit KeyboardController(BiosDataArea& bda) : bda_(bda) {}

  uint8_t Data() const { return data_; }
  uint8_t SystemControl() const { return systemControl_; }
  void WriteSystemControl(uint8_t value) { systemControl_ = value; }

  // A byte arriving from the keyboard.
  void Receive(uint8_t byte);

 private:
  // The BIOS keyboard interrupt's work for one byte.
  void HandleInBios(uint8_t byte);

  BiosDataArea& bda_;
  uint8_t data_ = 0;
  uint8_t systemControl_ = 0;
  bool extendedPrefix_ = false;
  bool shiftDown_ = false;
};

}  // namespace platform
