#pragma once
// The display as the program drives it: the video BIOS for mode sets and teletype output, the
// adapter's registers for plane selection, colours and the retrace, and display memory.
#include <cstdint>

inline constexpr uint8_t kMode640x480x16 = 0x12;
inline constexpr uint8_t kModeText80x25 = 0x03;

void SetVideoMode(uint8_t mode);
// Character at the cursor, display page 0, colour 1.
void WriteTeletype(uint8_t character);
// Later display-memory writes reach the planes whose bits are set.
void SetMapMask(uint8_t mask);
// Later display-memory reads return this plane.
void SetReadMap(uint8_t plane);
void SetDacEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
// Returns as a vertical retrace begins.
void WaitRetraceStart();
// Returns as a vertical retrace ends.
void WaitRetraceEnd();

void WriteVideoByte(uint16_t offset, uint8_t value);
uint8_t ReadVideoByte(uint16_t offset);
