#pragma once
// The keyboard, polled at its controller: the last byte it sent, and the BIOS type-ahead
// buffer kept empty.
#include <cstdint>

// Set-1 make codes the views act on; the break code of a key is its make code + 128.
inline constexpr uint8_t kScanEsc = 1;
inline constexpr uint8_t kScanEnter = 28;
inline constexpr uint8_t kScanUp = 72;
inline constexpr uint8_t kScanLeft = 75;
inline constexpr uint8_t kScanRight = 77;
inline constexpr uint8_t kScanDown = 80;

// The last byte the keyboard sent; never waits.
uint8_t ReadScanCode();
// Empties the BIOS type-ahead buffer.
void FlushKeyboardBuffer();
