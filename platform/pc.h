#pragma once
// The machine as the program sees it: I/O ports, memory by segment and offset, and software
// interrupts. Every call goes to the machine that is running the program.
#include <cstdint>

#include "platform/mouse_driver.h"

namespace platform {

// Display memory in mode 12h: each of the four planes shows its first 38,400 bytes, 80 bytes a
// row for 480 rows.
inline constexpr uint32_t kPlaneBytes = 38400;

uint8_t InPort(uint16_t port);
void OutPort(uint16_t port, uint8_t value);
// A 16-bit OUT: the low byte to `port`, the high byte to `port` + 1.
void OutPortWord(uint16_t port, uint16_t value);

uint8_t PeekByte(uint16_t segment, uint16_t offset);
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value);
// A 16-bit store, low byte first.
void PokeWord(uint16_t segment, uint16_t offset, uint16_t value);

// INT n with AX, BX, CX, DX; results come back in the same registers.
void Interrupt(uint8_t number, Registers& regs);

}  // namespace platform
