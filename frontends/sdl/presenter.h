#pragma once
// A way of getting the scanned-out screen into the window, chosen once when the window opens:
// straight into the window's framebuffer, or through an SDL renderer.
#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "platform/scan_out.h"

namespace frontend {

class Presenter {
 public:
  virtual ~Presenter() = default;
  // The drawable's size in pixels (more than the window's size in points on a HiDPI display).
  virtual void DrawableSize(int& width, int& height) const = 0;
  // Shows the frame; `exposed`: the whole window needs drawing, not only what changed.
  virtual void Present(const platform::ScanOut& frame, bool exposed) = 0;
};

// The framebuffer presenter, or with `renderDriver` set (an SDL render driver's name) the
// renderer one. Null with SDL's message when it can't be made.
std::unique_ptr<Presenter> MakePresenter(SDL_Window* window, const char* renderDriver,
                                         std::string& error);

}  // namespace frontend
