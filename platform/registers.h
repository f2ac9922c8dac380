#pragma once
// The general registers a software interrupt takes and gives back (pc.h's Interrupt): AX, BX,
// CX and DX, as the video BIOS and the mouse driver read and write them.
#include <cstdint>

namespace platform {

struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

}  // namespace platform
