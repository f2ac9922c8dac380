#pragma once
// The mouse driver behind interrupt 33h. Functions (AX in):
//   0  reset: AX = FFFFh with a mouse (BX = buttons), pointer hidden, centred, full range
//   1  show pointer: raises the visibility counter, never above 0
//   2  hide pointer: lowers the visibility counter; the pointer is visible only at 0
//   3  state: BX = buttons (bit 0 left, bit 1 right, bit 2 middle), CX = x, DX = y
//   4  set position: CX = x, DX = y, clamped to the range
//   7  horizontal range: CX = minimum, DX = maximum
//   8  vertical range: CX = minimum, DX = maximum
// Without a mouse no driver answers: every call returns with the registers untouched.
// The pointer is drawn by the front end over the screen, never into display memory.
#include <cstdint>

#include "platform/mode12h.h"
#include "platform/registers.h"

namespace platform {

class MouseDriver {
 public:
  explicit MouseDriver(bool present) : present_(present) { Reset(); }

  // Returns true when the call changed what the driver shows or reports.
  bool Call(Registers& regs);

  // Host side: motion in pixels (counted and clamped as the driver counts mickeys), absolute
  // placement, and buttons (0 left, 1 right, 2 middle).
  bool MoveBy(int dx, int dy);
  bool MoveTo(int x, int y);
  bool SetButton(int button, bool down);

  bool Present() const { return present_; }
  bool PointerVisible() const { return present_ && counter_ == 0; }
  int X() const { return x_; }
  int Y() const { return y_; }
  uint8_t Buttons() const { return buttons_; }
  int Counter() const { return counter_; }

 private:
  void Reset();
  bool Clamp();

  bool present_;
  // Set by Reset: hidden, centred, the whole screen as the range.
  int counter_ = 0;
  int x_ = 0, y_ = 0;
  int minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
  uint8_t buttons_ = 0;
};

}  // namespace platform
