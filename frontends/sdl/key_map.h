#pragma once
// Host keys to the keyboard's set-1 scan codes. Extended keys come back as E0xxh (the E0 prefix
// byte, then the code); keys without a set-1 code as -1.
#include <SDL2/SDL_scancode.h>

namespace frontend {

int Set1CodeFor(SDL_Scancode scancode);

}  // namespace frontend
