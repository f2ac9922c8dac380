/*
 * Keeps the interrupt 33h mouse state: a visibility counter, a position held inside a range, and
 * button bits. Call answers the program's register calls, while MoveBy, MoveTo and SetButton take
 * host input. Every step that moves the pointer or changes the range ends in Clamp, so the
 * position stays inside the range. Each returns whether what the driver shows or reports changed.
 * Without a mouse, each returns false and changes nothing.
 */
#include "platform/mouse_driver.h"

#include <algorithm>
#include <utility>

namespace platform {

void MouseDriver::Reset() {
  // Minus one is hidden: one show (function 1) makes it zero, and only zero is visible.
  counter_ = -1;
  minX_ = 0;
  maxX_ = kScreenWidth - 1;
  minY_ = 0;
  maxY_ = kScreenHeight - 1;
  x_ = kScreenWidth / 2;
  y_ = kScreenHeight / 2;
}

bool MouseDriver::Clamp() {
  const int x = std::clamp(x_, minX_, maxX_);
  const int y = std::clamp(y_, minY_, maxY_);
  const bool changed = x != x_ || y != y_;
  x_ = x;
  y_ = y;
  return changed;
}

bool MouseDriver::Call(Registers& regs) {
  if (!present_) return false;
  switch (regs.ax) {
    case 0:
      Reset();
      regs.ax = 0xFFFF;
      regs.bx = 2;
      return true;
    case 1:
      // A show at zero changes nothing and returns false. Two hides from zero leave -2, and one
      // show then gives -1, still hidden.
      if (counter_ < 0) {
        ++counter_;
        return true;
      }
      return false;
    case 2:
      // Hide has no floor and reports a change even when the pointer was already hidden.
      --counter_;
      return true;
    case 3:
      regs.bx = buttons_;
      regs.cx = static_cast<uint16_t>(x_);
      regs.dx = static_cast<uint16_t>(y_);
      return false;
    case 4:
      // CX and DX are taken as signed, so FFFFh is -1 and clamps to the range's minimum.
      x_ = static_cast<int16_t>(regs.cx);
      y_ = static_cast<int16_t>(regs.dx);
      Clamp();
      return true;
    case 7:
    case 8: {
      int low = static_cast<int16_t>(regs.cx);
      int high = static_cast<int16_t>(regs.dx);
      // Reversed bounds are swapped: CX = 600 and DX = 100 give the range 100 to 600.
      if (low > high) std::swap(low, high);
      (regs.ax == 7 ? minX_ : minY_) = low;
      (regs.ax == 7 ? maxX_ : maxY_) = high;
      Clamp();
      return true;
    }
    default:
      return false;
  }
}

bool MouseDriver::MoveBy(int dx, int dy) {
  if (!present_) return false;
  const int oldX = x_, oldY = y_;
  x_ += dx;
  y_ += dy;
  Clamp();
  // Pushing against an edge, clamped back to where it was, reports no change.
  return x_ != oldX || y_ != oldY;
}

bool MouseDriver::MoveTo(int x, int y) {
  if (!present_) return false;
  const int oldX = x_, oldY = y_;
  x_ = x;
  y_ = y;
  Clamp();
  return x_ != oldX || y_ != oldY;
}

bool MouseDriver::SetButton(int button, bool down) {
  if (!present_ || button < 0 || button > 2) return false;
  const uint8_t old = buttons_;
  if (down) {
    buttons_ |= static_cast<uint8_t>(1 << button);
  } else {
    buttons_ &= static_cast<uint8_t>(~(1 << button));
  }
  // Pressing a button that is already down reports no change.
  return buttons_ != old;
}

}  // namespace platform
