#pragma once
// The keyboard, polled at its controller: the last byte it sent, and the BIOS type-ahead
// buffer kept empty.
#include <cstdint>

#include "platform/pc.h"

// Set-1 make codes the views act on (1, 28, 72, 75, 77, 80); the break code of a key is its make
// code + 128. The grey cursor keys and the keypad's send the same make codes.
inline constexpr uint8_t kScanEsc = platform::MakeCode(platform::Set1CodeByName("Esc"));
inline constexpr uint8_t kScanEnter = platform::MakeCode(platform::Set1CodeByName("Enter"));
inline constexpr uint8_t kScanUp = platform::MakeCode(platform::Set1CodeByName("Up"));
inline constexpr uint8_t kScanLeft = platform::MakeCode(platform::Set1CodeByName("Left"));
inline constexpr uint8_t kScanRight = platform::MakeCode(platform::Set1CodeByName("Right"));
inline constexpr uint8_t kScanDown = platform::MakeCode(platform::Set1CodeByName("Down"));
static_assert(kScanEsc == 1 && kScanEnter == 28 && kScanUp == 72 && kScanLeft == 75 &&
              kScanRight == 77 && kScanDown == 80);

// The last byte the keyboard sent; never waits.
uint8_t ReadScanCode();
// Empties the BIOS type-ahead buffer.
void FlushKeyboardBuffer();
