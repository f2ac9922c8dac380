#pragma once
// SDL's objects owned by unique pointers, each freed by its own SDL call.
#include <SDL2/SDL.h>

#include <memory>

namespace frontend {

struct SdlDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
template <typename T>
using SdlPtr = std::unique_ptr<T, SdlDeleter>;

}  // namespace frontend
