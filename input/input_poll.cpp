/*
 * Builds one InputPoll, calling the mouse driver only when mousePresent is nonzero.
 */
#include "input/input_poll.h"

#include "input/keyboard.h"

InputPoll PollInput() {
  InputPoll poll;
  if (mousePresent) ShowMouse();
  poll.code = ReadScanCode();
  FlushKeyboardBuffer();
  if (mousePresent) GetMouseState(poll.mouse);
  return poll;
}
