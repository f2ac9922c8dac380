#pragma once
// The machine as the program sees it: I/O ports, memory by segment and offset, and software
// interrupts. Every call goes to the machine that is running the program.
#include <cstdint>

#include "platform/bios_data_area.h"
#include "platform/keyboard_keys.h"
#include "platform/mode12h.h"
#include "platform/registers.h"

namespace platform {

uint8_t InPort(uint16_t port);
void OutPort(uint16_t port, uint8_t value);
// A 16-bit OUT: the low byte to `port`, the high byte to `port` + 1.
void OutPortWord(uint16_t port, uint16_t value);

uint8_t PeekByte(uint16_t segment, uint16_t offset);
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value);

// The software interrupts the machine answers.
inline constexpr uint8_t kVideoBiosInterrupt = 0x10;  // video_bios.h
inline constexpr uint8_t kMouseInterrupt = 0x33;      // mouse_driver.h

// INT n with AX, BX, CX, DX; results come back in the same registers.
void Interrupt(uint8_t number, Registers& regs);

}  // namespace platform
