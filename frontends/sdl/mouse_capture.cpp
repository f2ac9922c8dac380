/*
 * Tracks whether the host mouse is in SDL relative mode; it is forced on while pinned, and SDL is
 * called only on changes.
 */
#include "frontends/sdl/mouse_capture.h"

#include <SDL2/SDL.h>

namespace frontend {

bool MouseCapture::Set(bool captured) {
  if (pinned_) captured = true;
  if (captured == captured_) return false;
  captured_ = captured;
  SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
  return true;
}

void MouseCapture::Pin(bool pinned) {
  pinned_ = pinned;
  Set(pinned);
}

}  // namespace frontend
