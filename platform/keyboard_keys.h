#pragma once
// The keys of a PC keyboard and the set-1 scan codes it sends for them: the one list every front
// end and script uses. A key is known by its USB HID usage (SDL's scancodes are these numbers),
// by the web's KeyboardEvent.code name, and by a short name for scripts. Extended keys have codes
// E0xxh: the keyboard sends the E0 prefix byte, then xx.
#include <cstdint>
#include <string_view>

namespace platform {

struct KeyboardKey {
  uint16_t usbUsage;
  std::string_view webCode;
  std::string_view name;  // for scripts; empty where the web name serves
  int set1;
};

// Every key the machine's keyboard has.
inline constexpr KeyboardKey kKeyboardKeys[] = {
    // Letters and digits: named by themselves.
    {4, "KeyA", "a", 0x1E},
    {5, "KeyB", "b", 0x30},
    {6, "KeyC", "c", 0x2E},
    {7, "KeyD", "d", 0x20},
    {8, "KeyE", "e", 0x12},
    {9, "KeyF", "f", 0x21},
    {10, "KeyG", "g", 0x22},
    {11, "KeyH", "h", 0x23},
    {12, "KeyI", "i", 0x17},
    {13, "KeyJ", "j", 0x24},
    {14, "KeyK", "k", 0x25},
    {15, "KeyL", "l", 0x26},
    {16, "KeyM", "m", 0x32},
    {17, "KeyN", "n", 0x31},
    {18, "KeyO", "o", 0x18},
    {19, "KeyP", "p", 0x19},
    {20, "KeyQ", "q", 0x10},
    {21, "KeyR", "r", 0x13},
    {22, "KeyS", "s", 0x1F},
    {23, "KeyT", "t", 0x14},
    {24, "KeyU", "u", 0x16},
    {25, "KeyV", "v", 0x2F},
    {26, "KeyW", "w", 0x11},
    {27, "KeyX", "x", 0x2D},
    {28, "KeyY", "y", 0x15},
    {29, "KeyZ", "z", 0x2C},
    {30, "Digit1", "1", 0x02},
    {31, "Digit2", "2", 0x03},
    {32, "Digit3", "3", 0x04},
    {33, "Digit4", "4", 0x05},
    {34, "Digit5", "5", 0x06},
    {35, "Digit6", "6", 0x07},
    {36, "Digit7", "7", 0x08},
    {37, "Digit8", "8", 0x09},
    {38, "Digit9", "9", 0x0A},
    {39, "Digit0", "0", 0x0B},
    {40, "Enter", "Enter", 0x1C},
    {41, "Escape", "Esc", 0x01},
    {42, "Backspace", "Backspace", 0x0E},
    {43, "Tab", "Tab", 0x0F},
    {44, "Space", "Space", 0x39},
    {45, "Minus", "", 0x0C},
    {46, "Equal", "", 0x0D},
    {47, "BracketLeft", "", 0x1A},
    {48, "BracketRight", "", 0x1B},
    {49, "Backslash", "", 0x2B},
    {51, "Semicolon", "", 0x27},
    {52, "Quote", "", 0x28},
    {53, "Backquote", "", 0x29},
    {54, "Comma", "", 0x33},
    {55, "Period", "", 0x34},
    {56, "Slash", "", 0x35},
    {57, "CapsLock", "", 0x3A},
    {58, "F1", "F1", 0x3B},
    {59, "F2", "F2", 0x3C},
    {60, "F3", "F3", 0x3D},
    {61, "F4", "F4", 0x3E},
    {62, "F5", "F5", 0x3F},
    {63, "F6", "F6", 0x40},
    {64, "F7", "F7", 0x41},
    {65, "F8", "F8", 0x42},
    {66, "F9", "F9", 0x43},
    {67, "F10", "F10", 0x44},
    {68, "F11", "F11", 0x57},
    {69, "F12", "F12", 0x58},
    {71, "ScrollLock", "", 0x46},
    // The grey cursor block: extended.
    {73, "Insert", "Insert", 0xE052},
    {74, "Home", "Home", 0xE047},
    {75, "PageUp", "PgUp", 0xE049},
    {76, "Delete", "Delete", 0xE053},
    {77, "End", "End", 0xE04F},
    {78, "PageDown", "PgDn", 0xE051},
    {79, "ArrowRight", "Right", 0xE04D},
    {80, "ArrowLeft", "Left", 0xE04B},
    {81, "ArrowDown", "Down", 0xE050},
    {82, "ArrowUp", "Up", 0xE048},
    // The keypad without Num Lock: the plain codes of the cursor keys.
    {83, "NumLock", "", 0x45},
    {84, "NumpadDivide", "", 0xE035},
    {85, "NumpadMultiply", "", 0x37},
    {86, "NumpadSubtract", "", 0x4A},
    {87, "NumpadAdd", "", 0x4E},
    {88, "NumpadEnter", "", 0xE01C},
    {89, "Numpad1", "", 0x4F},
    {90, "Numpad2", "KpDown", 0x50},
    {91, "Numpad3", "", 0x51},
    {92, "Numpad4", "KpLeft", 0x4B},
    {93, "Numpad5", "", 0x4C},
    {94, "Numpad6", "KpRight", 0x4D},
    {95, "Numpad7", "", 0x47},
    {96, "Numpad8", "KpUp", 0x48},
    {97, "Numpad9", "", 0x49},
    {98, "Numpad0", "", 0x52},
    {99, "NumpadDecimal", "", 0x53},
    {224, "ControlLeft", "", 0x1D},
    {225, "ShiftLeft", "", 0x2A},
    {226, "AltLeft", "", 0x38},
    {228, "ControlRight", "", 0xE01D},
    {229, "ShiftRight", "", 0x36},
    {230, "AltRight", "", 0xE038},
};

// Set-1 codes by each way of naming a key; -1 for a key the keyboard does not have.
constexpr int Set1CodeForUsage(int usbUsage) {
  for (const KeyboardKey& key : kKeyboardKeys) {
    if (key.usbUsage == usbUsage) return key.set1;
  }
  return -1;
}

constexpr int Set1CodeForWebCode(std::string_view webCode) {
  for (const KeyboardKey& key : kKeyboardKeys) {
    if (key.webCode == webCode) return key.set1;
  }
  return -1;
}

// A script name ("Esc", "Up", "KpUp", "F10"), a single letter or digit in either case, or a
// web code name.
constexpr int Set1CodeByName(std::string_view name) {
  const char lower[1] = {name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z'
                             ? static_cast<char>(name[0] - 'A' + 'a')
                             : '\0'};
  if (lower[0] != '\0') name = std::string_view(lower, 1);
  for (const KeyboardKey& key : kKeyboardKeys) {
    if (key.name == name) return key.set1;
  }
  return Set1CodeForWebCode(name);
}

// The make code a key sends last (without its E0 prefix), as port 60h shows it while the key
// is down.
constexpr uint8_t MakeCode(int set1) {
  return static_cast<uint8_t>(set1 & 0x7F);
}

}  // namespace platform
