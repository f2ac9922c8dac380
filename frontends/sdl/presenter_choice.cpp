/*
 * Builds the window's presenter once: a RendererPresenter when a render driver is named, else a
 * framebuffer one.
 */
#include "frontends/sdl/presenter_choice.h"

#include "frontends/sdl/framebuffer_presenter.h"
#include "frontends/sdl/renderer_presenter.h"

namespace frontend {

std::unique_ptr<Presenter> MakePresenter(SDL_Window* window, const char* renderDriver,
                                         std::string& error) {
  if (renderDriver) {
    auto presenter = std::make_unique<RendererPresenter>();
    if (!presenter->Open(window, error)) return nullptr;
    return presenter;
  }
  // The surface is fetched first so that a failure returns SDL's error.
  if (!SDL_GetWindowSurface(window)) {
    error = SDL_GetError();
    return nullptr;
  }
  return std::make_unique<FramebufferPresenter>(window);
}

}  // namespace frontend
