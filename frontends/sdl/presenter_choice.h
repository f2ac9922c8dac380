#pragma once
// Which presenter a window gets, chosen once when it opens.
#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "frontends/sdl/presenter.h"

namespace frontend {

// The framebuffer presenter, or with `renderDriver` set (an SDL render driver's name) the
// renderer one. Null with SDL's message when it can't be made.
std::unique_ptr<Presenter> MakePresenter(SDL_Window* window, const char* renderDriver,
                                         std::string& error);

}  // namespace frontend
