#pragma once
// The mouse, through its driver (interrupt 33h).
#include <cstdint>

// 1 when the driver's reset reported a mouse; every other mouse call depends on it.
extern uint8_t mousePresent;

// What a view reads at each poll. The preset values are what it sees without a mouse: they
// meet none of the views' pointer tests.
struct MouseState {
  uint16_t x = 10, y = 10;
  uint8_t buttons = 0;  // bit 0 left, bit 1 right
};

inline constexpr uint8_t kLeftButton = 0x01;
inline constexpr uint8_t kRightButton = 0x02;

// 1 if the low byte of the driver's reset status is nonzero, else 0.
uint8_t ResetMouse();
void SetMouseRange(uint16_t xMin, uint16_t yMin, uint16_t xMax, uint16_t yMax);
void SetMousePosition(uint16_t x, uint16_t y);
void ShowMouse();
void HideMouse();
void GetMouseState(MouseState& state);
