#include "frontends/sdl/key_map.h"

#include "platform/keyboard_keys.h"

namespace frontend {

// SDL's scancodes are the keys' USB HID usages.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_UP == 82 && SDL_SCANCODE_RALT == 230);

int Set1CodeFor(SDL_Scancode scancode) {
  return platform::Set1CodeForUsage(scancode);
}

}  // namespace frontend
