/*
 * Every call goes through CallMouse, which puts the function number in AX and its arguments in CX
 * and DX, then returns the registers as the driver left them.
 */
#include "input/mouse.h"

#include "platform/pc.h"

uint8_t mousePresent = 0;

namespace {

using platform::kMouseInterrupt;

platform::Registers CallMouse(uint16_t function, uint16_t cx = 0, uint16_t dx = 0) {
  platform::Registers regs{.ax = function, .cx = cx, .dx = dx};
  platform::Interrupt(kMouseInterrupt, regs);
  return regs;
}

}  // namespace

uint8_t ResetMouse() {
  return (CallMouse(0).ax & 0xFF) != 0 ? 1 : 0;
}

void SetMouseRange(uint16_t xMin, uint16_t yMin, uint16_t xMax, uint16_t yMax) {
  // Function 7 bounds x and function 8 bounds y, each with the minimum in CX and the maximum in
  // DX.
  CallMouse(7, xMin, xMax);
  CallMouse(8, yMin, yMax);
}

void SetMousePosition(uint16_t x, uint16_t y) {
  CallMouse(4, x, y);
}

void ShowMouse() {
  CallMouse(1);
}

void HideMouse() {
  CallMouse(2);
}

void GetMouseState(MouseState& state) {
  const platform::Registers regs = CallMouse(3);
  state.x = regs.cx;
  state.y = regs.dx;
  state.buttons = regs.bx & 0xFF;
}
