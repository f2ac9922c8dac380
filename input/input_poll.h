#pragma once
// One pass of a view's input loop: the pointer shown, the scan code read, the type-ahead buffer
// emptied and, with a mouse, its state read.
#include <cstdint>

#include "input/mouse.h"

struct InputPoll {
  uint8_t code = 0;
  MouseState mouse;  // as preset when there is no mouse
};

InputPoll PollInput();
