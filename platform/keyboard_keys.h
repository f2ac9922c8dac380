#pragma once
// The keys of a PC keyboard and the set-1 scan codes it sends for them: the one list every front
// end and script uses. A key is known by its USB HID usage (SDL's scancodes are these numbers),
// by the web's KeyboardEvent.code name, and by a short name for scripts. Extended keys have codes
// E0xxh: the keyboard sends the E0 prefix byte, then xx.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

struct KeyboardKey {
  uint16_t usbUsage;
  std::string_view webCode;
  std::string_view name;  // for scripts; empty where the web name serves
  int set1;
};

// Every key the machine's keyboard has.
std::span<const KeyboardKey> KeyboardKeys();

// Set-1 codes by each way of naming a key; -1 for a key the keyboard does not have.
int Set1CodeForUsage(int usbUsage);
int Set1CodeForWebCode(std::string_view webCode);
// A script name ("Esc", "Up", "KpUp", "F10"), a single letter or digit in either case, or a
// web code name.
int Set1CodeByName(std::string_view name);

}  // namespace platform
